/*
 * Checks the pure functions that turn a DashboardDTO and its parts into what the overview shows:
 * signed amounts, tones, percentages, rows and names. Each test builds plain records in memory and
 * compares the results, with no service or session involved. The mode (Out, In or Balance) selects
 * which figures are used and how they are signed. Many cases sit on edges, such as zero, absent,
 * not-a-number or very large values, where sign, tone or text could easily slip.
 */
#include "core/overview/DashboardFigures.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pennafor;
namespace F = pennafor::DashboardFigures;

namespace {

// Sets the two monthly spending figures and leaves everything else at its default, so income
// counts as zero or absent in the tests that use it.
DashboardDTO spending(double thisMonth, double lastMonth)
{
    DashboardDTO d;
    d.spendingThisMonth = thisMonth;
    d.spendingLastMonth = lastMonth;
    return d;
}

// An absent spending differs from a spending of 0.0, so both are passed as optionals. The id
// doubles as the name, which is enough to tell rows apart.
AccountSummaryDTO account(
    const char* id, std::optional<double> spending, std::optional<double> income = {}, double balance = 0)
{
    AccountSummaryDTO a;
    a.id = QString::fromLatin1(id);
    a.name = a.id;
    a.spending = spending;
    a.income = income;
    a.balance = balance;
    return a;
}

} // namespace

TEST(DashboardFigures, ModeRawValuesReadOnlyTheirOwnTexts)
{
    EXPECT_EQ(F::allModes(), (QList<DashboardMode> { DashboardMode::Out, DashboardMode::In, DashboardMode::Balance }));
    // Each mode must survive the trip to its raw text and back; the checks below add that a
    // different letter case or a null string gives no mode.
    for (DashboardMode mode : F::allModes())
        EXPECT_EQ(F::modeFromRaw(F::rawValue(mode)), mode);
    EXPECT_FALSE(F::modeFromRaw(QStringLiteral("Out")));
    EXPECT_FALSE(F::modeFromRaw(QString()));
}

TEST(DashboardFigures, HeroByMode)
{
    DashboardDTO d;
    d.totalSpending = 800; // the sign the service sends does not matter
    d.totalIncome = 500;
    EXPECT_DOUBLE_EQ(F::hero(d, DashboardMode::Out).amount, -800);
    EXPECT_EQ(F::hero(d, DashboardMode::Out).tone, FigureTone::AmountNegative);
    EXPECT_DOUBLE_EQ(F::hero(d, DashboardMode::In).amount, 500);
    EXPECT_EQ(F::hero(d, DashboardMode::In).tone, FigureTone::AmountPositive);
    // Balance is income less the size of spending: 500 - 800 = -300.
    EXPECT_DOUBLE_EQ(F::hero(d, DashboardMode::Balance).amount, -300);
    EXPECT_EQ(F::hero(d, DashboardMode::Balance).tone, FigureTone::AmountNegative);

    d.totalSpending = -500; // a balance of exactly zero takes the positive tone
    EXPECT_DOUBLE_EQ(F::hero(d, DashboardMode::Balance).amount, 0);
    EXPECT_EQ(F::hero(d, DashboardMode::Balance).tone, FigureTone::AmountPositive);
    // An absent total income counts as zero instead of failing.
    d.totalIncome.reset();
    EXPECT_DOUBLE_EQ(F::hero(d, DashboardMode::In).amount, 0);
}

TEST(DashboardFigures, ComparisonCases)
{
    // One comparison of this month with the last. An empty change means that no percentage can be
    // given, which is the case when the previous figure is zero or absent.
    struct Case {
        const char* name;
        DashboardDTO dashboard;
        DashboardMode mode;
        double current;
        double previous;
        std::optional<double> change;
    };
    DashboardDTO income1000to800;
    income1000to800.incomeLastMonth = 1000;
    income1000to800.incomeThisMonth = 800;
    DashboardDTO income800to1000;
    income800to1000.incomeLastMonth = 800;
    income800to1000.incomeThisMonth = 1000;
    DashboardDTO noPriorIncome;
    noPriorIncome.incomeThisMonth = 300;
    DashboardDTO zeroPriorIncome = noPriorIncome;
    zeroPriorIncome.incomeLastMonth = 0;
    // Balance for this month is 500 - 800 = -300, while the previous figure is expected as 0 with
    // no percentage.
    DashboardDTO balance = spending(800, 0);
    balance.incomeThisMonth = 500;
    // A positive change means an improvement in either mode. For spending the sign is turned
    // round: 400 to 300 gives (400 - 300) / 400 = 25 %, and 300 to 450 gives -50 %. For income
    // 1000 to 800 gives (800 - 1000) / 1000 = -20 %. Spending sent as negative numbers must give
    // the same figures as positive ones.
    const Case cases[] = {
        { "spending down 400 to 300", spending(300, 400), DashboardMode::Out, 300, 400, 25 },
        { "spending sent negative", spending(-300, -400), DashboardMode::Out, 300, 400, 25 },
        { "spending up 300 to 450", spending(450, 300), DashboardMode::Out, 450, 300, -50 },
        { "no spending last month", spending(450, 0), DashboardMode::Out, 450, 0, std::nullopt },
        { "income 1000 to 800", income1000to800, DashboardMode::In, 800, 1000, -20 },
        { "income 800 to 1000", income800to1000, DashboardMode::In, 1000, 800, 25 },
        { "income absent last month", noPriorIncome, DashboardMode::In, 300, 0, std::nullopt },
        { "income zero last month", zeroPriorIncome, DashboardMode::In, 300, 0, std::nullopt },
        { "balance without a prior month", balance, DashboardMode::Balance, -300, 0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const F::Comparison got = F::comparison(c.dashboard, c.mode);
        EXPECT_DOUBLE_EQ(got.current, c.current);
        EXPECT_DOUBLE_EQ(got.previous, c.previous);
        // Stops the test on a mismatch, so the percentage below is dereferenced only when it is
        // known to exist.
        ASSERT_EQ(got.changePercent.has_value(), c.change.has_value());
        if (c.change) {
            EXPECT_NEAR(*got.changePercent, *c.change, 1e-9);
        }
    }
}

TEST(DashboardFigures, StripTilesByMode)
{
    DashboardDTO d = spending(300, 400);
    d.spendingToday = 0;
    d.spendingThisWeek = 40;
    // Out has four tiles, from today to last month. Amounts are shown negative, and a zero for
    // today takes the neutral Label tone and not the spending tone. The last tile shows last
    // month's 400 as -400 with the 25 % drop beside it and so needs no caption.
    const auto out = F::strip(d, DashboardMode::Out);
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out[0].label, "Today");
    EXPECT_DOUBLE_EQ(out[0].amount, 0);
    EXPECT_EQ(out[0].tone, FigureTone::Label);
    EXPECT_EQ(out[1].label, "This week");
    EXPECT_DOUBLE_EQ(out[1].amount, -40);
    EXPECT_EQ(out[1].tone, FigureTone::SecondaryLabel);
    EXPECT_EQ(out[2].label, "This month");
    EXPECT_DOUBLE_EQ(out[2].amount, -300);
    EXPECT_EQ(out[2].tone, FigureTone::AmountNegative);
    EXPECT_EQ(out[3].label, "vs last month");
    EXPECT_DOUBLE_EQ(out[3].amount, -400);
    EXPECT_NEAR(out[3].deltaPercent.value_or(0), 25, 1e-9);
    EXPECT_FALSE(out[3].caption);

    // Any spending today switches the tile to the spending tone; the minus sign of the input plays
    // no part in it.
    d.spendingToday = -12;
    EXPECT_EQ(F::strip(d, DashboardMode::Out)[0].tone, FigureTone::AmountNegative);

    // No income is set on this dashboard, yet the month's tile keeps the positive tone. Without a
    // prior month there is no percentage, and the caption "no prior month" stands in for it.
    const auto income = F::strip(d, DashboardMode::In);
    ASSERT_EQ(income.size(), 2);
    EXPECT_EQ(income[0].label, "This month");
    EXPECT_EQ(income[0].tone, FigureTone::AmountPositive);
    EXPECT_DOUBLE_EQ(income[1].amount, 0);
    EXPECT_FALSE(income[1].deltaPercent);
    EXPECT_EQ(income[1].caption, std::optional<QString>("no prior month"));

    // With no income the balance is 0 - 300 = -300, so the first tile is negative.
    const auto balance = F::strip(d, DashboardMode::Balance);
    ASSERT_EQ(balance.size(), 2);
    EXPECT_DOUBLE_EQ(balance[0].amount, -300);
    EXPECT_EQ(balance[0].tone, FigureTone::AmountNegative);
}

TEST(DashboardFigures, AccountsFilterAndToggle)
{
    // Five summaries meet a session list that knows just a1 and the archived "gone". Dropping the
    // archived one leaves a1, a2, a3 and "unknown" in their order, so "unknown" ends up at index
    // 3.
    const QList<AccountSummaryDTO> summaries { account("a1", 12.5), account("a2", 0.0), account("a3", std::nullopt),
        account("gone", 5.0), account("unknown", 3.0) };
    TransactionAccountDTO a1;
    a1.id = "a1";
    TransactionAccountDTO archived;
    archived.id = "gone";
    archived.archived = true;
    const auto visible = F::visibleAccounts(summaries, { a1, archived });
    ASSERT_EQ(visible.size(), 4); // the archived one never shows; one the session lacks does
    EXPECT_EQ(visible[3].id, "unknown");

    // Leaves "unknown" out, so the rows below come from one account with spending, one with zero
    // and one with none reported.
    const QList<AccountSummaryDTO> three(visible.begin(), visible.begin() + 3);
    // Without the toggle, accounts that have no spending are hidden, whether it is 0 or absent.
    // The remaining 12.5 is shown as -12.5.
    const auto active = F::accountRows(three, DashboardMode::Out, false);
    ASSERT_EQ(active.size(), 1);
    EXPECT_DOUBLE_EQ(active[0].value, -12.5);
    EXPECT_EQ(active[0].tone, FigureTone::AmountNegative);

    const auto all = F::accountRows(three, DashboardMode::Out, true);
    ASSERT_EQ(all.size(), 3);
    for (int i : { 1, 2 }) {
        EXPECT_EQ(all[i].value, 0);
        // Negating 0.0 gives -0.0, which compares equal to 0 and so passes the check above. The
        // sign bit must be tested by itself, or a row could show "-0".
        EXPECT_FALSE(std::signbit(all[i].value));
        EXPECT_EQ(all[i].tone, FigureTone::Label);
    }

    // In the In mode an absent income still gets the positive tone, unlike a zero row in the Out
    // mode, which is neutral.
    const auto income = F::accountRows({ account("x", std::nullopt, std::nullopt) }, DashboardMode::In, true);
    ASSERT_EQ(income.size(), 1);
    EXPECT_EQ(income[0].tone, FigureTone::AmountPositive);

    // For balances the toggle hides the zero account and keeps the one at -4. When both are shown,
    // zero is neutral and -4 negative.
    const QList<AccountSummaryDTO> balances { account("z", {}, {}, 0), account("n", {}, {}, -4) };
    EXPECT_EQ(F::accountRows(balances, DashboardMode::Balance, false).size(), 1);
    const auto shownBalances = F::accountRows(balances, DashboardMode::Balance, true);
    EXPECT_EQ(shownBalances[0].tone, FigureTone::Label);
    EXPECT_EQ(shownBalances[1].tone, FigureTone::AmountNegative);
}

TEST(DashboardFigures, BudgetPercentageAndColour)
{
    // One percentage with its three results: the text, the bar's fill from 0 to 100 and the bar's
    // tone. The triggered flag is an input to the tone alone.
    struct Case {
        double percentage;
        bool triggered;
        const char* text;
        double bar;
        FigureTone tone;
    };
    // The text is cut towards zero and not rounded: 59.99 gives "59" and -7.5 gives "-7". The bar
    // keeps its fraction but is held between 0 and 100. From 100 up the tone is AmountNegative,
    // from 60 or when triggered it is Warning, otherwise Accent, so 45 with the trigger set is a
    // warning. Not-a-number and infinity give "0" and an empty bar, but infinity still counts as
    // over 100 for the tone.
    const Case cases[] = {
        { 153.9, false, "153", 100, FigureTone::AmountNegative },
        { 45, true, "45", 45, FigureTone::Warning },
        { 60, false, "60", 60, FigureTone::Warning },
        { 59.99, false, "59", 59.99, FigureTone::Accent },
        { 100, true, "100", 100, FigureTone::AmountNegative },
        { std::numeric_limits<double>::quiet_NaN(), false, "0", 0, FigureTone::Accent },
        { std::numeric_limits<double>::infinity(), false, "0", 0, FigureTone::AmountNegative },
        { 1e30, false, "1000000000000000019884624838656", 100, FigureTone::AmountNegative },
        { -7.5, false, "-7", 0, FigureTone::Accent },
        // Past what a 32-bit or a 64-bit integer holds, and below zero without a "-0".
        { 303030303030303.03, false, "303030303030303", 100, FigureTone::AmountNegative },
        { 2147483648.9, false, "2147483648", 100, FigureTone::AmountNegative },
        { 1e19, false, "10000000000000000000", 100, FigureTone::AmountNegative },
        { -0.5, false, "0", 0, FigureTone::Accent },
        { -2e10, false, "-20000000000", 0, FigureTone::Accent },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        BudgetSummaryDTO b;
        b.currentPercentage = c.percentage;
        b.isTriggered = c.triggered;
        EXPECT_EQ(F::budgetPercentText(c.percentage), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(F::budgetBarValue(c.percentage), c.bar);
        EXPECT_EQ(F::budgetBarTone(b), c.tone);
    }
}

TEST(DashboardFigures, BudgetResetDays)
{
    const QTimeZone zone("Europe/Berlin");
    // Builds a moment at 15:00 Berlin time. Being well past midnight, it shows whether hours of
    // the day leak into the count of days.
    const auto at = [&](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(15, 0), zone); };
    struct Case {
        const char* type;
        const char* end;
        QDateTime now;
        std::optional<int> days;
    };
    // A later end counts calendar days: the 10th to the 31st is 21. An end today gives 1 and a
    // past end 0. From 20 March to 1 April there is one 23-hour day, so 287 hours divided by 24
    // and cut would give 11, not 12. An empty or differently written date gives nothing, and so
    // does a type other than the exact text "monthly".
    const Case cases[] = {
        { "monthly", "2026-01-10", at(2026, 1, 10), 1 },
        { "monthly", "2026-01-31", at(2026, 1, 10), 21 },
        { "monthly", "2026-01-08", at(2026, 1, 10), 0 },
        { "monthly", "2026-04-01", at(2026, 3, 20), 12 }, // across the spring clock change
        { "monthly", "", at(2026, 1, 10), std::nullopt },
        { "monthly", "31/01/2026", at(2026, 1, 10), std::nullopt },
        { "fixed", "2026-01-31", at(2026, 1, 10), std::nullopt },
        { "Monthly", "2026-01-31", at(2026, 1, 10), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.end);
        BudgetSummaryDTO b;
        b.type = QString::fromLatin1(c.type);
        b.periodEnd = QString::fromLatin1(c.end);
        EXPECT_EQ(F::budgetResetDays(b, c.now), c.days);
    }
}

TEST(DashboardFigures, TagScaleAndTopList)
{
    QList<TagSpendingDTO> tags { { "t1", "A", -40 }, { "t2", "B", -10 }, { "t3", "C", 5 } };
    // The scale is the largest size among the amounts: of 40, 10 and 5 it is 40. An empty list
    // gives 1, whereas a list of zero amounts gives 0, so callers can meet a zero scale.
    EXPECT_DOUBLE_EQ(F::tagBarScale(tags), 40);
    EXPECT_DOUBLE_EQ(F::tagBarScale({}), 1);
    EXPECT_DOUBLE_EQ(F::tagBarScale({ { "t", "Z", 0 } }), 0);

    DashboardDTO d;
    // No value means that the dashboard has no top events. A list that is present but empty, as
    // for In and Balance below, is a different answer.
    EXPECT_FALSE(F::topList(d, DashboardMode::Out));
    TopEventsDTO top;
    TopEventDTO one;
    one.id = "e1";
    TopEventDTO other;
    other.id = "rest";
    other.isOther = true;
    // The entry marked isOther is filtered out, which leaves one event in Out and none in In.
    top.out = { one, other };
    top.in = { other };
    d.topEvents = top;
    ASSERT_EQ(F::topList(d, DashboardMode::Out)->size(), 1);
    EXPECT_EQ(F::topList(d, DashboardMode::Out)->first().id, "e1");
    EXPECT_TRUE(F::topList(d, DashboardMode::In)->isEmpty());
    EXPECT_TRUE(F::topList(d, DashboardMode::Balance)->isEmpty());
}

TEST(DashboardFigures, InviterAndMemberNames)
{
    InvitationDTO nobody;
    // "Someone" stands in only when there is no inviting user. A user without a name gives an
    // empty text, with no fallback.
    EXPECT_EQ(F::inviterName(nobody), "Someone");
    InvitationDTO unnamed;
    unnamed.invitedByUser = UserDTO {};
    EXPECT_EQ(F::inviterName(unnamed), "");
    unnamed.invitedByUser->name = "Bea";
    EXPECT_EQ(F::inviterName(unnamed), "Bea");

    GroupUserDTO member;
    // With no name set, the email address is used for both the display name and the initial, which
    // is put in upper case.
    member.user.email = "zed@example.com";
    EXPECT_EQ(F::memberDisplayName(member), "zed@example.com");
    EXPECT_EQ(F::memberInitial(member), "Z");
    // Upper-casing can lengthen the text: "ß" becomes "SS", so an initial is not always one
    // character.
    member.user.name = QStringLiteral("ßabine");
    EXPECT_EQ(F::memberInitial(member), "SS");
    // One user-perceived character, whole.
    const std::pair<QString, QString> initials[] = {
        { QStringLiteral("ada"), QStringLiteral("A") },
        { QStringLiteral("किरण"), QStringLiteral("कि") },
        { QStringLiteral("e\u0301mile"), QStringLiteral("E\u0301") },
        { QStringLiteral("🇩🇪 Berlin"), QStringLiteral("🇩🇪") },
        { QStringLiteral("👍🏽 ok"), QStringLiteral("👍🏽") },
        // A letter of 250,000 marks shows its first 16 units.
        { QStringLiteral("a") + QString(250000, QChar(0x0301)) + QStringLiteral("da"),
            QStringLiteral("A") + QString(15, QChar(0x0301)) },
    };
    // The name wins over the email set earlier. A flag, a skin-toned hand or a letter with its
    // marks is made of several code points and must not be split. In the last case "A" and 15
    // marks make the 16 units allowed.
    for (const auto& [name, initial] : initials) {
        member.user.name = name;
        EXPECT_EQ(F::memberInitial(member), initial) << name.toStdString();
    }
    // With neither name nor email the initial is empty; there is no character to take.
    member.user.name = QString();
    member.user.email = QString();
    EXPECT_EQ(F::memberInitial(member), "");
}
