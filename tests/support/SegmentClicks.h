#pragma once

// Picks a segment of a segmented switch the way a user does: a click on it.

#include "design/kit/IconSegmentedPicker.h"

#include <QTest>

namespace pennafor::testing {

/// Clicks the segment titled `title`; false when the switch has none.
inline bool clickSegment(IconSegmentedPicker* picker, const QString& title)
{
    if (!picker)
        return false;
    for (int i = 0; i < picker->segments().size(); ++i) {
        if (picker->segments().at(i).title == title) {
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
            return true;
        }
    }
    return false;
}

} // namespace pennafor::testing
