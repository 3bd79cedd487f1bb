/*
 * Checks the fixed language list and the short English texts shown while a scanned receipt is
 * reviewed. Language codes are looked up in the list or derived from the default QLocale, while
 * review flags, printed lines, quality issues and server errors are turned into text. Several of
 * these calls return no value when there is nothing to say, and the tests keep that apart from an
 * empty string.
 */
#include "core/receipts/ReceiptReviewFlags.h"
#include "core/receipts/ReceiptLanguages.h"

#include <gtest/gtest.h>

using namespace pennafor;

TEST(ReceiptLanguages, FindsTrimmedLowerCaseCodesOnly)
{
    EXPECT_EQ(ReceiptLanguages::all().size(), 26);
    EXPECT_EQ(ReceiptLanguages::find(QStringLiteral(" DE ")), (ReceiptLanguage { "de", "Deutsch" }));
    // A code with a region is not cut down to its language, so it finds nothing.
    EXPECT_FALSE(ReceiptLanguages::find(QStringLiteral("pt-BR")));
    EXPECT_FALSE(ReceiptLanguages::find(std::nullopt));
}

TEST(ReceiptLanguages, AppLanguageFallsBackToEnglish)
{
    // The default locale is process-wide, so it is saved here and put back at the end. The checks
    // between are EXPECTs, which carry on after a failure, so the restoring line is still reached.
    const QLocale before;
    // The C locale names no language, which leads to the English fallback.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ReceiptLanguages::appLanguageCode(), "en");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    EXPECT_EQ(ReceiptLanguages::appLanguageCode(), "de");
    QLocale::setDefault(before);
}

TEST(ReceiptReviewFlags, CheckSentences)
{
    using F = ReviewField;
    EXPECT_EQ(ReceiptReviewFlags::fieldsToCheck(true, true), QList<F>({ F::Subject, F::Amount }));
    // The fields are passed amount first: the sentence keeps its own order, whatever the list's.
    EXPECT_EQ(ReceiptReviewFlags::checkSentence({ F::Amount, F::Subject }), "Check the subject and the amount");
    EXPECT_EQ(ReceiptReviewFlags::checkSentence({ F::Subject }), "Check the subject");
    EXPECT_EQ(ReceiptReviewFlags::checkSentence({ F::Amount }), "Check the amount");
    EXPECT_FALSE(ReceiptReviewFlags::checkSentence({}));
}

TEST(ReceiptReviewFlags, PrintedLinesAndIssues)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Amounts get two decimals and a true minus sign (U+2212), lines are joined by a middle dot,
    // and a missing amount shows as "?".
    EXPECT_EQ(ReceiptReviewFlags::printedLines({ { "Milk", -1.5 }, { "Bread", std::nullopt } }, english),
        QString::fromUtf8("Milk \u22121.50 \u00B7 Bread ?"));
    EXPECT_EQ(ReceiptReviewFlags::printedLines({}, english), "");
    // An issue outside the known vocabulary, such as "smudge", is still reported, as "other".
    EXPECT_EQ(ReceiptReviewFlags::describeIssues(QStringList { "blur", "smudge" }), "Problems: blurry, other");
    EXPECT_FALSE(ReceiptReviewFlags::describeIssues(QStringList {}));
    EXPECT_FALSE(ReceiptReviewFlags::describeIssues(std::nullopt));
    EXPECT_EQ(ReceiptReviewFlags::issueName("multiple_receipts"), "several receipts");
}

TEST(ReceiptReviewFlags, ServerMessagesWorthShowing)
{
    EXPECT_FALSE(ReceiptReviewFlags::serverMessage(APIError(500, std::nullopt, "Request failed (HTTP 500).")));
    EXPECT_FALSE(
        ReceiptReviewFlags::serverMessage(APIError(403, QString("terms_not_accepted"), " terms_not_accepted\n")));
    EXPECT_FALSE(ReceiptReviewFlags::serverMessage(APIError(403, QString("x"), "  ")));
    EXPECT_EQ(ReceiptReviewFlags::serverMessage(APIError(403, QString("x"), " Scanning is paused.\n")),
        "Scanning is paused.");
    EXPECT_TRUE(ReceiptReviewFlags::unavailableCodes().contains("receipt_scanning_disabled"));
    EXPECT_FALSE(ReceiptReviewFlags::unavailableCodes().contains("receipt_unreadable"));
}
