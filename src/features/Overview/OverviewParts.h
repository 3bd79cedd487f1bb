#pragma once

#include "core/overview/DashboardFigures.h"
#include "core/overview/OverviewText.h"
#include "design/theme/ThemeColor.h"

#include <QString>

class QVBoxLayout;

namespace pennafor {

class ChartCard;

/// What the Overview's cards share.
namespace OverviewParts {

/// The theme token of a figure's tone, resolved when painted.
ThemeColor toneColor(FigureTone tone);
/// A titled card whose content scrolls in whatever height it is given, never
/// less than its first `wholeRows` rows; rows go into the returned column,
/// which `spacing` separates.
ChartCard* scrollingCard(const QString& title, int spacing, int wholeRows, QVBoxLayout*& rows, QWidget* parent);

} // namespace OverviewParts
} // namespace pennafor
