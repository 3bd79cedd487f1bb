/*
 * Checks how EventRowModel::make turns four kinds of event data (full events, top events, recent
 * events and drill-down items) into the fields of one list row. A test fills a FakeFeedSession,
 * passes it with a source and a fixed locale to make, and compares the row's account, currency,
 * base amount, partner and tags. Accounts, members, tags and rates come from that session, so a
 * test that alters it changes what later calls in the same test see. Some calls pass a null
 * session to pin down what survives from the source alone.
 */
#include "core/events/EventRowModel.h"

#include "support/FakeEventsServer.h"
#include "support/FakeFeedSession.h"
#include "support/MemberTexts.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::FakeFeedSession;
using pennafor::testing::isolating;
using pennafor::testing::makeEvent;

namespace {
// A fixed locale keeps the expectations independent of the machine's settings: it decides the tag
// order and the grouping in "1,200×".
const QLocale english(QLocale::English, QLocale::UnitedStates);
}

// Follows one event through the lookups by id: acc-2 gives the name Card and the currency USD, u-2
// gives Ben, and the tag ids give tag names.
TEST(EventRowModelTest, EventRowFromTheSession)
{
    FakeFeedSession session;
    session.fillDemo();
    EventDTO e = makeEvent("e1", "2025-03-02", "09:00:00", -20, "acc-2", "u-2");
    // The ids are in reverse of the expected order, and "missing" matches no tag in the session,
    // so the row must both sort them and drop one, leaving two.
    e.tags = { "missing", "tag-b", "tag-a" };
    e.notes = "";
    e.measures = EventMeasuresDTO { 3, std::nullopt, std::nullopt };
    const auto m = EventRowModel::make(e, &session, english);
    EXPECT_EQ(m.accountText, "Card");
    EXPECT_EQ(m.accountID, QString("acc-2"));
    EXPECT_EQ(m.currency, QString("USD"));
    // ASSERT rather than EXPECT, because the next line dereferences the optional; the size check
    // on the tags guards their indexing likewise.
    ASSERT_TRUE(m.baseAmount);
    EXPECT_DOUBLE_EQ(*m.baseAmount, -10); // 1 USD = 0.5 EUR
    EXPECT_EQ(m.partnerName, QString("Ben"));
    // An empty note counts as no note, so the row holds no value rather than an empty string.
    EXPECT_FALSE(m.notes);
    ASSERT_EQ(m.tags.size(), 2);
    EXPECT_EQ(m.tags[0].name, "apple"); // the locale's order, not code points
    EXPECT_EQ(m.tags[1].name, "Banana");
    EXPECT_EQ(m.pieces, QString("3×"));
    ASSERT_TRUE(m.partnerColorMembers);
}

// A base amount appears only where it adds something: it is absent when the row is already in the
// base currency, when no currency is known and for transfers.
TEST(EventRowModelTest, BaseAmountRules)
{
    FakeFeedSession session;
    session.fillDemo();
    struct Case {
        const char* name;
        EventRowModel::Source source;
        std::optional<double> base;
    };
    EventDTO inBase = makeEvent("b", "2025-03-02", "09:00:00", -20, "acc-1");
    EventDTO unknownCurrency = makeEvent("u", "2025-03-02", "09:00:00", -20, "acc-x");
    EventDTO transfer = makeEvent("t", "2025-03-02", "09:00:00", -20, "acc-2");
    // The account is in USD, which would convert, so only the transfer target explains the missing
    // base amount.
    transfer.transferToAccountId = "acc-1";
    TopEventDTO topBase { "t1", "s", "Wallet", "EUR", -5, -5 };
    TopEventDTO topOther { "t2", "s", "Card", "USD", -5, -2.5 };
    RecentEventDTO recent { "r1", "s", "Card", "USD", -8 };
    RecentEventDTO recentTransfer { "r2", "s", "Card", "USD", -8, false, true };
    // In these two items the amount and the service's converted value have opposite signs, and
    // both rows are expected to show -11.
    TagTransactionItem negative { "i1", "s", "2025-03-02", -12, "USD", "acc-2", 11 };
    TagTransactionItem positive { "i2", "s", "2025-03-02", 12, "USD", "acc-2", -11 };
    const QList<Case> cases {
        { "B1 in the base currency", inBase, std::nullopt },
        // No known currency: no conversion is possible, so no base amount at all.
        { "B1 without a currency", unknownCurrency, std::nullopt },
        { "B1 transfer", transfer, std::nullopt },
        { "B2 in base", topBase, std::nullopt },
        { "B2 other", topOther, -2.5 },
        { "B1 recent", recent, -4 },
        { "B1 recent transfer", recentTransfer, std::nullopt },
        { "B3 negative", negative, -11 },
        { "B3 positive", positive, -11 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventRowModel::make(c.source, &session, english).baseAmount, c.base) << c.name;

    // Without rates nothing converts.
    session.rateTable.reset();
    // The same event gave -4 (-8 × 0.5) while the rates were there.
    EXPECT_FALSE(EventRowModel::make(recent, &session, english).baseAmount);
    // The server's amount stays without a session.
    EXPECT_EQ(EventRowModel::make(topOther, nullptr, english).baseAmount, -2.5);
}

TEST(EventRowModelTest, WhatTheServiceConvertedKeepsTheBaseCurrencyOfItsReply)
{
    // Fetched while the base currency was EUR; the session's is USD now.
    FakeFeedSession session;
    session.fillDemo();
    // With 1 USD = 0.5 EUR, one euro is now two dollars: -8 EUR becomes -16 and -20 EUR becomes
    // -40. Amounts the service converted are not converted again.
    session.prefs->baseCurrency = QStringLiteral("USD");
    const QString fetchedIn = QStringLiteral("EUR");
    struct Case {
        const char* name;
        EventRowModel::Source source;
        std::optional<QString> currency;
        std::optional<double> base;
        std::optional<QString> baseCurrency;
    };
    const QList<Case> cases {
        // The service's base amount, in the reply's currency: none beside a euro amount.
        { "a top event in euros", TopEventDTO { "t1", "s", "Wallet", "EUR", -1150, -1150 }, QString("EUR"),
            std::nullopt, QString("EUR") },
        { "a top event in dollars", TopEventDTO { "t2", "s", "Card", "USD", -5, -2.5 }, QString("USD"), -2.5,
            QString("EUR") },
        { "a top event without a currency", TopEventDTO { "t3", "s", "Card", "", -5, -5 }, QString("EUR"), std::nullopt,
            QString("EUR") },
        { "a drill-down item in dollars", TagTransactionItem { "i1", "s", "2025-03-02", -12, "USD", "acc-2", 11 },
            QString("USD"), -11, QString("EUR") },
        { "a drill-down item in euros", TagTransactionItem { "i2", "s", "2025-03-02", -12, "EUR", "acc-1", 12 },
            QString("EUR"), std::nullopt, QString("EUR") },
        // Converted here, now: into the session's base currency.
        { "a recent event in euros", RecentEventDTO { "r1", "s", "Wallet", "EUR", -8 }, QString("EUR"), -16,
            QString("USD") },
        { "a recent event without a currency", RecentEventDTO { "r2", "s", "Wallet", "", -8 }, QString("EUR"), -16,
            QString("USD") },
        { "an event in euros", makeEvent("e1", "2025-03-02", "09:00:00", -20, "acc-1"), QString("EUR"), -40,
            QString("USD") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EventRowModel m = EventRowModel::make(c.source, &session, english, fetchedIn);
        EXPECT_EQ(m.currency, c.currency);
        EXPECT_EQ(m.baseAmount, c.base);
        // The base currency is compared only beside a base amount, so the value listed in cases
        // that expect no amount is not checked.
        if (m.baseAmount) {
            EXPECT_EQ(m.baseCurrency, c.baseCurrency);
        }
    }
    // A reply that names no base currency is taken to be in the session's.
    const EventRowModel unnamed
        = EventRowModel::make(TopEventDTO { "t1", "s", "Wallet", "EUR", -5, -10 }, &session, english, QString());
    // The Wallet amount is in EUR and the base is now USD, so the service's -10 is kept; with EUR
    // as the reply's currency it would be left out.
    EXPECT_EQ(unnamed.baseCurrency, QString("USD"));
    EXPECT_EQ(unnamed.baseAmount, -10);
}

// Covers rows whose lookups take another route: two accounts, an unknown account, a lone member,
// matching by name, and no session at all.
TEST(EventRowModelTest, TransfersPartnersAndSources)
{
    FakeFeedSession session;
    session.fillDemo();
    EventDTO leg = makeEvent("t", "2025-03-02", "09:00:00", -20, "acc-1");
    leg.transferToAccountId = "acc-2";
    // A quantity of 4 would normally be labelled, so the empty label below shows that a transfer
    // suppresses it.
    leg.measures = EventMeasuresDTO { 4, std::nullopt, std::nullopt };
    const auto t = EventRowModel::make(leg, &session, english);
    EXPECT_EQ(t.accountText, isolating(QStringLiteral("{{Wallet}} → {{Card}}")));
    // A transfer row stands for two accounts, so it names neither as its own.
    EXPECT_FALSE(t.accountID);
    EXPECT_TRUE(t.pieces.isEmpty());
    EXPECT_TRUE(t.isTransfer);

    EventDTO lost = makeEvent("l", "2025-03-02", "09:00:00", -1, "nowhere");
    // An unknown account shows a dash, unlike the empty text of a row made without a session.
    EXPECT_EQ(EventRowModel::make(lost, &session, english).accountText, "—");

    // P1 with one member: no partner name, but a colour from the user id.
    session.memberList.removeLast();
    const auto single = EventRowModel::make(makeEvent("s", "2025-03-02"), &session, english);
    EXPECT_FALSE(single.partnerName);
    EXPECT_TRUE(single.partnerColorMembers);

    // P2: a top event's partner found by name.
    session.fillDemo();
    TopEventDTO top { "t1", "s", "Wallet", "EUR", -5, -5 };
    // Finding Ben needs the member list filled again just above, since the previous case shortened
    // it.
    top.partnerName = "Ben";
    top.tagNames = { "Banana", "Nope" };
    const auto m = EventRowModel::make(top, &session, english);
    EXPECT_EQ(m.userID, QString("u-2"));
    EXPECT_EQ(m.accountID, QString("acc-1"));
    // A tag name the session does not know stays, without an id, whereas an unknown tag id on a
    // full event is dropped.
    EXPECT_EQ(m.tags, (QList<EventRowModel::Tag> { { "tag-b", "Banana" }, { std::nullopt, "Nope" } }));

    // Without a session: the event's own fields remain.
    EventDTO plain = makeEvent("p", "2025-03-02");
    plain.notes = "Note";
    const auto bare = EventRowModel::make(plain, nullptr, english);
    EXPECT_EQ(bare.subject, "Subject p");
    EXPECT_EQ(bare.notes, QString("Note"));
    // The user id is the event's own, so it needs no session; account text, currency and tags do,
    // and stay empty.
    EXPECT_EQ(bare.userID, QString("u-1"));
    EXPECT_TRUE(bare.accountText.isEmpty());
    EXPECT_TRUE(bare.tags.isEmpty());
    EXPECT_FALSE(bare.currency);
    EXPECT_FALSE(bare.partnerColorMembers);
}

// A label appears from two pieces on: no quantity, 0 and 1 all give an empty string, and larger
// numbers are grouped by the locale.
TEST(EventRowModelTest, PiecesLabels)
{
    const QList<std::pair<std::optional<qint64>, QString>> cases { { std::nullopt, "" }, { 0, "" }, { 1, "" },
        { 2, "2×" }, { 1200, "1,200×" } };
    for (const auto& [quantity, label] : cases)
        EXPECT_EQ(EventRowModel::piecesLabel(quantity, english), label);
}
