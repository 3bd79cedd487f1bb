#pragma once

#include <span>

namespace pennafor {

/// One tag icon's two drawings as path data on a 256 by 256 grid: absolute
/// M, L, C, Q and Z commands only, every subpath closed. Filled with the
/// non-zero winding rule.
struct TagIconDrawing {
    const char* id;
    const char* regular; ///< outline
    const char* fill; ///< solid
};

/// The generated drawings (TagIconDrawings.cpp, made by
/// tools/icons/generate-icons.mjs), in catalogue order.
std::span<const TagIconDrawing> tagIconDrawings();

} // namespace pennafor
