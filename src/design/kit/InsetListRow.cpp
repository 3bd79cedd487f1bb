/*
 * Insets a row's content and paints the separator and focus ring over it, leaving the painter's
 * state as it came.
 */
#include "design/kit/InsetListRow.h"

#include "design/kit/FocusRing.h"
#include "design/kit/SeparatorLine.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace pennafor {

namespace {
/// The room the ring keeps inside the row.
constexpr QMarginsF kRowRingInset(2, 1, 2, 1);
} // namespace

QRect InsetListRow::content(const QRect& row)
{
    return row.adjusted(kInset, 0, -kInset, 0);
}

void InsetListRow::paintOver(QPainter& painter, const QStyleOptionViewItem& option, std::optional<int> separatorFrom)
{
    const QRect& row = option.rect;
    painter.save();
    // The painter may arrive with its opacity lowered for a faded row.
    painter.setOpacity(1.0);
    if (separatorFrom) {
        // The last pixel inside, hence the + 1 below: in a row 300 wide from x 0 it is 285, so a
        // separator from 40 is 246 wide.
        const int end = content(row).right();
        SeparatorLine::paint(painter, QRect(*separatorFrom, row.bottom(), end - *separatorFrom + 1, 1), option.palette);
    }
    if (option.widget && FocusRing::shows(option))
        FocusRing::paint(painter, QRectF(row).marginsRemoved(kRowRingInset), FocusRing::kRadius, option.widget);
    painter.restore();
}

} // namespace pennafor
