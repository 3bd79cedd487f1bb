/*
 * Checks how strings are isolated for bidirectional text, kept on one line, trimmed, counted, cut,
 * capitalised and ordered. Most tests walk a table of input and expected result, and a failure
 * prints the row's description or text. Counting and cutting are tied together: the length a cut
 * returns is measured with the same character count, boundary test and limit test that are checked
 * on their own. A character here is what a reader sees as one, so it may span many UTF-16 units,
 * and limits also weigh its size.
 */
#include "core/TextRules.h"

#include "support/CountedTexts.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// The two marks are built from their code points because they are invisible in source: U+2068
// opens a first-strong isolate and U+2069 closes the innermost open one.
const QString fsi(QChar(0x2068));
const QString pdi(QChar(0x2069));

// The result must hold exactly one wrapper that closes at its very end, whatever marks the text
// brings. So openings and closings are balanced first: an isolate left open gets its own closing
// mark before the wrapper's, which is why that row ends in two, while a closing mark with nothing
// to close is dropped. An override needs no closing of its own, since the end of the isolate ends
// it too.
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
        // A sentence is only shown: each character keeps its first 16 units.
        { "a letter with 250,000 marks", QStringLiteral("Tea a") + QString(250000, QChar(0x0301)),
            fsi + QStringLiteral("Tea a") + QString(15, QChar(0x0301)) + pdi },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextRules::isolated(c.text), c.expected) << c.what;
}

TEST(TextRules, IsolatedLeavesEmptyTextEmpty)
{
    // A sentence that begins with an empty name is trimmed where it stands.
    EXPECT_TRUE(TextRules::isolated(QString()).isEmpty());
    // Were the empty name wrapped, the two marks would stand before the space, trimmed() would
    // stop at them, and the sentence would keep a leading blank. The outer QString() matters where
    // Qt's string builder is switched on, as the sum is then no QString and has no trimmed().
    EXPECT_EQ(QString(TextRules::isolated(QString()) + QStringLiteral(" invited you")).trimmed(), "invited you");
}

// lineOf takes the whole sentence, the offset where the line starts in it, and the line as shown.
// The offset tells which isolates are open at the start, and the line's own marks tell what is
// still open at its end.
TEST(TextRules, ALineCutFromASentenceKeepsTheNameOnItIsolated)
{
    const QString sentence
        = QStringLiteral("Ann added “") + fsi + QStringLiteral("\u202Elong name") + pdi + QStringLiteral("” 3 EUR");
    // The cut falls inside the isolated name: the opening mark is at 11, the override at 12, and
    // "name" starts at 18.
    const qsizetype cut = sentence.indexOf(QStringLiteral("name"));
    // The first line holds the opening mark but not the closing one, so only a closing mark is
    // added.
    EXPECT_EQ(TextRules::lineOf(sentence, 0, sentence.left(cut)), sentence.left(cut) + pdi);
    // The second line already holds the closing mark, so only an opening one goes before it. The
    // override that stood ahead of the cut is not repeated.
    EXPECT_EQ(TextRules::lineOf(sentence, cut, sentence.mid(cut)), fsi + sentence.mid(cut));
    // An elided line: the closing mark goes after the ellipsis, where Qt's elision keeps its own.
    EXPECT_EQ(TextRules::lineOf(sentence, cut, QStringLiteral("na…")), fsi + QStringLiteral("na…") + pdi);
    // With the closing mark already present after the ellipsis, a second one must not be added.
    EXPECT_EQ(TextRules::lineOf(sentence, cut, QStringLiteral("na…") + pdi), fsi + QStringLiteral("na…") + pdi);
    // A line after the name opens nothing again.
    const qsizetype after = sentence.indexOf(QStringLiteral("3 EUR"));
    // This offset is 25, past the closing mark at 22, so no isolate is open there and the line
    // comes back unchanged.
    EXPECT_EQ(TextRules::lineOf(sentence, after, sentence.mid(after)), QStringLiteral("3 EUR"));
}

// CR LF counts as one break and gives one space, while two line feeds give two: runs of breaks are
// not collapsed, nor are the resulting spaces trimmed. A tab is no line break and stays.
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
    // A line break at an end also shields the blanks behind it, since trimming stops at the first
    // character that is not horizontal space. Text made up of blanks alone becomes empty.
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
        // The same rows go in as a view, so a string and a view of it must trim alike.
        EXPECT_EQ(TextRules::trimHorizontal(QStringView(text)), expected) << text.toStdString();
    }
}

// The unit of work is the grapheme cluster, not the code unit or code point. The flag, for one, is
// two regional indicators of two UTF-16 units each, so its first character is four units long;
// taking fewer would leave half a flag or half a surrogate pair.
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

// The count is in characters, so a text may have more units than the count and still be kept
// whole: "a" with a decomposed "é" is three units but two characters, and survives a count of 2.
// Zero gives an empty text, and a count beyond the end gives all there is.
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

TEST(TextRules, CountsCharactersAsAReaderDoes)
{
    for (const auto& row : pennafor::testing::kCountedTexts) {
        EXPECT_EQ(TextRules::characterCount(row.text), row.characters) << row.what;
        // Walking the characters must agree with the count, and joining them must give the text
        // back, which rules out a gap, an overlap or a changed unit between neighbours.
        qsizetype walked = 0;
        QString joined;
        for (const QStringView character : TextRules::characters(row.text)) {
            ++walked;
            joined += character;
        }
        EXPECT_EQ(walked, row.characters) << row.what;
        EXPECT_EQ(joined, row.text) << row.what;
    }
}

// Every row, several times over, cut at every bound up to past its end: the cut
// ends where a character does (never on half a surrogate pair), holds no more
// than the bound, and leaves out only what does not fit.
TEST(TextRules, FirstCharactersNeverEndsInsideACharacter)
{
    for (const auto& row : pennafor::testing::kCountedTexts) {
        // A line feed joins nothing before or after it.
        const QString text = row.text + QStringLiteral("\n") + row.text + QStringLiteral("\n") + row.text;
        const qsizetype count = TextRules::characterCount(text);
        // Three copies of the row and two line feeds between them: a row of 4 characters gives 14.
        // The line feeds keep the end of one copy from merging with the start of the next, which
        // would lower the count.
        ASSERT_EQ(count, 3 * row.characters + 2) << row.what;
        // The bounds run from 0 to one past the end, so the empty cut, the exact fit and a limit
        // larger than the text are all covered.
        for (qsizetype bound = 0; bound <= count + 1; ++bound) {
            const QString cut = TextRules::firstCharacters(text, bound);
            ASSERT_TRUE(text.startsWith(cut)) << row.what << " at " << bound;
            EXPECT_TRUE(cut.isEmpty() || !cut.back().isHighSurrogate()) << row.what << " at " << bound;
            EXPECT_TRUE(TextRules::isCharacterBoundary(text, cut.size())) << row.what << " at " << bound;
            // The plain count can equal the bound only while each character in the rows weighs
            // one, that is, has at most 16 units. A longer one added to the shared table would use
            // up more of the bound and break this equality.
            EXPECT_EQ(TextRules::characterCount(cut), std::min(bound, count)) << row.what << " at " << bound;
            EXPECT_TRUE(TextRules::withinCharacters(cut, bound)) << row.what << " at " << bound;
            // The uncut text fits from its exact count upwards, so the limit itself is included.
            EXPECT_EQ(TextRules::withinCharacters(text, bound), bound >= count) << row.what << " at " << bound;
        }
    }
}

TEST(TextRules, ANoteOfTenThousandMixedCharactersIsKeptWhole)
{
    const QString note = pennafor::testing::tenThousandMixedCharacters();
    ASSERT_EQ(TextRules::characterCount(note), 10000);
    EXPECT_EQ(TextRules::firstCharacters(note, 10000), note);
    EXPECT_TRUE(TextRules::withinCharacters(note, 10000));
    EXPECT_FALSE(TextRules::withinCharacters(note, 9999));
    // The appended flag is character 10,001, so the cut has to drop all four of its units and give
    // back the note unchanged.
    const QString cut = TextRules::firstCharacters(note + QStringLiteral("🇫🇷"), 10000);
    EXPECT_EQ(cut, note);
}

// A letter with any number of marks is one character, so against a maximum a
// character counts once for each 16 UTF-16 units it begins; a cut leaves out
// one that does not fit whole.
TEST(TextRules, ABoundOfCharactersBoundsTheirSize)
{
    const QString acute(QChar(0x0301));
    const QString musical = QStringLiteral("\U0001D167"); // a combining mark above U+FFFF
    // The return type is spelled out because, with Qt's string builder on, the sum would be a
    // builder object that still refers to temporaries gone by the time the caller reads it.
    const auto marked
        = [](const QString& mark, qsizetype marks) -> QString { return QStringLiteral("a") + mark.repeated(marks); };
    const struct {
        const char* what;
        QString character;
        // The weight is the number of units divided by 16 and rounded up. With 200,000 acute
        // accents there are 200,001 units, hence 12,501; marks above U+FFFF take two units each,
        // so 400,001 units give 25,001.
        qsizetype weight;
    } cases[] = {
        { "a letter", QStringLiteral("a"), 1 },
        { "the longest real character, 15 units", QStringLiteral("👩🏽‍❤️‍💋‍👨🏿"), 1 },
        { "a letter with 15 marks, 16 units", marked(acute, 15), 1 },
        { "a letter with 16 marks, 17 units", marked(acute, 16), 2 },
        { "a letter with 31 marks, 32 units", marked(acute, 31), 2 },
        { "a letter with 32 marks, 33 units", marked(acute, 32), 3 },
        { "a letter with 8 marks above U+FFFF, 17 units", marked(musical, 8), 2 },
        { "a letter with 200,000 marks", marked(acute, 200000), 12501 },
        { "a letter with 200,000 marks above U+FFFF", marked(musical, 200000), 25001 },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(TextRules::characterCount(c.character), 1) << c.what;
        EXPECT_EQ(TextRules::characterWeight(c.character), c.weight) << c.what;
        EXPECT_TRUE(TextRules::withinCharacters(c.character, c.weight)) << c.what;
        // One less than the weight must already be too little, which pins the weight as the
        // smallest limit that fits. For a plain letter that limit is 0.
        EXPECT_FALSE(TextRules::withinCharacters(c.character, c.weight - 1)) << c.what;
        const QString text = QStringLiteral("xy") + c.character;
        // "xy" uses 2 of the bound, leaving the character one short of its weight: it goes
        // entirely, with no shortened form in its place. The next check allows one more and keeps
        // it.
        EXPECT_EQ(TextRules::firstCharacters(text, c.weight + 1), QStringLiteral("xy")) << c.what;
        EXPECT_EQ(TextRules::firstCharacters(text, c.weight + 2), text) << c.what;
    }
    // A minimum counts characters plainly.
    EXPECT_EQ(TextRules::characterCount(QString(marked(acute, 200000) + QStringLiteral("b"))), 2);
    // A single character of weight 12,501 does not fit in 10,000, and with nothing before it the
    // cut is empty.
    EXPECT_TRUE(TextRules::firstCharacters(marked(acute, 200000), 10000).isEmpty());
    EXPECT_TRUE(TextRules::firstCharacters(marked(musical, 200000), 10000).isEmpty());
}

// Unlike firstCharacters, which leaves out a character that is too heavy, this shortens each one
// and keeps the text around it. That suits text that is only displayed, where losing surplus marks
// matters less than losing the words after them.
TEST(TextRules, ShownCharactersKeepsEachToItsFirstSixteenUnits)
{
    const QString acute(QChar(0x0301));
    const QString musical = QStringLiteral("\U0001D167");
    const QString kiss = QStringLiteral("👩🏽‍❤️‍💋‍👨🏿");
    const QString longMarked = QStringLiteral("a") + acute.repeated(250000);
    const struct {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        { "plain", QStringLiteral("Bread and butter"), QStringLiteral("Bread and butter") },
        { "real characters of up to 15 units", kiss + kiss + QStringLiteral("🇫🇷"), kiss + kiss + QStringLiteral("🇫🇷") },
        { "a letter with 250,000 marks between words", QStringLiteral("Tea ") + longMarked + QStringLiteral(" cake"),
            QStringLiteral("Tea a") + acute.repeated(15) + QStringLiteral(" cake") },
        // 'a' and seven pairs take 15 units: the eighth pair does not fit whole.
        { "marks above U+FFFF", QStringLiteral("a") + musical.repeated(100),
            QStringLiteral("a") + musical.repeated(7) },
        { "two long characters", longMarked + longMarked,
            QString(QStringLiteral("a") + acute.repeated(15)).repeated(2) },
        { "empty", QString(), QString() },
    };
    for (const auto& c : cases) {
        const QString shown = TextRules::shownCharacters(c.text);
        EXPECT_EQ(shown, c.shown) << c.what;
        // The result is split into characters afresh, so the limit holds for what was returned and
        // not just for the pieces it was built from.
        for (const QStringView character : TextRules::characters(shown))
            EXPECT_LE(character.size(), TextRules::kLongestCharacterUnits) << c.what;
    }
}

TEST(TextRules, IsCharacterBoundaryKnowsWhereEachCharacterEnds)
{
    const QString text = QStringLiteral("a😀🇫🇷e\u0301");
    // a | 😀 | 🇫🇷 | é
    const bool expected[] = { true, true, false, true, false, false, false, true, false, true };
    // One answer for each offset, the end included: 9 units make 10 entries. Stopping here on a
    // mismatch keeps the loop from reading past the array.
    ASSERT_EQ(std::size(expected), std::size_t(text.size() + 1));
    for (qsizetype at = 0; at <= text.size(); ++at)
        EXPECT_EQ(TextRules::isCharacterBoundary(text, at), expected[at]) << at;
}

// Only the first code point is raised, so marks after it and the rest of the text stay as they
// are. The digraph U+01C6 becomes the full capital U+01C4, not the title-case form U+01C5, and a
// letter above U+FFFF is changed as a whole pair.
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
    // Guards the example itself: the two orders must disagree on this pair, or the next checks
    // would pass with a plain UTF-16 comparison too.
    ASSERT_GT(QString::compare(wide, emoji), 0); // UTF-16 order puts the emoji first
    EXPECT_LT(TextRules::compareCodePoints(wide, emoji), 0);
    EXPECT_GT(TextRules::compareCodePoints(emoji, wide), 0);
    EXPECT_EQ(TextRules::compareCodePoints(QStringLiteral("E\u0301"), QStringLiteral("\u00C9")), 0);
    // Shows that composing comes before comparing: the decomposed text starts with E (U+0045),
    // which sorts before Z (U+005A), but composed it starts with U+00C9, which sorts after.
    EXPECT_LT(TextRules::compareCodePoints(QStringLiteral("Zoo"), QStringLiteral("E\u0301clair")), 0);
    // The order is by code point and not by language, so capitals come before small letters; a
    // text that is the start of another comes first.
    EXPECT_LT(TextRules::compareCodePoints(QStringLiteral("Apple"), QStringLiteral("apple")), 0);
    EXPECT_LT(TextRules::compareCodePoints(QStringLiteral("app"), QStringLiteral("apple")), 0);
    EXPECT_EQ(TextRules::compareCodePoints(QString(), QString()), 0);
}

} // namespace
