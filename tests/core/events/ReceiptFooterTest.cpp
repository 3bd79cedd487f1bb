/*
 * Checks what ReceiptFooter::of makes of a receipt's items, a base currency and a conversion
 * callback. Each table row holds the inputs and the expected results, and the loop builds the
 * callback from that row's own base. The amounts stay exact in binary, so doubles are compared
 * without a tolerance.
 */
#include "core/events/ReceiptFooter.h"

#include <gtest/gtest.h>

using namespace pennafor;
using Item = ReceiptFooter::Item;

namespace {

// EUR to USD at 2; GBP has no rate; an absent code does not convert.
ReceiptFooter::ToBase into(const QString& base)
{
    // Holds its own copy of the base, because the caller passes in a temporary.
    return [base](double amount, const std::optional<QString>& code) -> std::optional<double> {
        if (code == base)
            return amount;
        if (code == QStringLiteral("EUR") && base == QStringLiteral("USD"))
            return amount * 2;
        if (code == QStringLiteral("USD") && base == QStringLiteral("EUR"))
            return amount / 2;
        return std::nullopt;
    };
}

} // namespace

TEST(ReceiptFooter, TotalsByCase)
{
    const std::optional<QString> none;
    struct Case {
        const char* what;
        QList<Item> items;
        std::optional<QString> base;
        // Set only when the items share one known code: -1, -2 and -3 in EUR give -6.
        std::optional<double> total;
        std::optional<QString> currency;
        // Sums what converts: into EUR, -2 EUR and -4 USD give -2 + -2 = -4.
        std::optional<double> baseTotal;
        // Partial means a base is set but some item had no rate into it; without a base it stays
        // false.
        bool converted, partial;
    };
    const QList<Item> eur { { -1, "EUR" }, { -2, "EUR" }, { -3, "EUR" } };
    const QList<Case> cases {
        { "EUR run, EUR base", eur, "EUR", -6, "EUR", -6, false, false },
        { "EUR run, USD base", eur, "USD", -6, "EUR", -12, true, false },
        { "two currencies", { { -2, "EUR" }, { -4, "USD" } }, "EUR", std::nullopt, none, -4, true, false },
        { "unknown account", { { -2, "EUR" }, { -4, none } }, "EUR", std::nullopt, none, -2, true, true },
        { "no preferences", eur, none, -6, "EUR", std::nullopt, true, false },
        { "every event gone", {}, "EUR", std::nullopt, none, std::nullopt, false, false },
        { "partial", { { -2, "EUR" }, { -4, "GBP" } }, "USD", std::nullopt, none, -4, true, true },
        { "nothing converts", { { -4, "GBP" }, { -1, "EUR" } }, "CHF", std::nullopt, none, std::nullopt, true, true },
    };
    for (const Case& c : cases) {
        const ReceiptFooter f = ReceiptFooter::of(c.items, c.base, into(c.base.value_or(QString())));
        EXPECT_EQ(f.total, c.total) << c.what;
        EXPECT_EQ(f.currency, c.currency) << c.what;
        EXPECT_EQ(f.baseTotal, c.baseTotal) << c.what;
        EXPECT_EQ(f.baseCurrency, c.base) << c.what;
        EXPECT_EQ(f.converted, c.converted) << c.what;
        EXPECT_EQ(f.partial, c.partial) << c.what;
    }
}
