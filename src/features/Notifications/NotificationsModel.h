#pragma once

#include "core/models/NotificationDTO.h"

#include <QAbstractListModel>
#include <QPointer>

namespace pennafor {

class NotificationsStore;

/// The store's notifications as list rows, newest first. A change arrives as
/// the rows that went and came (an appended page as inserted rows, a dismissed
/// notification as a removed one), so a list keeps its scroll position and its
/// current row; only a change of order resets the rows.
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
    void setRows(const QList<NotificationDTO>& rows);
    /// Makes the rows `next` by removing and inserting runs of rows and
    /// updating the rows that changed; false, touching nothing, when `next`
    /// orders the rows that stay otherwise or repeats a notification.
    bool changeInPlace(const QList<NotificationDTO>& next);
    void dimmingChanged();

    QPointer<NotificationsStore> m_store;
    QList<NotificationDTO> m_rows;
    /// Each row's sentence, worked out once as the row arrives.
    QStringList m_sentences;
};

} // namespace pennafor
