/*
 * Draws a focus ring on top of a control by laying a transparent child widget over it. The
 * constructor sizes the overlay and starts filtering the control's events. From then on the filter
 * keeps its size, stacking and repaints in step with the control, and each paint asks FocusRing
 * afresh whether the ring shows.
 */
#include "design/kit/FocusRingOverlay.h"

#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/kit/FocusRing.h"

#include <QEvent>
#include <QPainter>

namespace pennafor {

FocusRingOverlay* FocusRingOverlay::attach(QWidget* control, qreal radius)
{
    return new FocusRingOverlay(control, radius);
}

FocusRingOverlay::FocusRingOverlay(QWidget* control, qreal radius)
    : QWidget(control)
    , m_control(control)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("focusRingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
    setGeometry(control->rect());
    control->installEventFilter(this);
    raise();
    show();
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Resize:
            // The control's rect is already in the overlay's parent coordinates, so it needs no
            // mapping.
            setGeometry(m_control->rect());
            break;
        case QEvent::ChildAdded:
            // What the control gains later (a scroll bar, a page) stays under the ring.
            raise();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        default:
            break;
        }
    }
    // The base returns false, so the control still gets the events watched here.
    return QWidget::eventFilter(watched, event);
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    if (!FocusRing::shows(m_control))
        return;
    QPainter painter(this);
    FocusRing::paint(painter, QRectF(rect()), m_radius, m_control);
}

} // namespace pennafor
