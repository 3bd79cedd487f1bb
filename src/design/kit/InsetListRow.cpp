#include "design/kit/InsetListRow.h"

#include "design/kit/FocusRing.h"
#include "design/kit/SeparatorLine.h"
#include "design/theme/Theme.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace pennafor {

namespace {
/// The ring's corners and its room inside the row.
constexpr qreal kRowRingRadius = 6;
constexpr QMarginsF kRowRingInset(2, 1, 2, 1);
} // namespace

QRect InsetListRow::content(const QRect& row)
{
    return row.adjusted(kInset, 0, -kInset, 0);
}

void InsetListRow::paintUnder(QPainter& painter, const QStyleOptionViewItem& option, Wash wash)
{
    if (wash == Wash::UnderPointer && option.state.testFlag(QStyle::State_MouseOver))
        painter.fillRect(option.rect, Theme::subtleFill().resolve(option.palette));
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
        FocusRing::paint(painter, QRectF(row).marginsRemoved(kRowRingInset), kRowRingRadius, option.widget);
    painter.restore();
}

} // namespace pennafor
