#include "features/Events/QuietRowChange.h"

#include "core/events/EventsFeedModel.h"
#include "features/Events/EventsTable.h"

#include <QItemSelectionModel>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>

namespace pennafor {

QuietRowChange::QuietRowChange(EventsTable& table)
    : m_table(table)
{ }

bool QuietRowChange::ShownRow::looksLike(const ShownRow& other) const
{
    return id == other.id && header == other.header && top == other.top && height == other.height
        && striped == other.striped && selected == other.selected && currentColumn == other.currentColumn;
}

std::vector<QuietRowChange::ShownRow> QuietRowChange::shownRows() const
{
    std::vector<ShownRow> shown;
    const EventsFeedModel& model = m_table.feedModel();
    const int height = m_table.viewport()->height();
    const int rows = model.rowCount();
    const QModelIndex current = m_table.currentIndex();
    const QItemSelectionModel* selection = m_table.selectionModel();
    for (int row = std::max(0, m_table.rowAt(0)); row < rows; ++row) {
        const int top = m_table.rowViewportPosition(row);
        if (top >= height)
            break;
        shown.push_back({ row, model.rowID(row), model.kind(row) == EventsStore::TableRow::Kind::Header, top,
            m_table.rowHeight(row), m_table.striped(row), selection && selection->isRowSelected(row),
            current.row() == row ? current.column() : -1 });
    }
    return shown;
}

void QuietRowChange::begin()
{
    QWidget* port = m_table.viewport();
    if (m_was || !port->isVisible() || !port->updatesEnabled() || !port->children().isEmpty())
        return;
    m_was = Before { shownRows(), port->size(), m_table.horizontalScrollBar()->value(), {}, false };
    // What the view would repaint for the change (all of it, for its new
    // layout and for any row changed) is left out, and so is its scroll back
    // to the rows it showed, which would move pixels not repainted yet. Set
    // directly, the flag does not repaint the whole view as it lifts.
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
}

void QuietRowChange::end()
{
    if (!m_was)
        return;
    const Before was = std::move(*m_was);
    m_was.reset();
    QWidget* port = m_table.viewport();
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (was.reset || port->width() != was.viewport.width()
        || m_table.horizontalScrollBar()->value() != was.horizontal) {
        port->update();
        return;
    }
    QRegion changed;
    const int width = port->width();
    // A view grown taller (a bar above it gone) shows rows below those it had.
    if (port->height() > was.viewport.height())
        changed += QRect(0, was.viewport.height(), width, port->height() - was.viewport.height());
    const std::vector<ShownRow> shown = shownRows();
    for (const ShownRow& row : shown) {
        const bool same = !std::any_of(was.touched.begin(), was.touched.end(),
                              [&row](const Range& r) { return row.row >= r.first && row.row <= r.second; })
            && std::any_of(
                was.shown.begin(), was.shown.end(), [&row](const ShownRow& before) { return before.looksLike(row); });
        if (!same)
            changed += QRect(0, row.top, width, row.height);
    }
    // Below the last row: rows that were there, or are there now.
    const auto bottomOf
        = [](const std::vector<ShownRow>& rows) { return rows.empty() ? 0 : rows.back().top + rows.back().height; };
    const int top = std::min(bottomOf(shown), bottomOf(was.shown));
    if (bottomOf(shown) != bottomOf(was.shown) && top < port->height())
        changed += QRect(0, top, width, port->height() - top);
    if (!changed.isEmpty())
        port->update(changed);
}

void QuietRowChange::inserted(int first, int last)
{
    if (!m_was)
        return;
    const int count = last - first + 1;
    for (Range& r : m_was->touched) {
        if (r.first >= first)
            r.first += count;
        if (r.second >= first)
            r.second += count;
    }
    m_was->touched.append({ first, last });
}

void QuietRowChange::removing(int first, int last)
{
    if (!m_was)
        return;
    const int count = last - first + 1;
    QList<Range> kept;
    for (const Range& r : std::as_const(m_was->touched)) {
        // What is left of the range once the rows go, numbered as they will be.
        const int lo = r.first < first ? r.first : std::max(first, r.first - count);
        const int hi = r.second < first ? r.second : r.second > last ? r.second - count : first - 1;
        if (lo <= hi)
            kept.append({ lo, hi });
    }
    m_was->touched = kept;
}

void QuietRowChange::changed(int first, int last)
{
    if (m_was)
        m_was->touched.append({ first, last });
}

void QuietRowChange::reset()
{
    if (m_was)
        m_was->reset = true;
}

} // namespace pennafor
