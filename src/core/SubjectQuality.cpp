/*
 * Tells lists from names in one pass over the code points, after a length test that spares short
 * subjects the scan.
 */
#include "core/SubjectQuality.h"

#include "core/TextRules.h"

#include <QList>

namespace pennafor::SubjectQuality {

namespace {

constexpr qsizetype minimumLength = 21;
constexpr int minimumPieces = 3;
constexpr int minimumSeparators = 3;

bool isSeparator(char32_t c)
{
    switch (c) {
    case U'+':
    case U',':
    case U';':
    case U'/':
    case U'&':
    case U'|':
    case U'\n':
        return true;
    default:
        return false;
    }
}

} // namespace

bool looksLikeItemList(const QString& subject)
{
    const QString trimmed = TextRules::trimHorizontal(subject);
    if (TextRules::characterCount(trimmed) < minimumLength)
        return false;

    // "milk, eggs, bread, butter" has 25 characters, 4 pieces and 3 separators; "a,,b" would count
    // two separators but only two pieces.
    int pieces = 0;
    int separators = 0;
    bool inPiece = false;
    for (char32_t c : trimmed.toUcs4()) {
        const bool separator = isSeparator(c);
        if (separator)
            ++separators;
        if (separator || TextRules::isHorizontalSpace(c)) {
            inPiece = false;
        } else if (!inPiece) {
            inPiece = true;
            ++pieces;
        }
    }
    // Blanks alone split pieces, so three plain words pass without a separator.
    return pieces >= minimumPieces || separators >= minimumSeparators;
}

} // namespace pennafor::SubjectQuality
