#pragma once

#include <QtGlobal>

namespace pennafor {

/// The time long lists may spend on their rows in one pass of the event loop,
/// all of them together: building the rows that come into view and deleting
/// the rows let go of. What does not fit waits a frame, so that a pass stays
/// short enough for the next frame to paint on time.
class PassBudget {
public:
    /// How long one pass may spend on rows.
    static constexpr int kBudgetMs = 6;
    /// How soon the work left over from a pass goes on.
    static constexpr int kRestDelayMs = 16;

    /// The time spent on rows in this pass so far; the first asking in a pass starts it.
    static qint64 spentMs();
    /// Whether this pass has used up its time.
    static bool spent() { return spentMs() >= kBudgetMs; }
};

} // namespace pennafor
