#include "features/Charts/BarChart.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "design/BandedFill.h"
#include "design/CellClip.h"
#include "design/Theme.h"
#include "design/Typography.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {
constexpr qreal kAxisWidth = 44;
constexpr qreal kLabelHeight = 16;
constexpr qreal kNameWidth = 90;

QString tickText(double v)
{
    // Thousands and beyond in their own unit, so that a tick stays a few characters long.
    const std::pair<double, const char*> units[] = { { 1e12, "T" }, { 1e9, "B" }, { 1e6, "M" }, { 1e3, "k" } };
    for (const auto& [size, unit] : units) {
        if (std::abs(v) >= size)
            return QLocale().toString(v / size, 'f', std::abs(v) >= 10 * size ? 0 : 1) + QLatin1String(unit);
    }
    return QLocale().toString(v, 'f', 0);
}
} // namespace

BarChart::BarChart(QList<Group> groups, Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_groups(std::move(groups))
    , m_orientation(orientation)
{
    setMinimumHeight(60);
}

QList<double> BarChart::ticks(double max, int wanted)
{
    if (!(max > 0) || !std::isfinite(max))
        return { 0, 1 };
    const double raw = max / wanted;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double f : { 1.0, 2.0, 2.5, 5.0, 10.0 }) {
        if (f * magnitude >= raw) {
            step = f * magnitude;
            break;
        }
    }
    QList<double> out;
    for (double v = 0; out.size() < 50; v += step) {
        out.append(v);
        if (v >= max)
            break;
    }
    return out;
}

int BarChart::labelStride(int count, double available, double labelWidth)
{
    if (count <= 0 || labelWidth <= 0)
        return 1;
    const int fits = std::max(1, int(available / (labelWidth + 6)));
    return std::max(1, int(std::ceil(double(count) / fits)));
}

double BarChart::maxValue() const
{
    double max = 0;
    for (const auto& g : m_groups)
        for (const auto& b : g.bars)
            if (std::isfinite(b.value))
                max = std::max(max, std::abs(b.value));
    return max;
}

QFont BarChart::annotationFont()
{
    return Typography::systemFont(10);
}

QRectF BarChart::plotArea() const
{
    if (m_orientation == Orientation::Horizontal)
        return QRectF(rect()).adjusted(kNameWidth, 2, -40, -kLabelHeight);
    return QRectF(rect()).adjusted(axisWidth(), 6, -4, -kLabelHeight);
}

qreal BarChart::axisWidth() const
{
    // Room for the widest tick, so that large values show whole beside the plot,
    // though never more than a third of the chart.
    const QFontMetricsF metrics(Typography::systemFont(9));
    qreal widest = 0;
    for (double v : ticks(maxValue()))
        widest = std::max(widest, metrics.horizontalAdvance(tickText(v)));
    return std::clamp(std::ceil(widest) + 6, kAxisWidth, std::max(kAxisWidth, width() / 3.0));
}

void BarChart::setBarRatio(qreal ratio)
{
    m_barRatio = std::max<qreal>(0, ratio);
    update();
}

QRectF BarChart::barRect(qsizetype group, qsizetype bar) const
{
    return barRect(group, bar, plotArea(), ticks(maxValue()).last());
}

QRectF BarChart::barRect(qsizetype group, qsizetype bar, const QRectF& area, double top) const
{
    if (group < 0 || group >= m_groups.size() || bar < 0 || bar >= m_groups[group].bars.size())
        return {};
    const bool vertical = m_orientation == Orientation::Vertical;
    const double band = (vertical ? area.width() : area.height()) / m_groups.size();
    const double start = (vertical ? area.left() : area.top()) + group * band;
    const qsizetype n = m_groups[group].bars.size();
    double barWidth = 0;
    double inset = 0;
    if (m_barRatio > 0) {
        barWidth = band * m_barRatio;
    } else {
        barWidth = band * (n > 1 ? 0.72 : 0.6) / n;
        inset = 1;
    }
    const double offset = (band - barWidth * n) / 2;
    const double across = start + offset + bar * barWidth + inset;
    const double thickness = std::max(0.0, barWidth - 2 * inset);
    const double value = m_groups[group].bars[bar].value;
    const double length = std::isfinite(value) ? std::abs(value) / top : 0;
    if (vertical) {
        const double h = length * area.height();
        return { across, area.bottom() - h, thickness, h };
    }
    return { area.left(), across, length * area.width(), thickness };
}

int BarChart::groupAt(QPointF point) const
{
    const QRectF area = plotArea();
    if (m_groups.isEmpty() || !area.adjusted(0, 0, 0, kLabelHeight).contains(point))
        return -1;
    const double along = m_orientation == Orientation::Vertical ? (point.x() - area.left()) / area.width()
                                                                : (point.y() - area.top()) / area.height();
    const int index = int(along * m_groups.size());
    return index >= 0 && index < m_groups.size() ? index : -1;
}

void BarChart::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = groupAt(event->position());
    if (index >= 0)
        Q_EMIT groupClicked(index);
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea();
    const auto tickValues = ticks(maxValue());
    const double top = tickValues.last();
    const QFont small = Typography::systemFont(9);
    p.setFont(small);
    const QColor grid = Theme::separator().resolve(this);
    const QColor text = Theme::tertiaryLabel().resolve(this);
    const bool vertical = m_orientation == Orientation::Vertical;
    for (double v : tickValues) {
        const double f = v / top;
        p.setPen(QPen(grid, 0.5));
        if (vertical) {
            const qreal y = area.bottom() - f * area.height();
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            p.setPen(text);
            p.drawText(QRectF(0, y - 7, area.left() - 6, 14), Qt::AlignRight | Qt::AlignVCenter, tickText(v));
        } else {
            const qreal x = area.left() + f * area.width();
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            p.setPen(text);
            // Centred under its line, as wide as its text, and kept inside the chart.
            const qreal w = std::max<qreal>(40, std::ceil(QFontMetricsF(small).horizontalAdvance(tickText(v))));
            const qreal left = std::clamp(x - w / 2, 0.0, std::max(0.0, width() - w));
            p.drawText(QRectF(left, area.bottom() + 2, w, 14), Qt::AlignCenter, tickText(v));
        }
    }
    if (m_groups.isEmpty())
        return;
    const double band = (vertical ? area.width() : area.height()) / m_groups.size();
    double widest = 0;
    for (const auto& g : m_groups)
        widest = std::max(widest, QFontMetricsF(small).horizontalAdvance(g.label));
    const int stride = vertical ? labelStride(int(m_groups.size()), area.width(), widest) : 1;
    // Colour by colour, in the order the colours first appear, so that
    // touching bars overlap as they always have. Each bar fills in bands of a
    // few rows: a tall fill would wake the raster engine's worker threads,
    // and a year has a hundred bars.
    QList<std::pair<QColor, QList<QRectF>>> fills;
    for (qsizetype gi = 0; gi < m_groups.size(); ++gi) {
        for (qsizetype bi = 0; bi < m_groups[gi].bars.size(); ++bi) {
            const auto& b = m_groups[gi].bars[bi];
            QColor c = b.color.resolve(this);
            c.setAlphaF(c.alphaF() * b.opacity);
            auto same = std::find_if(fills.begin(), fills.end(), [&c](const auto& f) { return f.first == c; });
            if (same == fills.end())
                same = fills.insert(fills.end(), { c, {} });
            same->second.append(barRect(gi, bi, area, top));
        }
    }
    for (const auto& [colour, bars] : fills) {
        for (const QRectF& bar : bars)
            fillRoundedRect(p, bar, 3, colour);
    }
    for (qsizetype gi = 0; gi < m_groups.size(); ++gi) {
        const auto& g = m_groups[gi];
        const double start = (vertical ? area.left() : area.top()) + gi * band;
        for (qsizetype bi = 0; bi < g.bars.size(); ++bi) {
            const auto& b = g.bars[bi];
            const QRectF r = barRect(gi, bi, area, top);
            if (!b.annotation.isEmpty() && !vertical) {
                p.setPen(text);
                p.setFont(annotationFont());
                p.drawText(
                    QRectF(r.right() + 4, r.top(), 40, r.height()), Qt::AlignLeft | Qt::AlignVCenter, b.annotation);
                p.setFont(small);
            }
        }
        p.setPen(Theme::secondaryLabel().resolve(this));
        if (vertical) {
            if (gi % stride == 0)
                p.drawText(QRectF(start, area.bottom() + 2, band * stride, 14), Qt::AlignLeft | Qt::AlignTop, g.label);
        } else {
            // A member's name stays beside its own bar.
            const QRectF name(0, start, kNameWidth - 6, band);
            const CellClip clip(p, name);
            p.drawText(name, Qt::AlignRight | Qt::AlignVCenter,
                QFontMetricsF(small).elidedText(TextRules::onOneLine(g.label), Qt::ElideRight, kNameWidth - 8));
        }
    }
}

} // namespace pennafor
