#pragma once

#include <span>

namespace pennafor {

/// One UI symbol's two drawings as path data on a 256 by 256 grid: absolute
/// M, L, C, Q and Z commands only, every subpath closed, filled with the
/// non-zero winding rule.
struct SymbolDrawing {
    const char* id; ///< the platform symbol name, such as "person.2"
    const char* regular;
    const char* fill;
};

/// The generated drawings (SymbolDrawings.cpp, made by tools/icons/generate-icons.mjs).
std::span<const SymbolDrawing> symbolDrawings();

} // namespace pennafor
