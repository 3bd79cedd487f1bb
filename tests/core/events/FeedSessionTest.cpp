#include "core/events/FeedSession.h"

#include "support/FakeFeedSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace pennafor;
using pennafor::testing::FakeFeedSession;

namespace {

struct RowGenerationCase {
    const char* change;
    std::function<void(FakeFeedSession&)> make;
    bool movesRows;
};

void announceAccounts(FakeFeedSession& session)
{
    Q_EMIT session.accountsChanged();
}

} // namespace

// Rows are built again only when something they show changed: the group's
// context reloads after every change another member makes, and with it the
// accounts' balances, which no row shows.
TEST(FeedSession, RowGenerationMovesOnlyForWhatARowShows)
{
    const QList<RowGenerationCase> cases {
        { "balances and ratings of the accounts",
            [](FakeFeedSession& s) {
                s.accountList[0].lifetimeBalance = 1234.5;
                s.accountList[1].rating = 7;
                announceAccounts(s);
            },
            false },
        { "an account archived, a description edited",
            [](FakeFeedSession& s) {
                s.accountList[1].archived = true;
                s.accountList[0].description = QStringLiteral("daily spending");
                announceAccounts(s);
            },
            false },
        { "the same accounts announced again", announceAccounts, false },
        { "an account renamed",
            [](FakeFeedSession& s) {
                s.accountList[1].name = QStringLiteral("Travel card");
                announceAccounts(s);
            },
            true },
        { "an account's currency",
            [](FakeFeedSession& s) {
                s.accountList[0].currencyId = QStringLiteral("cur-usd");
                announceAccounts(s);
            },
            true },
        { "an account added",
            [](FakeFeedSession& s) {
                s.accountList.append(FakeFeedSession::account(
                    QStringLiteral("acc-3"), QStringLiteral("Savings"), QStringLiteral("cur-eur")));
                announceAccounts(s);
            },
            true },
        // The day header's currency falls back to the first account's.
        { "the accounts in another order",
            [](FakeFeedSession& s) {
                s.accountList.swapItemsAt(0, 1);
                announceAccounts(s);
            },
            true },
        { "tags", [](FakeFeedSession& s) { Q_EMIT s.tagsChanged(); }, true },
        { "members", [](FakeFeedSession& s) { Q_EMIT s.membersChanged(); }, true },
        { "currencies", [](FakeFeedSession& s) { Q_EMIT s.currenciesChanged(); }, true },
        { "preferences", [](FakeFeedSession& s) { Q_EMIT s.preferencesChanged(); }, true },
        { "rates", [](FakeFeedSession& s) { Q_EMIT s.ratesChanged(); }, true },
        { "receipt scanning", [](FakeFeedSession& s) { Q_EMIT s.receiptScanningChanged(); }, false },
        { "the member's role", [](FakeFeedSession& s) { s.setEditor(false); }, false },
    };
    for (const RowGenerationCase& c : cases) {
        SCOPED_TRACE(c.change);
        FakeFeedSession session;
        session.fillDemo();
        announceAccounts(session); // the accounts as first loaded
        const quint64 before = session.rowGeneration();
        int rowData = 0;
        QObject::connect(&session, &FeedSession::rowDataChanged, &session, [&rowData] { ++rowData; });
        c.make(session);
        EXPECT_EQ(session.rowGeneration() != before, c.movesRows);
        EXPECT_EQ(rowData, c.movesRows ? 1 : 0);
    }
}

TEST(FeedSession, FirstAccountsMoveTheRows)
{
    // Rows may have been built before any accounts arrived.
    FakeFeedSession session;
    const quint64 before = session.rowGeneration();
    session.fillDemo();
    announceAccounts(session);
    EXPECT_NE(session.rowGeneration(), before);
}

// Every event row looks its tags up by id: a look-up answers from an index of
// the list, made again when the list is another.
TEST(FeedSession, TagsAreFoundByIdAsTheListStandsNow)
{
    FakeFeedSession session;
    session.fillDemo();
    const auto named = [](const QString& id, const QString& name) {
        TagDTO tag;
        tag.id = id;
        tag.name = name;
        return tag;
    };
    EXPECT_EQ(session.tag(QStringLiteral("tag-a"))->name, "apple");
    EXPECT_EQ(session.tag(QStringLiteral("tag-b"))->name, "Banana");
    EXPECT_FALSE(session.tag(QStringLiteral("tag-z")));

    // Renamed in place, added to, and a repeated id: the first of it, as a walk finds it.
    session.tagList[0].name = QStringLiteral("Plantain");
    session.tagList.append(named(QStringLiteral("tag-z"), QStringLiteral("Zucchini")));
    session.tagList.append(named(QStringLiteral("tag-a"), QStringLiteral("second apple")));
    EXPECT_EQ(session.tag(QStringLiteral("tag-b"))->name, "Plantain");
    EXPECT_EQ(session.tag(QStringLiteral("tag-z"))->name, "Zucchini");
    EXPECT_EQ(session.tag(QStringLiteral("tag-a"))->name, "apple");

    // Another list of as many tags.
    session.tagList = { named(QStringLiteral("tag-c"), QStringLiteral("Cherry")),
        named(QStringLiteral("tag-d"), QStringLiteral("Date")), named(QStringLiteral("tag-e"), QStringLiteral("Elder")),
        named(QStringLiteral("tag-f"), QStringLiteral("Fig")) };
    EXPECT_FALSE(session.tag(QStringLiteral("tag-a")));
    EXPECT_EQ(session.tag(QStringLiteral("tag-f"))->name, "Fig");
    session.tagList.clear();
    EXPECT_FALSE(session.tag(QStringLiteral("tag-f")));
}

namespace {

struct LookUpCase {
    const char* change;
    std::function<void(FakeFeedSession&)> make;
    std::optional<QString> accountName; // of "acc-2"
    std::optional<QString> currencyCode; // of "acc-2"
    QString memberName; // of "u-2"
};

} // namespace

// A day's totals and a receipt's footer look an account, its currency and a
// member up once per event: each look-up answers from an index of the list it
// reads, made again when the list is another or has changed since.
TEST(FeedSession, AccountsCurrenciesAndMembersAreFoundAsTheListsStandNow)
{
    const QString eur = QStringLiteral("cur-eur");
    const QList<LookUpCase> cases {
        { "nothing", [](FakeFeedSession&) {}, QStringLiteral("Card"), QStringLiteral("USD"), QStringLiteral("Ben") },
        { "the account renamed in place",
            [](FakeFeedSession& s) { s.accountList[1].name = QStringLiteral("Travel card"); },
            QStringLiteral("Travel card"), QStringLiteral("USD"), QStringLiteral("Ben") },
        { "the account's currency changed in place", [eur](FakeFeedSession& s) { s.accountList[1].currencyId = eur; },
            QStringLiteral("Card"), QStringLiteral("EUR"), QStringLiteral("Ben") },
        { "the account without a currency", [](FakeFeedSession& s) { s.accountList[1].currencyId.reset(); },
            QStringLiteral("Card"), std::nullopt, QStringLiteral("Ben") },
        { "the currency's code changed in place",
            [](FakeFeedSession& s) { s.currencyList[1].code = QStringLiteral("GBP"); }, QStringLiteral("Card"),
            QStringLiteral("GBP"), QStringLiteral("Ben") },
        { "the currency gone", [](FakeFeedSession& s) { s.currencyList.removeLast(); }, QStringLiteral("Card"),
            std::nullopt, QStringLiteral("Ben") },
        { "the member renamed in place",
            [](FakeFeedSession& s) { s.memberList[1].user.name = QStringLiteral("Benjamin"); }, QStringLiteral("Card"),
            QStringLiteral("USD"), QStringLiteral("Benjamin") },
        { "the member without a name", [](FakeFeedSession& s) { s.memberList[1].user.name.clear(); },
            QStringLiteral("Card"), QStringLiteral("USD"), QStringLiteral("ben@example.org") },
        { "another list of as many accounts",
            [eur](FakeFeedSession& s) {
                s.accountList = { FakeFeedSession::account(QStringLiteral("acc-3"), QStringLiteral("Savings"), eur),
                    FakeFeedSession::account(QStringLiteral("acc-2"), QStringLiteral("Shared"), eur) };
            },
            QStringLiteral("Shared"), QStringLiteral("EUR"), QStringLiteral("Ben") },
        // The first of a repeated id, as a walk finds it.
        { "a repeated id added",
            [eur](FakeFeedSession& s) {
                s.accountList.append(
                    FakeFeedSession::account(QStringLiteral("acc-2"), QStringLiteral("Second card"), eur));
                s.memberList.append(FakeFeedSession::member(QStringLiteral("u-2"), QStringLiteral("Other Ben")));
            },
            QStringLiteral("Card"), QStringLiteral("USD"), QStringLiteral("Ben") },
        { "the account and the member gone",
            [](FakeFeedSession& s) {
                s.accountList.removeLast();
                s.memberList.removeLast();
            },
            std::nullopt, std::nullopt, QStringLiteral("—") },
        { "every list emptied",
            [](FakeFeedSession& s) {
                s.accountList.clear();
                s.currencyList.clear();
                s.memberList.clear();
            },
            std::nullopt, std::nullopt, QStringLiteral("—") },
    };
    const std::optional<QString> card = QStringLiteral("acc-2");
    for (const LookUpCase& c : cases) {
        SCOPED_TRACE(c.change);
        FakeFeedSession session;
        session.fillDemo();
        // Indexed as the lists stood before the change.
        ASSERT_EQ(session.currencyCode(card), QStringLiteral("USD"));
        ASSERT_EQ(session.memberName(QStringLiteral("u-2")), QStringLiteral("Ben"));
        c.make(session);
        // The fake's own `account` makes one; the session's finds one.
        const FeedSession& feed = session;
        const auto account = feed.account(card);
        EXPECT_EQ(account ? std::optional(account->name) : std::nullopt, c.accountName);
        EXPECT_EQ(session.currencyCode(card), c.currencyCode);
        EXPECT_EQ(session.memberName(QStringLiteral("u-2")), c.memberName);
        // An id the lists never held, and none.
        EXPECT_FALSE(feed.account(QStringLiteral("acc-9")));
        EXPECT_FALSE(session.currencyCode(std::nullopt));
        EXPECT_EQ(session.memberName(QStringLiteral("u-9")), QStringLiteral("—"));
    }
}
