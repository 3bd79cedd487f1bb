/*
 * Paints a small tinted label whose size comes entirely from its text: the upper-cased string made
 * in the constructor is what gets measured, drawn and given to assistive technology.
 */
#include "design/kit/StatusBadge.h"

#include "design/keyboard/StaticTextAccessible.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QPainter>

namespace pennafor {

StatusBadge::StatusBadge(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text.toUpper())
{
    setFont(Typography::systemFont(8, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    readAsStaticText(this, m_text);
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 4 pixels at each side and 1 above and below: text 30 wide and 10 high gives 38 by 12.
    return QSize(metrics.horizontalAdvance(m_text) + 8, metrics.height() + 2);
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::warning().resolve(this);
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setPen(Theme::warning().resolve(this));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace pennafor
