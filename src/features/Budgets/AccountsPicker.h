#pragma once

#include "core/models/TransactionAccountDTO.h"

#include <QSet>
#include <QWidget>

class QGridLayout;

namespace pennafor {

/// Multi-select of accounts: one small checkable button per account, in list
/// order, labelled with its name and on while the chosen set holds its id.
class AccountsPicker : public QWidget {
    Q_OBJECT
public:
    explicit AccountsPicker(QWidget* parent = nullptr);

    void setAccounts(const QList<TransactionAccountDTO>& accounts);
    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(const QSet<QString>& ids);

Q_SIGNALS:
    /// The user turned an account on or off.
    void selectedChanged(const QSet<QString>& ids);

private:
    void rebuild();

    QList<TransactionAccountDTO> m_accounts;
    QSet<QString> m_selected;
    QGridLayout* m_grid;
};

} // namespace pennafor
