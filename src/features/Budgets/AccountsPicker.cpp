#include "features/Budgets/AccountsPicker.h"

#include "design/ToggleChip.h"
#include <QGridLayout>

namespace pennafor {

namespace {
constexpr int columns = 3;
}

AccountsPicker::AccountsPicker(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(6);
    m_grid->setColumnStretch(columns, 1);
}

void AccountsPicker::setAccounts(const QList<TransactionAccountDTO>& accounts)
{
    m_accounts = accounts;
    rebuild();
}

void AccountsPicker::setSelected(const QSet<QString>& ids)
{
    m_selected = ids;
    for (auto* button : findChildren<ToggleChip*>())
        button->setChecked(m_selected.contains(button->property("accountID").toString()));
}

void AccountsPicker::rebuild()
{
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        const QString id = m_accounts[i].id;
        auto* button = new ToggleChip(m_accounts[i].name, this);
        button->setChecked(m_selected.contains(id));
        button->setProperty("accountID", id);
        connect(button, &ToggleChip::toggled, this, [this, id](bool on) {
            if (on)
                m_selected.insert(id);
            else
                m_selected.remove(id);
            Q_EMIT selectedChanged(m_selected);
        });
        m_grid->addWidget(button, int(i / columns), int(i % columns), Qt::AlignLeft);
    }
}

} // namespace pennafor
