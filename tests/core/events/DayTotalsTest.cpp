/*
 * Checks the sums DayTotals makes for one day's events in a single currency, and the per-member
 * lines shown beside them. Conversion and member names are passed in as functions, so the tests
 * use a fixed rate and plain ids in place of real accounts and people.
 */
#include "core/events/DayTotals.h"

#include "core/Format.h"
#include "support/MemberTexts.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::isolating;

namespace {

// The id is made of user and amount, as in "u-10", so two events of one user with equal amounts
// share an id.
EventDTO event(const QString& user, double amount, const QString& account = QStringLiteral("eur"))
{
    EventDTO e;
    e.id = user + QString::number(amount);
    e.userId = user;
    e.amount = amount;
    e.transactionAccountId = account;
    return e;
}

// Both legs name the same from and to accounts; only the sign of the amount tells the outgoing leg
// from the incoming one.
EventDTO transferLeg(const QString& user, double amount)
{
    EventDTO e = event(user, amount);
    e.transferFromAccountId = QStringLiteral("eur");
    e.transferToAccountId = QStringLiteral("usd");
    return e;
}

// EUR as it is, USD at half, "xxx" without a rate.
std::optional<double> convert(double amount, const QString& account)
{
    if (account == QStringLiteral("eur"))
        return amount;
    if (account == QStringLiteral("usd"))
        return amount / 2;
    return std::nullopt;
}

QString name(const QString& id)
{
    return id;
}

DayTotals totals(const QList<EventDTO>& events)
{
    return DayTotals::of(events, QStringLiteral("EUR"), convert, name);
}

// Expected amounts go through the same formatter as the code under test, so the checks do not
// depend on how a locale writes numbers.
QString eur(double amount)
{
    return Format::amount(amount, QStringLiteral("EUR"));
}

} // namespace

TEST(DayTotals, SumsInOutAndNetByCase)
{
    struct Case {
        const char* what;
        QList<EventDTO> events;
        int count;
        double income, outgo, net;
        bool partial;
    };
    EventDTO hidden = event("u", -10);
    hidden.isHidden = true;
    // Outgo stays negative, so net is a plain sum: 30 + -12 = 18. Transfer legs are counted but
    // add to neither side. USD -8 becomes -4 at half rate, while an amount without a rate is
    // counted, left out of the sums and marks the total as partial.
    const QList<Case> cases {
        { "transfer pair", { transferLeg("u", -5), transferLeg("u", 5) }, 2, 0, 0, 0, false },
        { "hidden counted", { hidden }, 1, 0, -10, -10, false },
        { "30 and -12", { event("u", 30), event("u", -12) }, 2, 30, -12, 18, false },
        { "zero only counted", { event("u", 0) }, 1, 0, 0, 0, false },
        { "converted", { event("u", -8, "usd") }, 1, 0, -4, -4, false },
        { "no rate left out", { event("u", -8, "xxx"), event("u", 3) }, 2, 3, 0, 3, true },
        { "empty day", {}, 0, 0, 0, 0, false },
    };
    for (const Case& c : cases) {
        const DayTotals t = totals(c.events);
        EXPECT_EQ(t.count, c.count) << c.what;
        EXPECT_DOUBLE_EQ(t.income, c.income) << c.what;
        EXPECT_DOUBLE_EQ(t.outgo, c.outgo) << c.what;
        EXPECT_DOUBLE_EQ(t.net, c.net) << c.what;
        EXPECT_EQ(t.partial, c.partial) << c.what;
        // No case has more than one user, so none may produce member lines.
        EXPECT_TRUE(t.partnerSummaries.isEmpty()) << c.what;
    }
}

TEST(DayTotals, PartnerLineOnlyWithTwoMembersSortedByName)
{
    EXPECT_TRUE(totals({ event("Al", 5), event("Al", -2) }).partnerSummaries.isEmpty());
    // Bo comes first in the input but Al in the result. Outgo is shown without its sign, since the
    // arrow gives the direction.
    EXPECT_EQ(totals({ event("Bo", 4), event("Al", 5), event("Al", -2) }).partnerSummaries,
        (QStringList { isolating("{{Al}}: ↑") + eur(5) + " ↓" + eur(2), isolating("{{Bo}}: ↑") + eur(4) }));
    // A member with only a transfer still counts as the second one and gets a line, with a zero
    // amount and no arrow.
    EXPECT_EQ(totals({ event("Al", -1), transferLeg("Bo", 5) }).partnerSummaries,
        (QStringList { isolating("{{Al}}: ↓") + eur(1), isolating("{{Bo}}: ") + eur(0) }));
}
