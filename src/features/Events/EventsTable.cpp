#include "features/Events/EventsTable.h"

#include "core/events/EventsFeedModel.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/FocusRing.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/EventsTableAccessible.h"
#include "support/FocusOrder.h"
#include "support/TableScroller.h"

#include "core/ConverterHandoff.h"
#include "core/Format.h"
#include "core/attachments/AttachmentImages.h"
#include "core/events/EventRowModel.h"
#include "core/events/FeedSession.h"
#include "design/lists/PaintPacer.h"
#include "design/lists/RowHighlight.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVarLengthArray>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pennafor {

namespace {

using Kind = EventsStore::TableRow::Kind;

/// Paints the day headers bold on a tint; event and total rows through the
/// row painter, over the style's row background and the receipt frame.
class FeedDelegate : public QStyledItemDelegate {
public:
    explicit FeedDelegate(EventsTable& table)
        : QStyledItemDelegate(&table)
        , m_table(table)
    { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto kind = Kind(index.data(EventsFeedModel::KindRole).toInt());
        if (kind == Kind::Header) {
            const QWidget* viewport = m_table.viewport();
            painter->fillRect(option.rect, Theme::subtleFill().resolve(viewport));
            const EventRowPainter::Cell cell = m_table.cell(index, option.rect);
            // The day's add and download buttons, borderless: a wash under the pointer and while pressed.
            for (const EventRowPainter::Piece& piece : cell.pieces) {
                if (piece.isButton())
                    BorderlessButton::paintFace(*painter, piece.hitArea(),
                        m_table.dayButtonState(piece.target, piece.action), viewport->palette());
            }
            EventRowPainter::paint(*painter, cell, option.rect, viewport);
            // The day the keyboard is on: its header spans the row, so the ring goes round the row.
            if (FocusRing::shows(&m_table) && m_table.currentIndex().row() == index.row())
                FocusRing::paint(*painter, QRectF(option.rect).adjusted(2, 1, -2, -1), 6, viewport);
            return;
        }
        // The row background (selection) without any text: the view's option
        // already says which, so the model's texts are not read.
        QStyleOptionViewItem opt = option;
        opt.index = index;
        opt.text.clear();
        const QWidget* widget = m_table.viewport();
        QStyle* style = m_table.style();
        const auto column = EventRowPainter::Column(index.column());
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        if (!selected && m_table.striped(index.row()))
            painter->fillRect(option.rect, option.palette.brush(QPalette::AlternateBase));
        if (kind == Kind::ReceiptTotal) {
            EventRowPainter::paintReceiptPiece(*painter, option.rect, ReceiptEdge::Footer, column, false, widget);
        } else {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, &m_table);
            if (const auto edge = m_table.feedModel().store().receiptEdgeAt(index.row()))
                EventRowPainter::paintReceiptPiece(*painter, option.rect, *edge, column, selected, widget);
            if (column == EventRowPainter::Column::Subject) {
                const qreal flash = m_table.flashLevel(index.data(EventsFeedModel::RowIDRole).toString());
                if (flash > 0)
                    paintFlash(*painter, option.rect, flash);
            }
        }
        const QString eventID = kind == Kind::Event ? index.data(EventsFeedModel::RowIDRole).toString() : QString();
        EventRowPainter::paint(*painter, m_table.cell(index, option.rect), option.rect, widget, selected,
            [this, &eventID](const EventRowPainter::Piece& p) {
                return m_table.photo(eventID, AttachmentDTO { p.text, p.target });
            });
    }

private:
    void paintFlash(QPainter& painter, const QRect& rect, qreal level) const
    {
        RowHighlight::paint(painter, QRectF(rect).adjusted(2, 2, -2, -2), 0.22 * level, m_table.viewport());
    }

    EventsTable& m_table;
};

struct ColumnWidth {
    int column;
    int minimum;
    int ideal;
};

/// Left to right; Time is fixed.
constexpr std::array<ColumnWidth, 6> kColumnWidths { ColumnWidth { EventsFeedModel::Subject, 160, 260 },
    ColumnWidth { EventsFeedModel::Tags, 60, 140 }, ColumnWidth { EventsFeedModel::Account, 80, 140 },
    ColumnWidth { EventsFeedModel::Person, 60, 100 }, ColumnWidth { EventsFeedModel::Amount, 80, 110 },
    ColumnWidth { EventsFeedModel::Time, 48, 48 } };

/// The Time column's width: 48, or what the widest time of the user's locale
/// needs when that is more ("12:59 PM" in a 12-hour locale), so a time shows whole.
int timeColumnWidth(const QFont& tableFont, int minimum)
{
    // In the figures' font, as the cell paints it.
    const QFontMetricsF metrics(Typography::figures(Typography::pixelSize(tableFont), tableFont.weight()));
    qreal widest = 0;
    // Two-digit hours, morning and evening, in the user's own zone.
    for (const int hour : { 10, 12, 22, 23 }) {
        const QDateTime sample(QDate(2026, 1, 1), QTime(hour, 58), Format::currentZone());
        widest = std::max(widest, metrics.horizontalAdvance(Format::time(sample.toString(Qt::ISODate))));
    }
    // The cell keeps 8 clear on its right, for the receipt frame.
    return std::max(minimum, int(std::ceil(widest)) + 8 + 1);
}

} // namespace

EventsTable::EventsTable(EventsFeedModel& model, QWidget* parent)
    : QuietTableView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("eventsTable"));
    EventsTableAccessible::install();
    // Named by its screen's title.
    setAccessibleName(QCoreApplication::translate("EventsView", "Events"));
    setModel(&model);
    // The header highlights no section, yet with the table's selection it asks
    // on every paint whether each column is selected, which walks every row:
    // it gets a selection of its own that stays empty.
    horizontalHeader()->setSelectionModel(new QItemSelectionModel(&model, horizontalHeader()));
    setItemDelegate(new FeedDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows alternate within their day (the delegate paints it), not through
    // the whole table: rows arriving in another day, out of view, leave the
    // rows in view as they look.
    setAlternatingRowColors(false);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move within the table.
    setTabKeyNavigation(false);
    setMouseTracking(true);
    // A bar coming or going above the table ("Load newer") moves it and
    // changes its height. Opaque and with contents that stay where they are,
    // the table's pixels move along with it and only what comes newly into
    // view is painted, rather than every row it shows.
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StaticContents);
    viewport()->setAttribute(Qt::WA_StaticContents);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kEventRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    for (const ColumnWidth& w : kColumnWidths)
        m_preferredWidths.insert(w.column, w.ideal);
    m_preferredWidths.insert(EventsFeedModel::Time, timeColumnWidth(font(), kColumnWidths.back().ideal));
    for (auto [column, width] : m_preferredWidths.asKeyValueRange())
        setColumnWidth(column, width);
    // Subject takes what the others leave (see fitColumns); Time keeps its width.
    horizontalHeader()->setSectionResizeMode(EventsFeedModel::Subject, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(EventsFeedModel::Time, QHeaderView::Fixed);
    // The header knows one minimum for all: the fixed Time column's. Each
    // other column keeps its own when dragged narrower.
    horizontalHeader()->setMinimumSectionSize(kColumnWidths.back().minimum);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_fitting || column == EventsFeedModel::Subject)
            return;
        for (const ColumnWidth& w : kColumnWidths) {
            if (w.column == column && size < w.minimum) {
                horizontalHeader()->resizeSection(column, w.minimum); // comes back here with the minimum
                return;
            }
        }
        m_preferredWidths.insert(column, size);
        fitColumns();
    });

    m_scroller = new TableScroller(this);
    m_livePace = new PaintPacer(this, viewport(), kLivePaceInterval);

    EventsStore& store = model.store();
    connect(&store, &EventsStore::windowAboutToChange, this, [this] {
        m_changing = true;
        // Laid out as the rows are, for the rows in view to be told apart.
        executeDelayedItemsLayout();
        rememberPlace();
        m_quietChange.begin();
    });
    connect(&store, &EventsStore::windowChanged, this, [this] {
        m_changing = false;
        // The view lays out inserted rows on the next turn of the event loop
        // and repaints them again then: laid out now, a change paints once.
        executeDelayedItemsLayout();
        restorePlace();
        applySelection(m_selection);
        m_quietChange.end();
        probeForOlder();
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_quietChange.inserted(first, last);
        shapeRows(first, last);
    });
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex&, int first, int last) { m_quietChange.removing(first, last); });
    connect(&model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        m_quietChange.changed(from.row(), to.row());
        shapeRows(from.row(), to.row());
    });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_quietChange.reset();
        clearSpans();
        shapeRows(0, m_model.rowCount() - 1);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Rows the store moves or drops do not change the screen's selection.
        if (m_applying || m_changing)
            return;
        m_selection = selectedIDs();
        Q_EMIT selectionEdited(m_selection);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (Kind(index.data(EventsFeedModel::KindRole).toInt()) == Kind::Event)
            Q_EMIT eventActivated(index.data(EventsFeedModel::RowIDRole).toString());
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EventsTable::probeForOlder);
    shapeRows(0, model.rowCount() - 1);
}

void EventsTable::shapeRows(int first, int last)
{
    // Told of a resized row, the table repaints from it down on a zero timer:
    // a second paint, after the one the change asks for. Set unannounced, the
    // heights take effect here and the rows below repaint with the change.
    int firstResized = -1;
    const auto shape = [&](int row, int height) {
        if (rowHeight(row) == height)
            return;
        setRowHeight(row, height);
        if (firstResized < 0)
            firstResized = row;
    };
    {
        QHeaderView* rows = verticalHeader();
        const QSignalBlocker unannounced(rows);
        // With its updates off, the header takes each height as it is and
        // works out where every row stands once, when it is next asked:
        // otherwise each height set walks all the rows above it again.
        const bool updating = rows->updatesEnabled();
        rows->setUpdatesEnabled(false);
        const auto restore = qScopeGuard([rows, updating] { rows->setUpdatesEnabled(updating); });
        for (int row = first; row <= last; ++row) {
            switch (m_model.kind(row)) {
            case Kind::Header:
                // A header keeps the span it has: set again, it repaints the view.
                if (columnSpan(row, 0) != EventsFeedModel::ColumnCount)
                    setSpan(row, 0, 1, EventsFeedModel::ColumnCount);
                shape(row, kHeaderRowHeight);
                break;
            case Kind::ReceiptTotal:
                shape(row, totalRowHeight(m_model.receiptFooter(row)));
                break;
            case Kind::Event: {
                const EventsStore& store = m_model.store();
                shape(row, eventRowHeight(store.eventAt(store.tableRow(row).slot)));
                break;
            }
            }
        }
    }
    if (firstResized < 0)
        return;
    updateGeometries();
    const int top = std::max(0, rowViewportPosition(firstResized));
    if (top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}

int EventsTable::eventRowHeight(const EventDTO& event)
{
    // Notes take a second line, photos a strip under it.
    int height = event.notes.isEmpty() ? kEventRowHeight : kNotesRowHeight;
    if (event.attachments && !event.attachments->isEmpty())
        height += int(EventRowPainter::kPhotoStripHeight);
    return height;
}

int EventsTable::totalRowHeight(const ReceiptFooter& footer)
{
    // The amounts keep 3 above and below them, as the row's other cells do.
    const auto cell
        = EventRowPainter::totalCell(EventRowPainter::Column::Amount, footer, QRectF(0, 0, 1000, kTotalRowHeight));
    QRectF amounts;
    for (const auto& piece : cell.pieces) {
        if (piece.kind == EventRowPainter::Piece::Kind::Text)
            amounts |= piece.rect;
    }
    return std::max(kTotalRowHeight, int(std::ceil(amounts.height())) + 2 * 3);
}

void EventsTable::setAttachmentImages(AttachmentImages* images)
{
    m_images = images;
    m_photos.clear();
    m_loading.clear();
    viewport()->update();
}

QImage EventsTable::photo(const QString& eventID, const AttachmentDTO& attachment) const
{
    if (const QImage* image = m_photos.object(attachment.id))
        return *image;
    if (m_loading.contains(attachment.id))
        return {};
    m_loading.insert(attachment.id);
    AttachmentImages* images = m_images ? m_images : &AttachmentImages::shared();
    QPointer<EventsTable> self(const_cast<EventsTable*>(this));
    QCoro::connect(images->image(attachment), self.data(), [self, eventID, id = attachment.id](const QImage& image) {
        if (self)
            self->photoArrived(eventID, id, image);
    });
    return {};
}

void EventsTable::photoArrived(const QString& eventID, const QString& attachmentID, const QImage& image)
{
    m_loading.remove(attachmentID);
    // Kept at twice the cell's side, so sharp on a high-density screen and small in memory.
    const int side = 56;
    QImage thumb
        = image.isNull() ? image : image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_photos.insert(attachmentID, new QImage(std::move(thumb)));
    if (const auto row = m_model.store().tableRowIndex(eventID))
        viewport()->update(visualRect(m_model.index(*row, EventsFeedModel::Subject)));
}

EventRowPainter::Cell EventsTable::cell(const QModelIndex& index) const
{
    return cell(index, QRectF(visualRect(index)));
}

EventRowPainter::Cell EventsTable::cell(const QModelIndex& index, const QRectF& rect) const
{
    if (!index.isValid())
        return {};
    const EventsStore& store = m_model.store();
    const EventsStore::TableRow row = store.tableRow(index.row());
    const auto column = EventRowPainter::Column(index.column());
    switch (row.kind) {
    case Kind::Header:
        return EventRowPainter::headerCell(dayHeader(row.section), rect, font());
    case Kind::ReceiptTotal:
        // Only the Amount cell shows the run's totals.
        return EventRowPainter::totalCell(column,
            column == EventRowPainter::Column::Amount ? m_model.receiptFooter(index.row()) : ReceiptFooter {}, rect);
    case Kind::Event:
        break;
    }
    return eventCell(store.eventAt(row.slot), column, store.receiptEdgeAt(index.row()), rect);
}

EventRowPainter::Cell EventsTable::eventCell(
    const EventDTO& event, EventRowPainter::Column column, std::optional<ReceiptEdge> edge, const QRectF& rect) const
{
    // Laid out at the origin and moved into place: a cell's layout does not
    // depend on where it sits.
    RowModel& row = rowEntry(event);
    LaidCell& laid = row.cells[std::size_t(column)];
    if (!laid.laid || laid.size != rect.size() || laid.edge != edge || laid.font != font()) {
        laid = LaidCell { true, rect.size(), edge, font(),
            EventRowPainter::tableCell(row.model, column, edge, QRectF(QPointF(), rect.size()), font()) };
        ++m_cellLayouts;
    }
    EventRowPainter::Cell placed = laid.cell;
    for (EventRowPainter::Piece& piece : placed.pieces)
        piece.rect.translate(rect.topLeft());
    return placed;
}

EventsTable::RowModel& EventsTable::rowEntry(const EventDTO& event) const
{
    // The six cells of a row share one model, kept while the event and the
    // session stay as they were.
    const std::size_t hash = event.hash();
    const FeedSession* session = m_model.session();
    const quint64 generation = session ? session->rowGeneration() : 0;
    if (RowModel* cached = m_rowModels.object(event.id);
        cached && cached->hash == hash && cached->generation == generation)
        return *cached;
    auto* entry = new RowModel { hash, generation, EventRowModel::make(event, session), {} };
    m_rowModels.insert(event.id, entry);
    return *entry;
}

EventRowPainter::DayHeader EventsTable::dayHeader(int section) const
{
    const EventsStore& store = m_model.store();
    const EventsStore::DaySection& day = store.sections()[std::size_t(section)];
    const FeedSession* session = m_model.session();
    EventRowPainter::DayHeader header;
    header.day = day.day;
    header.canEdit = session && session->canEdit();
    if (session) {
        header.currency = session->baseCurrency();
        if (!header.currency) {
            const auto& accounts = session->accounts();
            if (!accounts.isEmpty())
                header.currency = session->currencyCode(accounts.first().id);
        }
    }
    header.totals = dayTotals(day, header.currency);
    return header;
}

DayTotals EventsTable::dayTotals(const EventsStore::DaySection& day, const std::optional<QString>& currency) const
{
    // A receipt can put hundreds of events on one day, and its header is
    // painted again on every frame of what moves over it: the totals are kept
    // while the day's events, their contents and the session stay as they were.
    const EventsStore& store = m_model.store();
    const FeedSession* session = m_model.session();
    const HeaderTotals stamp { qHashRange(day.events.begin(), day.events.end()), day.events.size(),
        store.eventsRevision(), session ? session->rowGeneration() : 0, currency, {} };
    if (const HeaderTotals* kept = m_headerTotals.object(day.day); kept && kept->sameStamp(stamp))
        return kept->totals;
    QList<const EventDTO*> events;
    events.reserve(qsizetype(day.events.size()));
    for (int slot : day.events)
        events.append(&store.eventAt(slot));
    const bool isBase = session && currency && session->baseCurrency() == currency;
    // An amount counts as it is in the header's currency, converted into the
    // base currency when a rate exists, and is otherwise left out.
    auto convert = [session, currency, isBase](double amount, const QString& accountID) -> std::optional<double> {
        const std::optional<QString> own = session ? session->currencyCode(accountID) : std::nullopt;
        if (own == currency)
            return amount;
        if (isBase)
            return session->toBase(amount, own);
        return std::nullopt;
    };
    auto name
        = [session](const QString& userID) { return session ? session->memberName(userID) : QStringLiteral("—"); };
    auto* kept = new HeaderTotals(stamp);
    kept->totals = DayTotals::of(events, currency, convert, name);
    const DayTotals totals = kept->totals;
    m_headerTotals.insert(day.day, kept);
    return totals;
}

const EventRowPainter::Piece* EventsTable::pieceAt(const QPoint& point, EventRowPainter::Cell& holder) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return nullptr;
    holder = cell(index);
    return holder.hit(QPointF(point));
}

bool EventsTable::actAt(const QPoint& point)
{
    EventRowPainter::Cell holder;
    const EventRowPainter::Piece* piece = pieceAt(point, holder);
    return piece && act(*piece);
}

bool EventsTable::act(const EventRowPainter::Piece& piece)
{
    using Action = EventRowPainter::Piece::Action;
    switch (piece.action) {
    case Action::None:
        return false;
    case Action::Converter:
        ConverterHandoff::hand(piece.seed);
        break;
    case Action::TagInsights:
        Q_EMIT tagInsightsRequested(piece.target);
        break;
    case Action::AccountInsights:
        Q_EMIT accountInsightsRequested(piece.target);
        break;
    case Action::AddForDay:
        Q_EMIT addForDayRequested(piece.target);
        break;
    case Action::ExportDay:
        Q_EMIT exportDayRequested(piece.target);
        break;
    }
    return true;
}

QList<EventRowPainter::Piece> EventsTable::controls(const QModelIndex& index) const
{
    using Action = EventRowPainter::Piece::Action;
    QList<EventRowPainter::Piece> found;
    // A day's header spans the row from its first column.
    if (!index.isValid() || (m_model.kind(index.row()) == Kind::Header && index.column() != 0))
        return found;
    for (const EventRowPainter::Piece& piece : cell(index).pieces) {
        if (piece.action == Action::AddForDay || piece.action == Action::ExportDay
            || piece.action == Action::AccountInsights)
            found.append(piece);
    }
    return found;
}

std::optional<EventsTable::DayButton> EventsTable::dayButtonAt(const QPoint& point) const
{
    EventRowPainter::Cell holder;
    const EventRowPainter::Piece* piece = pieceAt(point, holder);
    if (!piece || !piece->isButton())
        return std::nullopt;
    return DayButton { piece->target, piece->action };
}

BorderlessButton::State EventsTable::dayButtonState(const QString& day, EventRowPainter::Piece::Action action) const
{
    const DayButton button { day, action };
    BorderlessButton::State state;
    state.hovered = m_pointerOn == button;
    // Held down, it shows pressed while the pointer stays on it, as a button does.
    state.pressed = m_pressedOn == button && m_pointerOn == button;
    return state;
}

void EventsTable::repaintDayButton(const std::optional<DayButton>& button)
{
    if (!button)
        return;
    if (const std::optional<int> row = rowOf(RowKey { button->day, true }))
        viewport()->update(visualRect(m_model.index(*row, 0)));
}

void EventsTable::setPointerOn(const std::optional<DayButton>& button)
{
    if (m_pointerOn == button)
        return;
    repaintDayButton(std::exchange(m_pointerOn, button));
    repaintDayButton(m_pointerOn);
}

void EventsTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        const QPoint point = event->position().toPoint();
        // A day's button acts when it is let go over it, as a button does.
        if (const std::optional<DayButton> button = dayButtonAt(point)) {
            m_pressedOn = button;
            setPointerOn(button);
            repaintDayButton(button);
            event->accept();
            return;
        }
        if (actAt(point)) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void EventsTable::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressedOn) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    const DayButton pressed = *std::exchange(m_pressedOn, std::nullopt);
    repaintDayButton(pressed);
    event->accept();
    if (event->button() == Qt::LeftButton && dayButtonAt(event->position().toPoint()) == pressed)
        actAt(event->position().toPoint());
}

void EventsTable::mouseMoveEvent(QMouseEvent* event)
{
    EventRowPainter::Cell holder;
    const QPoint point = event->position().toPoint();
    // Links point the hand; a day's borderless buttons wash under the pointer instead.
    const EventRowPainter::Piece* piece = pieceAt(point, holder);
    viewport()->setCursor(piece && !piece->isButton() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setPointerOn(dayButtonAt(point));
    if (m_pressedOn) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

bool EventsTable::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const EventRowPainter::Cell c = cell(index);
            for (const auto& piece : c.pieces) {
                if (!piece.help.isEmpty() && piece.hitArea().contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), piece.help, viewport());
                    return true;
                }
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Leave)
        setPointerOn(std::nullopt);
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) // also when a scroll bar comes or goes
        fitColumns();
    return handled;
}

void EventsTable::fitColumns()
{
    const int room = viewport()->width();
    if (room <= 0)
        return;
    struct Other {
        int column;
        int minimum;
        int width;
    };
    QVarLengthArray<Other, 6> others;
    int total = 0;
    for (const ColumnWidth& w : kColumnWidths) {
        if (w.column == EventsFeedModel::Subject || isColumnHidden(w.column))
            continue;
        const int preferred = m_preferredWidths.value(w.column, w.ideal);
        const int minimum = w.column == EventsFeedModel::Time ? preferred : std::min(w.minimum, preferred);
        others.append({ w.column, minimum, preferred });
        total += preferred;
    }
    // Short of room for Subject's minimum, the others give up width, each in
    // proportion to what it has above its own minimum; below all minimums the
    // table scrolls sideways.
    const int subjectMinimum = kColumnWidths.front().minimum;
    if (const int deficit = subjectMinimum - (room - total); deficit > 0) {
        int slack = 0;
        for (const Other& o : others)
            slack += o.width - o.minimum;
        const int take = std::min(deficit, slack);
        int given = 0;
        for (Other& o : others) {
            const int share = slack > 0 ? int(qint64(take) * (o.width - o.minimum) / slack) : 0;
            o.width -= share;
            given += share;
        }
        for (Other& o : others) { // what rounding left over
            const int more = std::min(take - given, o.width - o.minimum);
            o.width -= more;
            given += more;
        }
        total -= given;
    }
    m_fitting = true;
    for (const Other& o : others) {
        if (columnWidth(o.column) != o.width)
            horizontalHeader()->resizeSection(o.column, o.width);
    }
    horizontalHeader()->resizeSection(EventsFeedModel::Subject, std::max(subjectMinimum, room - total));
    m_fitting = false;
}

void EventsTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    probeForOlder();
}

void EventsTable::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Shown again at the size it had, the table gets no resize, yet the rows
    // that came while it was hidden may already end in view. Asked once the
    // rows are laid out for the size it shows at.
    QMetaObject::invokeMethod(this, &EventsTable::probeForOlder, Qt::QueuedConnection);
}

void EventsTable::applySelection(const QSet<QString>& ids)
{
    m_selection = ids;
    // One range per run of selected rows, bridging the day headers and
    // receipt totals inside it (they cannot be selected, so they stay
    // unselected): the view walks every range for each cell it paints.
    QItemSelection selection;
    const int lastColumn = EventsFeedModel::ColumnCount - 1;
    int runStart = -1;
    int runEnd = -1;
    auto closeRun = [&] {
        if (runStart >= 0)
            selection.append(QItemSelectionRange(m_model.index(runStart, 0), m_model.index(runEnd, lastColumn)));
        runStart = -1;
    };
    if (!ids.isEmpty()) {
        const EventsStore& store = m_model.store();
        int row = 0;
        for (const EventsStore::DaySection& section : store.sections()) {
            ++row; // the day's header
            for (const EventsStore::FeedRow& r : section.rows) {
                if (r.kind == EventsStore::FeedRow::Kind::Event) {
                    if (ids.contains(store.eventAt(r.slot).id)) {
                        if (runStart < 0)
                            runStart = row;
                        runEnd = row;
                    } else {
                        closeRun();
                    }
                }
                ++row;
            }
        }
        closeRun();
    }
    m_applying = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applying = false;
}

void EventsTable::makeCurrent(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    // An event row keeps the column the keyboard is in; a day's header spans them all.
    const bool keepColumn = m_model.kind(row) != Kind::Header && currentIndex().isValid();
    const QModelIndex index = m_model.index(row, keepColumn ? currentIndex().column() : 0);
    // The caller's scroller centres the row; the view would jump to it first.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScroll);
}

void EventsTable::settleCurrent()
{
    if (std::exchange(m_awaitingCurrent, false) && hasFocus())
        FocusOrder::announceFocusedItem(this);
}

void EventsTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (m_awaitingCurrent) // told once the wait is over
        QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
    else
        QuietTableView::currentChanged(current, previous);
}

QSet<QString> EventsTable::selectedIDs() const
{
    // Read from the ranges and the store: with thousands of rows selected,
    // asking the model for each row's roles costs more than all the rest.
    const EventsStore& store = m_model.store();
    const QItemSelectionModel* model = selectionModel();
    const QItemSelection selection = model->selection();
    qsizetype rows = 0;
    for (const QItemSelectionRange& range : selection)
        rows += range.height();
    QSet<QString> ids;
    ids.reserve(rows);
    const int lastColumn = EventsFeedModel::ColumnCount - 1;
    for (const QItemSelectionRange& range : selection) {
        // A range over every column selects its rows; a narrower one only
        // where other ranges complete the row.
        const bool wholeRows = range.left() == 0 && range.right() >= lastColumn;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const EventsStore::TableRow r = store.tableRow(row);
            if (r.kind == Kind::Event && (wholeRows || model->isRowSelected(row)))
                ids.insert(store.eventAt(r.slot).id);
        }
    }
    return ids;
}

void EventsTable::setFlashedEventID(const std::optional<QString>& id)
{
    if (m_flashed == id)
        return;
    m_flashed = id;
    if (!m_flashFade) {
        m_flashFade = new QVariantAnimation(this);
        m_flashFade->setStartValue(0.0);
        m_flashFade->setEndValue(1.0);
        m_flashFade->setEasingCurve(DefaultMotion::kEaseOut);
        connect(m_flashFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const qreal progress = value.toReal();
            for (FlashCell* cell : { &m_flashLit, &m_flashLeaving })
                cell->level = cell->from + (cell->to - cell->from) * progress;
            viewport()->update();
        });
    }
    m_flashFade->stop();
    if (id) {
        // A new highlight moves at once and eases in; the cell that had it
        // lets go of it over the same half second.
        if (*id != m_flashLit.id) {
            // Back to the cell still letting go: it eases in from where it is.
            const qreal resumed = *id == m_flashLeaving.id ? m_flashLeaving.level : 0;
            m_flashLeaving = { m_flashLit.id, m_flashLit.level, m_flashLit.level, 0 };
            m_flashLit = { *id, resumed, resumed, 1 };
        } else {
            m_flashLit = { *id, m_flashLit.level, m_flashLit.level, 1 };
        }
        m_flashFade->setDuration(flashInMs);
    } else {
        m_flashLit = { m_flashLit.id, m_flashLit.level, m_flashLit.level, 0 };
        m_flashLeaving.from = m_flashLeaving.level;
        m_flashFade->setDuration(flashOutMs);
    }
    m_flashFade->setCurrentTime(0);
    m_flashFade->start();
}

qreal EventsTable::flashLevel(const QString& eventID) const
{
    if (eventID.isEmpty())
        return 0;
    if (eventID == m_flashLit.id)
        return m_flashLit.level;
    if (eventID == m_flashLeaving.id)
        return m_flashLeaving.level;
    return 0;
}

void EventsTable::rememberPlace()
{
    m_place.reset();
    const int top = rowAt(0);
    if (top < 0)
        return;
    // At the top of the newest events the list stays at its top, so what
    // arrives above (a new event, today's first) comes into view.
    const bool atTop = !m_model.store().hasNewer() && verticalScrollBar()->value() == 0;
    m_place
        = Place { RowKey { m_model.rowID(top), m_model.kind(top) == Kind::Header }, rowViewportPosition(top), atTop };
}

bool EventsTable::striped(int row) const
{
    const EventsStore& store = m_model.store();
    const EventsStore::TableRow r = store.tableRow(row);
    if (r.kind == Kind::Header || r.section < 0)
        return false;
    // Every second row after the day's header.
    return (row - store.sectionStart(r.section)) % 2 == 0;
}

std::optional<EventsTable::RowKey> EventsTable::currentKey() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return RowKey { m_model.rowID(current.row()), m_model.kind(current.row()) == Kind::Header };
}

std::optional<int> EventsTable::rowOf(const RowKey& key) const
{
    const EventsStore& store = m_model.store();
    const std::optional<int> row = key.header ? store.tableRowIndexOfDay(key.id) : store.tableRowIndex(key.id);
    // The day's own header, not that of the nearest earlier day.
    if (!row || (key.header && m_model.rowID(*row) != key.id))
        return std::nullopt;
    return row;
}

void EventsTable::restorePlace()
{
    if (!m_place)
        return;
    // The scroll range must know the new rows before the value is set.
    updateGeometries();
    if (m_place->atTop && !m_model.store().hasNewer()) {
        scrollToTop();
        m_place.reset();
        return;
    }
    const std::optional<int> row = rowOf(m_place->row);
    if (!row) {
        // The row that was on top left the window: back to the top.
        scrollToTop();
        m_place.reset();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + rowViewportPosition(*row) - m_place->offset);
    m_place.reset();
}

void EventsTable::probeForOlder()
{
    // Only rows on screen ask. A table hidden under another screen has none
    // there, and where it was never laid out every row would seem to be in
    // view: each page that arrived would ask for the next, to the last.
    if (!isVisible() || viewport()->height() <= 0)
        return;
    const EventsStore& store = m_model.store();
    const auto& sections = store.sections();
    // A standing error (a failed hide, delete or move, or page) does not stop
    // paging: scrolling to the end asks again while the text stays shown.
    if (sections.empty() || store.isLoading() || store.isLoadingMore() || !store.hasOlder())
        return;
    const auto& oldest = sections.back();
    const int n = int(oldest.events.size());
    if (n == 0)
        return;
    // The first of the oldest day's last ten events.
    const QString& firstOfTail = store.eventAt(oldest.events[std::size_t(n - std::min(10, n))]).id;
    const std::optional<int> tailRow = store.tableRowIndex(firstOfTail);
    if (!tailRow)
        return;
    // Below the last row: all the rows fit.
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = m_model.rowCount() - 1;
    if (bottom >= *tailRow)
        Q_EMIT olderWanted();
}

} // namespace pennafor
