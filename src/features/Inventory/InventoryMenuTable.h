#pragma once

#include "core/info/InfoTarget.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "core/session/GroupPermissions.h"

#include <QList>
#include <QString>

namespace pennafor {

/// One entry of an account or tag menu, as the menu will show it. Items that
/// are not shown are left out of the table.
struct InventoryMenuItem {
    enum class Action { Separator, Details, Insights, ShowEvents, ExportReport, Edit, ToggleArchived, Delete, None };

    Action action = Action::None;
    QString title;
    QString symbol;
    bool enabled = true;
    QString help; ///< hover text; empty for none
    bool destructive = false;

    bool isSeparator() const { return action == Action::Separator; }
    bool operator==(const InventoryMenuItem&) const = default;
};

namespace InventoryMenuTable {

/// Details, Insights, Show its events, Edit, the archive item the user may
/// use, Delete.
QList<InventoryMenuItem> account(const TransactionAccountDTO& account, const GroupPermissions& permissions);
/// Details, Insights, Show tagged events, Export PDF Report, Edit, Delete.
QList<InventoryMenuItem> tag(const TagDTO& tag, const GroupPermissions& permissions);

/// The information sheet's target for an account or a tag.
InfoTarget infoTarget(const TransactionAccountDTO& account);
InfoTarget infoTarget(const TagDTO& tag);

} // namespace InventoryMenuTable
} // namespace pennafor
