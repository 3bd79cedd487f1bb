#pragma once

#include "core/models/TransactionAccountDTO.h"

#include <QSet>
#include <QWidget>

namespace pennafor {

class FlowLayout;
class ToggleChip;

/// Any number of accounts out of a given list: one toggle chip per account,
/// in the list's order, wrapping into rows. The chosen ids belong to the
/// caller; ids of accounts not shown stay in the set untouched.
class AccountsPicker : public QWidget {
    Q_OBJECT
public:
    AccountsPicker(QList<TransactionAccountDTO> accounts, QSet<QString> selected, QWidget* parent = nullptr);

    const QList<TransactionAccountDTO>& accounts() const { return m_accounts; }
    const QSet<QString>& selected() const { return m_selected; }
    /// The caller narrows or widens the offer; chips follow at once.
    void setAccounts(QList<TransactionAccountDTO> accounts);
    void setSelected(const QSet<QString>& ids);
    /// The chips in drawing order.
    QList<ToggleChip*> chips() const;

Q_SIGNALS:
    /// Every click writes the whole set back.
    void selectedChanged(const QSet<QString>& ids);

private:
    void rebuild();
    void toggle(const QString& id, bool on);

    QList<TransactionAccountDTO> m_accounts;
    QSet<QString> m_selected;
    FlowLayout* m_flow;
};

} // namespace pennafor
