#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <utility>

namespace pennafor::FuzzySearch {

/// A text in the common form, as a list of user-perceived characters
/// (grapheme clusters). Each character is one key: its code point, or a
/// process-wide key for a cluster of several code points, so two characters
/// are equal exactly when their keys are.
struct PreparedText {
    std::u32string chars;
    quint64 mask = 0; ///< bit (key % 64) set for every character, for quick rejection

    bool operator==(const PreparedText&) const = default;
};

/// Accents removed, lower case (locale-independent) and, when the text holds
/// Cyrillic letters, Russian letters spelled in Latin ("Кафе" -> "kafe").
/// Whitespace is kept as it is.
QString normalize(const QString& text);

/// The normalized form of an item's text, split into characters. Pickers
/// filtering long lists keep these beside their items (see `Index`) so a
/// keystroke only compares.
PreparedText prepare(const QString& text);

/// Positions of the texts that match the query, best first: prefix matches,
/// then substring matches, then in-order matches by spread, then near
/// spellings by distance; equal matches keep their order. An empty query
/// matches nothing.
QList<qsizetype> rank(const QList<PreparedText>& texts, const QString& query);

/// The items whose text matches the query, best first. `text` is called
/// once per item.
template <typename T, typename TextOf>
QList<T> filter(const QList<T>& items, const QString& query, TextOf text)
{
    QList<PreparedText> prepared;
    prepared.reserve(items.size());
    for (const T& item : items)
        prepared.append(prepare(text(item)));
    QList<T> result;
    for (qsizetype index : rank(prepared, query))
        result.append(items.at(index));
    return result;
}

/// A list of items with their texts prepared once, for filtering on every
/// keystroke.
template <typename T>
class Index {
public:
    Index() = default;
    template <typename TextOf>
    Index(QList<T> items, TextOf text)
        : m_items(std::move(items))
    {
        m_texts.reserve(m_items.size());
        for (const T& item : m_items)
            m_texts.append(prepare(text(item)));
    }

    const QList<T>& items() const { return m_items; }

    QList<T> filter(const QString& query) const
    {
        QList<T> result;
        for (qsizetype index : rank(m_texts, query))
            result.append(m_items.at(index));
        return result;
    }

private:
    QList<T> m_items;
    QList<PreparedText> m_texts;
};

namespace detail {
// Exposed for tests.
std::optional<qsizetype> subsequenceSpread(std::u32string_view needle, std::u32string_view haystack);
qsizetype levenshtein(std::u32string_view a, std::u32string_view b);
/// The smallest edit distance between the needle and any window of its
/// length in the haystack (the whole haystack when it is shorter), when
/// that is at most `limit`; windows that cannot beat it are cut short.
std::optional<qsizetype> boundedWindowDistance(
    std::u32string_view needle, std::u32string_view haystack, qsizetype limit);
} // namespace detail

} // namespace pennafor::FuzzySearch
