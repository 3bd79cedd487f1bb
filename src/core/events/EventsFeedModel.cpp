/*
 * Presents the store's rows to Qt views as a flat table of day headers, events and receipt totals.
 * The model keeps no rows itself: it relays the store's change signals as Qt's begin and end calls
 * and asks the store again at each query. data() answers the special roles first, then builds the
 * display text by row kind, going through EventRowModel for events and ReceiptFooter for totals.
 * The session supplies names, currencies and conversions; it may be null, and the texts then do
 * without them.
 */
#include "core/events/EventsFeedModel.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/events/EventRowModel.h"
#include "core/events/FeedSession.h"

#include <QCoreApplication>

namespace pennafor {

// The store is held by reference and must outlive the model.
EventsFeedModel::EventsFeedModel(EventsStore& store, FeedSession* session, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_session(session)
{
    // Qt wants the begin call before the row count changes and the end call after it, so the store
    // has to emit each pair around its change. Both first and last are inclusive.
    connect(&store, &EventsStore::rowsAboutToBeInserted, this,
        [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&store, &EventsStore::rowsInserted, this, [this] { endInsertRows(); });
    connect(&store, &EventsStore::rowsAboutToBeRemoved, this,
        [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&store, &EventsStore::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&store, &EventsStore::rowsChanged, this, [this](int first, int last) {
        // Cuts the range to rows that exist. With 5 rows, 3 to 9 becomes 3 to 4, while 6 to 9
        // becomes 6 to 4 and emits nothing; an empty table gives a last row of -1.
        last = std::min(last, rowCount() - 1);
        if (first <= last)
            Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
    });
    connect(&store, &EventsStore::aboutToReset, this, [this] { beginResetModel(); });
    connect(&store, &EventsStore::resetDone, this, [this] { endResetModel(); });
    if (session) {
        // Names, currencies and tags come from the session: repaint, same rows.
        connect(session, &FeedSession::rowDataChanged, this, [this] {
            // An empty table has no valid corner indexes to announce.
            if (rowCount() > 0)
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        });
    }
}

// The table is flat: under a valid parent there are no children, so both counts answer 0 there, as
// Qt expects of a table model.
int EventsFeedModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_store.rowCount();
}

int EventsFeedModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Qt::ItemFlags EventsFeedModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only event rows can be selected.
    if (kind(index.row()) == EventsStore::TableRow::Kind::Event)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}

QVariant EventsFeedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header gets no text, so rows carry no numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Subject:
        return QCoreApplication::translate("EventsView", "Subject");
    case Tags:
        return QCoreApplication::translate("EventsView", "Tags");
    case Account:
        return QCoreApplication::translate("EventsView", "Account");
    case Person:
        return QCoreApplication::translate("EventsView", "Person");
    case Amount:
        return QCoreApplication::translate("EventsView", "Amount");
    case Time:
        return QCoreApplication::translate("EventsView", "Time");
    }
    return {};
}

// DisplayRole alone leaves the first switch by its break; the other roles return inside it. The
// second switch therefore deals with display text and nothing else.
QVariant EventsFeedModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const EventsStore::TableRow row = m_store.tableRow(index.row());
    switch (role) {
    case KindRole:
        return int(row.kind);
    case RowIDRole:
        return m_store.rowID(index.row());
    case DayRole:
        return m_store.sections()[std::size_t(row.section)].day;
    case ReceiptFrameRole:
        // An identifier for tools: never read aloud.
        if (const auto e = edge(index.row()))
            return QString(QStringLiteral("receipt-frame-") + ReceiptEdges::rawValue(*e));
        // A row that is no part of a receipt's frame answers with an invalid value, not an empty
        // identifier.
        return {};
    case Qt::AccessibleTextRole:
        // The first row of a run reads its scanned mark before the subject.
        if (index.column() == Subject && row.kind == EventsStore::TableRow::Kind::Event
            && edge(index.row()) == ReceiptEdge::First)
            return QString(QCoreApplication::translate("EventRow", "Scanned receipt") + QStringLiteral(", ")
                + cellText(m_store.eventAt(row.slot), Subject));
        // An event without tags says so, rather than leaving its cell unnamed.
        if (index.column() == Tags && row.kind == EventsStore::TableRow::Kind::Event
            && cellText(m_store.eventAt(row.slot), Tags).isEmpty())
            return QCoreApplication::translate("EventsView", "No tags");
        // With no accessible text given, Qt's accessibility reads the cell's display text.
        return {};
    case ReceiptTotalRole:
        if (row.kind == EventsStore::TableRow::Kind::ReceiptTotal && index.column() == Amount)
            return totalText(index.row(), row.slot, Amount);
        return {};
    case Qt::TextAlignmentRole:
        // A header's text is no figure, so header rows stay left-aligned even in the amount
        // column.
        if (index.column() == Amount && row.kind != EventsStore::TableRow::Kind::Header)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    switch (row.kind) {
    case EventsStore::TableRow::Kind::Header:
        return index.column() == 0 ? headerText(m_store.sections()[std::size_t(row.section)]) : QString();
    case EventsStore::TableRow::Kind::Event:
        return cellText(m_store.eventAt(row.slot), index.column());
    case EventsStore::TableRow::Kind::ReceiptTotal:
        return totalText(index.row(), row.slot, index.column());
    }
    return {};
}

QString EventsFeedModel::headerText(const EventsStore::DaySection& section) const
{
    const QString label = Format::dayLabel(section.day);
    // A day without events shows its label alone, not a count of zero.
    if (section.events.empty())
        return label;
    const int n = int(section.events.size());
    // One event has a text of its own, so translators can word the singular apart from the counted
    // form.
    return label + QStringLiteral(" · ")
        + (n == 1 ? QCoreApplication::translate("EventsView", "1 event")
                  : QCoreApplication::translate("EventsView", "%1 events").arg(n));
}

// Builds a whole row model to read one column, once for each cell asked for. Nothing is cached, so
// a change in the session shows at the next repaint without any clearing.
QString EventsFeedModel::cellText(const EventDTO& event, int column) const
{
    const EventRowModel m = EventRowModel::make(event, m_session.data());
    switch (column) {
    case Subject: {
        QString subject = m.subject.isEmpty() ? QCoreApplication::translate("EventsView", "Untitled") : m.subject;
        if (!m.pieces.isEmpty())
            subject += QStringLiteral("  ") + m.pieces;
        return subject;
    }
    case Tags: {
        // The row model keeps tag names whole for the chips' colours; the
        // cell's text holds them as the chips show them.
        QStringList names;
        for (const auto& t : m.tags)
            names.append(TextRules::shownCharacters(t.name));
        return names.join(QStringLiteral(", "));
    }
    case Account:
        return m.accountText;
    case Person:
        // The member's name as the cell paints it, also in a group of one, where
        // the row model names no partner.
        return m.memberName.value_or(QString());
    case Amount: {
        // The base amount is absent when the event is already in the base currency or cannot be
        // converted; the cell then holds a single figure. Otherwise both stand side by side, the
        // converted one after "≈".
        QString text = Format::amount(m.amount, m.currency);
        if (m.baseAmount)
            text += QStringLiteral("  ≈ ") + Format::amount(*m.baseAmount, m.baseCurrency);
        return text;
    }
    case Time:
        // The time is that of createdOn; the event's day shows in its section header instead.
        return m.createdOn ? Format::time(*m.createdOn) : QString();
    }
    return {};
}

// Takes both numbers of a total row: the slot leads to an event of the receipt, whose id finds the
// run, and the row goes on to receiptFooter(). An event outside any run gives an empty text.
QString EventsFeedModel::totalText(int row, int slot, int column) const
{
    const auto run = m_store.receiptRun(m_store.eventAt(slot).id);
    if (!run)
        return {};
    if (column == Subject)
        return QCoreApplication::translate("EventRow", "Receipt total");
    if (column != Amount)
        return {};
    // The main total as the total row draws it.
    const ReceiptFooter f = receiptFooter(row);
    // A total in a currency of its own comes first, then the base currency's total, marked "≈" if
    // converted. With neither, a dash shows that the sum is unknown, not zero.
    if (f.total && f.currency)
        return Format::amount(*f.total, f.currency);
    if (f.baseTotal)
        return (f.converted ? QStringLiteral("≈ ") : QString()) + Format::amount(*f.baseTotal, f.baseCurrency);
    return QStringLiteral("—");
}

std::optional<ReceiptEdge> EventsFeedModel::edge(int row) const
{
    return m_store.receiptEdgeAt(row);
}

// Gathers the events of the receipt that the row belongs to and lets ReceiptFooter work out the
// totals. An event row of the run and its total row lead to the same items, since both are
// resolved through an event's id.
ReceiptFooter EventsFeedModel::receiptFooter(int row) const
{
    const FeedSession* session = m_session.data();
    const EventsStore::TableRow r = m_store.tableRow(row);
    QList<ReceiptFooter::Item> items;
    // A header row belongs to no receipt, so its slot is not read and the footer is made from an
    // empty list.
    if (r.kind != EventsStore::TableRow::Kind::Header) {
        if (const auto run = m_store.receiptRun(m_store.eventAt(r.slot).id)) {
            for (const QString& id : run->eventIDs) {
                // An id the run lists but the store does not find is left out of the items.
                if (const EventDTO* e = m_store.event(id))
                    items.append(
                        { e->amount, session ? session->currencyCode(e->transactionAccountId) : std::nullopt });
            }
        }
    }
    // The converter captures the bare session pointer, so it must not be kept beyond this call.
    // Without a session each conversion answers none.
    return ReceiptFooter::of(items, session ? session->baseCurrency() : std::nullopt,
        [session](double amount, const std::optional<QString>& code) {
            return session ? session->toBase(amount, code) : std::nullopt;
        });
}

// Starts from the base class's names, so the standard roles stay reachable by name. Code that
// looks a role up by name depends on these exact strings.
QHash<int, QByteArray> EventsFeedModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(RowIDRole, "rowID");
    names.insert(DayRole, "day");
    names.insert(ReceiptFrameRole, "receipt-frame");
    names.insert(ReceiptTotalRole, "receipt-footer-total");
    return names;
}

} // namespace pennafor
