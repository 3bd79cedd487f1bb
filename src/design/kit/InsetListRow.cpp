#include "design/kit/InsetListRow.h"

#include "design/kit/FocusRing.h"
#include "design/kit/PointerWash.h"
#include "design/kit/SeparatorLine.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace pennafor {

namespace {
/// The room the ring and the pointer's wash keep inside the row.
constexpr QMarginsF kRowRingInset(2, 1, 2, 1);
} // namespace

QRect InsetListRow::content(const QRect& row)
{
    return row.adjusted(kInset, 0, -kInset, 0);
}

void InsetListRow::paintUnder(QPainter& painter, const QStyleOptionViewItem& option, Wash wash)
{
    if (wash == Wash::None)
        return;
    // The ring's shape: under the pointer the row is washed where the keyboard would ring it.
    PointerWash::State state;
    state.enabled = option.state.testFlag(QStyle::State_Enabled);
    state.hovered = option.state.testFlag(QStyle::State_MouseOver);
    state.pressed = option.state.testFlag(QStyle::State_Sunken);
    PointerWash::paint(painter, QRectF(option.rect).marginsRemoved(kRowRingInset), state, option.palette);
}

void InsetListRow::paintOver(QPainter& painter, const QStyleOptionViewItem& option, std::optional<int> separatorFrom)
{
    const QRect& row = option.rect;
    painter.save();
    painter.setOpacity(1.0);
    if (separatorFrom) {
        const int end = content(row).right();
        SeparatorLine::paint(painter, QRect(*separatorFrom, row.bottom(), end - *separatorFrom + 1, 1), option.palette);
    }
    if (option.widget && FocusRing::shows(option))
        FocusRing::paint(painter, QRectF(row).marginsRemoved(kRowRingInset), FocusRing::kRadius, option.widget);
    painter.restore();
}

} // namespace pennafor
