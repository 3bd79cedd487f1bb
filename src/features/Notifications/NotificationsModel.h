#pragma once

#include "core/models/NotificationDTO.h"

#include <QAbstractListModel>
#include <QPointer>

namespace pennafor {

class NotificationsStore;

/// The store's notifications as list rows, newest first. Appended pages
/// arrive as inserted rows, so the list keeps its scroll position.
class NotificationsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ActionRole,
        SymbolRole,
        TimeRole,
        /// Dismissed here or on another device: drawn faded, no Dismiss button.
        DimmedRole,
    };

    explicit NotificationsModel(NotificationsStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    NotificationDTO notification(int row) const { return m_rows.value(row); }

private:
    void sync();
    void dimmingChanged();

    QPointer<NotificationsStore> m_store;
    QList<NotificationDTO> m_rows;
};

} // namespace pennafor
