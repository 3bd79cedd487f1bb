/*
 * Feeds a list view from the store: its change signal runs sync, which tries changeInPlace and
 * falls back to a full reset through setRows. Rows and their sentences sit in two parallel lists,
 * so both must be edited together at the same index. Dimming takes another path: the store's set
 * of remotely dismissed ids is read live in data, and dimmingChanged only tells views to ask
 * again.
 */
#include "features/Notifications/NotificationsModel.h"

#include "core/Format.h"
#include "features/Notifications/NotificationText.h"
#include "features/Notifications/NotificationsStore.h"

#include <QCoreApplication>
#include <QSet>

namespace pennafor {

NotificationsModel::NotificationsModel(NotificationsStore* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    if (!store)
        return;
    setRows(store->notifications());
    connect(store, &ShellNotifications::notificationsChanged, this, &NotificationsModel::sync);
    connect(store, &ShellNotifications::remotelyDismissedChanged, this, &NotificationsModel::dimmingChanged);
}

int NotificationsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NotificationDTO& n = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_sentences.at(index.row());
    case Qt::ToolTipRole:
        return QCoreApplication::translate("NotificationsView", "Open");
    case IdRole:
        return n.id;
    case ActionRole:
        return n.action;
    case SymbolRole:
        return NotificationText::systemImage(n.action);
    case TimeRole:
        // Worked out on each read, unlike the stored sentence, because it depends on the current
        // time.
        return Format::relative(n.createdOn);
    case DimmedRole:
        return n.isDismissed || (m_store && m_store->remotelyDismissed().contains(n.id));
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(ActionRole, "action");
    names.insert(SymbolRole, "symbol");
    names.insert(TimeRole, "time");
    names.insert(DimmedRole, "dimmed");
    return names;
}

void NotificationsModel::sync()
{
    // The store pointer is weak, so once the store is gone a sync empties the list.
    const QList<NotificationDTO> next = m_store ? m_store->notifications() : QList<NotificationDTO>();
    if (changeInPlace(next))
        return;
    beginResetModel();
    setRows(next);
    endResetModel();
}

void NotificationsModel::setRows(const QList<NotificationDTO>& rows)
{
    m_rows = rows;
    m_sentences.clear();
    m_sentences.reserve(rows.size());
    for (const NotificationDTO& n : rows)
        m_sentences.append(NotificationText::describe(n));
}

bool NotificationsModel::changeInPlace(const QList<NotificationDTO>& next)
{
    QSet<QString> nextIds;
    for (const NotificationDTO& n : next)
        nextIds.insert(n.id);
    QSet<QString> shownIds;
    for (const NotificationDTO& n : std::as_const(m_rows))
        shownIds.insert(n.id);
    // A set smaller than its list means a repeated id (a, b, a gives 2 against 3). The steps below
    // find rows by id alone and could not tell such rows apart.
    if (nextIds.size() != next.size() || shownIds.size() != m_rows.size())
        return false;
    // The rows that stay must keep their order.
    QStringList staying;
    for (const NotificationDTO& n : std::as_const(m_rows)) {
        if (nextIds.contains(n.id))
            staying.append(n.id);
    }
    QStringList stayingThen;
    for (const NotificationDTO& n : next) {
        if (shownIds.contains(n.id))
            stayingThen.append(n.id);
    }
    // Shown A B C with next B X A gives A B against B A, so nothing is edited and sync resets.
    // Next A X C gives A C on both sides and goes on.
    if (staying != stayingThen)
        return false;

    // Each run of rows that went, the last first, so the earlier rows keep their places.
    for (qsizetype last = m_rows.size() - 1; last >= 0;) {
        if (nextIds.contains(m_rows.at(last).id)) {
            --last;
            continue;
        }
        // Walks back to the start of the run. With rows A B C D and next A D, C starts a run that
        // reaches back to B, so rows 1 to 2 go in one signal and the scan resumes at row 0.
        qsizetype first = last;
        while (first > 0 && !nextIds.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        m_sentences.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    // Each run of rows that came, where the list has it.
    for (qsizetype at = 0; at < next.size();) {
        // After the removals only staying rows are left, already in next's order, so a mismatch
        // here can only mean that next has a new row at this place.
        if (at < m_rows.size() && m_rows.at(at).id == next.at(at).id) {
            ++at;
            continue;
        }
        // With B shown and next A1 A2 B, the run is 0 to 1; B then stands at 2, where the scan
        // goes on.
        qsizetype last = at;
        while (last + 1 < next.size() && !shownIds.contains(next.at(last + 1).id))
            ++last;
        beginInsertRows({}, int(at), int(last));
        for (qsizetype i = at; i <= last; ++i) {
            m_rows.insert(i, next.at(i));
            m_sentences.insert(i, NotificationText::describe(next.at(i)));
        }
        endInsertRows();
        at = last + 1;
    }
    // The rows that stayed but read otherwise now (dismissed on another device, say).
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Both lists now hold the same ids at the same places, so comparing by index compares a
        // notification with its newer self.
        if (m_rows.at(i) == next.at(i))
            continue;
        m_rows[i] = next.at(i);
        m_sentences[i] = NotificationText::describe(next.at(i));
        // Naming no roles means anything may have changed, the text included, so the view measures
        // the heights again.
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    return true;
}

void NotificationsModel::dimmingChanged()
{
    // An empty list has no valid first or last index to report. Naming the one role spares the
    // view a new height measurement.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)), { DimmedRole });
}

} // namespace pennafor
