/*
 * Holds the table of receipt languages, looks codes up in it and derives a code from the current
 * locale. The two sides are independent: `appLanguageCode` does not consult the table, so its
 * answer may be a code that `find` does not know, such as "it".
 */
#include "core/receipts/ReceiptLanguages.h"

#include "core/TextRules.h"

#include <QLocale>

namespace pennafor::ReceiptLanguages {

const QList<ReceiptLanguage>& all()
{
    // Built once, on the first call, so the returned reference stays good for the rest of the run.
    // Codes must be written in lower case here, because `find` lowers only the code it is given.
    static const QList<ReceiptLanguage> languages {
        { QStringLiteral("en"), QStringLiteral("English") },
        { QStringLiteral("zh"), QStringLiteral("中文") },
        { QStringLiteral("hi"), QStringLiteral("हिन्दी") },
        { QStringLiteral("es"), QStringLiteral("Español") },
        { QStringLiteral("ar"), QStringLiteral("العربية") },
        { QStringLiteral("fr"), QStringLiteral("Français") },
        { QStringLiteral("bn"), QStringLiteral("বাংলা") },
        { QStringLiteral("pt"), QStringLiteral("Português") },
        { QStringLiteral("ru"), QStringLiteral("Русский") },
        { QStringLiteral("id"), QStringLiteral("Bahasa Indonesia") },
        { QStringLiteral("ur"), QStringLiteral("اردو") },
        { QStringLiteral("de"), QStringLiteral("Deutsch") },
        { QStringLiteral("ja"), QStringLiteral("日本語") },
        { QStringLiteral("mr"), QStringLiteral("मराठी") },
        { QStringLiteral("vi"), QStringLiteral("Tiếng Việt") },
        { QStringLiteral("te"), QStringLiteral("తెలుగు") },
        { QStringLiteral("ha"), QStringLiteral("Hausa") },
        { QStringLiteral("tr"), QStringLiteral("Türkçe") },
        { QStringLiteral("pa"), QStringLiteral("ਪੰਜਾਬੀ") },
        { QStringLiteral("sw"), QStringLiteral("Kiswahili") },
        { QStringLiteral("fil"), QStringLiteral("Filipino") },
        { QStringLiteral("ta"), QStringLiteral("தமிழ்") },
        { QStringLiteral("fa"), QStringLiteral("فارسی") },
        { QStringLiteral("ko"), QStringLiteral("한국어") },
        { QStringLiteral("th"), QStringLiteral("ไทย") },
        { QStringLiteral("ro"), QStringLiteral("Română") },
    };
    return languages;
}

// The whole code has to match: " FR " finds "fr", but "pt-BR" finds nothing because the region is
// not cut off.
std::optional<ReceiptLanguage> find(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    const QString wanted = TextRules::trimHorizontal(*code).toLower();
    for (const ReceiptLanguage& language : all()) {
        if (language.code == wanted)
            return language;
    }
    return std::nullopt;
}

QString appLanguageCode()
{
    // A default-made QLocale is the application's default locale, which is the system's unless the
    // program has set another.
    const QLocale locale;
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    // Only the language is used, so Austrian and Swiss German both give "de".
    const QString code = QLocale::languageToCode(locale.language()).toLower();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

} // namespace pennafor::ReceiptLanguages
