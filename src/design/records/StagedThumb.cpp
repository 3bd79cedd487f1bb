/*
 * Paints one form photo as a rounded square and runs its remove button, placeholder spinner and
 * keyboard handling. An image passed to the constructor is drawn straight away; a stored
 * attachment is requested on the first show event and lands in `m_loaded`, which shownImage()
 * falls back to. Hover and keyboard focus meet in showRemoveButton(), and a mouse click and the
 * Delete key both end in the button's clicked signal, which runs the host's callback.
 */
#include "design/records/StagedThumb.h"

#include "core/attachments/AttachmentImages.h"
#include "design/keyboard/PaintedPartsAccessible.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/FocusRing.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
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
        // The focus stays on the photo when the button is clicked, so Tab has one stop per photo
        // and Delete keeps working.
        setFocusPolicy(Qt::NoFocus);
        setToolTip(StagedThumb::tr("Remove"));
        setAccessibleName(StagedThumb::tr("Remove"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 16-pixel button gives a 14-pixel disc and, 4 further in on each side, a 6-pixel
        // cross.
        const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 153));
        painter.drawEllipse(disc);
        Symbols::paint(painter, QStringLiteral("xmark"), disc.adjusted(4, 4, -4, -4), Qt::white);
    }
};

/// A photo reads as an image, named by its place among the form's photos
/// (a photo alone until its host places it).
class ThumbAccessible : public QAccessibleWidget {
public:
    explicit ThumbAccessible(StagedThumb* thumb)
        : QAccessibleWidget(thumb, QAccessible::Graphic)
    { }

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        return kind == QAccessible::Name && text.isEmpty() ? StagedThumb::tr("Photo") : text;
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
    setFocusPolicy(Qt::TabFocus);
    installAccessibleFactory<StagedThumb, ThumbAccessible>();
    setFixedSize(side + kOverhang, side + kOverhang);
    // The widget is 44 + 4 = 48 on a side and the square starts at (0, 4). The button covers x 32
    // to 48 and y 0 to 16, so it reaches 4 past the square's right and top edges.
    m_removeButton->setGeometry(width() - kRemoveSide, 0, kRemoveSide, kRemoveSide);
    m_removeButton->hide();
    QRect centred(QPoint(), m_spinner->size());
    centred.moveCenter(square().center());
    m_spinner->move(centred.topLeft());
    m_spinner->setVisible(shownImage().isNull());
    // The spinner is created after the button and would otherwise be stacked above it.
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
    // A staged image wins even if it is a null QImage; load() then requests nothing and the
    // placeholder stays.
    return m_image ? *m_image : m_loaded;
}

void StagedThumb::setPlace(int position, int count)
{
    setAccessibleName(tr("Photo %1 of %2").arg(position).arg(count));
}

void StagedThumb::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    showRemoveButton();
}

void StagedThumb::showRemoveButton()
{
    // Qt moves the focus before it sends the focus events, so hasFocus() is already right when
    // they call this. Either reason is enough: the button stays when the pointer leaves a focused
    // photo.
    m_removeButton->setVisible(m_hovering || hasFocus());
    update();
}

void StagedThumb::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    showRemoveButton();
}

void StagedThumb::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showRemoveButton();
}

namespace {

// The cast needs a key event: callers pass a ShortcutOverride or a key press. Delete with any
// modifier does not match and is handled by the base class.
bool isDeleteKey(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier;
}

} // namespace

bool StagedThumb::event(QEvent* event)
{
    // Delete is the photo's own while it has the keyboard, whatever a window's shortcuts say.
    if (event->type() == QEvent::ShortcutOverride && isDeleteKey(event)) {
        // Accepting makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent().
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void StagedThumb::keyPressEvent(QKeyEvent* event)
{
    if (isDeleteKey(event)) {
        // Going through the button gives Delete the same path as the mouse. Skipping the base
        // handler leaves the event accepted, so it does not travel on to the parent.
        m_removeButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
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
    // Show events come again each time the form reappears; the flag keeps it to one request, so a
    // failed load is not tried again.
    if (!m_loadStarted) {
        m_loadStarted = true;
        load();
    }
}

void StagedThumb::load()
{
    // With an image in hand, or no attachment, there is nothing to request, and loadFinished() is
    // not emitted.
    if (m_image || !m_attachment) {
        m_loadEnded = true;
        return;
    }
    AttachmentImages* images = m_images ? m_images : &AttachmentImages::shared();
    // The thumb may be deleted while the image is on its way, so the callback checks this pointer
    // before touching a member.
    QPointer<StagedThumb> self(this);
    QCoro::connect(images->image(*m_attachment), this, [self](const QImage& image) {
        if (!self)
            return;
        self->m_loaded = image;
        self->m_loadEnded = true;
        // A null image means the load failed: the spinner stays on the placeholder.
        self->m_spinner->setVisible(image.isNull());
        self->update();
        // Emitted last, so that listeners already find the new image in shownImage().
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
        // A 400 × 200 photo scales to 88 × 44. Centred on (22, 26) it spans x -22 to 66, and the
        // clip leaves the middle 44.
        QRectF target(QPointF(), fitted);
        target.moveCenter(frame.center());
        painter.drawImage(target, shown);
    } else {
        // The placeholder; the spinner sits on it.
        painter.fillRect(frame, Theme::subtleFill().resolve(this));
    }
    // Ends the clip first, or whatever the focus ring draws outside the rounded square would be
    // cut off.
    painter.restore();
    if (FocusRing::shows(this))
        FocusRing::paint(painter, frame, kThumbCornerRadius, this);
}

} // namespace pennafor
