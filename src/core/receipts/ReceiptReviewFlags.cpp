/*
 * Turns the review marks, photo problems and service errors of a receipt scan into text for the
 * user. The functions are independent and keep no state beyond constant tables; an absent result
 * means there is nothing to show. Fixed wording is translated through `flagsTr`, while receipt
 * lines and the service's messages pass through untranslated.
 */
#include "core/receipts/ReceiptReviewFlags.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <cmath>

namespace pennafor::ReceiptReviewFlags {

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks below; under another, the lookup
// would miss and return the English text.
QString flagsTr(const char* text)
{
    return QCoreApplication::translate("ReceiptReviewFlags", text);
}

} // namespace

const QSet<QString>& unavailableCodes()
{
    static const QSet<QString> codes { QStringLiteral("anthropic_disabled"), QStringLiteral("anthropic_not_configured"),
        QStringLiteral("receipt_scanning_disabled"), QStringLiteral("terms_not_accepted") };
    return codes;
}

// The subject comes before the amount whenever both are set.
QList<ReviewField> fieldsToCheck(bool subject, bool amount)
{
    QList<ReviewField> fields;
    if (subject)
        fields.append(ReviewField::Subject);
    if (amount)
        fields.append(ReviewField::Amount);
    return fields;
}

std::optional<QString> checkSentence(const QList<ReviewField>& fields)
{
    const bool subject = fields.contains(ReviewField::Subject);
    const bool amount = fields.contains(ReviewField::Amount);
    if (subject && amount)
        return flagsTr("Check the subject and the amount");
    if (subject)
        return flagsTr("Check the subject");
    if (amount)
        return flagsTr("Check the amount");
    return std::nullopt;
}

QString printedLines(const QList<DraftEvent::DraftItem>& lines, const QLocale& locale)
{
    QStringList parts;
    for (const auto& line : lines) {
        // Stays in place when the amount was not read, so an unread amount is not mistaken for
        // zero.
        QString amount = QStringLiteral("?");
        if (line.amount) {
            // Only the magnitude is formatted and the sign is put in front afterwards, so the
            // locale's own minus never appears: -1.5 becomes "1.50" here and "−1.50" below.
            QString digits = locale.toString(std::fabs(*line.amount), 'f', 2);
            // Should the locale yield no text, plain two-decimal formatting stands in.
            if (digits.isEmpty())
                digits = QString::asprintf("%.2f", std::fabs(*line.amount));
            amount = (*line.amount < 0 ? QStringLiteral("\u2212") : QString()) + digits;
        }
        parts.append(line.text + QLatin1Char(' ') + amount);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString issueName(const QString& code)
{
    // The table keeps the marked English texts, not their translations. Translating on each call
    // lets a language change take effect although the table is built only once.
    static const QHash<QString, const char*> names {
        { QStringLiteral("blur"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "blurry") },
        { QStringLiteral("glare"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "glare") },
        { QStringLiteral("cut_off"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "cut off") },
        { QStringLiteral("too_dark"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "too dark") },
        { QStringLiteral("low_resolution"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "low resolution") },
        { QStringLiteral("faded_print"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "faded print") },
        { QStringLiteral("not_a_receipt"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "not a receipt") },
        { QStringLiteral("multiple_receipts"), QT_TRANSLATE_NOOP("ReceiptReviewFlags", "several receipts") },
    };
    const auto it = names.constFind(code);
    return flagsTr(it != names.constEnd() ? it.value() : "other");
}

// Codes are named one by one without merging, so "blur" and two unknown codes read "Problems:
// blurry, other, other".
std::optional<QString> describeIssues(const std::optional<QStringList>& issues)
{
    if (!issues || issues->isEmpty())
        return std::nullopt;
    QStringList names;
    for (const QString& code : *issues)
        names.append(issueName(code));
    return flagsTr("Problems: %1").arg(names.join(QStringLiteral(", ")));
}

std::optional<QString> serverMessage(const APIError& error)
{
    const QString message = error.message().trimmed();
    // The prefix test is case-sensitive and also drops longer texts that begin this way, such as
    // "Request failed (500)".
    if (message.isEmpty() || (error.code() && message == *error.code())
        || message.startsWith(QLatin1String("Request failed")))
        return std::nullopt;
    return message;
}

} // namespace pennafor::ReceiptReviewFlags
