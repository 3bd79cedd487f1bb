#include "features/Notifications/NotificationsModel.h"

#include "core/Format.h"
#include "features/Notifications/NotificationText.h"
#include "features/Notifications/NotificationsStore.h"

#include <QCoreApplication>

namespace pennafor {

NotificationsModel::NotificationsModel(NotificationsStore* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    if (!store)
        return;
    m_rows = store->notifications();
    connect(store, &ShellNotifications::notificationsChanged, this, &NotificationsModel::sync);
    connect(store, &ShellNotifications::remotelyDismissedChanged, this, &NotificationsModel::dimmingChanged);
}

int NotificationsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NotificationDTO& n = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return NotificationText::describe(n);
    case Qt::ToolTipRole:
        return QCoreApplication::translate("NotificationsView", "Open");
    case IdRole:
        return n.id;
    case ActionRole:
        return n.action;
    case SymbolRole:
        return NotificationText::systemImage(n.action);
    case TimeRole:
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
    const QList<NotificationDTO> next = m_store ? m_store->notifications() : QList<NotificationDTO>();
    const auto sameIds = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            if (next.at(i).id != m_rows.at(i).id)
                return false;
        }
        return true;
    };
    if (next.size() > m_rows.size() && sameIds(m_rows.size())) {
        beginInsertRows({}, int(m_rows.size()), int(next.size() - 1));
        m_rows = next;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_rows = next;
    endResetModel();
}

void NotificationsModel::dimmingChanged()
{
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)), { DimmedRole });
}

} // namespace pennafor
