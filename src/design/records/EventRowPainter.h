#pragma once

#include "core/ConverterHandoff.h"
#include "core/events/DaySections.h"
#include "core/events/DayTotals.h"
#include "core/events/EventRowModel.h"
#include "core/events/ReceiptFooter.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace pennafor {

class FeedSession;
class ThemeColor;

/// Lays out and paints an event as the feed's table cells, without widgets:
/// a cell is a list of drawn pieces, some of them with an action (open the
/// converter, a tag's or an account's insights) and a tool tip.
namespace EventRowPainter {

/// The feed's columns, left to right.
enum class Column { Subject, Tags, Account, Person, Amount, Time };

struct Piece {
    /// Dot: a filled circle; Bar: a translucent rounded bar behind a row;
    /// Photo: an attachment's thumbnail (`text` its id, `target` its url).
    enum class Kind { Text, Symbol, IconTile, Chip, Pill, Dot, Bar, Photo };
    enum class Action { None, Converter, TagInsights, AccountInsights, AddForDay, ExportDay };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text; ///< the text, symbol name, icon id or chip name
    const ThemeColor* color = nullptr;
    QFont font;
    QString help; ///< tool tip and accessible text
    Action action = Action::None;
    QString target; ///< the tag or account id of an insights action
    ConverterHandoff::Seed seed; ///< what a converter action hands over

    /// A day header's add or download button: a borderless button round its symbol.
    bool isButton() const { return action == Action::AddForDay || action == Action::ExportDay; }
    /// Where the piece takes the pointer: a button's face, else the piece itself.
    QRectF hitArea() const;
};

/// How far a day header button's face reaches round its symbol: the wash under
/// the pointer and while pressed, and where it takes the click. Within half the
/// gap between the header's items, so neighbouring faces never meet.
constexpr qreal kButtonFaceMargin = 3;

struct Cell {
    QList<Piece> pieces;
    /// The texts drawn, in order (what a reader of the cell sees).
    QStringList texts() const;
    /// What a screen reader reads of the cell: the texts as it shows them,
    /// in their order, without the separators and the dash of a missing
    /// value, which are drawn, not read.
    QString spoken() const;
    const Piece* find(Piece::Kind kind, const QString& text) const;
    /// The piece with an action under `point`, if any.
    const Piece* hit(const QPointF& point) const;
};

/// Line height of the notes under the subject.
constexpr qreal kNotesLineHeight = 14;
/// Height the photo thumbnails take under the subject (28 and 2 above and below).
constexpr qreal kPhotoStripHeight = 32;
/// The hidden mark's side: the eye at the 9-point symbol size.
constexpr qreal kHiddenMarkSide = 9;

/// The cell of `column` for an event laid into `rect`; `receipt` is the row's
/// place in a scanned-receipt run.
Cell tableCell(const EventRowModel& model, Column column, std::optional<ReceiptEdge> receipt, const QRectF& rect,
    const QFont& tableFont);

/// The total row of a receipt run: the mark and "Receipt total" under Subject,
/// the run's totals under Amount.
Cell totalCell(Column column, const ReceiptFooter& footer, const QRectF& rect);

/// A day's header row across the table.
struct DayHeader {
    QString day; ///< wire day
    DayTotals totals;
    std::optional<QString> currency;
    bool canEdit = false;
};
Cell headerCell(const DayHeader& header, const QRectF& rect, const QFont& font);

/// How an event shows outside the table: a list row (dash, top, search) or
/// a one-line title.
struct ListFlavor {
    enum class Kind { Dash, Top, Search, Title };
    Kind kind = Kind::Dash;
    bool showDate = true; ///< dash: the day leads the facts
    double share = 0; ///< top: the bar's part of the row's width, clamped to 0...1

    static ListFlavor dash(bool showDate) { return { Kind::Dash, showDate, 0 }; }
    static ListFlavor top(double share) { return { Kind::Top, false, share }; }
    static ListFlavor search() { return { Kind::Search, true, 0 }; }
    static ListFlavor title() { return { Kind::Title, false, 0 }; }
};

/// A list row laid out for a width, and the height it needs.
struct ListRow {
    Cell cell;
    qreal height = 0;
    /// The width the row takes without wrapping or eliding anything.
    qreal idealWidth = 0;
    /// The least width at which the subject still keeps its first characters
    /// (CutText) beside the amounts.
    qreal leastWidth = 0;
};

/// An event as a list row with its top-left corner at `origin`, `width` wide.
/// With `amountsAct` its amounts hand over to the converter.
ListRow listRow(const EventRowModel& model, const ListFlavor& flavor, const QPointF& origin, qreal width,
    bool amountsAct, const FeedSession* session);

/// The image of a photo piece, or a null image while it has not arrived.
using PhotoSource = std::function<QImage(const Piece& photo)>;

/// Paints `cell` within `bounds`, the row's cell it was laid out for (a table
/// cell, or the whole list row): nothing reaches outside it, however high a
/// text's marks stack, while accents that stand a little above a text still
/// show. `selected`: texts and symbols take the selection's text colour.
void paint(QPainter& painter, const Cell& cell, const QRectF& bounds, const QWidget* widget, bool selected = false,
    const PhotoSource& photos = {});

/// The piece of the receipt frame that falls on one cell.
void paintReceiptPiece(
    QPainter& painter, const QRectF& cellRect, ReceiptEdge edge, Column column, bool selected, const QWidget* widget);

/// The corners of a run's block a cell rounds: top-left, top-right, bottom-right, bottom-left.
std::array<bool, 4> roundedCorners(ReceiptEdge edge, Column column);

} // namespace EventRowPainter

} // namespace pennafor
