#include "core/FuzzySearch.h"

#include <gtest/gtest.h>

#include <random>

using namespace pennafor;

namespace {

QStringList filtered(const QString& query, const QStringList& texts)
{
    return FuzzySearch::filter(texts, query, [](const QString& text) { return text; });
}

std::u32string chars(const QString& text)
{
    return FuzzySearch::prepare(text).chars;
}

struct RankingCase {
    const char* name;
    QString query;
    QStringList texts;
    QStringList expected;
};

class FuzzyRanking : public testing::TestWithParam<RankingCase> { };

TEST_P(FuzzyRanking, OrdersAndDrops)
{
    const RankingCase& c = GetParam();
    EXPECT_EQ(filtered(c.query, c.texts), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FuzzyRanking,
    testing::Values(
        // Prefix, substring, in order; no typo step below 3 characters.
        RankingCase { "FourKinds", u"Ab"_qs, { u"abc"_qs, u"cab"_qs, u"a-b"_qs, u"xyz"_qs },
            { u"abc"_qs, u"cab"_qs, u"a-b"_qs } },
        // All four ranks, given in reverse order.
        RankingCase { "AllRanks", u"hotel"_qs, { u"hotle"_qs, u"h-o-t-e-l"_qs, u"my hotel"_qs, u"Hotels"_qs },
            { u"Hotels"_qs, u"my hotel"_qs, u"h-o-t-e-l"_qs, u"hotle"_qs } },
        // In-order matches by spread, typos after every in-order match.
        RankingCase { "SpreadThenTypo", u"abc"_qs, { u"abd"_qs, u"a--b--c"_qs, u"axbxc"_qs },
            { u"axbxc"_qs, u"a--b--c"_qs, u"abd"_qs } },
        // Typos by distance: 2 edits of 5 is exactly 0.4 and qualifies.
        RankingCase {
            "TypoByDistance", u"hotel"_qs, { u"hxtxl"_qs, u"hxtel"_qs, u"zzzzz"_qs }, { u"hxtel"_qs, u"hxtxl"_qs } },
        RankingCase { "TooManyEdits", u"shpo"_qs, { u"shop"_qs }, {} },
        // A typo anywhere in a longer text, found by a window.
        RankingCase { "TypoInWindow", u"grocery"_qs, { u"The Grocety Store"_qs }, { u"The Grocety Store"_qs } },
        // Ties keep their input order.
        RankingCase { "StableTies", u"ca"_qs, { u"Cat"_qs, u"car"_qs, u"xca"_qs, u"Cab"_qs, u"yca"_qs },
            { u"Cat"_qs, u"car"_qs, u"Cab"_qs, u"xca"_qs, u"yca"_qs } },
        // The item text is not trimmed; the query is.
        RankingCase { "LeadingSpaceInText", u" \tabc\t "_qs, { u" abc"_qs, u"abcd"_qs }, { u"abcd"_qs, u" abc"_qs } },
        RankingCase { "EmptyTextNeverMatches", u"abc"_qs, { QString(), u"   "_qs }, {} },
        // Cyrillic and Latin meet in one form, both ways; accents fold.
        RankingCase { "CyrillicQuery", u"кафе"_qs, { u"Bar"_qs, u"Kafe Central"_qs }, { u"Kafe Central"_qs } },
        RankingCase { "LatinQuery", u"kafe"_qs, { u"Кафе"_qs }, { u"Кафе"_qs } },
        RankingCase { "Accents", u"cafe"_qs, { u"Café"_qs, u"CAFÉ noir"_qs }, { u"Café"_qs, u"CAFÉ noir"_qs } },
        RankingCase { "AccentedQuery", u"Crème"_qs, { u"creme brulee"_qs }, { u"creme brulee"_qs } },
        // Letters outside the table only match themselves.
        RankingCase { "UkrainianLetter", u"є"_qs, { u"e"_qs, u"Євро"_qs }, { u"Євро"_qs } },
        // A line break in the query is not trimmed.
        RankingCase { "LineBreakKept", u"ab\n"_qs, { u"abc"_qs, u"ab\n"_qs }, { u"ab\n"_qs, u"abc"_qs } }),
    [](const testing::TestParamInfo<RankingCase>& info) { return info.param.name; });

TEST(FuzzySearch, EmptyQueriesMatchNothing)
{
    const QStringList texts { u"abc"_qs, QString(), u"ъ"_qs };
    for (const QString& query : { QString(), u"  \t "_qs, u"ъ"_qs, u"ьъ"_qs })
        EXPECT_TRUE(filtered(query, texts).isEmpty()) << query.toStdString();
}

TEST(FuzzySearch, NormalizeFoldsAccentsCaseAndCyrillic)
{
    const std::pair<QString, QString> cases[] = {
        { u"Щука Bar"_qs, u"shchuka bar"_qs },
        { u"Ёлка и Йогурт"_qs, u"elka i iogurt"_qs },
        { u"Хлеб, цветы, объявление"_qs, u"hleb, tsvety, obyavlenie"_qs },
        { u"Ünïcödé  Straße"_qs, u"unicode  straße"_qs },
        { u"Київ"_qs, u"ki\u0456v"_qs }, // ї loses its mark; і is not in the table
        { u"e\u0301"_qs, u"e"_qs },
        { u"한국"_qs, u"한국"_qs },
        { u"  Tabs\tstay "_qs, u"  tabs\tstay "_qs },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(FuzzySearch::normalize(input), expected) << input.toStdString();
}

TEST(FuzzySearch, CharactersAreGraphemeClusters)
{
    // A thumbs-up with a skin tone is one character; canonically equivalent
    // spellings give the same characters.
    EXPECT_EQ(chars(u"\U0001F44D\U0001F3FDab"_qs).size(), 3u);
    EXPECT_EQ(chars(u"\U0001F44D\U0001F3FD"_qs), chars(u"\U0001F44D\U0001F3FD"_qs));
    EXPECT_NE(chars(u"\U0001F44D\U0001F3FD"_qs), chars(u"\U0001F44D"_qs));
    EXPECT_EQ(chars(u"Cafe\u0301"_qs), chars(u"café"_qs));
    EXPECT_EQ(chars(u"a\r\nb"_qs).size(), 3u);

    // A query ending inside a cluster is not a prefix of it.
    EXPECT_TRUE(filtered(u"\U0001F44D"_qs, { u"\U0001F44D\U0001F3FD"_qs }).isEmpty());
    EXPECT_EQ(filtered(u"\U0001F44D\U0001F3FD"_qs, { u"x\U0001F44D\U0001F3FD"_qs }).size(), 1);
}

TEST(FuzzySearch, SubsequenceSpreadIsGreedyFromTheLeft)
{
    using FuzzySearch::detail::subsequenceSpread;
    EXPECT_EQ(subsequenceSpread(U"abc", U"axbxc"), 2);
    EXPECT_EQ(subsequenceSpread(U"abc", U"abc"), 0);
    EXPECT_EQ(subsequenceSpread(U"ab", U"axxab"), 3); // not 0 for the tight "ab" at the end
    EXPECT_EQ(subsequenceSpread(U"hotel", U"hotle"), std::nullopt);
    EXPECT_EQ(subsequenceSpread(U"", U"abc"), std::nullopt);
}

TEST(FuzzySearch, EditDistances)
{
    using namespace FuzzySearch::detail;
    EXPECT_EQ(levenshtein(U"kitten", U"sitting"), 3);
    EXPECT_EQ(levenshtein(U"ab", U"ba"), 2); // a transposition costs two
    EXPECT_EQ(levenshtein(U"", U"abc"), 3);
    EXPECT_EQ(levenshtein(U"abc", U""), 3);

    EXPECT_EQ(boundedWindowDistance(U"hotel", U"hotle", 5), 2);
    EXPECT_EQ(boundedWindowDistance(U"hotel", U"my hotle bar", 5), 2);
    EXPECT_EQ(boundedWindowDistance(U"shpo", U"shop", 4), 2);
    EXPECT_EQ(boundedWindowDistance(U"abcd", U"ab", 4), 2); // shorter haystack: whole distance
    EXPECT_EQ(boundedWindowDistance(U"abc", U"", 3), 3);
    // Beyond the limit there is no value.
    EXPECT_EQ(boundedWindowDistance(U"shpo", U"shop", 1), std::nullopt);
    EXPECT_EQ(boundedWindowDistance(U"abc", U"", 2), std::nullopt);
}

TEST(FuzzySearch, IndexFiltersLikeFilter)
{
    const QStringList names { u"Café Central"_qs, u"Кафе"_qs, u"Grocery"_qs, u"kfe"_qs, u"Books"_qs };
    const FuzzySearch::Index<QString> index(names, [](const QString& name) { return name; });
    for (const QString& query : { u"kafe"_qs, u"caf"_qs, u"groc"_qs, u"x"_qs, QString() })
        EXPECT_EQ(index.filter(query), filtered(query, names)) << query.toStdString();
    EXPECT_EQ(index.filter(u"kafe"_qs), (QStringList { u"Кафе"_qs, u"Café Central"_qs, u"kfe"_qs }));
}

TEST(FuzzySearch, TextFunctionCalledOncePerItem)
{
    int calls = 0;
    const QList<int> items { 1, 2, 3 };
    const auto result = FuzzySearch::filter(items, u"2"_qs, [&calls](int item) {
        ++calls;
        return QString::number(item);
    });
    EXPECT_EQ(result, QList<int> { 2 });
    EXPECT_EQ(calls, 3);
}

} // namespace

namespace {

// The windowed distance cuts windows short; it must still agree with the
// plain definition: the smallest distance over all windows of the needle's
// length (or to the whole haystack when that is shorter), if within limit.
TEST(FuzzySearch, WindowedDistanceAgreesWithThePlainDefinition)
{
    using namespace FuzzySearch::detail;
    std::mt19937 random(7);
    const auto text = [&random](size_t length) {
        std::u32string s;
        for (size_t i = 0; i < length; ++i)
            s.push_back(U'a' + char32_t(random() % 4));
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::u32string needle = text(1 + random() % 7);
        const std::u32string haystack = text(random() % 12);
        const qsizetype limit = qsizetype(random() % 4);
        std::optional<qsizetype> expected;
        if (haystack.size() < needle.size()) {
            expected = levenshtein(needle, haystack);
        } else {
            for (size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
                const qsizetype d = levenshtein(needle, std::u32string_view(haystack).substr(start, needle.size()));
                expected = expected ? std::min(*expected, d) : d;
            }
        }
        if (expected && *expected > limit)
            expected.reset();
        EXPECT_EQ(boundedWindowDistance(needle, haystack, limit), expected);
    }
}

} // namespace
