#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennafor {

/// The words of the tag icons: labels, category titles and keywords under
/// their dotted keys ("tagIcons.labels.cafe"), in the user's language and in
/// English. A key without a text reads as the key itself.
class TagIconTexts {
public:
    using Table = QHash<QString, QString>;

    /// No English table means the English lookup returns keys.
    TagIconTexts(Table current, std::optional<Table> english);

    /// The application's texts, chosen once from the system's UI languages.
    static const TagIconTexts& application();
    /// The table of the first language that has one (by language code,
    /// "de-AT" -> "de"), English when none has.
    static TagIconTexts forLanguages(const QStringList& uiLanguages);
    /// The shipped table of a language code, if any.
    static std::optional<Table> table(const QString& language);

    QString current(const QString& key) const;
    QString english(const QString& key) const;

private:
    Table m_current;
    std::optional<Table> m_english;
};

/// The English texts (TagIconTextsEnglish.cpp).
TagIconTexts::Table englishTagIconTexts();

} // namespace pennafor
