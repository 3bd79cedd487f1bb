#include "support/Delay.h"

#include <QTimer>

namespace pennafor {

Delay realDelay()
{
    return [](std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
        // A coarse timer may end a hold of a few seconds a tenth of a second
        // early (it rounds to suit the system): the highlights, spotlights and
        // toasts timed here must last as long as they are meant to.
        QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(action));
    };
}

} // namespace pennafor
