/*
 * Checks how accounts and tags are ordered in the inventory and which menu items each role gets
 * for them, first as plain data and then through live Qt menus. The ordering and table tests hand
 * made-up DTOs to static functions and compare ids, titles or whole items. MenuTableTest turns a
 * role into a permission set and asks the table for the resulting items. MenuActionTest works on
 * the session from its base fixture: it triggers actions or calls the archive toggle, then
 * compares the navigator, a log of callbacks and the requests that were sent.
 */
#include "InventoryFixture.h"

#include "features/Inventory/InventoryActionsMenu.h"
#include "features/Inventory/InventoryMenuTable.h"
#include "features/Inventory/InventoryOrder.h"
#include "support/Navigator.h"

#include <QAction>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// The id doubles as the name. The default creator "u1" is also the signed-in user of
// MenuTableTest, so an account counts as that user's own unless a test passes another creator.
TransactionAccountDTO acc(const QString& id, bool archived, std::optional<QString> creator = QStringLiteral("u1"))
{
    TransactionAccountDTO a;
    a.id = id;
    a.name = id;
    a.archived = archived;
    a.createdByUserId = creator;
    return a;
}

TagDTO tagNamed(const QString& id, const QString& name)
{
    TagDTO t;
    t.id = id;
    t.name = name;
    return t;
}

// Accepts any list whose records have an id that fits a QStringList, which lets the account and
// the tag tests share it.
QStringList ids(const auto& records)
{
    QStringList out;
    for (const auto& r : records)
        out << r.id;
    return out;
}

TEST(InventoryOrder, ActiveAccountsFirstInListOrder)
{
    // Active and archived accounts alternate here, so the test sees both rules at once: B and D
    // move ahead of A and C, and each pair keeps its input order.
    const auto ordered = InventoryOrder::accounts({ acc("A", true), acc("B", false), acc("C", true), acc("D", false) });
    EXPECT_EQ(ids(ordered), (QStringList { "B", "D", "A", "C" }));
}

TEST(InventoryOrder, TagsByCodePointsAndStableForEqualNames)
{
    struct Case {
        QList<TagDTO> tags;
        QStringList expected;
    };
    // Capitals come first because "A" is U+0041 and "a" is U+0061: "Apple", "apple", "banana"
    // gives 2, 3, 1, and "Zoo" precedes "apple". The two "Food" tags keep 1 before 3. In the last
    // case a comparison by UTF-16 units would turn the result round, since U+1F600 starts with the
    // surrogate 0xD83D, which is below 0xFF21.
    const QList<Case> cases {
        { { tagNamed("1", "banana"), tagNamed("2", "Apple"), tagNamed("3", "apple") }, { "2", "3", "1" } },
        { { tagNamed("1", "apple"), tagNamed("2", "Zoo") }, { "2", "1" } },
        { { tagNamed("1", "Food"), tagNamed("2", "Car"), tagNamed("3", "Food") }, { "2", "1", "3" } },
        // Composed and decomposed "é" count as equal, so the list's order stays.
        { { tagNamed("1", QString::fromUtf8("Cafe\u0301")), tagNamed("2", QString::fromUtf8("Caf\u00e9")) },
            { "1", "2" } },
        // Code points, not UTF-16 units: U+FF21 sorts before U+1F600.
        { { tagNamed("1", QString::fromUtf8("\U0001F600")), tagNamed("2", QString::fromUtf8("\uFF21")) },
            { "2", "1" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(InventoryOrder::tags(c.tags)), c.expected);
}

using Action = InventoryMenuItem::Action;

struct Shown {
    QString title;
    bool enabled;
    QString help;
    bool operator==(const Shown&) const = default;
};

// Cuts an item down to what the user reads, with "—" for a separator. Action, symbol and the
// destructive mark are dropped, so tests that care about those look at the item itself.
QList<Shown> shown(const QList<InventoryMenuItem>& items)
{
    QList<Shown> out;
    for (const auto& i : items)
        out.append({ i.isSeparator() ? QStringLiteral("—") : i.title, i.enabled, i.help });
    return out;
}

class MenuTableTest : public ::testing::Test {
protected:
    // Builds the permissions from the accounts as they are at the time of the call, so a test that
    // needs other accounts must assign them first. An empty role leaves the user without a
    // membership.
    GroupPermissions as(const QString& role)
    {
        members.clear();
        if (!role.isEmpty()) {
            GroupUserDTO me;
            me.userId = QStringLiteral("u1");
            me.role = role;
            members.append(me);
        }
        return GroupPermissions(user, members, accounts);
    }
    std::optional<UserDTO> user = UserDTO { QStringLiteral("u1"), QStringLiteral("a@x"), QStringLiteral("Ada") };
    QList<GroupUserDTO> members;
    // One account of the user's own and one created by "u2", so a single contributor can be tested
    // against both.
    QList<TransactionAccountDTO> accounts { acc("a1", false), acc("a2", false, QStringLiteral("u2")) };
};

TEST_F(MenuTableTest, AccountMenuByRoleAndArchiveState)
{
    // An observer on any account and a contributor on someone else's get the same list: Edit and
    // Delete stay in place but disabled, while Archive is left out altogether.
    const QList<Shown> readOnly { { "Details…", true, {} }, { "Insights", true, {} }, { "Show its events", true, {} },
        { "—", true, {} }, { "Edit…", false, {} }, { "—", true, {} }, { "Delete…", false, {} } };
    EXPECT_EQ(shown(InventoryMenuTable::account(accounts[0], as("observer"))), readOnly);
    EXPECT_EQ(shown(InventoryMenuTable::account(accounts[1], as("contributor"))), readOnly);

    const QList<Shown> own { { "Details…", true, {} }, { "Insights", true, {} }, { "Show its events", true, {} },
        { "—", true, {} }, { "Edit…", true, {} }, { "Archive", true, {} }, { "—", true, {} }, { "Delete…", true, {} } };
    EXPECT_EQ(shown(InventoryMenuTable::account(accounts[0], as("contributor"))), own);

    // The group's last active account, for an admin.
    accounts = { acc("a1", false), acc("a2", true) };
    // Index 5 is the Archive entry: three information items, a separator and Edit come before it.
    // With a2 archived, a1 is the only active account left.
    const auto last = InventoryMenuTable::account(accounts[0], as("admin"));
    EXPECT_EQ(last[5],
        (InventoryMenuItem { Action::None, "Archive", "archivebox", false,
            "This is the group's only active account — add another one before archiving it.", false }));
    // An archived account offers Unarchive, even with no other active account.
    const auto archived = InventoryMenuTable::account(accounts[1], as("admin"));
    EXPECT_EQ(
        archived[5], (InventoryMenuItem { Action::ToggleArchived, "Unarchive", "tray.and.arrow.up", true, {}, false }));
    EXPECT_TRUE(archived.last().destructive);
}

TEST_F(MenuTableTest, TagMenuExplainsDisabledEdit)
{
    TagDTO others = tagNamed("t", "Food");
    others.createdByUserId = QStringLiteral("u2");
    const auto items = InventoryMenuTable::tag(others, as("contributor"));
    // The indexed checks below reach item 7, so a shorter list has to stop the test here.
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[3].title, "Export PDF Report…");
    EXPECT_FALSE(items[5].enabled);
    EXPECT_EQ(items[5].help, "Only its creator or a group admin can change this.");
    EXPECT_FALSE(items[7].enabled);
    EXPECT_TRUE(items[7].help.isEmpty());

    // tagNamed() sets no creator. The help text must then name only the admin, as there is no
    // creator who could make the change.
    TagDTO noOwner = tagNamed("t", "Food");
    EXPECT_EQ(InventoryMenuTable::tag(noOwner, as("contributor"))[5].help, "Only a group admin can do this.");
    EXPECT_TRUE(InventoryMenuTable::tag(noOwner, as("admin"))[5].enabled);
    EXPECT_TRUE(InventoryMenuTable::tag(noOwner, as("admin"))[5].help.isEmpty());
}

TEST(InventoryInfoTarget, AccountsAndTagsFillOnlyTheirFields)
{
    TransactionAccountDTO a = acc("a1", false);
    a.name = QStringLiteral("Cash");
    a.createdOn = QStringLiteral("2026-01-02T10:00:00Z");
    const InfoTarget target = InventoryMenuTable::infoTarget(a);
    // Starts from a default target and compares the whole object, so a field that infoTarget()
    // fills beyond the ones listed here fails the test too.
    InfoTarget expected;
    expected.kind = InfoTarget::Kind::Account;
    expected.id = QStringLiteral("a1");
    expected.title = QStringLiteral("Cash");
    expected.createdOn = QStringLiteral("2026-01-02T10:00:00Z");
    expected.createdByUserID = QStringLiteral("u1");
    EXPECT_EQ(target, expected);
    EXPECT_EQ(InventoryMenuTable::infoTarget(tagNamed("t1", "Food")).kind, InfoTarget::Kind::Tag);
}

class MenuActionTest : public InventoryFixture { };

// Returns the first exact match, or null if there is none. The tests use the result at once, so a
// title must be written just as in the menu, including the single "…" character.
QAction* actionTitled(QMenu& menu, const QString& title)
{
    for (QAction* a : menu.actions()) {
        if (a->text() == title)
            return a;
    }
    return nullptr;
}

TEST_F(MenuActionTest, ShowEventsFiltersTheFeedThenLeaves)
{
    Navigator nav;
    QStringList calls;
    // The leave callback also logs whether a feed filter is pending at that moment. "leave:1"
    // after the first action therefore proves that the filter was set before the menu's owner was
    // told to leave.
    InventoryMenuCallbacks callbacks { [&] { calls << "leave:" + QString::number(nav.pendingFeedFilter() ? 1 : 0); },
        [&] { calls << "edit"; }, [&] { calls << "archive"; }, [&] { calls << "delete"; } };
    TagActionsMenu tagMenu(session->tags().first(), *session, nav, callbacks);
    EXPECT_TRUE(tagMenu.toolTipsVisible());
    actionTitled(tagMenu, "Show tagged events")->trigger();
    EXPECT_EQ(nav.pendingFeedFilter(), (Navigator::FeedFilter { {}, { "t1" } }));
    EXPECT_EQ(nav.section(), AppSection::Events);
    EXPECT_EQ(calls, (QStringList { "leave:1" }));

    AccountActionsMenu accountMenu(session->accounts().first(), *session, nav, callbacks);
    actionTitled(accountMenu, "Show its events")->trigger();
    EXPECT_EQ(nav.pendingFeedFilter(), (Navigator::FeedFilter { { "a1" }, {} }));
    actionTitled(accountMenu, "Archive")->trigger();
    actionTitled(accountMenu, "Details…")->trigger();
    EXPECT_EQ(nav.infoSheet()->id, "a1");
    actionTitled(tagMenu, "Export PDF Report…")->trigger();
    EXPECT_EQ(nav.exportSheet(), Navigator::ExportSheet::tag("t1", "Food"));
    // Showing events, opening the details and exporting each log a leave, whereas Archive logs
    // only its own callback. The last two entries read 1 because the account's filter is still
    // pending.
    EXPECT_EQ(calls, (QStringList { "leave:1", "leave:1", "archive", "leave:1", "leave:1" }));
}

TEST_F(MenuActionTest, ToggleArchivedSendsTheNegatedFlagAndReloads)
{
    test::awaitVoid(AccountActionsMenu::toggleArchived(session->accounts().first(), *session));
    ASSERT_EQ(writes(), (QList<QByteArray> { "PUT /groups/g1/transactionAccounts/a1/archive" }));
    // The account starts active, so the flag sent is true. Comparing parsed objects keeps the
    // order of the keys out of the test.
    EXPECT_EQ(body(writeRequests().first()),
        QJsonDocument::fromJson(R"({"id":"a1","groupId":"g1","archived":true})").object());
    EXPECT_EQ(reloads(), 1);
}

TEST_F(MenuActionTest, ToggleArchivedSendsNothingForTheLastActiveAccountOrWithoutGroup)
{
    // With a2 archived, toggling a1 would leave the group without an active account.
    accounts = list({ account("a1", "Cash"), account("a2", "Old", true) });
    reload();
    test::awaitVoid(AccountActionsMenu::toggleArchived(session->accounts().first(), *session));
    EXPECT_TRUE(writes().isEmpty());

    // The request path contains the group's id, so without an active group there is nothing to
    // address.
    session->setActiveGroupID(std::nullopt);
    test::awaitVoid(AccountActionsMenu::toggleArchived(session->accounts().last(), *session));
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(MenuActionTest, ToggleArchivedPassesTheFailureOnWithoutReloading)
{
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        if (r.method == "PUT")
            return reply(500, R"({"error":"x","message":"Archive failed"})");
        return std::nullopt;
    };
    // FAIL() returns from the test body, so the reload count below is checked only after the
    // expected exception was caught.
    try {
        test::awaitVoid(AccountActionsMenu::toggleArchived(session->accounts().first(), *session));
        FAIL() << "no failure";
    } catch (const APIError& error) {
        EXPECT_EQ(error.message(), "Archive failed");
    }
    EXPECT_EQ(reloads(), 0);
}

} // namespace
