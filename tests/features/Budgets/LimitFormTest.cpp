/*
 * Checks the budget form's rules without a window: typed text is read as an amount in a given
 * locale, and that reading decides whether the form can be saved, what its summary says and what
 * the save request carries. A form starts with defaults or is seeded from a LimitDTO, and its
 * fingerprint turns the fields into one string so that two states can be compared. The tests share
 * nothing but the two constant locales, so their order does not matter.
 */
#include "features/Budgets/LimitForm.h"
#include "features/Budgets/LimitRules.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// The two locales swap the roles of comma and point, so the same text can be an amount in one and
// be refused in the other.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

TEST(LimitForm, AmountReadingAndEnablingPerLocale)
{
    struct Case {
        QString text;
        QLocale locale;
        std::optional<double> amount;
    };
    // A locale's grouping mark followed by exactly three digits is refused as ambiguous. With one
    // or two digits after it, it is taken as a decimal mark, so "12,5" is 12.5 and "1,00" is 1
    // even in English. A negative number still reads; turning it down is left to canSave.
    const Case cases[] = {
        { "12,5", kEnglish, 12.5 },
        { "12.5", kEnglish, 12.5 },
        { "250", kEnglish, 250 },
        { "1,000", kEnglish, std::nullopt }, // a thousand, never one
        { "1.000", kEnglish, 1.0 },
        { "1.000", kGerman, std::nullopt },
        { "1,000", kGerman, 1.0 },
        { "1,00", kEnglish, 1.0 },
        { "1.000,50", kEnglish, std::nullopt },
        { "abc", kEnglish, std::nullopt },
        { "", kEnglish, std::nullopt },
        { "-4", kEnglish, -4.0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimitRules::readAmount(c.text, c.locale), c.amount)
            << c.text.toStdString() << " " << c.locale.name().toStdString();
    }

    struct Enabling {
        QString name;
        QString amount;
        bool enabled;
    };
    const Enabling enabling[] = {
        { "", "10", false },
        { "  \t ", "10", false },
        { QStringLiteral("\u00A0\u2003"), "10", false }, // no-break and em spaces are blanks too
        { "Food", "", false },
        { "Food", "0", false },
        { "Food", "-4", false },
        { "Food", "1,000", false },
        { "Food", "12,5", true },
    };
    for (const Enabling& e : enabling) {
        LimitForm f;
        f.name = e.name;
        f.amountText = e.amount;
        EXPECT_EQ(f.canSave(kEnglish), e.enabled) << e.name.toStdString() << "/" << e.amount.toStdString();
        // The sentence depends on the amount alone: a blank name with "10" cannot be saved but
        // still has a summary, while "0" and "-4" have none.
        EXPECT_EQ(f.summary(QStringLiteral("EUR"), kEnglish).has_value(), f.amount(kEnglish) > 0.0);
    }
}

TEST(LimitForm, SeedingShowsTheShortestAmountAndKeepsUnreadableDaysAsToday)
{
    LimitDTO l;
    l.id = "l1";
    l.name = "Food";
    l.amountLimit = 250.0;
    l.triggerPercentage = 80.6;
    l.type = "weekly";
    l.scope = "individual";
    l.startDate = "2026-03-05";
    l.endDate = "someday";
    l.transactionAccountIds = { "a2", "a1" };
    l.tagIds = { "t1" };
    const QDate today(2026, 6, 1);
    const LimitForm f = LimitForm::seeded(l, today);
    EXPECT_EQ(f.amountText, "250");
    EXPECT_EQ(f.type, "weekly");
    EXPECT_EQ(f.startDate, QDate(2026, 3, 5));
    EXPECT_EQ(f.endDate, today);
    // The account ids are sorted and run together, so a2 and a1 give "a1a2". The trigger keeps its
    // fraction here, unlike in the summary.
    EXPECT_EQ(f.fingerprint(), "Food|250|80.6|weekly|individual|2026-03-05|2026-06-01|a1a2|t1");
    l.amountLimit = 99.99;
    EXPECT_EQ(LimitForm::seeded(l).amountText, "99.99");
    l.amountLimit = 12.5;
    EXPECT_EQ(LimitForm::seeded(l).amountText, "12.5");
}

TEST(LimitForm, FingerprintIgnoresChipOrderAndEditingBack)
{
    LimitForm a;
    a.accountIDs = { "b", "a" };
    LimitForm b = a;
    b.accountIDs = { "a", "b" };
    EXPECT_EQ(a.fingerprint(), b.fingerprint());
    b.name = "x";
    EXPECT_NE(a.fingerprint(), b.fingerprint());
    b.name.clear();
    EXPECT_EQ(a.fingerprint(), b.fingerprint());
    EXPECT_TRUE(a.fingerprint().contains("|80.0|"));
    b.endDate = b.endDate.addDays(3); // counts even for a monthly budget
    EXPECT_NE(a.fingerprint(), b.fingerprint());
}

TEST(LimitForm, SummarySentences)
{
    LimitForm f;
    f.amountText = "250";
    f.trigger = 80.6;
    f.startDate = QDate(2026, 3, 5);
    // A monthly period ends the day before the same day of the next month: 5 March leads to 5
    // April, less one day. The trigger of 80.6 is cut to 80, not rounded to 81.
    EXPECT_EQ(f.summary(QStringLiteral("EUR"), kEnglish), "You'll be warned at 80% of €250.00. Resets April 4.");
    // The day in the locale's own order and month names.
    EXPECT_TRUE(f.summary(QStringLiteral("EUR"), kGerman)->endsWith(". Resets 4. April."));
    f.type = "fixed";
    f.endDate = QDate(2026, 8, 20);
    EXPECT_EQ(f.summary(std::nullopt, kEnglish), "You'll be warned at 80% of 250.00. Ends August 20.");
    f.startDate = QDate(2026, 1, 31); // a month after 31 January ends on the last day of February
    f.type = "monthly";
    // One month after 31 January is held to 28 February in 2026, and one day less gives the 27th.
    EXPECT_EQ(f.summary(std::nullopt, kEnglish), "You'll be warned at 80% of 250.00. Resets February 27.");
}

TEST(LimitForm, RequestBodies)
{
    LimitForm f;
    f.name = QStringLiteral("  Eating out\t\u00A0");
    f.amountText = "12,5";
    f.trigger = 100;
    f.startDate = QDate(2026, 3, 5);
    f.endDate = QDate(2026, 2, 1);
    f.accountIDs = { "gone" };
    const SaveLimitRequest monthly = f.request("id-1", "g1", kEnglish);
    EXPECT_EQ(monthly.name, "Eating out");
    EXPECT_EQ(monthly.amountLimit, 12.5);
    EXPECT_EQ(monthly.startDate, "2026-03-05");
    // The chosen end, 1 February, lies before the start, and the monthly body carries the start
    // date in its place.
    EXPECT_EQ(monthly.endDate, "2026-03-05");
    EXPECT_EQ(monthly.transactionAccountIds, QStringList { "gone" });
    f.type = "fixed";
    const SaveLimitRequest once = f.request("id-1", "g1", kEnglish);
    // Sent as chosen, even with the end before the start.
    EXPECT_EQ(once.endDate, "2026-02-01");
    EXPECT_EQ(LimitRules::clampTrigger(150), 100);
    EXPECT_EQ(LimitRules::clampTrigger(-3), 0);
}

} // namespace

TEST(LimitForm, AnAmountOfAQuadrillionOrMoreKeepsSaveOff)
{
    // The limit itself is already refused: 1e15 keeps saving off, while one less is accepted.
    const std::pair<QString, bool> cases[] = {
        { "1e300", false },
        { "1.7e308", false },
        { "1e15", false },
        { "1000000000000000", false },
        { "999999999999999", true },
        { "250", true },
    };
    for (const auto& [amount, enabled] : cases) {
        LimitForm f;
        f.name = QStringLiteral("Food");
        f.amountText = amount;
        EXPECT_EQ(f.canSave(kEnglish), enabled) << amount.toStdString();
    }
}
