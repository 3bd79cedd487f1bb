#include "design/ProminentButton.h"

#include <QPainter>

namespace pennafor {

ProminentButton::ProminentButton(const QString& text, ThemeColor tint, QWidget* parent)
    : QPushButton(text, parent)
    , m_tint(std::move(tint))
{ }

QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 24, std::max(24, metrics.height() + 10));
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
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pennafor
