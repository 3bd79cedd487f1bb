#include "design/charts/BandedFill.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pennafor {

namespace {

/// Below the raster engine's threshold for handing a fill to its threads (96 spans).
constexpr int kSpansPerFill = 80;

bool whole(qreal v)
{
    return std::abs(v - std::round(v)) < 1e-9;
}

/// Device pixels per logical row when whole logical rows are whole pixel rows.
std::optional<int> pixelsPerRow(const QPainter& p)
{
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || !whole(t.m11()) || t.m11() < 1 || !whole(t.dx())
        || !whole(t.dy()))
        return std::nullopt;
    return int(std::round(t.m11()));
}

/// Fills `path` clipped to the rows [from, to), `rows` at a time.
void fillClipped(
    QPainter& p, const QPainterPath& path, const QRect& columns, int from, int to, int rows, const QColor& colour)
{
    // Without a clip of its own the painter is spared a save per band.
    const bool ownClip = !p.hasClipping();
    for (int y = from; y < to; y += rows) {
        const QRect band(columns.left(), y, columns.width(), std::min(rows, to - y));
        if (ownClip) {
            p.setClipRect(band);
            p.fillPath(path, colour);
        } else {
            p.save();
            p.setClipRect(band, Qt::IntersectClip);
            p.fillPath(path, colour);
            p.restore();
        }
    }
    if (ownClip)
        p.setClipping(false);
}

/// Spans a row of an antialiased shape gives when each side's edge crosses
/// `edgePixels` device pixels: a span a pixel along each edge and one between.
int rowsPerBand(int pixelsPerRow, int edgePixels)
{
    return std::max(1, kSpansPerFill / (pixelsPerRow * (2 * edgePixels + 1)));
}

} // namespace

void fillRoundedRect(QPainter& p, const QRectF& rect, qreal radius, const QColor& colour)
{
    const QRectF r = rect.normalized();
    if (r.isNull())
        return;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    const auto scale = pixelsPerRow(p);
    if (!scale) {
        p.fillPath(path, colour);
        return;
    }
    // The path keeps each radius within half its side.
    const qreal across = std::min(radius, r.width() / 2);
    const qreal along = std::min(radius, r.height() / 2);
    const QRect rows = r.toAlignedRect();
    // The rows clear of the rounded ends.
    const int middleTop = int(std::ceil(r.top() + along));
    const int middleBottom = int(std::floor(r.bottom() - along));
    const int endBand = rowsPerBand(*scale, int(std::ceil(across * *scale)) + 1);
    if (middleBottom <= middleTop) {
        fillClipped(p, path, rows, rows.top(), rows.bottom() + 1, endBand, colour);
        return;
    }
    fillClipped(p, path, rows, rows.top(), middleTop, endBand, colour);
    const int middleBand = rowsPerBand(*scale, 1);
    for (int y = middleTop; y < middleBottom; y += middleBand) {
        QPainterPath band;
        band.addRect(QRectF(r.left(), y, r.width(), std::min(middleBand, middleBottom - y)));
        p.fillPath(band, colour);
    }
    fillClipped(p, path, rows, middleBottom, rows.bottom() + 1, endBand, colour);
}

} // namespace pennafor
