#include "design/charts/DonutView.h"

#include "design/Theme.h"
#include "design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pennafor {

DonutView::DonutView(QList<Slice> slices, QString centerValue, QString centerLabel, QWidget* parent)
    : QWidget(parent)
    , m_slices(std::move(slices))
    , m_centerValue(std::move(centerValue))
    , m_centerLabel(std::move(centerLabel))
{
    setFixedSize(190, 190);
}

QList<double> DonutView::sweeps() const
{
    double total = 0;
    for (const auto& s : m_slices)
        total += std::max(0.0, s.value);
    QList<double> out;
    if (!(total > 0) || !std::isfinite(total))
        return out;
    for (const auto& s : m_slices)
        out.append(360.0 * std::max(0.0, s.value) / total);
    return out;
}

void DonutView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = outer.width() / 2;
    const qreal hole = radius * 0.68;
    const QRectF inner(outer.center() - QPointF(hole, hole), QSizeF(hole * 2, hole * 2));
    const auto angles = sweeps();
    const qreal gapDegrees = m_slices.size() > 1 ? qRadiansToDegrees(1.2 / radius) : 0;
    double start = 90; // from the top, clockwise
    for (qsizetype i = 0; i < angles.size(); ++i) {
        const double sweep = angles[i];
        if (sweep <= 0)
            continue;
        const double drawn = std::max(0.0, sweep - gapDegrees);
        QPainterPath sector;
        sector.arcMoveTo(outer, start - gapDegrees / 2);
        sector.arcTo(outer, start - gapDegrees / 2, -drawn);
        sector.arcTo(inner, start - gapDegrees / 2 - drawn, drawn);
        sector.closeSubpath();
        p.fillPath(sector, m_slices[i].color.resolve(this));
        start -= sweep;
    }
    QFont valueFont = Typography::systemFont(14, QFont::DemiBold);
    const qreal maxWidth = 110;
    const qreal width = QFontMetricsF(valueFont).horizontalAdvance(m_centerValue);
    if (width > maxWidth)
        valueFont.setPixelSize(std::max(1, int(valueFont.pixelSize() * std::max(0.6, maxWidth / width))));
    p.setFont(valueFont);
    p.setPen(Theme::label().resolve(this));
    const QPointF c = outer.center();
    p.drawText(QRectF(c.x() - maxWidth / 2, c.y() - 16, maxWidth, 20), Qt::AlignCenter, m_centerValue);
    p.setFont(Typography::systemFont(9, QFont::Medium));
    p.setPen(Theme::tertiaryLabel().resolve(this));
    p.drawText(QRectF(c.x() - maxWidth / 2, c.y() + 4, maxWidth, 14), Qt::AlignCenter, m_centerLabel.toUpper());
}

} // namespace pennafor
