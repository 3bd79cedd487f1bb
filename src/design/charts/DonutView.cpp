/*
 * Turns a list of slices into a ring chart and into the readings a screen reader gets for it. The
 * values become angles in sweeps(), the angles become paths in sectors(), and both paintEvent()
 * and readingRect() take their shapes from there, so the area reported for a slice is the area
 * painted. Sweeps and sectors run parallel to the slices by index, or are empty when there is no
 * usable total. Both setters compare first, then store, repaint and tell accessibility, in that
 * order.
 */
#include "design/charts/DonutView.h"

#include "design/keyboard/SpokenRow.h"
#include "design/theme/FigureFit.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pennafor {

namespace {
constexpr qreal kCornerRadius = 3;
} // namespace

DonutView::DonutView(QList<Slice> slices, QString centerValue, QString centerLabel, QWidget* parent)
    : QWidget(parent)
    , m_slices(std::move(slices))
    , m_centerValue(std::move(centerValue))
    , m_centerLabel(std::move(centerLabel))
{
    // With one unit taken off each side this makes the ring 188 across: an outer radius of 94 and
    // a hole of about 63.9.
    setFixedSize(190, 190);
    installAccessibleFactory<DonutView, ChartAccessible>();
}

QString DonutView::reading(int index) const
{
    if (index < 0 || index >= m_slices.size())
        return {};
    // Its label and value; the share is the legend's to tell, in the report's own figures.
    const Slice& slice = m_slices[index];
    return titled({ { slice.label, number(slice.value) } });
}

QRect DonutView::readingRect(int index) const
{
    // Checked against the paths and not the slices, because sectors() is empty when the values
    // have no usable total. A slice without a share has an empty path and so an empty rectangle.
    const auto paths = sectors();
    return index >= 0 && index < paths.size() ? paths[index].boundingRect().toAlignedRect() : QRect();
}

QString DonutView::summary() const
{
    return spokenRow({ m_centerValue, m_centerLabel });
}

QList<QPainterPath> DonutView::sectors() const
{
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = outer.width() / 2;
    const qreal hole = radius * 0.68;
    const auto angles = sweeps();
    // The gap is an angle that spans 1.2 on the outer edge: at radius 94 about 0.73 degrees. A
    // lone slice gets none, so its sweep stays at 360 and sector() closes it into a whole ring.
    const qreal gapDegrees = m_slices.size() > 1 ? qRadiansToDegrees(1.2 / radius) : 0;
    QList<QPainterPath> paths;
    double start = 90; // from the top, clockwise
    for (const double sweep : angles) {
        if (sweep <= 0) {
            // The empty path holds the slice's place: paintEvent() and readingRect() look up
            // slices and paths by the same index.
            paths.append(QPainterPath());
            continue;
        }
        // Half the gap comes off each end, while the start moves on by the full sweep, so gaps do
        // not add up around the ring. A sweep of 90 from the top is drawn from about 89.6 down to
        // 0.4 degrees.
        const double drawn = std::max(0.0, sweep - gapDegrees);
        paths.append(sector(outer.center(), radius, hole, start - gapDegrees / 2, drawn, kCornerRadius));
        start -= sweep;
    }
    return paths;
}

void DonutView::setSlices(QList<Slice> slices)
{
    const auto same = [](const Slice& a, const Slice& b) {
        // All four fields count, since the label is read aloud even where the drawing would stay
        // the same.
        return a.id == b.id && a.label == b.label && a.value == b.value && a.color.looksLike(b.color);
    };
    if (std::equal(slices.cbegin(), slices.cend(), m_slices.cbegin(), m_slices.cend(), same))
        return;
    m_slices = std::move(slices);
    update();
    ChartAccessible::valuesChanged(this);
}

void DonutView::setCenter(QString centerValue, QString centerLabel)
{
    if (centerValue == m_centerValue && centerLabel == m_centerLabel)
        return;
    m_centerValue = std::move(centerValue);
    m_centerLabel = std::move(centerLabel);
    update();
    ChartAccessible::valuesChanged(this);
}

QList<double> DonutView::sweeps() const
{
    // Negative values count as zero, both in the total and in the share. Values 3, 1 and -2 add up
    // to 4 and give 270, 90 and 0 degrees.
    double total = 0;
    for (const auto& s : m_slices)
        total += std::max(0.0, s.value);
    QList<double> out;
    // A zero total would divide by zero below. An infinite one, which large finite values can also
    // add up to, would give no meaningful shares.
    if (!(total > 0) || !std::isfinite(total))
        return out;
    for (const auto& s : m_slices)
        out.append(360.0 * std::max(0.0, s.value) / total);
    return out;
}

namespace {

QPointF polar(QPointF centre, qreal radians, qreal radius)
{
    // The y term is subtracted because widget coordinates grow downwards, while the angles here
    // grow counter-clockwise, as QPainterPath counts them.
    return { centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians) };
}

qreal degreesOf(QPointF from, QPointF to)
{
    return qRadiansToDegrees(std::atan2(from.y() - to.y(), to.x() - from.x()));
}

/// A quarter-ish turn of a corner's circle from the path's current point to `to`.
void cornerTo(QPainterPath& path, QPointF centre, qreal radius, QPointF to)
{
    // The path must already stand on the corner's circle, as the arc's start angle is read from
    // its current position; elsewhere arcTo() would first draw a line to the arc.
    const qreal from = degreesOf(centre, path.currentPosition());
    qreal sweep = degreesOf(centre, to) - from;
    // Brings the turn above -180 and up to 180, so the arc takes the short way round. From 170 to
    // -170 the raw difference is -340, which becomes 20.
    while (sweep > 180)
        sweep -= 360;
    while (sweep <= -180)
        sweep += 360;
    path.arcTo(QRectF(centre - QPointF(radius, radius), QSizeF(radius * 2, radius * 2)), from, sweep);
}

} // namespace

QPainterPath DonutView::sector(
    QPointF centre, qreal outer, qreal inner, qreal startDegrees, qreal sweepDegrees, qreal corner)
{
    QPainterPath path;
    const QRectF outerRect(centre - QPointF(outer, outer), QSizeF(outer * 2, outer * 2));
    const QRectF innerRect(centre - QPointF(inner, inner), QSizeF(inner * 2, inner * 2));
    if (sweepDegrees >= 360) {
        // A whole ring has no corners.
        path.addEllipse(outerRect);
        // Under the path's default odd-even fill the inner ellipse cuts the hole out of the outer
        // one.
        path.addEllipse(innerRect);
        return path;
    }
    // The corner's circle touches the radial edge and the arc; a thin sector
    // gets a smaller one, so that its two corners on each arc meet at most.
    const qreal half = qDegreesToRadians(sweepDegrees) / 2;
    qreal r = std::min(corner, (outer - inner) / 2);
    // A corner circle fits while its angle from the radial edge is at most half the sweep, which
    // gives one limit for each arc. For a sweep of 4 degrees at radii 94 and 63.9 they are about
    // 3.17 and 2.31, so a corner of 3 shrinks to 2.31. From a half sweep of 90 degrees on the
    // limits are skipped; at exactly 90 the inner one would divide by zero.
    if (half < std::numbers::pi / 2) {
        const qreal sine = std::sin(half);
        r = std::min({ r, outer * sine / (1 + sine), inner * sine / (1 - sine) });
    }
    const qreal s = qDegreesToRadians(startDegrees);
    const qreal e = s - 2 * half;
    // With next to no corner left, the sector is drawn with plain edges; the second arcTo() adds
    // the line between the arcs itself.
    if (r < 0.01) {
        path.arcMoveTo(outerRect, startDegrees);
        path.arcTo(outerRect, startDegrees, -sweepDegrees);
        path.arcTo(innerRect, startDegrees - sweepDegrees, sweepDegrees);
        path.closeSubpath();
        return path;
    }
    // The turns are the angles between a radial edge and the corner circles' centres, and the
    // lengths below are how far out those circles touch the edge. With a corner of 3 on radius 94
    // that is about 1.9 degrees and 90.95.
    const qreal outerTurn = std::asin(r / (outer - r));
    const qreal innerTurn = std::asin(r / (inner + r));
    const qreal outerAlong = std::sqrt((outer - r) * (outer - r) - r * r);
    const qreal innerAlong = std::sqrt((inner + r) * (inner + r) - r * r);
    // The outline runs clockwise along the outer arc, in along the end edge, back along the inner
    // arc, and closes along the start edge. The order matters, since each corner starts from where
    // the previous step ended.
    path.moveTo(polar(centre, s, outerAlong));
    cornerTo(path, polar(centre, s - outerTurn, outer - r), r, polar(centre, s - outerTurn, outer));
    path.arcTo(outerRect, qRadiansToDegrees(s - outerTurn), -qRadiansToDegrees(2 * half - 2 * outerTurn));
    cornerTo(path, polar(centre, e + outerTurn, outer - r), r, polar(centre, e, outerAlong));
    path.lineTo(polar(centre, e, innerAlong));
    cornerTo(path, polar(centre, e + innerTurn, inner + r), r, polar(centre, e + innerTurn, inner));
    path.arcTo(innerRect, qRadiansToDegrees(e + innerTurn), qRadiansToDegrees(2 * half - 2 * innerTurn));
    cornerTo(path, polar(centre, s - innerTurn, inner + r), r, polar(centre, s, innerAlong));
    path.closeSubpath();
    return path;
}

void DonutView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const auto paths = sectors();
    // With no usable total there are no paths, so only the centre's texts are drawn.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!paths[i].isEmpty())
            p.fillPath(paths[i], m_slices[i].color.resolve(this));
    }
    const qreal maxWidth = 110;
    // Shrunk down to 60 % where it is too wide, and cut with "…" only where
    // even that is.
    const FigureFit fit(0.6);
    const FigureFit::Shown value = fit.shown(m_centerValue, Typography::systemFont(14, QFont::DemiBold), int(maxWidth));
    p.setFont(value.font);
    p.setPen(Theme::label().resolve(this));
    const QPointF c = outer.center();
    // The figure takes the 20 units down to 4 below the middle and the caption the 14 after that.
    // The farthest corner of these boxes is about 57.9 from the middle, inside the hole's 63.9.
    p.drawText(
        QRectF(c.x() - maxWidth / 2, c.y() - 16, maxWidth, 20), Qt::AlignCenter | Qt::TextSingleLine, value.text);
    p.setFont(Typography::systemFont(9, QFont::Medium));
    p.setPen(Theme::tertiaryLabel().resolve(this));
    p.drawText(QRectF(c.x() - maxWidth / 2, c.y() + 4, maxWidth, 14), Qt::AlignCenter, m_centerLabel.toUpper());
}

} // namespace pennafor
