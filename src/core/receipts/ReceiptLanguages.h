#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pennafor {

/// A language the service names what it reads from receipts in; `name` is
/// the language's own name for itself.
struct ReceiptLanguage {
    QString code;
    QString name;

    bool operator==(const ReceiptLanguage&) const = default;
};

namespace ReceiptLanguages {

/// The 26 receipt languages, in the service's order.
const QList<ReceiptLanguage>& all();
/// The language whose code is `code` trimmed (spaces and tabs) and lower-cased.
std::optional<ReceiptLanguage> find(const std::optional<QString>& code);
/// The current locale's language code, lower-cased; "en" when it has none.
QString appLanguageCode();

} // namespace ReceiptLanguages

} // namespace pennafor
