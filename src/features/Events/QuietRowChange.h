#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace pennafor {

class EventsTable;

/// Paints what a change of the events table's rows changed in view, and
/// nothing else. Qt's table repaints all it shows for any row inserted,
/// removed or changed, wherever: another member's receipt arriving above the
/// rows in view would paint the whole view, though the rows in view are kept
/// where they were. While the store changes the rows, the viewport is not
/// repainted; then only the rows in view that do not look as they did are:
/// moved, new, changed by the store, or selected, current or striped anew.
class QuietRowChange {
public:
    explicit QuietRowChange(EventsTable& table);

    /// The store starts changing the rows. Nothing is held when the view is
    /// held by someone else (a pace, a rebuild), out of sight, or has widgets
    /// of its own inside, which a scroll would move: the view repaints as Qt
    /// has it.
    void begin();
    /// The rows changed and the view is back on the rows it showed: paints
    /// what of the view changed.
    void end();
    bool active() const { return m_was.has_value(); }

    // What the model tells meanwhile.
    void inserted(int first, int last);
    void removing(int first, int last);
    void changed(int first, int last);
    void reset();

private:
    /// A row as it shows in the viewport.
    struct ShownRow {
        int row = -1;
        QString id;
        bool header = false;
        int top = 0;
        int height = 0;
        bool striped = false;
        bool selected = false;
        int currentColumn = -1; ///< the current cell's column when on this row
        /// The same pixels, however the row is numbered now.
        bool looksLike(const ShownRow& other) const;
    };
    using Range = std::pair<int, int>;
    /// The view as the change found it.
    struct Before {
        std::vector<ShownRow> shown;
        QSize viewport;
        int horizontal = 0;
        /// Rows changed or inserted since, numbered as they are now.
        QList<Range> touched;
        bool reset = false;
    };

    std::vector<ShownRow> shownRows() const;

    EventsTable& m_table;
    std::optional<Before> m_was;
};

} // namespace pennafor
