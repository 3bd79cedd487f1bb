#include "design/TokenLabel.h"

#include <QEvent>
#include <QPainter>

namespace pennafor {

TokenLabel::TokenLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , m_color(std::move(color))
{
    setFont(font);
    applyColor();
}

void TokenLabel::setColor(ThemeColor color)
{
    m_color = std::move(color);
    applyColor();
}

void TokenLabel::setElided(bool elided)
{
    m_elided = elided;
    setWordWrap(false);
    updateGeometry();
    update();
}

QSize TokenLabel::minimumSizeHint() const
{
    if (!m_elided)
        return QLabel::minimumSizeHint();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + 4, QLabel::minimumSizeHint().height());
}

void TokenLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
    QLabel::changeEvent(event);
}

void TokenLabel::applyColor()
{
    m_applying = true;
    QPalette p = palette();
    const QColor color = m_color.resolve(p);
    if (color.isValid()) {
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }
    m_applying = false;
}

void TokenLabel::paintEvent(QPaintEvent* event)
{
    if (!m_elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    painter.drawText(
        area, int(alignment() | Qt::TextSingleLine), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace pennafor
