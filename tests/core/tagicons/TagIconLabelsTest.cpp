/*
 * Checks how tag icons get their texts, how a search ranks them and how a tag name is matched to
 * one icon. Each test builds a TagIconTexts from a table for the current language and an optional
 * English table, or loads one with forLanguages, then passes it to the TagIconLabels functions.
 * The hand-made tables hold only a few keys, so icons without a text take part under their key.
 * Tests on the English catalogue depend on the shipped wording and can fail when that is edited.
 * The tests share no state and can run in any order.
 */
#include "core/tagicons/TagIconLabels.h"
#include "core/tagicons/TagIconSet.h"

#include <gtest/gtest.h>

using namespace pennafor;
using TagIconLabels::Match;

namespace {

// Keeps the order and any duplicates, so a comparison checks the ranking as well as the hits.
QStringList ids(const QList<Match>& matches)
{
    QStringList result;
    for (const Match& m : matches)
        result.append(m.id);
    return result;
}

TEST(TagIconLabels, LabelsAndCategoriesFromTheCurrentLanguage)
{
    const TagIconTexts texts(
        { { u"tagIcons.labels.cafe"_qs, u"Kaffee"_qs }, { u"tagIcons.labels.other"_qs, u"Sonstiges"_qs },
            { u"tagIcons.categories.home"_qs, u"Zuhause"_qs } },
        TagIconTexts::Table { { u"tagIcons.labels.beer"_qs, u"Beer"_qs } });
    EXPECT_EQ(TagIconLabels::label(u"cafe"_qs, texts), u"Kaffee"_qs);
    // An id that isn't known gets the label of "other", not its key.
    EXPECT_EQ(TagIconLabels::label(u"unknown-id"_qs, texts), u"Sonstiges"_qs);
    // Ids are compared with case, unlike search text, so "Cafe" counts as unknown.
    EXPECT_EQ(TagIconLabels::label(u"Cafe"_qs, texts), u"Sonstiges"_qs);
    EXPECT_EQ(TagIconLabels::category(u"home"_qs, texts), u"Zuhause"_qs);
    // A missing text shows its key; labels never fall back to English.
    EXPECT_EQ(TagIconLabels::label(u"beer"_qs, texts), u"tagIcons.labels.beer"_qs);
    // Categories have no counterpart to "other": an unknown one shows its key.
    EXPECT_EQ(TagIconLabels::category(u"nowhere"_qs, texts), u"tagIcons.categories.nowhere"_qs);
}

TEST(TagIconLabels, SearchRanksLabelPrefixThenWordPrefixThenTheRest)
{
    const TagIconTexts texts(
        {
            // "market" starts one label and a later word of an earlier one.
            { u"tagIcons.labels.groceries"_qs, u"Fresh Market"_qs },
            { u"tagIcons.labels.cafe"_qs, u"Market Café"_qs },
            // "around" is only in a category title, a keyword, a label and a word.
            { u"tagIcons.categories.transport"_qs, u"Getting Around"_qs },
            { u"tagIcons.keywords.dining"_qs, u"eating around town, lunch"_qs },
            { u"tagIcons.labels.flights"_qs, u"Around the World"_qs },
            { u"tagIcons.labels.taxi"_qs, u"Taxi/Ride-around"_qs },
        },
        std::nullopt);
    EXPECT_EQ(ids(TagIconLabels::search(u"market"_qs, texts)), (QStringList { u"cafe"_qs, u"groceries"_qs }));
    // The query is trimmed and case-folded first. "flights" starts with the word, "taxi" has it
    // after a hyphen, "dining" only among its keywords. The last four have it in none of their own
    // texts and come in through the title of their category, "Getting Around".
    EXPECT_EQ(ids(TagIconLabels::search(u" AROUND "_qs, texts)),
        (QStringList {
            u"flights"_qs, u"taxi"_qs, u"dining"_qs, u"fuel"_qs, u"car"_qs, u"public-transport"_qs, u"parking"_qs }));
    // Matches carry the label as shown.
    EXPECT_EQ(TagIconLabels::search(u"market c"_qs, texts), (QList<Match> { { u"cafe"_qs, u"Market Café"_qs } }));
    // Case and accents are ignored.
    EXPECT_EQ(TagIconLabels::search(u"CAFÉ"_qs, texts), TagIconLabels::search(u"cafe"_qs, texts));
    // Without this, the comparison above would also pass if both searches found nothing.
    EXPECT_FALSE(TagIconLabels::search(u"cafe"_qs, texts).isEmpty());
    // Blank queries find nothing.
    EXPECT_TRUE(TagIconLabels::search(QString(), texts).isEmpty());
    EXPECT_TRUE(TagIconLabels::search(u"  \n"_qs, texts).isEmpty());
    // A label without a text is its key, and is searched like any text.
    EXPECT_EQ(TagIconLabels::search(u"tagicons.labels.beer"_qs, texts),
        (QList<Match> { { u"beer"_qs, u"tagIcons.labels.beer"_qs } }));
}

TEST(TagIconLabels, SearchTheEnglishCatalogue)
{
    const TagIconTexts english = TagIconTexts::forLanguages({ u"en-GB"_qs });
    const auto results = TagIconLabels::search(u"caf"_qs, english);
    // Must be an ASSERT: it leaves the test before first() is called on an empty list.
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results.first(), (Match { u"cafe"_qs, u"Café"_qs }));
    EXPECT_EQ(ids(TagIconLabels::search(u"drinks"_qs, english)).first(), u"food-drinks"_qs);
}

struct MatchCase {
    // Becomes the last part of the test's name, so it must be unique and use only letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    QString tagName;
    // std::nullopt means that no icon may match.
    std::optional<QString> expected;
};

class NameMatch : public testing::TestWithParam<MatchCase> { };

// The current language is tried in full before English: "Coffee" is a keyword of "bars" here and
// the English label of "cafe", and "bars" wins. Within the current language labels go before
// keywords, so "Bier" gives "beer" although "food-drinks" lists it too.
TEST_P(NameMatch, FindsTheIcon)
{
    const TagIconTexts texts(
        {
            { u"tagIcons.labels.food-drinks"_qs, u"Essen & Trinken"_qs }, { u"tagIcons.labels.beer"_qs, u"Bier"_qs },
            { u"tagIcons.keywords.food-drinks"_qs, u"bier, imbiss"_qs }, // loses to the label of "beer"
            { u"tagIcons.labels.bars"_qs, u"Bars/Kneipen, Wein-Bar"_qs },
            { u"tagIcons.keywords.bars"_qs, u"coffee"_qs }, // beats the English label of "cafe"
        },
        TagIconTexts::Table {
            { u"tagIcons.labels.cafe"_qs, u"Coffee"_qs },
            { u"tagIcons.labels.pets"_qs, u"Pets"_qs },
            { u"tagIcons.keywords.kids"_qs, u"children,  Toys "_qs },
        });
    EXPECT_EQ(TagIconLabels::match(GetParam().tagName, texts), GetParam().expected);
}

// Labels match whole or by piece, cut at signs such as "&", "/", "," and "-": "Bars/Kneipen,
// Wein-Bar" is found by "Wein". A piece must match in full, so "Trink" doesn't find "Trinken".
// Case and extra spaces don't count on either side, as the untidy "  Toys " in the keywords shows.
INSTANTIATE_TEST_SUITE_P(Cases, NameMatch,
    testing::Values(MatchCase { "WholeLabel", u"  essen   &   TRINKEN "_qs, u"food-drinks"_qs },
        MatchCase { "PhrasePiece", u"Trinken"_qs, u"food-drinks"_qs },
        MatchCase { "SlashPiece", u"kneipen"_qs, u"bars"_qs }, MatchCase { "WordPiece", u"Wein"_qs, u"bars"_qs },
        MatchCase { "WholePiecesOnly", u"Trink"_qs, std::nullopt },
        MatchCase { "LabelBeforeKeyword", u"Bier"_qs, u"beer"_qs },
        MatchCase { "Keyword", u"Imbiss"_qs, u"food-drinks"_qs },
        MatchCase { "CurrentLanguageFirst", u"Coffee"_qs, u"bars"_qs },
        MatchCase { "EnglishLabel", u"pets"_qs, u"pets"_qs }, MatchCase { "EnglishKeyword", u"Toys"_qs, u"kids"_qs },
        // A missing text is compared as its key.
        MatchCase { "KeyWithoutText", u"TagIcons.Labels.Taxi"_qs, u"taxi"_qs },
        MatchCase { "Blank", u" \t\n"_qs, std::nullopt }, MatchCase { "Empty", QString(), std::nullopt },
        MatchCase { "Unknown", u"Zeppelin"_qs, std::nullopt }),
    [](const testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

// With no texts at all, label keys and keyword keys can both still lead to their icon.
TEST(TagIconLabels, MatchWithoutEnglishComparesKeys)
{
    const TagIconTexts texts({}, std::nullopt);
    EXPECT_EQ(TagIconLabels::match(u"TagIcons.Keywords.Pets"_qs, texts), u"pets"_qs);
    EXPECT_EQ(TagIconLabels::match(u"tagicons.labels.cafe"_qs, texts), u"cafe"_qs);
}

TEST(TagIconLabels, MatchTheEnglishCatalogue)
{
    const TagIconTexts english = TagIconTexts::forLanguages({ u"en"_qs });
    EXPECT_EQ(TagIconLabels::match(u"Drinks"_qs, english), u"food-drinks"_qs);
    // The English label is "Café", so this hit has to come from another text of the icon.
    EXPECT_EQ(TagIconLabels::match(u"Coffee"_qs, english), u"cafe"_qs);
    EXPECT_EQ(TagIconLabels::match(u"cafe"_qs, english), u"cafe"_qs);
    EXPECT_EQ(TagIconLabels::match(u"Groceries"_qs, english), u"groceries"_qs);
}

TEST(TagIconTexts, EnglishHasEveryText)
{
    const TagIconTexts::Table english = englishTagIconTexts();
    for (const auto& category : TagIconSet::categories()) {
        // EXPECT lets the loop go on, so one run names every id that lacks a text.
        EXPECT_TRUE(english.contains(u"tagIcons.categories."_qs + category.id)) << category.id.toStdString();
        for (const QString& id : category.icons) {
            EXPECT_TRUE(english.contains(u"tagIcons.labels."_qs + id)) << id.toStdString();
            EXPECT_TRUE(english.contains(u"tagIcons.keywords."_qs + id)) << id.toStdString();
        }
    }
    // One title per category plus a label and a keyword text per icon: 13 + 144 = 157. The loop
    // finds missing keys; the total also catches surplus ones, and has to be raised when an icon
    // or category is added.
    EXPECT_EQ(english.size(), 13 + 2 * 72);
}

TEST(TagIconTexts, LanguageChoiceFallsBackToEnglish)
{
    // No German table ships: German users read English, like any language
    // without its own table.
    const TagIconTexts german = TagIconTexts::forLanguages({ u"de-DE"_qs, u"fr"_qs });
    // Here the current table itself is the English one, so current() gives "Café" rather than the
    // key.
    EXPECT_EQ(german.current(u"tagIcons.labels.cafe"_qs), u"Café"_qs);
    EXPECT_EQ(german.english(u"tagIcons.labels.cafe"_qs), u"Café"_qs);
    EXPECT_EQ(german.current(u"no.such.key"_qs), u"no.such.key"_qs);
    // An empty language list gives English too.
    EXPECT_EQ(TagIconTexts::forLanguages({}).current(u"tagIcons.labels.beer"_qs), u"Beer"_qs);
}

} // namespace
