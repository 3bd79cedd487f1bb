#pragma once

#include "core/charts/ChartDerivations.h"
#include "design/theme/Theme.h"

namespace pennafor {

/// The palette token of a chart tone; `fallback` for none.
inline ThemeColor toneColor(ChartMath::Tone tone, const ThemeColor& fallback = Theme::label())
{
    switch (tone) {
    case ChartMath::Tone::Positive:
        return Theme::amountPositive();
    case ChartMath::Tone::Negative:
        return Theme::amountNegative();
    case ChartMath::Tone::Muted:
        return Theme::quaternaryLabel();
    case ChartMath::Tone::None:
        break;
    }
    return fallback;
}

/// A series slot's colour, or the summary colour for the "other" slot.
inline ThemeColor slotColor(int slot)
{
    return slot < 0 ? Theme::seriesOther() : Theme::seriesSlots().at(slot % Theme::seriesSlots().size());
}

inline ThemeColor signTone(double amount)
{
    return amount < 0 ? Theme::amountNegative() : Theme::amountPositive();
}

} // namespace pennafor
