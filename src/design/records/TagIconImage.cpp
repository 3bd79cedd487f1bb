/*
 * Draws one tag glyph in a fixed square widget. The id, size and weight are set once at
 * construction, while the colour is kept as a token and resolved against this widget at each
 * paint.
 */
#include "design/records/TagIconImage.h"

#include "design/keyboard/HiddenFromAccessibility.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

TagIconImage::TagIconImage(const QString& id, qreal size, TagIconGlyphs::Weight weight, QWidget* parent)
    : QWidget(parent)
    , m_id(id)
    , m_size(size)
    , m_weight(weight)
    , m_color(paletteColor(QPalette::WindowText))
{
    // The tag's or event's name beside it says what it stands for.
    hideFromAccessibility(this);
    setFixedSize(sizeHint());
}

void TagIconImage::setColor(ThemeColor color)
{
    m_color = std::move(color);
    update();
}

QSize TagIconImage::sizeHint() const
{
    // Rounded up so that a fractional size is not clipped: 11.5 gives 12.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void TagIconImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TagIconGlyphs::paint(painter, m_id, m_weight, QRectF(0, 0, m_size, m_size), m_color.resolve(this));
}

} // namespace pennafor
