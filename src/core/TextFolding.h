#pragma once

#include <QString>

namespace pennafor::TextFolding {

/// The text in canonical decomposition (NFD) without its nonspacing marks
/// (general category Mn): accents and other diacritics fall away, spacing
/// and enclosing marks stay. Not recomposed.
QString decomposedWithoutMarks(const QString& text);

} // namespace pennafor::TextFolding
