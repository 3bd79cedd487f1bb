#pragma once

#include "core/api/APIError.h"
#include "core/receipts/ReceiptDraft.h"

#include <QSet>

namespace pennafor::ReceiptReviewFlags {

/// The error codes of a scan request that mean scanning is not available to
/// the user right now; matched exactly, never shown.
const QSet<QString>& unavailableCodes();

QList<ReviewField> fieldsToCheck(bool subject, bool amount);
/// "Check the subject and the amount", "Check the subject", "Check the amount", or none.
std::optional<QString> checkSentence(const QList<ReviewField>& fields);
/// "Milk −1.50 · Bread ?": each line, its amount's magnitude in the locale
/// with a true minus, "?" when unread.
QString printedLines(const QList<DraftEvent::DraftItem>& lines, const QLocale& locale = QLocale());
/// The display name of a quality issue code; "other" for unknown ones.
QString issueName(const QString& code);
/// "Problems: blurry, other"; none for no issues.
std::optional<QString> describeIssues(const std::optional<QStringList>& issues);
/// The service's own message when it says more than the code or the client's
/// generic "Request failed" text.
std::optional<QString> serverMessage(const APIError& error);

} // namespace pennafor::ReceiptReviewFlags
