#include "design/kit/FocusRing.h"

#include "design/theme/Theme.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace pennafor {

bool FocusRing::shows(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool FocusRing::shows(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

void FocusRing::paint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget,
    const std::optional<ThemeColor>& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.value_or(Theme::accent()).resolve(widget), 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF inside = shape.adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(inside, std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
    painter.restore();
}

void FocusRing::paintTint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget)
{
    QColor tint = Theme::accent().resolve(widget);
    tint.setAlphaF(0.16f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(shape, radius, radius);
    painter.restore();
}

} // namespace pennafor
