/*
 * Shows accounts as toggle chips and keeps the set of chosen ids in step with them. A new account
 * list rebuilds the chips from that set, while a new selection only rechecks the existing ones. A
 * user's click runs through toggle, which edits the set and then emits it whole.
 */
#include "features/Budgets/AccountsPicker.h"

#include "design/kit/ToggleChip.h"
#include "design/layout/FlowLayout.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"

namespace pennafor {

AccountsPicker::AccountsPicker(QList<TransactionAccountDTO> accounts, QSet<QString> selected, QWidget* parent)
    : QWidget(parent)
    , m_accounts(std::move(accounts))
    , m_selected(std::move(selected))
    , m_flow(new FlowLayout(6, this))
{
    rebuild();
}

void AccountsPicker::setAccounts(QList<TransactionAccountDTO> accounts)
{
    m_accounts = std::move(accounts);
    rebuild();
}

void AccountsPicker::setSelected(const QSet<QString>& ids)
{
    m_selected = ids;
    for (ToggleChip* chip : chips()) {
        // Without the blocker, each changed chip would run toggle and report the caller's own
        // change back through selectedChanged.
        const QSignalBlocker quiet(chip);
        chip->setChecked(m_selected.contains(chip->property("accountID").toString()));
    }
}

QList<ToggleChip*> AccountsPicker::chips() const
{
    QList<ToggleChip*> list;
    // Reading from the layout leaves out old chips that still await deletion.
    for (int i = 0; i < m_flow->count(); ++i) {
        if (auto* b = qobject_cast<ToggleChip*>(m_flow->itemAt(i)->widget()))
            list << b;
    }
    return list;
}

void AccountsPicker::rebuild()
{
    // Later, not now: the chip being clicked may be the one that leaves.
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            chip->hide();
            // The old chip lives on until the event loop deletes it, and must not reach toggle
            // meanwhile.
            chip->disconnect(this);
            chip->deleteLater();
        }
        delete item;
    }
    for (const TransactionAccountDTO& account : m_accounts) {
        auto* chip = new ToggleChip(typedButtonText(account.name), this);
        // Checked before connecting, so the starting state emits no selectedChanged.
        chip->setChecked(m_selected.contains(account.id));
        chip->setFont(Typography::chip());
        chip->setProperty("accountID", account.id);
        const QString id = account.id;
        connect(chip, &QAbstractButton::toggled, this, [this, id](bool on) { toggle(id, on); });
        m_flow->addWidget(chip);
    }
    updateGeometry();
}

void AccountsPicker::toggle(const QString& id, bool on)
{
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    Q_EMIT selectedChanged(m_selected);
}

} // namespace pennafor
