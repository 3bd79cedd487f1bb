#include "design/StagedThumb.h"

#include "core/attachments/AttachmentImages.h"
#include "design/BusySpinner.h"
#include "design/Symbols.h"
#include "design/Theme.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <cmath>

namespace pennafor {

namespace {

constexpr qreal kThumbCornerRadius = 6;
constexpr int kOverhang = 4; // the remove button sits 4 right of and 4 above the corner
constexpr int kRemoveSide = 16;

// White "xmark.circle.fill" on black at 60 %, drawn when painted.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("removePhoto"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(StagedThumb::tr("Remove"));
        setAccessibleName(StagedThumb::tr("Remove"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 153));
        painter.drawEllipse(disc);
        Symbols::paint(painter, QStringLiteral("xmark"), disc.adjusted(4, 4, -4, -4), Qt::white);
    }
};

} // namespace

StagedThumb::StagedThumb(std::optional<QImage> image, std::optional<AttachmentDTO> attachment,
    std::function<void()> remove, QWidget* parent, AttachmentImages* images)
    : QWidget(parent)
    , m_image(std::move(image))
    , m_attachment(std::move(attachment))
    , m_remove(std::move(remove))
    , m_images(images)
    , m_removeButton(new RemoveButton(this))
    , m_spinner(new BusySpinner(BusySpinner::Size::Small, this))
{
    setObjectName(QStringLiteral("stagedThumb"));
    setAttribute(Qt::WA_Hover);
    setFixedSize(side + kOverhang, side + kOverhang);
    m_removeButton->setGeometry(width() - kRemoveSide, 0, kRemoveSide, kRemoveSide);
    m_removeButton->hide();
    QRect centred(QPoint(), m_spinner->size());
    centred.moveCenter(square().center());
    m_spinner->move(centred.topLeft());
    m_spinner->setVisible(shownImage().isNull());
    m_removeButton->raise();
    connect(m_removeButton, &QAbstractButton::clicked, this, [this] {
        if (m_remove)
            m_remove();
    });
}

QRect StagedThumb::square()
{
    return QRect(0, kOverhang, side, side);
}

QAbstractButton* StagedThumb::removeButton() const
{
    return m_removeButton;
}

QImage StagedThumb::shownImage() const
{
    return m_image ? *m_image : m_loaded;
}

void StagedThumb::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_removeButton->setVisible(hovering);
    update();
}

void StagedThumb::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void StagedThumb::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void StagedThumb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        load();
    }
}

void StagedThumb::load()
{
    if (m_image || !m_attachment) {
        m_loadEnded = true;
        return;
    }
    AttachmentImages* images = m_images ? m_images : &AttachmentImages::shared();
    QPointer<StagedThumb> self(this);
    QCoro::connect(images->image(*m_attachment), this, [self](const QImage& image) {
        if (!self)
            return;
        self->m_loaded = image;
        self->m_loadEnded = true;
        self->m_spinner->setVisible(image.isNull());
        self->update();
        Q_EMIT self->loadFinished();
    });
}

void StagedThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame = square();
    QPainterPath clip;
    clip.addRoundedRect(frame, kThumbCornerRadius, kThumbCornerRadius);
    painter.save();
    painter.setClipPath(clip);
    const QImage shown = shownImage();
    if (!shown.isNull()) {
        // Fill the square, keeping the aspect ratio; the clip crops the rest.
        const QSizeF fitted = QSizeF(shown.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), fitted);
        target.moveCenter(frame.center());
        painter.drawImage(target, shown);
    } else {
        // The placeholder; the spinner sits on it.
        painter.fillRect(frame, Theme::subtleFill().resolve(this));
    }
    painter.restore();
}

} // namespace pennafor
