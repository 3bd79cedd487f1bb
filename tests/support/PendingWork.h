#pragma once

#include "support/AwaitTask.h"

#include "design/keyboard/Announcement.h"

#include <memory>

namespace pennafor::test {

/// Waits until what is under way has run, and what that set off in turn: the
/// announcements' holds included, so that what a reader would be told has
/// been told.
inline bool settledAfterPendingWork(QObject* context)
{
    for (int pass = 0; pass < 2; ++pass) {
        auto ran = std::make_shared<bool>(false);
        Announcement::afterPendingWork(context, [ran] { *ran = true; });
        if (!waitUntil([ran] { return *ran; }))
            return false;
    }
    return true;
}

} // namespace pennafor::test
