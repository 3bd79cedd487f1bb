#include "core/events/SelectionTotal.h"

#include "support/FakeFeedSession.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::FakeFeedSession;

namespace {

EventDTO event(const QString& account, double amount, bool transfer = false)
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
struct Fixture {
    FakeFeedSession session;
    Fixture(std::optional<QString> base = QStringLiteral("EUR"), bool rates = true)
    {
        session.currencyList = { { "c-eur", "EUR", "", 2 }, { "c-usd", "USD", "", 2 }, { "c-gbp", "GBP", "", 2 } };
        TransactionAccountDTO eur, usd, gbp, bare;
        eur.id = "eur";
        eur.currencyId = "c-eur";
        usd.id = "usd";
        usd.currencyId = "c-usd";
        gbp.id = "gbp";
        gbp.currencyId = "c-gbp";
        bare.id = "bare";
        session.accountList = { eur, usd, gbp, bare };
        UserPreferencesDTO prefs;
        prefs.baseCurrency = base;
        session.prefs = prefs;
        if (rates) {
            CurrencyRatesResponseDTO table;
            table.rates = { { "EUR", 0.5 }, { "USD", 1 } };
            session.rateTable = table;
        }
    }
};

} // namespace

TEST(SelectionTotal, SumsConvertedAmountsAndSkipsTransfers)
{
    Fixture f;
    const auto total = SelectionTotal::compute(
        { event("eur", -10), event("usd", -20), event("eur", 30), event("eur", -99, true), event("eur", 0) },
        f.session);
    EXPECT_EQ(total.count, 5);
    EXPECT_DOUBLE_EQ(total.totalIn, 30);
    EXPECT_DOUBLE_EQ(total.totalOut, -20); // -10 EUR and -20 USD = -10 EUR
    EXPECT_DOUBLE_EQ(total.balance, 10);
    EXPECT_TRUE(total.unconverted.isEmpty());
    EXPECT_EQ(total.currency, "EUR");
}

TEST(SelectionTotal, EmptyAndTransfersOnly)
{
    Fixture f;
    const auto none = SelectionTotal::compute({}, f.session);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.balance, 0);
    const auto transfers = SelectionTotal::compute({ event("eur", -5, true), event("usd", 5, true) }, f.session);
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
        QList<Row> apart;
        bool summed;
    };
    const Case cases[] = {
        { "rates missing", "EUR", false, { event("eur", -10), event("usd", -20), event("usd", 5) }, -10,
            { { "USD", -15 } }, true },
        { "one rate missing", "EUR", true, { event("eur", -10), event("gbp", -7), event("usd", -2) }, -11,
            { { "GBP", -7 } }, true },
        { "unknown currency", "EUR", true, { event("bare", -3), event("nowhere", -4) }, 0, { { std::nullopt, -7 } },
            true },
        { "no base, one currency", std::nullopt, true, { event("usd", -3), event("usd", 10) }, 7, {}, true },
        { "no base, two currencies", std::nullopt, true, { event("usd", -3), event("eur", 10) }, 0,
            { { "USD", -3 }, { "EUR", 10 } }, false },
    };
    for (const Case& c : cases) {
        Fixture f(c.base, c.rates);
        const auto total = SelectionTotal::compute(c.events, f.session);
        EXPECT_DOUBLE_EQ(total.balance, c.balance) << c.what;
        EXPECT_EQ(total.unconverted, c.apart) << c.what;
        EXPECT_EQ(total.summed, c.summed) << c.what;
    }
}
