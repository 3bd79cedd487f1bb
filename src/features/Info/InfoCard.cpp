#include "features/Info/InfoCard.h"

#include "design/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace pennafor {

InfoCard::InfoCard(Style style, QWidget* parent)
    : QFrame(parent)
    , m_style(style)
{ }

void InfoCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_style == Style::Outlined ? 12 : 10;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, Theme::contentBackground().resolve(this));
    if (m_style == Style::Outlined) {
        QColor line = Theme::separator().resolve(this);
        line.setAlphaF(line.alphaF() * 0.6);
        p.setPen(QPen(line, 1));
        p.drawPath(path);
    }
}

} // namespace pennafor
