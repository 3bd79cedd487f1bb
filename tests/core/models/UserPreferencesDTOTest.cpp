/*
 * Pins how UserPreferencesDTO is read from JSON and written back. Missing keys read as zero values
 * or as absent optionals, a wrong JSON type fails with a message that names the field, and writing
 * fills in the required fields but leaves absent optionals out. The failure and rewrite cases feed
 * the shared suites RecordFailure and RecordRewrite.
 */
#include "TestSupport.h"

#include "core/models/UserPreferencesDTO.h"

using namespace pennafor;
using namespace pennafor::test;

TEST(UserPreferencesDTO, EmptyObjectReadsAsZeroes)
{
    const auto p = read<UserPreferencesDTO>("{}");
    EXPECT_TRUE(p.preferredCurrencies.isEmpty());
    EXPECT_FALSE(p.baseCurrency);
    EXPECT_FALSE(p.dailyReminderEnabled || p.predictionsEnabled || p.showDaysWithoutEvents || p.pushNotifyEvents
        || p.pushNotifyTags || p.pushNotifyAccounts || p.pushNotifyGroup || p.pushNotifyLimits || p.showHints);
    EXPECT_TRUE(p.dailyReminderTime.isEmpty());
    // The operands are optionals, so this checks presence, not value: a field read as an explicit
    // false would fail here too.
    EXPECT_FALSE(p.tagFlavoursEnabled || p.showTagIcons || p.receiptParseNouns || p.receiptDetailsToNotes
        || p.receiptLanguage || p.measurementSystem);
}

TEST(UserPreferencesDTO, NullsTakeZeroOrStayAbsent)
{
    // A null list becomes empty while a null optional stays absent, so neither null is reported as
    // a wrong type.
    const auto p = read<UserPreferencesDTO>(R"({"preferredCurrencies":null,"showTagIcons":null})");
    EXPECT_TRUE(p.preferredCurrencies.isEmpty());
    EXPECT_FALSE(p.showTagIcons.has_value());
}

// Paths use zero-based indexes, so the number after "EUR" is reported at preferredCurrencies[1]. A
// JSON 1 is not taken for true.
INSTANTIATE_TEST_SUITE_P(Preferences, RecordFailure,
    ::testing::Values(FailureCase { failureOf<UserPreferencesDTO>, R"({"showHints":"yes"})",
                          "showHints: expected a Boolean, found text" },
        FailureCase { failureOf<UserPreferencesDTO>, R"({"preferredCurrencies":["EUR",1]})",
            "preferredCurrencies[1]: expected text, found a number" },
        FailureCase { failureOf<UserPreferencesDTO>, R"({"showTagIcons":1})",
            "showTagIcons: expected a Boolean, found a number" }));

// From {} the output gains eleven zero-valued keys, with baseCurrency and the other optionals left
// out. The second case sets those optionals as well, some to an explicit false, which is a present
// value and not an absent one.
INSTANTIATE_TEST_SUITE_P(Preferences, RecordRewrite,
    ::testing::Values(RewriteCase { rewritten<UserPreferencesDTO>, "{}",
                          R"({"preferredCurrencies":[],"dailyReminderEnabled":false,"dailyReminderTime":"",)"
                          R"("predictionsEnabled":false,"showDaysWithoutEvents":false,"pushNotifyEvents":false,)"
                          R"("pushNotifyTags":false,"pushNotifyAccounts":false,"pushNotifyGroup":false,)"
                          R"("pushNotifyLimits":false,"showHints":false})" },
        RewriteCase { rewritten<UserPreferencesDTO>,
            R"({"preferredCurrencies":["USD","EUR"],"baseCurrency":"EUR","dailyReminderEnabled":true,)"
            R"("dailyReminderTime":"20:00","predictionsEnabled":true,"showDaysWithoutEvents":true,)"
            R"("pushNotifyEvents":true,"pushNotifyTags":false,"pushNotifyAccounts":true,)"
            R"("pushNotifyGroup":true,"pushNotifyLimits":false,"showHints":true,)"
            R"("tagFlavoursEnabled":false,"showTagIcons":true,"receiptParseNouns":false,)"
            R"("receiptDetailsToNotes":true,"receiptLanguage":"de","measurementSystem":"imperial"})" }));
