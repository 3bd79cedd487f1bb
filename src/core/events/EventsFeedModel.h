#pragma once

#include "core/events/EventsStore.h"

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

private:
    QString headerText(const EventsStore::DaySection& section) const;
    QString cellText(const EventDTO& event, int column) const;
    QString totalText(int section, int slot, int column) const;

    EventsStore& m_store;
    QPointer<FeedSession> m_session;
};

} // namespace pennafor
