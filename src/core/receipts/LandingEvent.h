#pragma once

#include <QString>

namespace pennafor {

/// The saved event the feed brings into view after a scan, and its day.
struct LandingEvent {
    QString eventID;
    QString date; ///< wire day
    bool operator==(const LandingEvent&) const = default;
};

} // namespace pennafor
