#pragma once

// Whether a lazy list has built the rows near its view. A pass of the event
// loop builds only a frame's worth of rows, and a busy machine's passes build
// fewer: a test that counts built rows waits for them rather than for a number
// of passes.

#include "design/lists/LazyRows.h"
#include "design/lists/LazyViewport.h"
#include "support/AwaitTask.h"

#include <QScrollArea>
#include <QSet>

namespace pennafor::test {

/// Whether every row of `rows` that meets the view of `scroll`, grown by
/// `margin` beyond each edge as the list builds ahead, is built.
inline bool builtNearView(const LazyRows& rows, const QScrollArea& scroll, int margin = LazyViewport::kMargin)
{
    QSet<qsizetype> built;
    for (const QWidget* row : rows.builtRows())
        built.insert(rows.indexOfItem(row));
    // A pixel inside the band at each end, so a row that only touches it does not count.
    const int top = rows.mapFrom(scroll.viewport(), QPoint(0, 0)).y() - margin + 1;
    const int bottom = top + scroll.viewport()->height() + 2 * margin - 2;
    for (qsizetype i = 0; i < rows.count(); ++i) {
        const QRect place = rows.rowRect(i);
        if (place.bottom() >= top && place.top() <= bottom && !built.contains(i))
            return false;
    }
    return true;
}

/// Waits until the rows near the view are built; false when the wait's limit passed first.
inline bool waitForRowsNearView(const LazyRows& rows, const QScrollArea& scroll, int margin = LazyViewport::kMargin)
{
    return waitUntil([&] { return builtNearView(rows, scroll, margin); });
}

} // namespace pennafor::test
