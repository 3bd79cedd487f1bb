#include "features/Inventory/InventoryActionsMenu.h"

#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/Symbols.h"
#include "design/Theme.h"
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

/// Adds the table's items; `run` performs an enabled item's action.
void fill(QMenu& menu, const QList<InventoryMenuItem>& items, const std::function<void(Action)>& run)
{
    menu.setToolTipsVisible(true);
    for (const auto& item : items) {
        if (item.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(
            Symbols::icon(item.symbol, item.destructive ? Theme::amountNegative() : Theme::label()), item.title);
        action->setEnabled(item.enabled);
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
        switch (action) {
        case Action::Details:
            nav->setInfoSheet(InventoryMenuTable::infoTarget(account));
            call(callbacks.leave);
            break;
        case Action::Insights:
            nav->openAccountInsights(account.id);
            call(callbacks.leave);
            break;
        case Action::ShowEvents:
            showEvents(*nav, Navigator::FeedFilter { { account.id }, {} });
            call(callbacks.leave);
            break;
        case Action::Edit:
            call(callbacks.edit);
            break;
        case Action::ToggleArchived:
            call(callbacks.toggleArchived);
            break;
        case Action::Delete:
            call(callbacks.remove);
            break;
        default:
            break;
        }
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
        switch (action) {
        case Action::Details:
            nav->setInfoSheet(InventoryMenuTable::infoTarget(tag));
            call(callbacks.leave);
            break;
        case Action::Insights:
            nav->openTagInsights(tag.id);
            call(callbacks.leave);
            break;
        case Action::ShowEvents:
            showEvents(*nav, Navigator::FeedFilter { {}, { tag.id } });
            call(callbacks.leave);
            break;
        case Action::ExportReport:
            nav->setExportSheet(Navigator::ExportSheet::tag(tag.id, tag.name));
            call(callbacks.leave);
            break;
        case Action::Edit:
            call(callbacks.edit);
            break;
        case Action::Delete:
            call(callbacks.remove);
            break;
        default:
            break;
        }
    });
}

} // namespace pennafor
