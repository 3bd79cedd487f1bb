#pragma once

#include "core/events/EventsStore.h"
#include "design/kit/BorderlessButton.h"
#include "design/lists/QuietTableView.h"
#include "design/records/EventRowPainter.h"
#include "features/Events/QuietRowChange.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QVariantAnimation>

#include <array>
#include <chrono>
#include <optional>

namespace pennafor {

class AttachmentImages;
class EventsFeedModel;
class PaintPacer;
class TableScroller;

/// The events table: day headers spanning the columns, whole-row extended
/// selection of event rows, row heights by row kind. Keeps the rows in view
/// where they were when rows are inserted or removed above them (at the top
/// of the newest events it stays at the top instead) and repaints only those
/// of them that a change of the rows changed (QuietRowChange), puts the
/// screen's selection back after every change, asks for older pages when the
/// oldest day's last events come into view on screen (never while the table
/// is hidden), and highlights one event.
class EventsTable : public QuietTableView {
    Q_OBJECT
public:
    static constexpr int kEventRowHeight = 32;
    static constexpr int kHeaderRowHeight = 32;
    static constexpr int kTotalRowHeight = 26;
    static constexpr int kNotesRowHeight = 46;

    explicit EventsTable(EventsFeedModel& model, QWidget* parent = nullptr);

    /// An event row's height: one line, and more for notes and photos.
    static int eventRowHeight(const EventDTO& event);
    /// A receipt's total row's height: one line, and more for a total with its
    /// base amount under it.
    static int totalRowHeight(const ReceiptFooter& footer);
    /// Where subject-cell photos come from; the app's shared cache by default.
    void setAttachmentImages(AttachmentImages* images);
    /// A photo's thumbnail once it has arrived (null before); asking starts its
    /// load, and its row repaints when it arrives.
    QImage photo(const QString& eventID, const AttachmentDTO& attachment) const;
    EventsFeedModel& feedModel() const { return m_model; }
    TableScroller* scroller() const { return m_scroller; }
    /// Spaces the table's paints while other members' changes stream in; call
    /// before applying one.
    PaintPacer* livePace() const { return m_livePace; }
    /// While changes stream in, the table paints at most once in this time.
    static constexpr std::chrono::milliseconds kLivePaceInterval { 33 };

    /// Selects exactly the rows of these ids (those shown).
    void applySelection(const QSet<QString>& ids);
    /// The ids of the selected event rows.
    QSet<QString> selectedIDs() const;
    /// Makes the row current, the one the keyboard and a screen reader go on
    /// from, and leaves the selection as it is. The scroll is the caller's.
    void makeCurrent(int row);
    /// The keyboard is in the table, or comes back to it, and waits for a row
    /// that an answer will make current (a day picked in the calendar, the
    /// event a saved receipt lands on). Until `settleCurrent` no row is
    /// announced, on a focus-in or as it becomes current, so that a screen
    /// reader hears the one the answer brings and not those before it.
    void awaitCurrent() { m_awaitingCurrent = true; }
    /// The wait is over, whether a row was made current or none came (the
    /// answer failed or has no row): the current row is announced once, when
    /// the table has the keyboard.
    void settleCurrent();
    bool awaitsCurrent() const { return m_awaitingCurrent; }

    /// A row known by what it shows rather than by its number, which the
    /// next load may change: an event by its id, a day's header by its day.
    struct RowKey {
        QString id;
        bool header = false;
    };
    /// The current row's key; none while no row is current.
    std::optional<RowKey> currentKey() const;
    /// The row that shows `key` now; none once it has left the loaded window.
    std::optional<int> rowOf(const RowKey& key) const;

    std::optional<QString> flashedEventID() const { return m_flashed; }
    /// Highlights the event's Subject cell, easing in while the cell that
    /// had the highlight eases out; none fades the highlight out.
    void setFlashedEventID(const std::optional<QString>& id);
    /// How strong the highlight of the event's Subject cell is now, 0...1:
    /// the highlighted one's, also while it fades out, and the one it moved
    /// from, while that eases out.
    qreal flashLevel(const QString& eventID) const;
    static constexpr int flashInMs = 500;
    static constexpr int flashOutMs = 800;

    /// Runs the prefetch rule for the rows now on screen; a hidden table shows
    /// none, so it asks for nothing.
    void probeForOlder();
    /// Whether the row shows the alternate background: every second row of
    /// its day after the header, so a day's rows look the same whatever
    /// arrives in other days.
    bool striped(int row) const;

    /// What a cell shows, laid out where the table draws it (event and total rows).
    EventRowPainter::Cell cell(const QModelIndex& index) const;
    EventRowPainter::Cell cell(const QModelIndex& index, const QRectF& rect) const;
    /// Runs the action of the painted control under a viewport point; false when none is there.
    bool actAt(const QPoint& point);
    /// The painted controls of a cell that only this table offers, laid out
    /// where it draws them: a day's add and download buttons, an event's
    /// account link. (Tag links and amounts are offered by the inspector too.)
    QList<EventRowPainter::Piece> controls(const QModelIndex& index) const;
    /// Runs the action of a painted control; false when it has none.
    bool act(const EventRowPainter::Piece& piece);
    /// How many event cells have been laid out so far.
    quint64 cellLayouts() const { return m_cellLayouts; }
    /// How a day's add or download button shows now: under the pointer, held down.
    BorderlessButton::State dayButtonState(const QString& day, EventRowPainter::Piece::Action action) const;

Q_SIGNALS:
    /// The user changed the selection.
    void selectionEdited(const QSet<QString>& ids);
    /// A double-click or Return on an event row.
    void eventActivated(const QString& eventID);
    /// One of the oldest day's last events came into view.
    void olderWanted();
    /// A tag chip or an account name was clicked.
    void tagInsightsRequested(const QString& tagID);
    void accountInsightsRequested(const QString& accountID);
    /// A day header's add or download button was clicked.
    void addForDayRequested(const QString& day);
    void exportDayRequested(const QString& day);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    /// Gives Subject the width the other columns leave, never less than its minimum.
    void fitColumns();
    void rememberPlace();
    void restorePlace();
    void shapeRows(int first, int last);
    EventRowPainter::DayHeader dayHeader(int section) const;
    DayTotals dayTotals(const EventsStore::DaySection& day, const std::optional<QString>& currency) const;
    void photoArrived(const QString& eventID, const QString& attachmentID, const QImage& image);
    struct RowModel;
    RowModel& rowEntry(const EventDTO& event) const;
    /// An event's cell laid into `rect`: kept per row while its event, the
    /// session, its place in a receipt and its size stay as they were, so
    /// rows that only move (an event arriving above them) are not laid out again.
    EventRowPainter::Cell eventCell(const EventDTO& event, EventRowPainter::Column column,
        std::optional<ReceiptEdge> edge, const QRectF& rect) const;
    const EventRowPainter::Piece* pieceAt(const QPoint& point, EventRowPainter::Cell& holder) const;
    /// A day header's button, by its day and what it does.
    struct DayButton {
        QString day;
        EventRowPainter::Piece::Action action;
        bool operator==(const DayButton&) const = default;
    };
    std::optional<DayButton> dayButtonAt(const QPoint& point) const;
    void setPointerOn(const std::optional<DayButton>& button);
    void repaintDayButton(const std::optional<DayButton>& button);

    EventsFeedModel& m_model;
    std::optional<DayButton> m_pointerOn; ///< the day button under the pointer
    std::optional<DayButton> m_pressedOn; ///< the day button held down
    TableScroller* m_scroller = nullptr;
    PaintPacer* m_livePace = nullptr;
    /// The columns other than Subject, at their set or dragged widths.
    QHash<int, int> m_preferredWidths;
    bool m_fitting = false;
    std::optional<QString> m_flashed;
    /// The cell drawn highlighted (the flashed event's, or the last one's as
    /// it fades) and the cell it took the highlight from, each with its level
    /// now and where its easing set off.
    struct FlashCell {
        QString id;
        qreal level = 0;
        qreal from = 0;
        qreal to = 0;
    };
    FlashCell m_flashLit;
    FlashCell m_flashLeaving;
    QVariantAnimation* m_flashFade = nullptr;
    AttachmentImages* m_images = nullptr;
    /// Thumbnails by attachment id, scaled for the cell; a null image: asked, not arrived.
    mutable QCache<QString, QImage> m_photos { 400 };
    mutable QSet<QString> m_loading;
    /// An event cell laid out at the origin, with what it was laid out for.
    struct LaidCell {
        bool laid = false;
        QSizeF size;
        std::optional<ReceiptEdge> edge;
        QFont font;
        EventRowPainter::Cell cell;
    };
    struct RowModel {
        std::size_t hash;
        quint64 generation;
        EventRowModel model;
        std::array<LaidCell, std::size_t(EventRowPainter::Column::Time) + 1> cells {};
    };
    mutable QCache<QString, RowModel> m_rowModels { 256 };
    mutable quint64 m_cellLayouts = 0;
    /// A day header's totals, by day, with what they were worked out from.
    struct HeaderTotals {
        std::size_t events; ///< a hash of the day's events as shown
        std::size_t count;
        quint64 eventsRevision;
        quint64 rowGeneration;
        std::optional<QString> currency;
        DayTotals totals;
        bool sameStamp(const HeaderTotals& other) const
        {
            return events == other.events && count == other.count && eventsRevision == other.eventsRevision
                && rowGeneration == other.rowGeneration && currency == other.currency;
        }
    };
    mutable QCache<QString, HeaderTotals> m_headerTotals { 128 };
    QSet<QString> m_selection;
    bool m_applying = false;
    bool m_changing = false; ///< the store is changing the rows
    bool m_awaitingCurrent = false;
    struct Place {
        RowKey row;
        int offset = 0;
        bool atTop = false; ///< the newest events' top: stays the top
    };
    std::optional<Place> m_place;
    QuietRowChange m_quietChange { *this };
};

} // namespace pennafor
