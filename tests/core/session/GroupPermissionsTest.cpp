/*
 * Checks which rights a user has in a group, worked out from the signed-in user, the member list
 * and the accounts handed to GroupPermissions. A table walks through the roles and compares each
 * right and its explanation text. Two further tests cover having no user at all and recognising
 * the last account that is not archived. Small builders fill just the fields these rules need.
 */
#include "core/session/GroupPermissions.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// The record's own id gets an "m-" prefix so that it differs from the user's id. A lookup that
// matched on the wrong one would find no member.
GroupUserDTO member(const QString& userId, const QString& role)
{
    GroupUserDTO m;
    m.id = "m-" + userId;
    m.userId = userId;
    m.role = role;
    m.user.id = userId;
    return m;
}

// Passing std::nullopt as the creator makes an account that nobody owns, which is a case of its
// own in the role table.
TransactionAccountDTO account(const QString& id, std::optional<QString> creator, bool archived = false)
{
    TransactionAccountDTO a;
    a.id = id;
    a.createdByUserId = std::move(creator);
    a.archived = archived;
    return a;
}

const QString kObserverText = "You're an observer in this group — viewing only. Ask a group admin to raise your role.";
const QString kAdminOnly = "Only a group admin can do this.";
const QString kCreatorOrAdmin = "Only its creator or a group admin can change this.";

// What one role should be allowed to do. "Own", "others" and "no owner" refer to the creator of
// the thing being changed, compared with the user "me".
struct RoleCase {
    QString role;
    bool canEdit;
    bool modifyOwn;
    bool modifyOthers;
    bool modifyNoOwner;
    bool editOwnAccount;
    bool editOthersAccount;
    QString explanationNoOwner;
};

} // namespace

TEST(GroupPermissions, RoleTable)
{
    // Role names are matched by exact case: "Admin" gets no rights at all, yet it does not get the
    // observer's text either. A contributor may change what they created, but not something
    // without an owner.
    const QList<RoleCase> cases = {
        { "admin", true, true, true, true, true, true, kAdminOnly },
        { "contributor", true, true, false, false, true, false, kAdminOnly },
        { "observer", false, false, false, false, false, false, kObserverText },
        { "Admin", false, false, false, false, false, false, kAdminOnly },
    };
    std::optional<UserDTO> me = UserDTO { "me", "me@example.com", "Me", "", false };
    for (const auto& c : cases) {
        // An admin who is someone else comes first in the list, so taking the role of the first
        // member instead of the user's own would break the contributor and observer rows.
        const QList<GroupUserDTO> members = { member("other", "admin"), member("me", c.role) };
        const QList<TransactionAccountDTO> accounts
            = { account("mine", QString("me")), account("theirs", QString("other")), account("nobody", std::nullopt) };
        GroupPermissions p(me, members, accounts);
        SCOPED_TRACE(c.role.toStdString());
        EXPECT_EQ(p.myRole(), c.role);
        EXPECT_EQ(p.canEdit(), c.canEdit);
        EXPECT_EQ(p.canModify(QString("me")), c.modifyOwn);
        EXPECT_EQ(p.canModify(QString("other")), c.modifyOthers);
        EXPECT_EQ(p.canModify(std::nullopt), c.modifyNoOwner);
        EXPECT_EQ(p.canEditAccount(accounts[0]), c.editOwnAccount);
        EXPECT_EQ(p.canEditAccount(accounts[1]), c.editOthersAccount);
        EXPECT_EQ(p.canEditAccount(accounts[2]), c.role == "admin");
        EXPECT_EQ(p.roleExplanation(std::nullopt), c.explanationNoOwner);
        EXPECT_EQ(p.roleExplanation(QString("x")), c.role == "observer" ? kObserverText : kCreatorOrAdmin);
    }
}

TEST(GroupPermissions, NoUserHasNoRights)
{
    const std::optional<UserDTO> nobody;
    // The list does contain an admin, so a right granted here would have come from a member
    // without a signed-in user to match.
    const QList<GroupUserDTO> members = { member("me", "admin") };
    const QList<TransactionAccountDTO> accounts;
    GroupPermissions p(nobody, members, accounts);
    EXPECT_FALSE(p.myRole());
    EXPECT_FALSE(p.canEdit());
    EXPECT_FALSE(p.canModify(std::nullopt));
}

TEST(GroupPermissions, LastActiveAccount)
{
    const std::optional<UserDTO> me = UserDTO { "me", "", "", "", false };
    const QList<GroupUserDTO> members;
    const QList<TransactionAccountDTO> one = { account("a", std::nullopt), account("b", std::nullopt, true) };
    GroupPermissions p(me, members, one);
    // Archived accounts do not count: with "a" active and "b" archived, "a" is the last active
    // one. "b" itself is not, because it is not active.
    EXPECT_TRUE(p.isLastActiveAccount(one[0]));
    EXPECT_FALSE(p.isLastActiveAccount(one[1]));
    const QList<TransactionAccountDTO> two = { account("a", std::nullopt), account("c", std::nullopt) };
    GroupPermissions q(me, members, two);
    EXPECT_FALSE(q.isLastActiveAccount(two[0]));
    EXPECT_FALSE(q.isLastActiveAccount(two[1]));
}
