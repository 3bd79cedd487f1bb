#include "design/kit/SectionCard.h"

#include "design/theme/Theme.h"

#include <QPainter>

namespace pennafor {

SectionCard::SectionCard(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void SectionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill stays inside the border, so the border lies on what is behind
    // the card as a divider does.
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::contentBackground().resolve(this));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    p.setPen(QPen(Theme::separator().resolve(this), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
}

} // namespace pennafor
