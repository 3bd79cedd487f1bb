#pragma once

#include <QStringView>

#include <iterator>

namespace pennafor {

/// Walks a text one user-perceived character (extended grapheme cluster) at a
/// time, by the rules of Unicode's text segmentation over the generated table
/// of GraphemeClasses: the same characters the service counts. A character
/// never ends inside a surrogate pair; a lone surrogate is a character of its
/// own.
class CharacterBreaks {
public:
    /// Starts at `from`, which must be where a character begins (0 will do).
    explicit CharacterBreaks(QStringView text, qsizetype from = 0);

    /// Where the character that begins at the current position ends, moving
    /// there; -1 once the whole text is walked.
    qsizetype next();

    qsizetype position() const { return m_position; }

private:
    QStringView m_text;
    qsizetype m_position = 0;
};

/// The characters of a text, each a view into it, for a range-based for.
class Characters {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QStringView;
        using difference_type = qsizetype;
        using pointer = const QStringView*;
        using reference = QStringView;

        Iterator() = default;
        explicit Iterator(QStringView text);

        QStringView operator*() const { return m_text.sliced(m_start, m_end - m_start); }
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return m_start == other.m_start; }

    private:
        QStringView m_text;
        CharacterBreaks m_breaks { QStringView() };
        qsizetype m_start = -1;
        qsizetype m_end = -1;
    };

    explicit Characters(QStringView text)
        : m_text(text)
    { }

    Iterator begin() const { return Iterator(m_text); }
    Iterator end() const { return Iterator(); }

private:
    QStringView m_text;
};

} // namespace pennafor
