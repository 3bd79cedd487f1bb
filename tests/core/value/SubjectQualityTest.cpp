#include "core/SubjectQuality.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

TEST(SubjectQuality, LooksLikeItemListAroundItsThresholds)
{
    const std::pair<QString, bool> cases[] = {
        { QStringLiteral("Weekly groceries at the market"), true }, // 30 characters, 5 words
        { QStringLiteral("milk, eggs, bread"), false }, // 17 characters
        { QStringLiteral("Supercalifragilisticexpialidocious"), false }, // one piece, no separators
        { QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa+++"), true }, // one piece, three separators
        { QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaa++"), false }, // two separators
        { QStringLiteral("aaaaaaaaaa bbbbbbbbb c"), true }, // 22 characters, three pieces
        { QStringLiteral("aaaaaaaaaa bbbbbbbbb"), false }, // 20 characters
        { QStringLiteral("aaaaaaaaaa bbbbbbbbbb"), false }, // 21 characters, two pieces
        { QStringLiteral("aaaaaaaaa bbbbbbbbb c"), true }, // 21 characters, three pieces
        { QStringLiteral("   aaaaaaaa bbbbbbbb c   "), false }, // blanks around do not count
        { QStringLiteral("aaaaaaaa bbbbbbbb c\n"), false }, // 20 characters with the line feed
        { QStringLiteral("aaaaaaaa bbbbbbbbb c\n"), true }, // 21 with the line feed
        { QStringLiteral("aaaaaaaaaaaaaaaaaaa\n\n\n"), true }, // line feeds are separators
        { QStringLiteral("aaaaaaaaaa\u00A0bbbbbbbbb\tc"), true }, // no-break space and tab split too
        { QString(), false },
    };
    for (const auto& [subject, expected] : cases)
        EXPECT_EQ(SubjectQuality::looksLikeItemList(subject), expected) << subject.toStdString();
}

TEST(SubjectQuality, CountsUserPerceivedCharacters)
{
    // 20 characters, each an "e" with a combining accent (40 code units): too short.
    QString accented;
    for (int i = 0; i < 20; ++i)
        accented += QStringLiteral("e\u0301");
    EXPECT_FALSE(SubjectQuality::looksLikeItemList(accented + QStringLiteral("++")));
    EXPECT_TRUE(SubjectQuality::looksLikeItemList(accented + QStringLiteral("+++")));
}

} // namespace
