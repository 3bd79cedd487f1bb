#include "support/Delay.h"

#include <QTimer>

namespace pennafor {

Delay realDelay()
{
    return [](std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
        QTimer::singleShot(delay, context, std::move(action));
    };
}

} // namespace pennafor
