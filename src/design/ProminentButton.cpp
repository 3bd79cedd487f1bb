#include "design/ProminentButton.h"

#include "design/Symbols.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

ProminentButton::ProminentButton(const QString& text, ThemeColor tint, QWidget* parent)
    : QPushButton(text, parent)
    , m_tint(std::move(tint))
{ }

namespace {
constexpr qreal kSymbolGap = 5;
} // namespace

void ProminentButton::setSymbol(const QString& name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

qreal ProminentButton::symbolSide() const
{
    return m_symbol.isEmpty() ? 0 : std::round(QFontMetricsF(font()).capHeight() + 2);
}

QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const qreal symbol = m_symbol.isEmpty() ? 0 : symbolSide() + kSymbolGap;
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + symbol)) + 24, std::max(24, metrics.height() + 10));
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_tint.resolve(this);
    if (isDown())
        fill = fill.darker(120);
    if (!isEnabled())
        fill.setAlphaF(0.45f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (hasFocus()) {
        painter.setPen(QPen(fill.lighter(140), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    painter.setPen(Qt::white);
    if (m_symbol.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // The symbol leads the text; the two are centred together.
    const qreal side = symbolSide();
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal left = (width() - side - kSymbolGap - textWidth) / 2;
    Symbols::paint(painter, m_symbol, QRectF(left, (height() - side) / 2, side, side), Qt::white);
    painter.drawText(QRectF(left + side + kSymbolGap, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
        text());
}

} // namespace pennafor
