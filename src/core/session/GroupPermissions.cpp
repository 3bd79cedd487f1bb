/*
 * Answers what the user may do in a group by looking up their role among the members. The role is
 * searched afresh for each question, so answers follow the current data.
 */
#include "core/session/GroupPermissions.h"

#include <QCoreApplication>

namespace pennafor {

// Stores references, not copies: all three arguments must outlive this object, so temporaries must
// not be passed.
GroupPermissions::GroupPermissions(const std::optional<UserDTO>& user, const QList<GroupUserDTO>& members,
    const QList<TransactionAccountDTO>& accounts)
    : m_user(user)
    , m_members(members)
    , m_accounts(accounts)
{ }

// Absent when nobody is signed in or the user is not a member. Comparing an absent role with a
// text is false, so the checks below then refuse.
std::optional<QString> GroupPermissions::myRole() const
{
    if (!m_user)
        return std::nullopt;
    for (const auto& member : m_members) {
        if (member.userId == m_user->id)
            return member.role;
    }
    return std::nullopt;
}

bool GroupPermissions::canEdit() const
{
    const auto role = myRole();
    return role == QLatin1String("admin") || role == QLatin1String("contributor");
}

bool GroupPermissions::canModify(const std::optional<QString>& ownerId) const
{
    // Admins are let through before the owner is looked at, so they can also change things that
    // have no owner.
    if (isAdmin())
        return true;
    if (!ownerId || !canEdit())
        return false;
    return m_user && m_user->id == *ownerId;
}

QString GroupPermissions::roleExplanation(const std::optional<QString>& ownerId) const
{
    // Tested first because an observer is held back by the role, whoever the owner is.
    if (myRole() == QLatin1String("observer"))
        return QCoreApplication::translate(
            "Session", "You're an observer in this group — viewing only. Ask a group admin to raise your role.");
    if (!ownerId)
        return QCoreApplication::translate("Session", "Only a group admin can do this.");
    return QCoreApplication::translate("Session", "Only its creator or a group admin can change this.");
}

bool GroupPermissions::canEditAccount(const TransactionAccountDTO& account) const
{
    if (isAdmin())
        return true;
    if (myRole() != QLatin1String("contributor"))
        return false;
    return m_user && account.createdByUserId && *account.createdByUserId == m_user->id;
}

// True when no other account is unarchived: with A active and B archived, A is the last one. An
// archived account never counts as last.
bool GroupPermissions::isLastActiveAccount(const TransactionAccountDTO& account) const
{
    if (account.archived)
        return false;
    for (const auto& other : m_accounts) {
        if (other.id != account.id && !other.archived)
            return false;
    }
    return true;
}

} // namespace pennafor
