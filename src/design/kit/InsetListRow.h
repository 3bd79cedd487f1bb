#pragma once

#include <QRect>

#include <optional>

class QPainter;
class QStyleOptionViewItem;

namespace pennafor {

/// A row of a list in the inset style, as the list's delegate draws it: the
/// row's content stands `kInset` in from both sides of the list; a separator
/// may run along the row's foot, from where its text starts to the trailing
/// inset; and the row the keyboard is on is ringed. The pointer over a row
/// changes nothing. The delegate paints its content, then `paintOver`.
namespace InsetListRow {

/// The room between a side of the list and a row's content.
constexpr int kInset = 14;

/// Where a row's content goes inside `row`: the row less the side insets.
QRect content(const QRect& row);

/// Paints what lies over the content: the separator along the row's foot from
/// `separatorFrom` (an x inside the row; none for a row without one) to the
/// trailing inset, and the ring while the keyboard is on the row. Both keep
/// their full strength on a row drawn faded.
void paintOver(QPainter& painter, const QStyleOptionViewItem& option, std::optional<int> separatorFrom);

} // namespace InsetListRow

} // namespace pennafor
