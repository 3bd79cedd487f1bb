#include "features/Inventory/InventoryActionsMenu.h"

#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/kit/DestructiveButton.h"
#include "design/symbols/Symbols.h"
#include "support/Navigator.h"

#include <QPointer>

namespace pennafor {

namespace {
using Action = InventoryMenuItem::Action;

void call(const std::function<void()>& f)
{
    if (f)
        f();
}

/// Filters the feed to the item and shows the Events section.
void showEvents(Navigator& navigator, Navigator::FeedFilter filter)
{
    navigator.setPendingFeedFilter(std::move(filter));
    if (navigator.section() != AppSection::Events)
        navigator.setSection(AppSection::Events);
}

/// Runs what the account and tag menus do alike; false for an action that is
/// the record's own.
template <typename Record>
bool runShared(Action action, Navigator& nav, const InventoryMenuCallbacks& callbacks, const Record& record,
    void (Navigator::*openInsights)(const QString&), Navigator::FeedFilter filter)
{
    switch (action) {
    case Action::Details:
        nav.setInfoSheet(InventoryMenuTable::infoTarget(record));
        call(callbacks.leave);
        return true;
    case Action::Insights:
        (nav.*openInsights)(record.id);
        call(callbacks.leave);
        return true;
    case Action::ShowEvents:
        showEvents(nav, std::move(filter));
        call(callbacks.leave);
        return true;
    case Action::Edit:
        call(callbacks.edit);
        return true;
    case Action::Delete:
        call(callbacks.remove);
        return true;
    default:
        return false;
    }
}

/// Adds the table's items; `run` performs an enabled item's action.
void fill(QMenu& menu, const QList<InventoryMenuItem>& items, const std::function<void(Action)>& run)
{
    menu.setToolTipsVisible(true);
    for (const auto& item : items) {
        if (item.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(Symbols::icon(item.symbol), item.title);
        action->setEnabled(item.enabled);
        if (item.destructive)
            markDestructive(action);
        action->setToolTip(item.help.isEmpty() ? QString() : item.help);
        action->setData(int(item.action));
        if (item.enabled && item.action != Action::None) {
            const Action kind = item.action;
            QObject::connect(action, &QAction::triggered, &menu, [run, kind] { run(kind); });
        }
    }
}
} // namespace

AccountActionsMenu::AccountActionsMenu(const TransactionAccountDTO& account, Session& session, Navigator& navigator,
    InventoryMenuCallbacks callbacks, QWidget* parent)
    : QMenu(parent)
{
    QPointer<Navigator> nav(&navigator);
    fill(*this, InventoryMenuTable::account(account, session.permissions()), [=](Action action) {
        if (!nav)
            return;
        if (action == Action::ToggleArchived)
            call(callbacks.toggleArchived);
        else
            runShared(action, *nav, callbacks, account, &Navigator::openAccountInsights,
                Navigator::FeedFilter { { account.id }, {} });
    });
}

QCoro::Task<> AccountActionsMenu::toggleArchived(TransactionAccountDTO account, Session& session)
{
    if (!session.activeGroupID())
        co_return;
    if (session.isLastActiveAccount(account))
        co_return;
    QPointer<Session> guard(&session);
    auto sending = session.api().setAccountArchived(*session.activeGroupID(), account.id, !account.archived);
    co_await sending;
    if (guard)
        co_await guard->loadGroupContext();
}

TagActionsMenu::TagActionsMenu(
    const TagDTO& tag, Session& session, Navigator& navigator, InventoryMenuCallbacks callbacks, QWidget* parent)
    : QMenu(parent)
{
    QPointer<Navigator> nav(&navigator);
    fill(*this, InventoryMenuTable::tag(tag, session.permissions()), [=](Action action) {
        if (!nav)
            return;
        if (action == Action::ExportReport) {
            nav->setExportSheet(Navigator::ExportSheet::tag(tag.id, tag.name));
            call(callbacks.leave);
        } else {
            runShared(
                action, *nav, callbacks, tag, &Navigator::openTagInsights, Navigator::FeedFilter { {}, { tag.id } });
        }
    });
}

} // namespace pennafor
