#include "design/SectionCard.h"

#include "design/Theme.h"

#include <QPainter>

namespace pennafor {

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::separator().resolve(this), 1));
    p.setBrush(Theme::contentBackground().resolve(this));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace pennafor
