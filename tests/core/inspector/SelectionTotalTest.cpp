/*
 * Checks how a list of events becomes one total in the base currency, and what happens to amounts
 * that cannot be converted. SelectionFixture fills a fake session with accounts, currencies,
 * preferences and rates, and compute reads an event's currency through its account id. The cases
 * then drop the rates, the base currency or the account to see which amounts leave the sum.
 */
#include "core/events/SelectionTotal.h"

#include "support/FakeFeedSession.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::FakeFeedSession;

namespace {

// The transfer flag sets only the target account, which is enough for the sums to treat the event
// as a transfer.
EventDTO legEvent(const QString& account, double amount, bool transfer = false)
{
    EventDTO e;
    e.id = account + QString::number(amount);
    e.transactionAccountId = account;
    e.amount = amount;
    if (transfer)
        e.transferToAccountId = QStringLiteral("other");
    return e;
}

/// EUR (base), USD and GBP accounts; rates EUR 0.5 and USD 1 per dollar.
struct SelectionFixture {
    FakeFeedSession session;
    // With base null the preferences name no base currency; with rates false the session's rate
    // table is left as it was.
    SelectionFixture(std::optional<QString> base = QStringLiteral("EUR"), bool rates = true)
    {
        session.currencyList = { { "c-eur", "EUR", "", 2 }, { "c-usd", "USD", "", 2 }, { "c-gbp", "GBP", "", 2 } };
        TransactionAccountDTO eur, usd, gbp, bare;
        eur.id = "eur";
        eur.currencyId = "c-eur";
        usd.id = "usd";
        usd.currencyId = "c-usd";
        gbp.id = "gbp";
        gbp.currencyId = "c-gbp";
        // Gets no currency id, so amounts on it belong to an account but to no known currency.
        bare.id = "bare";
        session.accountList = { eur, usd, gbp, bare };
        UserPreferencesDTO prefs;
        prefs.baseCurrency = base;
        session.prefs = prefs;
        if (rates) {
            CurrencyRatesResponseDTO table;
            // GBP is left out on purpose, to have a currency without a rate. USD to EUR goes over
            // the dollar: 20 / 1 * 0.5 = 10.
            table.rates = { { "EUR", 0.5 }, { "USD", 1 } };
            session.rateTable = table;
        }
    }
};

} // namespace

TEST(SelectionTotal, SumsConvertedAmountsAndSkipsTransfers)
{
    SelectionFixture f;
    const auto total = SelectionTotal::compute({ legEvent("eur", -10), legEvent("usd", -20), legEvent("eur", 30),
                                                   legEvent("eur", -99, true), legEvent("eur", 0) },
        f.session);
    // The count takes in the transfer and the zero amount too; only the sums skip the transfer, so
    // -99 shows up nowhere below.
    EXPECT_EQ(total.count, 5);
    EXPECT_DOUBLE_EQ(total.totalIn, 30);
    EXPECT_DOUBLE_EQ(total.totalOut, -20); // -10 EUR and -20 USD = -10 EUR
    EXPECT_DOUBLE_EQ(total.balance, 10);
    EXPECT_TRUE(total.unconverted.isEmpty());
    EXPECT_EQ(total.currency, "EUR");
}

TEST(SelectionTotal, EmptyAndTransfersOnly)
{
    SelectionFixture f;
    const auto none = SelectionTotal::compute({}, f.session);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.balance, 0);
    const auto transfers = SelectionTotal::compute({ legEvent("eur", -5, true), legEvent("usd", 5, true) }, f.session);
    EXPECT_EQ(transfers.count, 2);
    EXPECT_EQ(transfers.totalIn, 0);
    EXPECT_EQ(transfers.totalOut, 0);
}

TEST(SelectionTotal, UnconvertibleAmountsStayApart)
{
    using Row = SelectionTotal::Unconverted;
    struct Case {
        const char* what;
        std::optional<QString> base;
        bool rates;
        QList<EventDTO> events;
        double balance;
        // Compared as a list, so the order of the rows matters: currencies come in the order the
        // events first name them.
        QList<Row> apart;
        bool summed;
    };
    // With EUR as base, -10 EUR needs no rate, while USD without one nets to -20 + 5 = -15 apart.
    // With rates, -10 and -2 USD give -10 - 1 = -11. An account without currency and an unknown
    // account share the row without a code: -3 - 4 = -7. Without a base, a lone currency is summed
    // as it is, but two are not summed at all.
    const Case cases[] = {
        { "rates missing", "EUR", false, { legEvent("eur", -10), legEvent("usd", -20), legEvent("usd", 5) }, -10,
            { { "USD", -15 } }, true },
        { "one rate missing", "EUR", true, { legEvent("eur", -10), legEvent("gbp", -7), legEvent("usd", -2) }, -11,
            { { "GBP", -7 } }, true },
        { "unknown currency", "EUR", true, { legEvent("bare", -3), legEvent("nowhere", -4) }, 0,
            { { std::nullopt, -7 } }, true },
        { "no base, one currency", std::nullopt, true, { legEvent("usd", -3), legEvent("usd", 10) }, 7, {}, true },
        { "no base, two currencies", std::nullopt, true, { legEvent("usd", -3), legEvent("eur", 10) }, 0,
            { { "USD", -3 }, { "EUR", 10 } }, false },
    };
    for (const Case& c : cases) {
        SelectionFixture f(c.base, c.rates);
        const auto total = SelectionTotal::compute(c.events, f.session);
        EXPECT_DOUBLE_EQ(total.balance, c.balance) << c.what;
        EXPECT_EQ(total.unconverted, c.apart) << c.what;
        EXPECT_EQ(total.summed, c.summed) << c.what;
    }
}

TEST(SelectionTotal, AGroupWithManyAccountsTotalsAsOneWithFew)
{
    const QList<EventDTO> events { legEvent("eur", -10), legEvent("usd", -20), legEvent("gbp", -7),
        legEvent("bare", -3), legEvent("nowhere", -4), legEvent("eur", 30) };
    SelectionFixture few;
    SelectionFixture many;
    // Makes 17 accounts against 5 once the repeated one is added, so the totals must not depend on
    // how many accounts are searched.
    for (int i = 0; i < 12; ++i) {
        TransactionAccountDTO extra;
        extra.id = QStringLiteral("extra-%1").arg(i);
        extra.currencyId = "c-usd";
        many.session.accountList.append(extra);
    }
    // The first of a repeated id counts, as it does among a few.
    TransactionAccountDTO again;
    // If this later one counted, -10 and 30 would be GBP, which has no rate, and totalIn would be
    // 0 instead of 30.
    again.id = "eur";
    again.currencyId = "c-gbp";
    few.session.accountList.append(again);
    many.session.accountList.append(again);
    const auto a = SelectionTotal::compute(events, few.session);
    const auto b = SelectionTotal::compute(events, many.session);
    // The small group is checked against fixed figures first; otherwise two equally wrong totals
    // would pass the comparison below.
    EXPECT_DOUBLE_EQ(a.totalIn, 30);
    EXPECT_DOUBLE_EQ(a.totalOut, -20);
    EXPECT_EQ(a.unconverted, (QList<SelectionTotal::Unconverted> { { "GBP", -7 }, { std::nullopt, -7 } }));
    EXPECT_DOUBLE_EQ(b.totalIn, a.totalIn);
    EXPECT_DOUBLE_EQ(b.totalOut, a.totalOut);
    EXPECT_EQ(b.unconverted, a.unconverted);
}
