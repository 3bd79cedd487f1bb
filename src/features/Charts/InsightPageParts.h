#pragma once

#include "design/kit/Placard.h"

class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace pennafor {

class Navigator;
class SectionFrame;

/// What both insight pages are made of: a back button, a stack of a spinner,
/// a not-found placard and the page's scrolling column of blocks.
namespace InsightPageParts {

struct Frame {
    QStackedLayout* stack = nullptr; ///< 0 loading, 1 not found, 2 the page
    QVBoxLayout* blocks = nullptr; ///< the page's column, 14 apart and inset 14
};

Frame frame(SectionFrame& page);
/// "‹ Back" at the toolbar's leading items: pops the top page of the insight path.
void addBackButton(SectionFrame& page, Navigator* navigator);
/// Shows stack page `index`, filling the not-found page with `missing`.
void showState(QStackedLayout& stack, int index, const Placard::Content& missing);
/// A small spinner, centred in a box at least `height` high.
QWidget* spinner(int height, QWidget* parent);

} // namespace InsightPageParts
} // namespace pennafor
