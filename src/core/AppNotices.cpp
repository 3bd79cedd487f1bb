/*
 * Holds the one notices object, built on the first instance() call.
 */
#include "core/AppNotices.h"

namespace pennafor {

AppNotices& AppNotices::instance()
{
    static AppNotices notices;
    return notices;
}

} // namespace pennafor
