#pragma once

#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "features/Inventory/InventoryMenuTable.h"

#include <QCoro/QCoroTask>
#include <QMenu>

#include <functional>

namespace pennafor {

class Navigator;
class Session;

/// What the host of an account or tag menu does for the items it owns.
struct InventoryMenuCallbacks {
    std::function<void()> leave; ///< after an item that navigates away
    std::function<void()> edit;
    std::function<void()> toggleArchived; ///< accounts only
    std::function<void()> remove;
};

/// The right-click menu of an account: navigation items run here, the rest
/// through the host's callbacks. Disabled items show their help on hover.
class AccountActionsMenu : public QMenu {
    Q_OBJECT
public:
    AccountActionsMenu(const TransactionAccountDTO& account, Session& session, Navigator& navigator,
        InventoryMenuCallbacks callbacks, QWidget* parent = nullptr);

    /// Flips the account's archived flag on the server and reloads the group
    /// context. Sends nothing without an active group or for the group's last
    /// active account; a failed request reaches the caller unchanged.
    static QCoro::Task<> toggleArchived(TransactionAccountDTO account, Session& session);
};

/// The right-click menu of a tag.
class TagActionsMenu : public QMenu {
    Q_OBJECT
public:
    TagActionsMenu(const TagDTO& tag, Session& session, Navigator& navigator, InventoryMenuCallbacks callbacks,
        QWidget* parent = nullptr);
};

} // namespace pennafor
