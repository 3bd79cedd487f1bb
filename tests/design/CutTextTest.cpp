/*
 * Checks that CutText::leastWidth() is the width of a long text's first characters with an
 * ellipsis, or of the whole text when it is short.
 */
#include "design/theme/CutText.h"

#include "design/theme/Typography.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;

namespace {

int widthOf(const QString& text, const QFont& font)
{
    // Rounded up to whole pixels: an advance of 30.2 counts as 31.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

TEST(CutText, ALongTextKeepsItsFirstCharactersAShortOneShowsWhole)
{
    const QFont font = Typography::systemFont(12);
    const QString ellipsis(QChar(0x2026));
    const QString e = QStringLiteral("e\u0301"); // a letter and its accent: one character
    // Six characters are kept: "Restau", or "Rent a" with the break as a space. Twelve accented
    // letters are 24 code units but twelve characters.
    const struct {
        const char* what;
        QString text;
        QString least;
    } cases[] = {
        { "short", QStringLiteral("Gifts"), QStringLiteral("Gifts") },
        { "long", QStringLiteral("Restaurants and cafes"), QStringLiteral("Restau") + ellipsis },
        { "a character with its mark counts once", e.repeated(12), e.repeated(CutText::kKeptCharacters) + ellipsis },
        { "a line break shows as a space", QStringLiteral("Rent\nand more"), QStringLiteral("Rent a") + ellipsis },
        { "empty", QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutText::leastWidth(c.text, font), widthOf(c.least, font)) << c.what;
}

} // namespace
