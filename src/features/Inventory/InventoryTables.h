#pragma once

#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>

namespace pennafor {

class InventoryHighlight;
class Session;

namespace InventoryRoles {
enum Role {
    Id = Qt::UserRole + 1,
    Archived,
    Balance,
    CurrencyCode,
    Icon,
    Priority,
    WholeName, ///< a tag's name as its member typed it, which its colour follows
};
} // namespace InventoryRoles

/// The accounts pane's rows: active accounts first, then archived ones, with
/// the currency code and the lifetime balance. Names show each character kept
/// to its first units, worked out once per list rather than at every paint.
class AccountsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Currency, Lifetime, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    /// Orders `accounts` and shows them; codes come from `session`.
    void setAccounts(const QList<TransactionAccountDTO>& accounts, const Session* session);
    const QList<TransactionAccountDTO>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TransactionAccountDTO> m_rows;
    QList<QString> m_names; ///< as shown
    QList<std::optional<QString>> m_codes;
};

/// The tags pane's rows, by name, shown as the accounts' are.
class TagsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Created, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setTags(const QList<TagDTO>& tags);
    const QList<TagDTO>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TagDTO> m_rows;
    QList<QString> m_names; ///< as shown
};

/// Draws the inventory's cells: the highlight behind a flashed name, the
/// archived mark, a tag's icon tile, colour dot and priority star, and
/// amounts in their tone. Colours resolve at paint time.
class InventoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Table { Accounts, Tags };

    InventoryDelegate(Table table, InventoryHighlight* highlight, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// A tag's icon tile and priority star each give their own help; the rest of its name cell none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    void paintAccount(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintTag(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHighlight(
        QPainter* painter, const QStyleOptionViewItem& option, const QRectF& content, const QModelIndex& index) const;

    Table m_table;
    QPointer<InventoryHighlight> m_highlight;
};

} // namespace pennafor
