#include "design/TokenLabel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace pennafor {

TokenLabel::TokenLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , m_color(std::move(color))
{
    // Text from the service or another member is never read as markup; a
    // caller that builds rich text on purpose asks for it.
    setTextFormat(Qt::PlainText);
    setFont(font);
    // Inside a button a label would otherwise draw in the button text colour.
    setForegroundRole(QPalette::WindowText);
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

bool TokenLabel::event(QEvent* event)
{
    // A new parent brings a new surrounding palette.
    if (event->type() == QEvent::ParentChange)
        applyColor();
    return QLabel::event(event);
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
    // Resolved against the surrounding palette: tokens derived from the text colour must not
    // see the colour this label set on itself.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor color = m_color.resolve(around);
    QPalette p = palette();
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
