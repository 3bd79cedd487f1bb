#pragma once

// Texts whose characters are easy to count wrongly, and how many a reader
// counts (extended grapheme clusters, as the service counts them): emoji with
// what follows or joins them, flags, keycaps, tag sequences, decomposed
// accents, Hangul, and the conjuncts of Indic and Southeast Asian scripts.

#include <QString>
#include <QStringList>

#include <array>

namespace pennafor::testing {

struct CountedText {
    const char* what;
    QString text;
    qsizetype characters;
};

inline const std::array<CountedText, 42> kCountedTexts { {
    { "an emoji after a Devanagari letter", QStringLiteral("क😀"), 2 },
    { "a mathematical letter after a Devanagari letter", QStringLiteral("क\U0001D49C"), 2 },
    { "a flag after an emoji", QStringLiteral("😀🇫🇷"), 2 },
    { "a flag after a letter and an emoji", QStringLiteral("x😀🇫🇷"), 3 },
    { "a flag after a text-style emoji", QStringLiteral("\u270C🇫🇷"), 2 },
    { "a flag after an emoji-style emoji", QStringLiteral("\u270C\uFE0F🇫🇷"), 2 },
    { "a flag after a skin tone", QStringLiteral("👍🏽🇫🇷"), 2 },
    { "a flag after a family", QStringLiteral("👨‍👩‍👧‍👦🇫🇷"), 2 },
    { "a flag after a keycap", QStringLiteral("1\uFE0F\u20E3🇫🇷"), 2 },
    { "a flag after a tag sequence", QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿🇫🇷"), 2 },
    { "two flags", QStringLiteral("🇫🇷🇫🇷"), 2 },
    { "a flag and half of one", QStringLiteral("🇫🇷🇫"), 2 },
    { "two skin tones", QStringLiteral("👍🏽👍🏿"), 2 },
    { "a skin tone alone", QStringLiteral("🏽"), 1 },
    { "a skin tone after a letter", QStringLiteral("a🏽"), 1 },
    { "a family", QStringLiteral("👨‍👩‍👧‍👦"), 1 },
    { "a kiss with skin tones", QStringLiteral("👩🏽‍❤️‍💋‍👨🏿"), 1 },
    { "a keycap", QStringLiteral("1\uFE0F\u20E3"), 1 },
    { "two keycaps", QStringLiteral("#\uFE0F\u20E3*\uFE0F\u20E3"), 2 },
    { "a tag sequence", QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿"), 1 },
    { "emoji joined", QStringLiteral("😀\u200D😀"), 1 },
    { "an emoji joined to a letter", QStringLiteral("a\u200D😀"), 2 },
    { "letters joined", QStringLiteral("a\u200Db"), 2 },
    { "a decomposed accent", QStringLiteral("e\u0301"), 1 },
    { "two decomposed accents", QStringLiteral("o\u0308\u0304"), 1 },
    { "Khmer", QStringLiteral("ខ្ញុំស្រឡាញ់ប្រទេសកម្ពុជា"), 10 },
    { "a Khmer stack", QStringLiteral("ក្ក"), 1 },
    { "a Myanmar stack", QStringLiteral("ဗုဒ္ဓ"), 2 },
    { "a Tai Tham stack", QStringLiteral("ᨠ᩠ᨠ"), 1 },
    { "a Devanagari conjunct", QStringLiteral("क्ष"), 1 },
    { "a Devanagari conjunct with a joiner", QStringLiteral("क्\u200Dष"), 1 },
    { "a Bengali conjunct", QStringLiteral("ক্ষ"), 1 },
    { "a Gujarati conjunct", QStringLiteral("ક્ષ"), 1 },
    { "an Oriya conjunct", QStringLiteral("କ୍ଷ"), 1 },
    { "a Telugu conjunct", QStringLiteral("క్ష"), 1 },
    { "a Malayalam conjunct", QStringLiteral("ക്ഷ"), 1 },
    { "Devanagari", QStringLiteral("नमस्ते"), 3 },
    { "a consonant with its vowel sign", QStringLiteral("कि"), 1 },
    { "Hangul syllables", QStringLiteral("한국어"), 3 },
    { "a syllable of Hangul letters", QStringLiteral("\u1100\u1161\u11A8"), 1 },
    { "CR LF", QStringLiteral("a\r\nb"), 3 },
    { "a prepended sign", QStringLiteral("\u0600\u0661"), 1 },
} };

/// `count` of `pieces` one after another, round and round.
inline QString repeated(const QStringList& pieces, qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += pieces.at(i % pieces.size());
    return text;
}

/// A note of 10,000 characters as a member may paste it: letters, emoji after a
/// Devanagari letter, flags after emoji, skin tones, a family, a kiss of 15
/// units, keycaps, Khmer stacks and decomposed accents. "ab", 908 rounds of the
/// 9 pieces (2 + 2 + 7 × 1 = 11 characters), and the first 8 pieces again (10).
inline QString tenThousandMixedCharacters()
{
    return QStringLiteral("ab")
        + repeated({ QStringLiteral("क😀"), QStringLiteral("😀🇫🇷"), QStringLiteral("👍🏽"),
                       QStringLiteral("👨‍👩‍👧‍👦"), QStringLiteral("e\u0301"), QStringLiteral("ក្ក"),
                       QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("👩🏽‍❤️‍💋‍👨🏿"),
                       QStringLiteral("x") },
            8180);
}

} // namespace pennafor::testing
