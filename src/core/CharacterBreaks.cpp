#include "core/CharacterBreaks.h"

#include "core/GraphemeClasses.h"

namespace pennafor {

using namespace GraphemeClasses;

namespace {

struct CodePoint {
    char32_t value;
    qsizetype length;
};

CodePoint codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return { QChar::surrogateToUcs4(c, text[at + 1]), 2 };
    return { c.unicode(), 1 };
}

bool isBreakingControl(GraphemeBreak b)
{
    return b == GraphemeBreak::Control || b == GraphemeBreak::CR || b == GraphemeBreak::LF;
}

/// What the rules need to know of the text before the next code point: the
/// runs that a later code point can still join.
class Context {
public:
    explicit Context(GraphemeClass first)
        : m_before(first.breakClass)
    {
        take(first);
    }

    /// Whether `next` stays in the character that the text so far ends in.
    bool joins(GraphemeClass next) const
    {
        const GraphemeBreak b = m_before;
        const GraphemeBreak c = next.breakClass;
        if (b == GraphemeBreak::CR && c == GraphemeBreak::LF)
            return true;
        if (isBreakingControl(b) || isBreakingControl(c))
            return false;
        // Hangul syllables are built of leading consonants, vowels and trailing consonants.
        if (b == GraphemeBreak::L
            && (c == GraphemeBreak::L || c == GraphemeBreak::V || c == GraphemeBreak::LV || c == GraphemeBreak::LVT))
            return true;
        if ((b == GraphemeBreak::LV || b == GraphemeBreak::V) && (c == GraphemeBreak::V || c == GraphemeBreak::T))
            return true;
        if ((b == GraphemeBreak::LVT || b == GraphemeBreak::T) && c == GraphemeBreak::T)
            return true;
        if (c == GraphemeBreak::Extend || c == GraphemeBreak::ZWJ || c == GraphemeBreak::SpacingMark)
            return true;
        if (b == GraphemeBreak::Prepend)
            return true;
        // An Indic conjunct: a consonant, a virama (with marks), a consonant.
        if (next.conjunct == ConjunctBreak::Consonant && m_linkedConsonant)
            return true;
        // An emoji joined to the one before it.
        if (next.pictographic && m_joinedPictograph)
            return true;
        // Regional indicators pair into flags, two by two.
        if (b == GraphemeBreak::RegionalIndicator && c == GraphemeBreak::RegionalIndicator)
            return m_regionalIndicators % 2 == 1;
        return false;
    }

    /// Moves past `next`.
    void take(GraphemeClass next)
    {
        m_before = next.breakClass;

        // Consonant [Extend Linker]* Linker [Extend Linker]*
        if (next.conjunct == ConjunctBreak::Consonant) {
            m_inConjunct = true;
            m_linkedConsonant = false;
        } else if (m_inConjunct && next.conjunct == ConjunctBreak::Linker) {
            m_linkedConsonant = true;
        } else if (!(m_inConjunct && next.conjunct == ConjunctBreak::Extend)) {
            m_inConjunct = false;
            m_linkedConsonant = false;
        }

        // Extended_Pictographic Extend* ZWJ
        if (next.pictographic) {
            m_inPictograph = true;
            m_joinedPictograph = false;
        } else if (m_inPictograph && !m_joinedPictograph && next.breakClass == GraphemeBreak::Extend) {
        } else if (m_inPictograph && !m_joinedPictograph && next.breakClass == GraphemeBreak::ZWJ) {
            m_joinedPictograph = true;
        } else {
            m_inPictograph = false;
            m_joinedPictograph = false;
        }

        m_regionalIndicators = next.breakClass == GraphemeBreak::RegionalIndicator ? m_regionalIndicators + 1 : 0;
    }

private:
    GraphemeBreak m_before;
    bool m_inConjunct = false;
    bool m_linkedConsonant = false;
    bool m_inPictograph = false;
    bool m_joinedPictograph = false;
    qsizetype m_regionalIndicators = 0;
};

} // namespace

CharacterBreaks::CharacterBreaks(QStringView text, qsizetype from)
    : m_text(text)
    , m_position(from)
{ }

qsizetype CharacterBreaks::next()
{
    if (m_position >= m_text.size())
        return -1;
    const CodePoint first = codePointAt(m_text, m_position);
    // Below U+0300 the only characters of more than one code point are CR LF:
    // the letters, digits and punctuation of most texts end where they begin.
    if (first.value < 0x300 && first.value != u'\r') {
        const qsizetype after = m_position + 1;
        if (after >= m_text.size() || m_text[after].unicode() < 0x300) {
            m_position = after;
            return m_position;
        }
    }
    Context context(classOf(first.value));
    qsizetype at = m_position + first.length;
    while (at < m_text.size()) {
        const CodePoint next = codePointAt(m_text, at);
        const GraphemeClass nextClass = classOf(next.value);
        if (!context.joins(nextClass))
            break;
        context.take(nextClass);
        at += next.length;
    }
    m_position = at;
    return m_position;
}

Characters::Iterator::Iterator(QStringView text)
    : m_text(text)
    , m_breaks(text)
{
    if (text.isEmpty())
        return;
    m_start = 0;
    m_end = m_breaks.next();
}

Characters::Iterator& Characters::Iterator::operator++()
{
    m_start = m_end;
    m_end = m_breaks.next();
    if (m_end == -1)
        m_start = -1;
    return *this;
}

} // namespace pennafor
