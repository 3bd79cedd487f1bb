#include "design/charts/ValueAxis.h"

#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pennafor::ValueAxis {

namespace {
QFont tickFont()
{
    return Typography::systemFont(9);
}

/// The fewest decimals, `least` or more, at which `number` reads back as
/// itself (a step's multiple may carry a trace of binary noise: 3 × 0.1).
int decimalsFor(double number, int least)
{
    constexpr int most = 12;
    for (int decimals = least; decimals < most; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        if (std::abs(std::round(number * scale) / scale - number) <= 1e-9 * std::abs(number))
            return decimals;
    }
    return most;
}
} // namespace

QList<double> ticks(double low, double high, int wanted)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || wanted < 1)
        return { 0, 1 };
    const double raw = (high - low) / wanted;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double f : { 1.0, 2.0, 2.5, 5.0, 10.0 }) {
        if (f * magnitude >= raw) {
            step = f * magnitude;
            break;
        }
    }
    // Counted in whole steps, so that zero is exactly zero.
    const double first = std::floor(low / step);
    QList<double> out;
    for (double k = first; out.size() < 50; ++k) {
        const double v = k * step;
        out.append(v == 0 ? 0.0 : v);
        if (v >= high)
            break;
    }
    return out;
}

QString tickText(double v)
{
    // Thousands and beyond in their own unit, so that a tick stays a few
    // characters long: whole numbers, one decimal under ten of a unit, and
    // more only where the tick has them (-2.5, 12.5k, 0.25), so that every
    // text reads back as its tick and no two ticks of an axis read alike.
    const std::pair<double, const char*> units[] = { { 1e12, "T" }, { 1e9, "B" }, { 1e6, "M" }, { 1e3, "k" } };
    for (const auto& [size, unit] : units) {
        if (std::abs(v) >= size) {
            const double inUnit = v / size;
            return QLocale().toString(inUnit, 'f', decimalsFor(inUnit, std::abs(v) >= 10 * size ? 0 : 1))
                + QLatin1String(unit);
        }
    }
    return QLocale().toString(v, 'f', decimalsFor(v, 0));
}

qreal textWidth(const QList<double>& ticks)
{
    const QFontMetricsF metrics(tickFont());
    qreal widest = 0;
    for (double v : ticks)
        widest = std::max(widest, metrics.horizontalAdvance(tickText(v)));
    return widest;
}

qreal yOf(double value, const QRectF& plot, const QList<double>& ticks)
{
    const double low = ticks.isEmpty() ? 0 : ticks.first();
    const double high = ticks.isEmpty() ? 1 : ticks.last();
    return plot.bottom() - (value - low) / (high - low) * plot.height();
}

void paint(QPainter& p, const QRectF& plot, const QList<double>& ticks, qreal bandLeft, const QWidget* host)
{
    p.save();
    p.setFont(tickFont());
    const QColor grid = Theme::separator().resolve(host);
    const QColor text = Theme::tertiaryLabel().resolve(host);
    for (double v : ticks) {
        const qreal y = yOf(v, plot, ticks);
        p.setPen(QPen(grid, 0.5));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(text);
        p.drawText(
            QRectF(bandLeft, y - 7, plot.left() - 6 - bandLeft, 14), Qt::AlignRight | Qt::AlignVCenter, tickText(v));
    }
    p.restore();
}

} // namespace pennafor::ValueAxis
