/*
 * Paints the four-coloured sign-in mark from path data held as constants. The static paint()
 * parses and fills each path in turn and can draw into any painter; the widget adds a fixed square
 * size and the faded look when disabled.
 */
#include "design/symbols/GoogleMark.h"

#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/symbols/SVGPath.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/ThemeColor.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

namespace {

// One filled shape: its SVG path data, and its colour as the number given to rgbColor().
struct Stroke {
    const char16_t* path;
    quint32 color;
};

// The published sign-in mark on its 48-unit grid: upper arc, right bar, left arc, lower arc.
constexpr Stroke strokes[] = {
    { u"M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 "
      u"6.19C12.43 13.72 17.74 9.5 24 9.5z",
        0xEA4335 },
    { u"M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 "
      u"7.09-10.36 7.09-17.65z",
        0x4285F4 },
    { u"M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 "
      u"7.54 2.56 10.78l7.97-6.19z",
        0xFBBC05 },
    { u"M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 "
      u"6.19C6.51 42.62 14.62 48 24 48z",
        0x34A853 },
};

} // namespace

GoogleMark::GoogleMark(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    hideFromAccessibility(this); // the button that holds it carries the text
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
}

QSize GoogleMark::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void GoogleMark::paint(QPainter& painter, const QRectF& rect)
{
    // The shorter side decides the scale: a 24 by 40 rectangle gives 0.5, and the mark sits at its
    // top.
    const qreal s = std::min(rect.width(), rect.height()) / 48.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Moving before scaling keeps the offset in the caller's units; the other way round it would
    // be scaled too.
    painter.translate(rect.topLeft());
    painter.scale(s, s);
    for (const Stroke& stroke : strokes) {
        QPainterPath path = SVGPath::parse(QStringView(stroke.path));
        // QPainterPath fills by the odd-even rule unless told otherwise, while SVG defaults to
        // nonzero winding.
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, rgbColor(stroke.color));
    }
    painter.restore();
}

void GoogleMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Faded with the title beside it while its button cannot be used.
    if (!isEnabled())
        painter.setOpacity(DisabledLook::kOpacity);
    // paint() leaves the opacity alone, so a fade set above applies to all four shapes.
    paint(painter, QRectF(0, 0, m_size, m_size));
}

} // namespace pennafor
