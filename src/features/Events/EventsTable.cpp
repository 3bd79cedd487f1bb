#include "features/Events/EventsTable.h"

#include "core/events/EventsFeedModel.h"
#include "design/Theme.h"
#include "support/TableScroller.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace pennafor {

namespace {

using Kind = EventsStore::TableRow::Kind;

/// Paints the day headers bold on a tint and the highlighted Subject cell.
class FeedDelegate : public QStyledItemDelegate {
public:
    explicit FeedDelegate(EventsTable& table)
        : QStyledItemDelegate(&table)
        , m_table(table)
    { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto kind = Kind(index.data(EventsFeedModel::KindRole).toInt());
        QStyleOptionViewItem opt = option;
        if (kind == Kind::Header) {
            painter->fillRect(option.rect, Theme::subtleFill().resolve(m_table.viewport()));
            opt.font.setWeight(QFont::DemiBold);
        } else if (kind == Kind::ReceiptTotal) {
            painter->fillRect(option.rect, Theme::receiptWash().resolve(m_table.viewport()));
            opt.font.setItalic(true);
        } else if (index.column() == EventsFeedModel::Subject && m_table.flashedEventID()
            && *m_table.flashedEventID() == index.data(EventsFeedModel::RowIDRole).toString()) {
            QColor accent = Theme::accent().resolve(m_table.viewport());
            accent.setAlphaF(0.22);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 5, 5);
            painter->restore();
        }
        if (kind == Kind::Event && index.column() == EventsFeedModel::Amount) {
            const QString text = index.data().toString();
            const ThemeColor& tone = text.startsWith(QChar(0x2212)) ? Theme::amountNegative() : Theme::amountPositive();
            opt.palette.setColor(QPalette::Text, tone.resolve(m_table.viewport()));
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    EventsTable& m_table;
};

} // namespace

EventsTable::EventsTable(EventsFeedModel& model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("eventsTable"));
    setModel(&model);
    setItemDelegate(new FeedDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kEventRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    struct Width {
        int column;
        int ideal;
    };
    for (const Width& w : { Width { EventsFeedModel::Subject, 260 }, Width { EventsFeedModel::Tags, 140 },
             Width { EventsFeedModel::Account, 140 }, Width { EventsFeedModel::Person, 100 },
             Width { EventsFeedModel::Amount, 170 }, Width { EventsFeedModel::Time, 64 } })
        setColumnWidth(w.column, w.ideal);
    horizontalHeader()->setSectionResizeMode(EventsFeedModel::Subject, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(EventsFeedModel::Time, QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(48);

    m_scroller = new TableScroller(this);

    EventsStore& store = model.store();
    connect(&store, &EventsStore::windowAboutToChange, this, [this] {
        m_changing = true;
        rememberPlace();
    });
    connect(&store, &EventsStore::windowChanged, this, [this] {
        m_changing = false;
        restorePlace();
        applySelection(m_selection);
        probeForOlder();
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { shapeRows(first, last); });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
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
    for (int row = first; row <= last; ++row) {
        switch (m_model.kind(row)) {
        case Kind::Header:
            setSpan(row, 0, 1, EventsFeedModel::ColumnCount);
            setRowHeight(row, kHeaderRowHeight);
            break;
        case Kind::ReceiptTotal:
            setRowHeight(row, kTotalRowHeight);
            break;
        case Kind::Event:
            break;
        }
    }
}

void EventsTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    probeForOlder();
}

void EventsTable::applySelection(const QSet<QString>& ids)
{
    m_selection = ids;
    QItemSelection selection;
    const EventsStore& store = m_model.store();
    for (const QString& id : ids) {
        if (const auto row = store.tableRowIndex(id))
            selection.select(m_model.index(*row, 0), m_model.index(*row, EventsFeedModel::ColumnCount - 1));
    }
    m_applying = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applying = false;
}

QSet<QString> EventsTable::selectedIDs() const
{
    QSet<QString> ids;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (Kind(index.data(EventsFeedModel::KindRole).toInt()) == Kind::Event)
            ids.insert(index.data(EventsFeedModel::RowIDRole).toString());
    }
    return ids;
}

void EventsTable::setFlashedEventID(const std::optional<QString>& id)
{
    if (m_flashed == id)
        return;
    m_flashed = id;
    viewport()->update();
}

void EventsTable::rememberPlace()
{
    m_place.reset();
    const int top = rowAt(0);
    if (top < 0)
        return;
    const auto kind = m_model.kind(top);
    m_place = Place { m_model.rowID(top), kind == Kind::Header, rowViewportPosition(top) };
}

void EventsTable::restorePlace()
{
    if (!m_place)
        return;
    // The scroll range must know the new rows before the value is set.
    updateGeometries();
    const EventsStore& store = m_model.store();
    const std::optional<int> row
        = m_place->header ? store.tableRowIndexOfDay(m_place->id) : store.tableRowIndex(m_place->id);
    const bool same = row && (!m_place->header || m_model.rowID(*row) == m_place->id);
    if (!same) {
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
    const EventsStore& store = m_model.store();
    const auto& sections = store.sections();
    // After a failure the user scrolls (or retries) to ask again.
    if (sections.empty() || store.error() || store.isLoading() || store.isLoadingMore() || !store.hasOlder())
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
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = m_model.rowCount() - 1;
    if (bottom >= *tailRow)
        Q_EMIT olderWanted();
}

} // namespace pennafor
