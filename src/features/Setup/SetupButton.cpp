/*
 * Paints a filled button with a title and a symbol, replacing the platform's drawing altogether.
 * The size chosen at construction decides font, padding, height, corner radius and the side of the
 * symbol. sizeHint() and paintEvent() share symbolSide() and symbolGap, so the room asked for
 * matches what is drawn.
 */
#include "features/Setup/SetupButton.h"

#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/Typography.h"

#include <QPainter>

namespace pennafor {

namespace {
// Used in both the width asked for and the drawing; the two must agree.
constexpr qreal symbolGap = 6;
}

SetupButton::SetupButton(const QString& text, QString symbol, Size size, QWidget* parent)
    : QPushButton(text, parent)
    , m_symbol(std::move(symbol))
    , m_size(size)
{
    setFont(
        size == Size::Large ? Typography::systemFont(13, QFont::Medium) : Typography::systemFont(11, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

qreal SetupButton::symbolSide() const
{
    return m_size == Size::Large ? 13 : 11;
}

QSize SetupButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int padding = m_size == Size::Large ? 32 : 18;
    const int height = m_size == Size::Large ? 32 : 22;
    // For a title 100 wide, Large asks for 100 + 19 + 32 = 151 by 32, and Small for 100 + 17 + 18
    // = 135 by 22.
    return QSize(metrics.horizontalAdvance(text()) + int(symbolSide() + symbolGap) + padding, height);
}

void SetupButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::accent().resolve(this);
    if (isDown())
        fill = fill.darker(120);
    if (!isEnabled())
        fill.setAlphaF(0.45f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = m_size == Size::Large ? 7 : 5;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (hasFocus()) {
        // Derived from the final fill, so the focus ring also follows the pressed shade.
        painter.setPen(QPen(fill.lighter(140), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
    }

    const QFontMetricsF metrics(font());
    const qreal side = symbolSide();
    const qreal width = metrics.horizontalAdvance(text()) + symbolGap + side;
    // Centres title and symbol together: 119 of content in 151 starts at 16. Content too wide
    // starts at 0, so its beginning stays visible.
    qreal x = (width < rect().width() ? (rect().width() - width) / 2 : 0);
    const qreal top = (rect().height() - side) / 2;
    const QColor ink = Qt::white;
    painter.setFont(font());
    painter.setPen(ink);
    if (m_size == Size::Small) {
        Symbols::paint(painter, m_symbol, QRectF(x, top, side, side), ink);
        x += side + symbolGap;
        painter.drawText(
            QRectF(x, 0, metrics.horizontalAdvance(text()) + 1, rect().height()), Qt::AlignVCenter, text());
    } else {
        painter.drawText(
            QRectF(x, 0, metrics.horizontalAdvance(text()) + 1, rect().height()), Qt::AlignVCenter, text());
        x += metrics.horizontalAdvance(text()) + symbolGap;
        Symbols::paint(painter, m_symbol, QRectF(x, top, side, side), ink);
    }
}

} // namespace pennafor
