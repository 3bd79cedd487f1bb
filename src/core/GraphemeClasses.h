#pragma once

#include <cstdint>

namespace pennafor::GraphemeClasses {

/// A code point's Grapheme_Cluster_Break.
enum class GraphemeBreak : std::uint8_t {
    Other,
    CR,
    LF,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
};

/// A code point's Indic_Conjunct_Break.
enum class ConjunctBreak : std::uint8_t {
    None,
    Consonant,
    Extend,
    Linker,
};

/// The properties that decide where a user-perceived character ends.
struct GraphemeClass {
    GraphemeBreak breakClass = GraphemeBreak::Other;
    ConjunctBreak conjunct = ConjunctBreak::None;
    bool pictographic = false;
};

/// The version of the Unicode Character Database the table was made from:
/// the one the service counts characters with.
const char* unicodeVersion();

/// The class of `codePoint` packed as the generated table keeps it.
std::uint8_t packedClass(char32_t codePoint);

inline GraphemeClass classOf(char32_t codePoint)
{
    const std::uint8_t packed = packedClass(codePoint);
    return { GraphemeBreak(packed & 0x0F), ConjunctBreak((packed >> 4) & 0x03), (packed & 0x40) != 0 };
}

} // namespace pennafor::GraphemeClasses
