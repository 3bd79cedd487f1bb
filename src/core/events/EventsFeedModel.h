#pragma once

#include "core/events/EventsStore.h"
#include "core/events/ReceiptFooter.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace pennafor {

class FeedSession;

/// The events table's rows: per day a header, its events and a total after
/// each receipt run, in six columns. Follows the store row by row; resets
/// only when the store does (a group switch, a filter, the empty-days switch).
class EventsFeedModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Subject, Tags, Account, Person, Amount, Time, ColumnCount };
    enum Role {
        KindRole = Qt::UserRole + 1, ///< an `EventsStore::TableRow::Kind` as int
        RowIDRole, ///< event id, total row id, or the header's day
        DayRole, ///< the row's wire day
        /// "receipt-frame-" + the edge ("first", "inner", "last", "footer") on every
        /// cell of a receipt run's rows; nothing outside a run.
        ReceiptFrameRole,
        /// On a run's total row, Amount cell: the main total as shown. Named
        /// "receipt-footer-total" among the role names.
        ReceiptTotalRole,
    };

    EventsFeedModel(EventsStore& store, FeedSession* session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    EventsStore& store() const { return m_store; }
    FeedSession* session() const { return m_session.data(); }
    EventsStore::TableRow::Kind kind(int row) const { return m_store.tableRow(row).kind; }
    QString rowID(int row) const { return m_store.rowID(row); }
    /// The totals of the receipt run that a total row closes (or an event row belongs to).
    ReceiptFooter receiptFooter(int row) const;
    QHash<int, QByteArray> roleNames() const override;

private:
    QString headerText(const EventsStore::DaySection& section) const;
    QString cellText(const EventDTO& event, int column) const;
    QString totalText(int row, int slot, int column) const;
    std::optional<ReceiptEdge> edge(int row) const;

    EventsStore& m_store;
    QPointer<FeedSession> m_session;
};

} // namespace pennafor
