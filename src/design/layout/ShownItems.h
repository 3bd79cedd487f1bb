#pragma once

#include <QList>

class QLayout;
class QLayoutItem;

namespace pennafor {

/// The items of `layout` that take room, in order: a hidden widget and a
/// spacer (a stretch) count for nothing in a layout that shares out its width
/// itself.
QList<QLayoutItem*> shownItems(const QLayout& layout);

} // namespace pennafor
