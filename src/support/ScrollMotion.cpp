/*
 * Animates a scroll bar's value towards a requested position, restarting from the current one on
 * each request.
 */
#include "support/ScrollMotion.h"

#include <QScrollBar>

#include <algorithm>

namespace pennafor {

ScrollMotion::ScrollMotion(QScrollBar* bar, QObject* parent)
    : QPropertyAnimation(bar, "value", parent)
{
    setDuration(kDuration);
    setEasingCurve(DefaultMotion::kCurve);
}

void ScrollMotion::scrollTo(int value)
{
    // The target is null once the bar has been destroyed.
    auto* bar = qobject_cast<QScrollBar*>(targetObject());
    if (!bar)
        return;
    stop();
    setStartValue(bar->value());
    // On a bar ranging from 0 to 500, a request for 900 ends at 500.
    setEndValue(std::clamp(value, bar->minimum(), bar->maximum()));
    start();
}

} // namespace pennafor
