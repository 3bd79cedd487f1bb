#pragma once

#include "design/theme/ThemeColor.h"

#include <QList>
#include <QPalette>
#include <QString>
#include <QStringList>

namespace pennafor::Theme {

// Semantic colours of the desktop, taken from the palette being drawn with.
const ThemeColor& windowBackground();
const ThemeColor& contentBackground();
const ThemeColor& separator();
const ThemeColor& label();
const ThemeColor& secondaryLabel();
const ThemeColor& tertiaryLabel();
const ThemeColor& quaternaryLabel();
const ThemeColor& subtleFill();

// Brand and meaning colours, each with a light and a dark value.
const ThemeColor& accent();
/// Text on a bright fill where white reads poorly (the dark accent, a bright tint):
/// one deep green-black in both appearances.
const ThemeColor& deepInk();
const ThemeColor& brandWordmark();
const ThemeColor& brandBlue();
const ThemeColor& tagIcon();
const ThemeColor& tagIconTile();
const ThemeColor& amountPositive();
const ThemeColor& amountNegative();
const ThemeColor& warning();
const ThemeColor& receiptFrameLineOverWash();
const ThemeColor& receiptWash();
const ThemeColor& seriesOther();

/// The text and fill colours of one tag.
struct TagVariant {
    ThemeColor foreground;
    ThemeColor background;
};

/// Six tag colour pairs: green, blue, purple, amber, red, teal.
const QList<TagVariant>& tagVariants();
/// Eight colours for chart series, filter pills and members.
const QList<ThemeColor>& seriesSlots();
/// Five levels each, from empty to strongest.
const QList<ThemeColor>& heatRamp();
const QList<ThemeColor>& heatRampNegative();

/// 32-bit FNV-1a of the text's UTF-8 bytes; no case folding.
quint32 fnv1a(QStringView text);
quint32 fnv1a(QByteArrayView bytes);

/// The colour pair of a tag, whatever the letter case of its name.
const TagVariant& tagVariant(const QString& name);

/// A member's colour: their place among the sorted member ids, or their hash when absent.
const ThemeColor& partnerColor(const QString& userID, const QStringList& memberIDs);

/// Opaque mix of `tint` over `base`: tint × amount + base × (1 − amount) per channel.
QColor receiptMix(const QColor& tint, const QColor& base, qreal amount);

/// The full Fusion palette of an appearance, built from the tokens.
QPalette palette(Appearance appearance);

} // namespace pennafor::Theme
