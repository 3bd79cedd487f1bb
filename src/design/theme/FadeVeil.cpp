#include "design/theme/FadeVeil.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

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
    m_fading->setEasingCurve(QEasingCurve::OutCubic);
    // The last step may fall a rounding short of the end: the fade ends on it.
    connect(m_fading, &QAbstractAnimation::finished, this, [this] { setOpacity(m_fading->endValue().toReal()); });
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
    const bool veiled = veils();
    m_opacity = opacity;
    if (veils() != veiled)
        cover();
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

bool FadeVeil::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target && veils()) {
        if (event->type() == QEvent::Resize)
            setGeometry(m_target->rect());
        // A child added later would lie over the veil.
        else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FadeVeil::paintEvent(QPaintEvent* event)
{
    if (!veils())
        return;
    QColor veil = m_fill.resolve(this);
    veil.setAlphaF(veil.alphaF() * (1 - m_opacity));
    // Only what shows is painted, however tall the target.
    QPainter(this).fillRect(event->rect(), veil);
}

} // namespace pennafor
