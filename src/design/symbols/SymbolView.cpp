/*
 * A fixed-size widget that paints one named symbol through Symbols::paint, resolving its colour
 * token at each paint so that a palette switch needs no call here.
 */
#include "design/symbols/SymbolView.h"

#include "design/symbols/Symbols.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

SymbolView::SymbolView(const QString& name, ThemeColor color, qreal side, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(std::move(color))
    , m_side(side)
{
    setFixedSize(sizeHint());
}

void SymbolView::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void SymbolView::setColor(ThemeColor color)
{
    if (color.looksLike(m_color))
        return;
    m_color = std::move(color);
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so that a fractional side is not cut off: 12.5 gives a 13 pixel widget with the
    // symbol in its top-left 12.5.
    const int side = int(std::ceil(m_side));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, m_name, QRectF(0, 0, m_side, m_side), m_color.resolve(this));
}

} // namespace pennafor
