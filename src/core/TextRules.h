#pragma once

#include <QString>

namespace pennafor::TextRules {

/// Blanks and tabs: the tab and every space separator (general category Zs),
/// so the no-break and thin spaces count but line breaks do not.
bool isHorizontalSpace(char32_t codePoint);

/// `text` without horizontal white space at either end; line breaks stay.
QString trimHorizontal(const QString& text);

/// The number of user-perceived characters (extended grapheme clusters).
qsizetype characterCount(const QString& text);

} // namespace pennafor::TextRules
