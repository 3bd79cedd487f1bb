#pragma once

#include <QColor>

namespace pennafor::Palette {

/// The brand green of the mark's left stroke; the same in both appearances.
const QColor& g400();
/// The brand blue of the mark's right stroke and of tag glyphs; the same in both appearances.
const QColor& bl500();

} // namespace pennafor::Palette
