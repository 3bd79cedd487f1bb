#include "features/Events/AttachmentRow.h"

#include "core/attachments/AttachmentImages.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/FocusRing.h"
#include "design/theme/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

namespace pennafor {

namespace {

constexpr qreal kAttachmentCornerRadius = 5;

bool isRemoveKey(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier;
}

/// The 64 × 48 thumbnail: the photo filling a rounded frame, or a grey
/// placeholder with a spinner in its centre while it loads, and for good when
/// it cannot be loaded. While it has the keyboard, Delete removes the photo.
class Thumb : public QAbstractButton {
public:
    const QImage* image = nullptr;
    std::function<void()> onDelete;
    explicit Thumb(QWidget* parent)
        : QAbstractButton(parent)
        , m_spinner(new BusySpinner(BusySpinner::Size::Small, this))
    {
        setFixedSize(64, 48);
        m_spinner->setObjectName(QStringLiteral("attachmentSpinner"));
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }

    /// Shows the photo in place of the placeholder.
    void showImage()
    {
        m_spinner->setVisible(!image || image->isNull());
        update();
    }

protected:
    bool event(QEvent* event) override
    {
        // Delete is the photo's while it has the keyboard, not the events table's.
        if (event->type() == QEvent::ShortcutOverride && isRemoveKey(event)) {
            event->accept();
            return true;
        }
        return QAbstractButton::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isRemoveKey(event) && onDelete) {
            onDelete();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect photo = rect();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(photo), kAttachmentCornerRadius, kAttachmentCornerRadius);
        p.save();
        p.setClipPath(clip);
        if (image && !image->isNull()) {
            const QSize scaled = image->size().scaled(photo.size(), Qt::KeepAspectRatioByExpanding);
            QRect target(QPoint(), scaled);
            target.moveCenter(photo.center());
            p.drawImage(target, *image);
        } else {
            p.fillPath(clip, Theme::subtleFill().resolve(this));
        }
        p.restore();
        if (FocusRing::shows(this))
            FocusRing::paint(
                p, QRectF(photo), kAttachmentCornerRadius, this, FocusRing::overPicture(image ? *image : QImage()));
    }

private:
    BusySpinner* m_spinner;
};

} // namespace

AttachmentRow::AttachmentRow(
    const AttachmentDTO& attachment, std::function<void()> onPreview, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
    , m_attachment(attachment)
{
    setObjectName(QStringLiteral("attachmentRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* thumb = new Thumb(this);
    thumb->image = &m_image;
    // Known by the photo it shows: the keyboard stays on it while the list is
    // drawn again, and goes to what stands in its place once it is removed.
    thumb->setObjectName(QStringLiteral("attachment-") + attachment.id);
    thumb->setToolTip(tr("Quick Look"));
    thumb->setAccessibleName(tr("Photo"));
    thumb->installEventFilter(this);
    m_thumb = thumb;
    row->addWidget(thumb);
    row->addStretch(1);
    m_remove = new BorderlessButton(QStringLiteral("trash"), this);
    m_remove->setObjectName(QStringLiteral("removeAttachment"));
    applyDestructiveLook(m_remove);
    m_remove->setToolTip(tr("Remove attachment"));
    m_remove->setAccessibleName(m_remove->toolTip());
    // Shown with the keyboard on the photo, where Delete presses it: no stop of its own.
    m_remove->setFocusPolicy(Qt::NoFocus);
    m_remove->setVisible(false);
    row->addWidget(m_remove);
    thumb->onDelete = [remove = QPointer<QToolButton>(m_remove)] {
        if (remove)
            remove->click();
    };
    connect(thumb, &QAbstractButton::clicked, this, [onPreview] {
        if (onPreview)
            onPreview();
    });
    connect(m_remove, &QToolButton::clicked, this, [onDelete] {
        if (onDelete)
            onDelete();
    });

    QPointer<AttachmentRow> self(this);
    [](QPointer<AttachmentRow> self, AttachmentDTO attachment) -> QCoro::Task<> {
        auto loading = AttachmentImages::shared().image(attachment);
        const QImage image = co_await loading;
        if (!self || image.isNull())
            co_return;
        self->m_image = image;
        static_cast<Thumb*>(self->m_thumb)->showImage();
    }(self, attachment);
}

void AttachmentRow::setPlace(int position, int count)
{
    m_thumb->setAccessibleName(tr("Photo %1 of %2").arg(position).arg(count));
}

QAbstractButton* AttachmentRow::thumb() const
{
    return static_cast<QAbstractButton*>(m_thumb);
}

void AttachmentRow::showRemoveButton()
{
    m_remove->setVisible(m_hovering || m_thumb->hasFocus());
}

void AttachmentRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    showRemoveButton();
    QWidget::enterEvent(event);
}

void AttachmentRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    showRemoveButton();
    QWidget::leaveEvent(event);
}

bool AttachmentRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_thumb && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showRemoveButton();
    return QWidget::eventFilter(watched, event);
}

} // namespace pennafor
