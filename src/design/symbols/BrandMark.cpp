/*
 * Strokes the mark as two bent lines that meet at one point, on a grid of 520 by 434 units. The
 * static paint() does the drawing for any painter, and the widget calls it with its own size and
 * optional single colour.
 */
#include "design/symbols/BrandMark.h"

#include "design/theme/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pennafor {

namespace {

constexpr qreal boxWidth = 520;
constexpr qreal boxHeight = 434;

} // namespace

BrandMark::BrandMark(qreal size, std::optional<QColor> monochrome, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_monochrome(std::move(monochrome))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Pennafor"));
    setFixedSize(sizeHint());
}

QSize BrandMark::sizeHint() const
{
    return QSize(int(std::ceil(m_size)), int(std::ceil(m_size * boxHeight / boxWidth)));
}

qreal BrandMark::heightFor(qreal width)
{
    return width * boxHeight / boxWidth;
}

qreal BrandMark::lineWidth(qreal width)
{
    return 72 * width / boxWidth;
}

void BrandMark::paint(QPainter& painter, const QRectF& rect, const std::optional<QColor>& monochrome)
{
    // The smaller ratio keeps the proportions: a 260 by 300 rectangle gives a scale of 0.5, with
    // the spare height left below.
    const qreal s = std::min(rect.width() / boxWidth, rect.height() / boxHeight);
    QPen pen(Qt::black, 72 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);

    auto arm = [&](std::initializer_list<QPointF> points, const QColor& color) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& p : points) {
            const QPointF at = rect.topLeft() + p * s;
            if (first)
                path.moveTo(at);
            else
                path.lineTo(at);
            first = false;
        }
        pen.setColor(monochrome.value_or(color));
        painter.strokePath(path, pen);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outermost points lie 36 units inside the box, half the 72-unit stroke, so the round ends
    // just reach its edges: 398 + 36 = 434.
    arm({ { 36, 36 }, { 161, 398 }, { 260, 173 } }, Palette::g400());
    // Drawn second, so it covers the first arm where both meet at (260, 173).
    arm({ { 260, 173 }, { 359, 398 }, { 484, 36 } }, Palette::bl500());
    painter.restore();
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size * boxHeight / boxWidth), m_monochrome);
}

} // namespace pennafor
