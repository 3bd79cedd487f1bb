/*
 * Draws an icon's glyph centred on a rounded tile, with its measures chosen by size. The static
 * paint() does the drawing both for the widget and for code that has just a painter, such as the
 * event rows, so the two look alike. It sets pen and brush between a save and a restore, so
 * callers keep their own.
 */
#include "design/records/EventIconTile.h"

#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/records/TagIconGlyphs.h"
#include "design/theme/Theme.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

EventIconTile::EventIconTile(const QString& iconID, Size size, QWidget* parent)
    : QWidget(parent)
    , m_iconID(iconID)
    , m_size(size)
{
    hideFromAccessibility(this); // the row's or card's texts say what it stands for
    setFixedSize(sizeHint());
}

void EventIconTile::setIconID(const QString& iconID)
{
    m_iconID = iconID;
    // A repaint is enough, with no new layout, because the tile's size does not depend on the
    // icon.
    update();
}

qreal EventIconTile::tileSide(Size size)
{
    return size == Size::Row ? 20 : 26;
}

qreal EventIconTile::glyphSide(Size size)
{
    return size == Size::Row ? 13 : 16;
}

qreal EventIconTile::cornerRadius(Size size)
{
    return size == Size::Row ? 5 : 7;
}

QRectF EventIconTile::glyphRect(Size size)
{
    // A row gives (20 - 13) / 2 = 3.5 on each side, a card (26 - 16) / 2 = 5.
    const qreal inset = (tileSide(size) - glyphSide(size)) / 2;
    return QRectF(inset, inset, glyphSide(size), glyphSide(size));
}

QSize EventIconTile::sizeHint() const
{
    const int side = int(std::ceil(tileSide(m_size)));
    return QSize(side, side);
}

void EventIconTile::paint(
    QPainter& painter, const QString& iconID, Size size, const QPointF& origin, const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::tagIconTile().resolve(widget));
    painter.drawRoundedRect(
        QRectF(origin, QSizeF(tileSide(size), tileSide(size))), cornerRadius(size), cornerRadius(size));
    TagIconGlyphs::paint(painter, iconID, TagIconGlyphs::Weight::Regular, glyphRect(size).translated(origin),
        Theme::tagIcon().resolve(widget));
    painter.restore();
}

void EventIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, m_iconID, m_size, QPointF(0, 0), this);
}

} // namespace pennafor
