#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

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

/// The generated table, in order of code point: the first code point of each
/// run of equal classes (upper 24 bits) and the run's class (lower 8 bits:
/// Grapheme_Cluster_Break in bits 0-3, Indic_Conjunct_Break in 4-5,
/// Extended_Pictographic in 6).
std::span<const std::uint32_t> runs();

/// The class of `codePoint` packed as the table keeps it.
inline std::uint8_t packedClass(char32_t codePoint)
{
    if (codePoint > 0x10FFFF)
        return 0;
    const std::span<const std::uint32_t> table = runs();
    // The greatest run that starts at or before the code point: its key with
    // the class bits all set sorts after every run that starts there.
    const std::uint32_t key = (std::uint32_t(codePoint) << 8) | 0xFF;
    const auto run = std::upper_bound(table.begin(), table.end(), key) - 1;
    return std::uint8_t(*run & 0xFF);
}

inline GraphemeClass classOf(char32_t codePoint)
{
    const std::uint8_t packed = packedClass(codePoint);
    return { GraphemeBreak(packed & 0x0F), ConjunctBreak((packed >> 4) & 0x03), (packed & 0x40) != 0 };
}

} // namespace pennafor::GraphemeClasses
