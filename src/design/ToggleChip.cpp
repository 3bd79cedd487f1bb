#include "design/ToggleChip.h"

#include "design/Theme.h"
#include "design/Typography.h"

#include <QPainter>

namespace pennafor {

ToggleChip::ToggleChip(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFont(Typography::systemFont(12));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize ToggleChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(text()) + 24, metrics.height() + 10 };
}

void ToggleChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = Theme::accent().resolve(this);
    QColor fill = isChecked() ? accent : Theme::contentBackground().resolve(this);
    if (m_hovered && isEnabled())
        fill = isChecked() ? fill.lighter(110) : Theme::subtleFill().resolve(this);
    painter.setBrush(fill);
    painter.setPen(QPen(isChecked() ? accent : Theme::separator().resolve(this), 1));
    painter.drawRoundedRect(box, 6, 6);
    // Only after keyboard navigation, as the platform styles do.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }
    QColor ink = isChecked() ? QColor(Qt::white) : Theme::label().resolve(this);
    if (!isEnabled())
        ink.setAlphaF(0.45);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ToggleChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace pennafor
