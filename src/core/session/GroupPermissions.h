#pragma once

#include "core/models/GroupDTO.h"
#include "core/models/TransactionAccountDTO.h"

#include <optional>

namespace pennafor {

/// What the signed-in user may do in the active group, worked out on each
/// call from the user, the group's members and its accounts. Roles are the
/// service's texts, compared exactly: "admin", "contributor", "observer".
class GroupPermissions {
public:
    GroupPermissions(const std::optional<UserDTO>& user, const QList<GroupUserDTO>& members,
        const QList<TransactionAccountDTO>& accounts);

    std::optional<QString> myRole() const;
    bool canEdit() const;
    bool canModify(const std::optional<QString>& ownerId) const;
    /// The sentence shown beside an action the user may not take.
    QString roleExplanation(const std::optional<QString>& ownerId) const;
    bool canEditAccount(const TransactionAccountDTO& account) const;
    /// The group's only unarchived account may not be archived.
    bool isLastActiveAccount(const TransactionAccountDTO& account) const;

private:
    bool isAdmin() const { return myRole() == QLatin1String("admin"); }

    const std::optional<UserDTO>& m_user;
    const QList<GroupUserDTO>& m_members;
    const QList<TransactionAccountDTO>& m_accounts;
};

} // namespace pennafor
