#include "design/theme/FadeVeil.h"

#include "design/theme/DefaultMotion.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QCoreApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace pennafor {

FadeVeil::FadeVeil(QWidget* target, ThemeColor fill)
    : QWidget(target)
    , m_target(target)
    , m_fill(std::move(fill))
    , m_fading(new QPropertyAnimation(this, "opacity", this))
{
    // Qt's accessibility leaves a child of this name out of its parent's
    // children, as it does the rubber bands it lays over views: the veil is
    // paint, not content.
    setObjectName(QStringLiteral("qt_rubberband"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_fading->setEasingCurve(DefaultMotion::kEaseOut);
    // The last step may fall a rounding short of the end: the fade ends on
    // it, a step of the fade still.
    connect(m_fading, &QAbstractAnimation::finished, this, [this] {
        m_ending = true;
        setOpacity(m_fading->endValue().toReal());
        m_ending = false;
    });
    // Shown once and kept shown: showing or hiding a child would lay the
    // target out again. Without anything to veil it has no size.
    cover();
    show();
    target->installEventFilter(this);
}

void FadeVeil::setOpacity(qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    // A step of the fade between two veiled looks is painted from the
    // picture, whether its clock runs or is held and stepped; the step that
    // ends the veil shows the target itself again.
    const bool frame
        = (m_fading->state() != QAbstractAnimation::Stopped || m_ending) && opacity < 1 && drawsFromPicture();
    if (frame) {
        // Whatever changed under the veil since the last step is painted as
        // it is now, with the veil as it was, before this step covers it.
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    }
    const bool veiled = veils();
    m_opacity = opacity;
    if (veils() != veiled) {
        m_picture = QPixmap();
        cover();
    }
    if (frame)
        paintFrame(!veiled);
    else
        update();
}

void FadeVeil::fadeTo(qreal opacity, int msec)
{
    m_fading->stop();
    m_fading->setDuration(msec);
    m_fading->setStartValue(m_opacity);
    m_fading->setEndValue(opacity);
    m_fading->start();
}

void FadeVeil::cover()
{
    if (!veils()) {
        setGeometry(QRect());
        return;
    }
    setGeometry(m_target->rect());
    raise();
}

bool FadeVeil::drawsFromPicture() const
{
    const qreal ratio = devicePixelRatioF();
    // A held paint (updates off) would take a picture no step shows.
    return isVisible() && updatesEnabled() && m_fill.resolve(this).alpha() == 255 && ratio == std::round(ratio);
}

void FadeVeil::paintFrame(bool targetOnScreen)
{
    const QColor fill = m_fill.resolve(this);
    const QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty())
        return;
    if ((m_picture.isNull() || fill != m_pictureFill || !m_pictureArea.contains(shown)
            || m_picture.devicePixelRatio() != devicePixelRatioF())
        && !(targetOnScreen && copyPicture(shown, fill)))
        takePicture(shown, fill);
    // Opaque for this one paint, the veil keeps Qt from painting the target
    // under it; painted at once, nothing else is due meanwhile.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_inFrame = true;
    repaint();
    m_inFrame = false;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FadeVeil::takePicture(const QRect& area, const QColor& fill)
{
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(area.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(fill);
    m_takingPicture = true;
    m_target->render(&picture, QPoint(), QRegion(area), QWidget::DrawChildren);
    m_takingPicture = false;
    m_picture = picture;
    m_pictureArea = area;
    m_pictureFill = fill;
}

bool FadeVeil::copyPicture(const QRect& area, const QColor& fill)
{
    // The window's pixels show the target as it is, the veil not over it
    // yet: the picture is a copy of them, and the fade's first step paints
    // none of the target. Not where another widget lies over part of it, or
    // where the pixels cannot be read as they are.
    const QPaintDevice* device = backingStore() ? backingStore()->paintDevice() : nullptr;
    const qreal ratio = devicePixelRatioF();
    if (!device || device->devType() != QInternal::Image || nativeParentWidget() != window()
        || ratio != std::round(ratio) || coveredByOthers(area))
        return false;
    return copyFromStore(*static_cast<const QImage*>(device), area, fill);
}

bool FadeVeil::copyFromStore(const QImage& store, const QRect& area, const QColor& fill)
{
    const qreal ratio = devicePixelRatioF();
    const auto scale = int(ratio);
    const QRect source((area.topLeft() + mapTo(window(), QPoint())) * scale, area.size() * scale);
    if (!store.rect().contains(source))
        return false;
    QPixmap picture = QPixmap::fromImage(store.copy(source));
    picture.setDevicePixelRatio(ratio);
    m_picture = picture;
    m_pictureArea = area;
    m_pictureFill = fill;
    return true;
}

bool FadeVeil::coveredByOthers(const QRect& area) const
{
    // Widgets above the target, or above one of its ancestors, that reach into
    // the area (a toast, a bar over a scrolled canvas) are in its pixels too.
    QRect inParent = area;
    for (const QWidget* w = m_target; w && !w->isWindow(); w = w->parentWidget()) {
        inParent.translate(w->pos());
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible() && above->geometry().intersects(inParent))
                return true;
        }
    }
    return false;
}

void FadeVeil::patchPicture(const QRegion& painted, const QColor& fill)
{
    // The pixels under the veil are in the window's backing store now, the
    // veil not yet over them: the picture takes them where they changed,
    // rather than a paint of the whole target at the next step. Where they
    // cannot be read as they are (not a plain image, another pixel ratio, a
    // native window between), the next step takes a picture anew.
    const QPaintDevice* device = backingStore()->paintDevice();
    const qreal ratio = devicePixelRatioF();
    if (!device || device->devType() != QInternal::Image || nativeParentWidget() != window()
        || ratio != std::round(ratio)) {
        m_picture = QPixmap();
        return;
    }
    const auto* store = static_cast<const QImage*>(device);
    const QRegion shown = visibleRegion();
    if (m_picture.isNull() || fill != m_pictureFill || m_picture.devicePixelRatio() != ratio
        || !m_pictureArea.contains(shown.boundingRect())) {
        // No picture of what shows now (the target resized, scrolled, took
        // another appearance): where this paint covers all that shows, as
        // the paint after such a change does, the pixels are the picture.
        if (shown.isEmpty() || !(shown - painted).isEmpty() || !copyFromStore(*store, shown.boundingRect(), fill))
            m_picture = QPixmap();
        return;
    }
    const QPoint inWindow = mapTo(window(), QPoint());
    const auto scale = int(ratio);
    QPainter p(&m_picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : painted& m_pictureArea) {
        const QRect source((rect.topLeft() + inWindow) * scale, rect.size() * scale);
        p.drawImage(QRectF(rect.translated(-m_pictureArea.topLeft())), *store, QRectF(source));
    }
}

bool FadeVeil::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target && veils()) {
        if (event->type() == QEvent::Resize) {
            m_picture = QPixmap();
            setGeometry(m_target->rect());
        }
        // A child added later would lie over the veil.
        else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FadeVeil::changeEvent(QEvent* event)
{
    // Another appearance draws the target in other colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_picture = QPixmap();
    QWidget::changeEvent(event);
}

void FadeVeil::paintEvent(QPaintEvent* event)
{
    // Within its own picture of the target the veil is not drawn.
    if (m_takingPicture || !veils())
        return;
    const QColor fill = m_fill.resolve(this);
    QPainter p(this);
    // Outside a step, the target was just painted under the veil as it is now
    // (new figures, a scroll) into the window's pixels. (A picture of the
    // window taken elsewhere, as a grab, changes nothing on screen.)
    if (!m_inFrame && backingStore() && p.paintEngine()->paintDevice() == backingStore()->paintDevice())
        patchPicture(event->region(), fill);
    if (m_inFrame && !m_picture.isNull()) {
        // Opaque now, the veil paints all it covers.
        if (!m_pictureArea.contains(event->rect()))
            p.fillRect(event->rect(), fill);
        p.drawPixmap(m_pictureArea.topLeft(), m_picture);
    }
    QColor veil = fill;
    veil.setAlphaF(veil.alphaF() * (1 - m_opacity));
    // Only what shows is painted, however tall the target.
    p.fillRect(event->rect(), veil);
}

} // namespace pennafor
