#include "core/TextRules.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));

TEST(TextRules, IsolatedWrapsTheTextAndKeepsTheWrapperWhole)
{
    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        { "plain", QStringLiteral("Bread"), fsi + QStringLiteral("Bread") + pdi },
        { "unclosed override", QStringLiteral("\u202Eabc"), fsi + QStringLiteral("\u202Eabc") + pdi },
        { "closed isolate of its own", QStringLiteral("\u2067a\u2069b"), fsi + QStringLiteral("\u2067a\u2069b") + pdi },
        // An isolate the text leaves open would take the wrapper's closing mark.
        { "unclosed isolate", QStringLiteral("\u2067abc"), fsi + QStringLiteral("\u2067abc") + pdi + pdi },
        // A closing mark of its own would end the wrapper before the text does.
        { "stray closing mark", QStringLiteral("a\u2069\u202Eb"), fsi + QStringLiteral("a\u202Eb") + pdi },
        // A paragraph break ends every isolate; a line separator keeps the break.
        { "line feed", QStringLiteral("one\ntwo"), fsi + QStringLiteral("one\u2028two") + pdi },
        { "CR LF", QStringLiteral("one\r\ntwo"), fsi + QStringLiteral("one\u2028two") + pdi },
        { "paragraph separator", QStringLiteral("one\u2029two"), fsi + QStringLiteral("one\u2028two") + pdi },
        { "information separator", QStringLiteral("a\u001Eb"), fsi + QStringLiteral("ab") + pdi },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::isolated(c.text), c.expected) << c.what;
}

TEST(TextRules, IsolatedLeavesEmptyTextEmpty)
{
    // A sentence that begins with an empty name is trimmed where it stands.
    EXPECT_TRUE(TextRules::isolated(QString()).isEmpty());
    EXPECT_EQ(QString(TextRules::isolated(QString()) + QStringLiteral(" invited you")).trimmed(), "invited you");
}

TEST(TextRules, ALineCutFromASentenceKeepsTheNameOnItIsolated)
{
    const QString sentence
        = QStringLiteral("Ann added “") + fsi + QStringLiteral("\u202Elong name") + pdi + QStringLiteral("” 3 EUR");
    const qsizetype cut = sentence.indexOf(QStringLiteral("name"));
    EXPECT_EQ(TextRules::lineOf(sentence, 0, sentence.left(cut)), sentence.left(cut) + pdi);
    EXPECT_EQ(TextRules::lineOf(sentence, cut, sentence.mid(cut)), fsi + sentence.mid(cut));
    // An elided line: the closing mark goes after the ellipsis, where Qt's elision keeps its own.
    EXPECT_EQ(TextRules::lineOf(sentence, cut, QStringLiteral("na…")), fsi + QStringLiteral("na…") + pdi);
    EXPECT_EQ(TextRules::lineOf(sentence, cut, QStringLiteral("na…") + pdi), fsi + QStringLiteral("na…") + pdi);
    // A line after the name opens nothing again.
    const qsizetype after = sentence.indexOf(QStringLiteral("3 EUR"));
    EXPECT_EQ(TextRules::lineOf(sentence, after, sentence.mid(after)), QStringLiteral("3 EUR"));
}

TEST(TextRules, OnOneLineShowsEveryLineBreakAsASpace)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("line one\nline two"), QStringLiteral("line one line two") },
        { QStringLiteral("line one\rline two"), QStringLiteral("line one line two") },
        { QStringLiteral("line one\r\nline two"), QStringLiteral("line one line two") },
        { QStringLiteral("line one\u2028line two"), QStringLiteral("line one line two") },
        { QStringLiteral("line one\u2029line two"), QStringLiteral("line one line two") },
        { QStringLiteral("a\u000Bb\u000Cc\u0085d"), QStringLiteral("a b c d") },
        { QStringLiteral("\n\n"), QStringLiteral("  ") },
        { QStringLiteral("tab\tstays"), QStringLiteral("tab\tstays") },
        { QString(), QString() },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TextRules::onOneLine(text), expected) << text.toStdString();
}

// Names, queries and subjects lose the space characters and tabs at their ends:
// every space separator, the no-break one among them, and never a line break.
TEST(TextRules, TrimHorizontalTakesEverySpaceSeparatorAndTheTabButNoLineBreak)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral(" \tAnn\t "), QStringLiteral("Ann") },
        { QStringLiteral("\u00A0Ann\u00A0"), QStringLiteral("Ann") },
        { QStringLiteral("\u2003\u3000\u202F\u205F\u1680Ann B\u2009"), QStringLiteral("Ann B") },
        { QStringLiteral("\u00A0\u2003\t "), QString() },
        { QStringLiteral("\nAnn\n"), QStringLiteral("\nAnn\n") },
        { QStringLiteral("\u2028Ann\u2029"), QStringLiteral("\u2028Ann\u2029") },
        { QStringLiteral("\u0085Ann\r"), QStringLiteral("\u0085Ann\r") },
        { QStringLiteral("\u200BAnn"), QStringLiteral("\u200BAnn") }, // a zero-width space is no separator
        { QStringLiteral(" \U0001F600 "), QStringLiteral("\U0001F600") }, // a pair of surrogates stays whole
        { QString(), QString() },
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TextRules::trimHorizontal(text), expected) << text.toStdString();
        EXPECT_EQ(TextRules::trimHorizontal(QStringView(text)), expected) << text.toStdString();
    }
}

TEST(TextRules, FirstCharacterIsOneUserPerceivedCharacterWhole)
{
    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        { "latin", QStringLiteral("ada"), QStringLiteral("a") },
        { "a consonant with its vowel sign", QStringLiteral("किरण"), QStringLiteral("कि") },
        { "a letter with a combining accent", QStringLiteral("E\u0301va"), QStringLiteral("E\u0301") },
        { "a flag", QStringLiteral("🇩🇪 Berlin"), QStringLiteral("🇩🇪") },
        { "an emoji with a skin tone", QStringLiteral("👍🏽 ok"), QStringLiteral("👍🏽") },
        { "empty", QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::firstCharacter(c.text), c.expected) << c.what;
}

TEST(TextRules, FirstCharactersCutsAfterAWholeCharacterNeverInsideOne)
{
    const QString emoji = QStringLiteral("\U0001F600");
    const QString decomposed = QStringLiteral("e\u0301");
    const struct {
        const char* what;
        QString text;
        qsizetype count;
        QString expected;
    } cases[] = {
        { "letters", QStringLiteral("abc"), 2, QStringLiteral("ab") },
        { "no more than the count", QStringLiteral("ab"), 2, QStringLiteral("ab") },
        { "an emoji after the last one kept", QStringLiteral("a") + emoji, 1, QStringLiteral("a") },
        { "an emoji as the last one kept", QStringLiteral("ab") + emoji + QStringLiteral("c"), 3,
            QStringLiteral("ab") + emoji },
        { "more units than the count, no more characters", QStringLiteral("a") + decomposed, 2,
            QStringLiteral("a") + decomposed },
        { "a decomposed letter kept with its mark", QStringLiteral("a") + decomposed + QStringLiteral("b"), 2,
            QStringLiteral("a") + decomposed },
        { "a flag", QStringLiteral("🇫🇷🇩🇪"), 1, QStringLiteral("🇫🇷") },
        { "an emoji with its skin tone", QStringLiteral("👍🏽👍🏽"), 1, QStringLiteral("👍🏽") },
        { "none kept", QStringLiteral("ab"), 0, QString() },
        { "empty", QString(), 3, QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::firstCharacters(c.text, c.count), c.expected) << c.what;
}

TEST(TextRules, WithCapitalFirstCapitalisesALowercaseLetterThatHasCase)
{
    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        { "latin", QStringLiteral("coffee"), QStringLiteral("Coffee") },
        { "a decomposed é keeps its mark", QStringLiteral("e\u0301clair"), QStringLiteral("E\u0301clair") },
        { "a composed é", QStringLiteral("\u00E9clair"), QStringLiteral("\u00C9clair") },
        { "a small letter above U+FFFF", QStringLiteral("\U00010428x"), QStringLiteral("\U00010400x") },
        { "cyrillic", QStringLiteral("хлеб"), QStringLiteral("Хлеб") },
        { "a digraph", QStringLiteral("\u01C6a"), QStringLiteral("\u01C4a") },
        { "already a capital", QStringLiteral("Coffee"), QStringLiteral("Coffee") },
        { "a digit", QStringLiteral("1a"), QStringLiteral("1a") },
        { "an emoji", QStringLiteral("\U0001F600a"), QStringLiteral("\U0001F600a") },
        { "a space", QStringLiteral(" a"), QStringLiteral(" a") },
        { "a lowercase letter without an uppercase form", QStringLiteral("\u0138a"), QStringLiteral("\u0138a") },
        { "a letter without case", QStringLiteral("木"), QStringLiteral("木") },
        { "empty", QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::withCapitalFirst(c.text), c.expected) << c.what;
}

TEST(TextRules, CompareCodePointsOrdersWholeCodePointsOfTheComposedTexts)
{
    const QString wide = QStringLiteral("Ａ"); // U+FF21, one UTF-16 unit
    const QString emoji = QStringLiteral("😀"); // U+1F600, a surrogate pair starting at U+D83D
    ASSERT_GT(QString::compare(wide, emoji), 0); // UTF-16 order puts the emoji first
    EXPECT_LT(TextRules::compareCodePoints(wide, emoji), 0);
    EXPECT_GT(TextRules::compareCodePoints(emoji, wide), 0);
    EXPECT_EQ(TextRules::compareCodePoints(QStringLiteral("E\u0301"), QStringLiteral("\u00C9")), 0);
    EXPECT_LT(TextRules::compareCodePoints(QStringLiteral("Zoo"), QStringLiteral("E\u0301clair")), 0);
    EXPECT_LT(TextRules::compareCodePoints(QStringLiteral("Apple"), QStringLiteral("apple")), 0);
    EXPECT_LT(TextRules::compareCodePoints(QStringLiteral("app"), QStringLiteral("apple")), 0);
    EXPECT_EQ(TextRules::compareCodePoints(QString(), QString()), 0);
}

} // namespace
