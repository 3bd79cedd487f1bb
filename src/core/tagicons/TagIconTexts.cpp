/*
 * Chooses the tables of icon texts for the user's languages and looks keys up in them, giving back
 * the key itself when there is no text.
 */
#include "core/tagicons/TagIconTexts.h"

#include <QLocale>

namespace pennafor {

TagIconTexts::TagIconTexts(Table current, std::optional<Table> english)
    : m_current(std::move(current))
    , m_english(std::move(english))
{ }

const TagIconTexts& TagIconTexts::application()
{
    static const TagIconTexts texts = forLanguages(QLocale::system().uiLanguages());
    return texts;
}

TagIconTexts TagIconTexts::forLanguages(const QStringList& uiLanguages)
{
    std::optional<Table> english = table(u"en"_qs);
    for (const QString& language : uiLanguages) {
        // Keeps the language part alone, for either separator: "en-US" and "en_GB" both become
        // "en".
        const QString code = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        // Moving english out is fine inside the loop because this branch returns at once.
        if (auto found = table(code))
            return TagIconTexts(std::move(*found), std::move(english));
    }
    // English serves as both tables here; without it the current table is empty and lookups return
    // keys.
    return TagIconTexts(english.value_or(Table()), english);
}

std::optional<TagIconTexts::Table> TagIconTexts::table(const QString& language)
{
    if (language == u"en"_qs)
        return englishTagIconTexts();
    return std::nullopt;
}

QString TagIconTexts::current(const QString& key) const
{
    return m_current.value(key, key);
}

QString TagIconTexts::english(const QString& key) const
{
    return m_english ? m_english->value(key, key) : key;
}

} // namespace pennafor
