/*
 * Pins down which icon a list of tags gets. Names are folded first, tags are then ordered by
 * folded name, composed name and id, and the icon comes from the earliest tag that has one, with
 * priority tags that carry an icon shutting out the rest. The tests climb the same way, from
 * folding to ordering to the final choice, and build their tags through one helper. List order may
 * matter in a full tie alone, which has a test of its own.
 */
#include "core/tagicons/TagIconResolver.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pennafor;
using TagIconResolver::IconTag;

namespace {

// A missing icon (nullopt) and an empty string are different inputs here; the NoIcons case uses
// one of each and expects both to count as no icon.
IconTag tag(const QString& id, const QString& name, std::optional<QString> icon, bool priority = false)
{
    return { id, name, std::move(icon), priority };
}

TEST(TagIconResolver, Fold)
{
    const std::pair<QString, QString> cases[] = {
        { u"  Épicerie Fine \n"_qs, u"epicerie fine"_qs },
        { u"Йогурт"_qs, u"иогурт"_qs },
        { u"CAFE\u0301"_qs, u"cafe"_qs },
        { u"a  b"_qs, u"a  b"_qs }, // inner whitespace stays
        { u"\t"_qs, QString() },
    };
    // A null QString equals an empty one, so the tab case asks just for a result without
    // characters.
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(TagIconResolver::fold(input), expected) << input.toStdString();
}

TEST(TagIconResolver, PrecedesByFoldedThenComposedNameThenId)
{
    using TagIconResolver::precedes;
    // Folded names differ at the second letter.
    EXPECT_TRUE(precedes(tag(u"1"_qs, u"eau"_qs, {}), tag(u"2"_qs, u"Épicerie"_qs, {})));
    // Cafe, Café and cafe fold alike; the composed names decide.
    const IconTag upper = tag(u"1"_qs, u"Cafe"_qs, {});
    const IconTag accented = tag(u"2"_qs, u"Café"_qs, {});
    const IconTag lower = tag(u"3"_qs, u"cafe"_qs, {});
    // The first three letters agree, then 'e' (U+0065) sorts below 'é' (U+00E9).
    EXPECT_TRUE(precedes(upper, accented));
    EXPECT_FALSE(precedes(accented, upper));
    EXPECT_TRUE(precedes(upper, lower));
    EXPECT_TRUE(precedes(accented, lower)); // 'C' (U+0043) < 'c' (U+0063)
    // A decomposed spelling composes to the same name; then the ids decide.
    EXPECT_TRUE(precedes(tag(u"A"_qs, u"Cafe\u0301"_qs, {}), tag(u"b"_qs, u"Café"_qs, {})));
    // Equal on all keys: neither comes first.
    EXPECT_FALSE(precedes(tag(u"X"_qs, u"Tea"_qs, {}), tag(u"x"_qs, u"Tea"_qs, {})));
    // The ids X and x count as equal, so letter case doesn't separate ids. Both directions have to
    // be false, or std::sort could not rely on the ordering.
    EXPECT_FALSE(precedes(tag(u"x"_qs, u"Tea"_qs, {}), tag(u"X"_qs, u"Tea"_qs, {})));
}

struct ResolveCase {
    // Becomes the suffix of the generated test name, so it has to be unique and made of letters
    // and digits.
    const char* name;
    QList<IconTag> tags;
    std::optional<QString> expected;
};

class Resolve : public testing::TestWithParam<ResolveCase> { };

TEST_P(Resolve, InAnyOrder)
{
    QList<IconTag> tags = GetParam().tags;
    // next_permutation stops after the last ordering, so the walk has to start from the sorted one
    // or it would skip some. Ids must differ within a case for the same reason.
    std::sort(tags.begin(), tags.end(), [](const IconTag& a, const IconTag& b) { return a.id < b.id; });
    // The body runs before the first step, which is why the empty list is resolved once too.
    do {
        EXPECT_EQ(TagIconResolver::resolve(tags), GetParam().expected);
    } while (std::next_permutation(
        tags.begin(), tags.end(), [](const IconTag& a, const IconTag& b) { return a.id < b.id; }));
}

// In AlphabeticalFirst, Aardvark sorts first but has no icon, so Apple wins. In SameNameById the
// id a beats B, although 'B' (U+0042) is below 'a' (U+0061) by plain code.
INSTANTIATE_TEST_SUITE_P(Cases, Resolve,
    testing::Values(ResolveCase { "Empty", {}, std::nullopt },
        ResolveCase {
            "NoIcons", { tag(u"1"_qs, u"A"_qs, std::nullopt), tag(u"2"_qs, u"B"_qs, u""_qs, true) }, std::nullopt },
        ResolveCase { "AlphabeticalFirst",
            { tag(u"1"_qs, u"Zoo"_qs, u"pets"_qs), tag(u"2"_qs, u"Apple"_qs, u"groceries"_qs),
                tag(u"3"_qs, u"Aardvark"_qs, std::nullopt) },
            u"groceries"_qs },
        ResolveCase { "PriorityNarrows",
            { tag(u"1"_qs, u"Zoo"_qs, u"pets"_qs, true), tag(u"2"_qs, u"Apple"_qs, u"groceries"_qs) }, u"pets"_qs },
        ResolveCase { "BothPriority",
            { tag(u"1"_qs, u"Zoo"_qs, u"pets"_qs, true), tag(u"2"_qs, u"Apple"_qs, u"groceries"_qs, true) },
            u"groceries"_qs },
        // A priority tag without an icon neither supplies one nor narrows.
        ResolveCase { "PriorityWithoutIcon",
            { tag(u"1"_qs, u"Aaa"_qs, std::nullopt, true), tag(u"2"_qs, u"Zoo"_qs, u"pets"_qs),
                tag(u"3"_qs, u"Mmm"_qs, u""_qs, true) },
            u"pets"_qs },
        ResolveCase { "AccentAndCase",
            { tag(u"1"_qs, u"cafe"_qs, u"beer"_qs), tag(u"2"_qs, u"Café"_qs, u"bars"_qs),
                tag(u"3"_qs, u"Cafe"_qs, u"cafe"_qs) },
            u"cafe"_qs },
        ResolveCase {
            "SameNameById", { tag(u"B"_qs, u"Tea"_qs, u"bars"_qs), tag(u"a"_qs, u"Tea"_qs, u"cafe"_qs) }, u"cafe"_qs }),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

TEST(TagIconResolver, FullTieKeepsTheFirst)
{
    const IconTag first = tag(u"X"_qs, u"Tea"_qs, u"cafe"_qs);
    const IconTag second = tag(u"x"_qs, u"Tea"_qs, u"bars"_qs);
    EXPECT_EQ(TagIconResolver::resolve({ first, second }), u"cafe"_qs);
    EXPECT_EQ(TagIconResolver::resolve({ second, first }), u"bars"_qs);
}

TEST(TagIconResolver, EqualityAndHashCoverAllFields)
{
    const IconTag base = tag(u"1"_qs, u"Tea"_qs, u"cafe"_qs, true);
    EXPECT_EQ(base, tag(u"1"_qs, u"Tea"_qs, u"cafe"_qs, true));
    EXPECT_EQ(std::hash<IconTag>()(base), std::hash<IconTag>()(tag(u"1"_qs, u"Tea"_qs, u"cafe"_qs, true)));
    // Each of these differs from base in one field: id, name, icon, priority. Their hashes aren't
    // compared, since unequal values may share one.
    for (const IconTag& other : { tag(u"2"_qs, u"Tea"_qs, u"cafe"_qs, true), tag(u"1"_qs, u"Te"_qs, u"cafe"_qs, true),
             tag(u"1"_qs, u"Tea"_qs, std::nullopt, true), tag(u"1"_qs, u"Tea"_qs, u"cafe"_qs, false) })
        EXPECT_NE(base, other);
}

} // namespace
