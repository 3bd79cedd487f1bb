#include "design/ProminentButton.h"

#include "design/Symbols.h"

#include <QPainter>

namespace pennafor {

ProminentButton::ProminentButton(const QString& text, ThemeColor tint, QWidget* parent)
    : QPushButton(text, parent)
    , m_tint(std::move(tint))
{ }

namespace {

constexpr int kIconSide = 12;
constexpr int kIconGap = 4;

} // namespace

void ProminentButton::setSymbol(const QString& name)
{
    m_symbol = name;
    setIcon(name.isEmpty() ? QIcon() : Symbols::icon(name));
    updateGeometry();
}

QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int iconWidth = icon().isNull() ? 0 : kIconSide + kIconGap;
    return QSize(metrics.horizontalAdvance(text()) + iconWidth + 24, std::max(24, metrics.height() + 10));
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
    if (icon().isNull()) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // The symbol before the title, the pair centred.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int left = (width() - kIconSide - kIconGap - textWidth) / 2;
    // White like the title, whatever colour the icon was made in.
    const qreal ratio = devicePixelRatioF();
    QPixmap symbol = icon().pixmap(QSize(kIconSide, kIconSide), ratio);
    {
        QPainter tint(&symbol);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(symbol.rect(), Qt::white);
    }
    painter.drawPixmap(QRect(left, (height() - kIconSide) / 2, kIconSide, kIconSide), symbol);
    painter.drawText(QRect(left + kIconSide + kIconGap, 0, textWidth + 1, height()), Qt::AlignVCenter, text());
}

} // namespace pennafor
