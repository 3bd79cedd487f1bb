/*
 * Draws groups of bars, upright or lying, from one cached layout that painting, hit testing and
 * the accessible readings share. The layout holds the plot area, the ticks, the bar rectangles and
 * the label boxes. It is worked out on first use after a reset or a change of size, so code that
 * changes the groups, the bar width or the fonts has to reset it before the next paint. Lengths
 * scale to the last tick, and positions follow from equal bands, one per group.
 */
#include "features/Charts/BarChart.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "design/charts/BandedFill.h"
#include "design/charts/ValueAxis.h"
#include "design/records/CellClip.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {
// The least room left of an upright plot; axisWidth() widens it for long tick texts.
constexpr qreal kAxisWidth = 44;
// Kept free under the plot in both orientations, and counted as part of the group by readingRect()
// and groupAt() in a vertical chart.
constexpr qreal kLabelHeight = 16;
constexpr qreal kNameWidth = 90;
// The least space between two neighbouring labels, used both when thinning them and when the last
// one moves left.
constexpr qreal kTickLabelGap = 6;
} // namespace

BarChart::BarChart(QList<Group> groups, Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_groups(std::move(groups))
    , m_orientation(orientation)
{
    setMinimumHeight(60);
    installAccessibleFactory<BarChart, ChartAccessible>();
}

void BarChart::setAxisTitles(const QString& groupTitle, const QStringList& barTitles)
{
    // The titles are used by reading() alone, so neither a repaint nor a new layout is needed.
    m_groupTitle = groupTitle;
    m_barTitles = barTitles;
}

QString BarChart::reading(int index) const
{
    if (index < 0 || index >= m_groups.size())
        return {};
    const Group& group = m_groups[index];
    QList<std::pair<QString, QString>> values { { m_groupTitle, group.label } };
    for (qsizetype i = 0; i < group.bars.size(); ++i) {
        const Bar& bar = group.bars[i];
        // value(i) gives an empty title for a bar beyond the titles set, where indexing would run
        // out of range. The bar's value is read with its sign, though it is drawn as a magnitude.
        values.append({ m_barTitles.value(i), number(bar.value) });
        if (!bar.annotation.isEmpty())
            values.append({ QString(), bar.annotation });
    }
    return titled(values);
}

QRect BarChart::readingRect(int index) const
{
    // Also keeps the divisions by the group count below from meeting an empty chart.
    if (index < 0 || index >= m_groups.size())
        return {};
    // The group's whole band, its label included.
    const QRectF area = plotArea();
    if (m_orientation == Orientation::Vertical) {
        // With a plot 300 wide and 6 groups a band is 50, so group 2 starts 100 right of the
        // plot's left edge. toAlignedRect() rounds outwards, so the whole band stays inside.
        const double band = area.width() / m_groups.size();
        return QRectF(area.left() + index * band, area.top(), band, area.height() + kLabelHeight).toAlignedRect();
    }
    const double band = area.height() / m_groups.size();
    return QRectF(0, area.top() + index * band, width(), band).toAlignedRect();
}

void BarChart::setGroups(QList<Group> groups)
{
    // Colours compare by looksLike(), so a bar counts as changed only when something drawn or read
    // differs.
    const auto sameBar = [](const Bar& a, const Bar& b) {
        return a.value == b.value && a.opacity == b.opacity && a.annotation == b.annotation
            && a.color.looksLike(b.color);
    };
    const auto sameGroup = [&](const Group& a, const Group& b) {
        return a.label == b.label
            && std::equal(a.bars.cbegin(), a.bars.cend(), b.bars.cbegin(), b.bars.cend(), sameBar);
    };
    if (std::equal(groups.cbegin(), groups.cend(), m_groups.cbegin(), m_groups.cend(), sameGroup))
        return;
    // The ticks, and with them the axis width and every bar's length, depend on the largest value,
    // so the whole layout goes. Readers are told last, once m_groups already holds the new values.
    m_groups = std::move(groups);
    m_layout.reset();
    update();
    ChartAccessible::valuesChanged(this);
}

QList<double> BarChart::ticks(double max, int wanted)
{
    return ValueAxis::ticks(0, max, wanted);
}

int BarChart::labelStride(int count, double available, double labelWidth)
{
    if (count <= 0 || labelWidth <= 0)
        return 1;
    // For 12 labels 34 wide in 300 px, each needs 40 with its gap, so 7 fit and the stride is 12 /
    // 7 rounded up, 2: every second label shows. A label wider than the space still counts as
    // fitting once, which avoids dividing by zero.
    const int fits = std::max(1, int(available / (labelWidth + kTickLabelGap)));
    return std::max(1, int(std::ceil(double(count) / fits)));
}

double BarChart::maxValue() const
{
    // Values that aren't finite are passed over so that one of them can't set the scale: 120, -300
    // and NaN give 300. Without bars the result is 0.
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

const BarChart::Layout& BarChart::layout() const
{
    // Comparing the size here spares a resize handler. The returned reference holds only until the
    // layout is next reset or worked out again.
    if (m_layout && m_layout->size == size())
        return *m_layout;
    // The steps below must not call plotArea() or the public barRect(), which come back here
    // before the cache is filled and would recurse without end. That is why they take the area and
    // the top as arguments.
    Layout l;
    l.size = size();
    l.area = computePlotArea();
    l.ticks = ticks(maxValue());
    const double top = l.ticks.last();
    for (qsizetype gi = 0; gi < m_groups.size(); ++gi) {
        // Noted before the group's bars are appended: groups of 2, 0 and 3 bars get 0, 2 and 2, so
        // firstBar[group] + bar finds any bar in the flat list.
        l.firstBar.append(l.bars.size());
        for (qsizetype bi = 0; bi < m_groups[gi].bars.size(); ++bi)
            l.bars.append(barRect(gi, bi, l.area, top));
    }
    l.labels = labelBoxes(l.area);
    m_layout = std::move(l);
    return *m_layout;
}

void BarChart::changeEvent(QEvent* event)
{
    // The ticks' texts and the labels' widths follow the locale and the fonts.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange)
        m_layout.reset();
    QWidget::changeEvent(event);
}

QRectF BarChart::plotArea() const
{
    return layout().area;
}

QRectF BarChart::computePlotArea() const
{
    if (m_orientation == Orientation::Horizontal)
        return QRectF(rect()).adjusted(kNameWidth, 2, -40, -kLabelHeight);
    return QRectF(rect()).adjusted(axisWidth(), 6, -4, -kLabelHeight);
}

qreal BarChart::axisWidth() const
{
    // Room for the widest tick, so that large values show whole beside the plot,
    // though never more than a third of the chart.
    const qreal widest = ValueAxis::textWidth(ticks(maxValue()));
    // A widest text of 52.3 gives 53 + 6 = 59 in a chart 300 wide, where the limit is 100. The
    // inner max keeps the upper bound from falling below the lower one in charts narrower than
    // 132, as std::clamp requires.
    return std::clamp(std::ceil(widest) + 6, kAxisWidth, std::max(kAxisWidth, width() / 3.0));
}

void BarChart::setBarRatio(qreal ratio)
{
    m_barRatio = std::max<qreal>(0, ratio);
    m_layout.reset();
    update();
}

QRectF BarChart::barRect(qsizetype group, qsizetype bar) const
{
    if (group < 0 || group >= m_groups.size() || bar < 0 || bar >= m_groups[group].bars.size())
        return {};
    const Layout& l = layout();
    return l.bars[l.firstBar[group] + bar];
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
        // A ratio of 0.36 in a band of 50 makes two bars 18 wide; centred, they start at 7 and 25
        // and touch.
        barWidth = band * m_barRatio;
    } else {
        // Two bars in a band of 100 get 36 each and start 14 in; the inset then draws them from 15
        // and 51, each 34 wide.
        barWidth = band * (n > 1 ? 0.72 : 0.6) / n;
        inset = 1;
    }
    const double offset = (band - barWidth * n) / 2;
    const double across = start + offset + bar * barWidth + inset;
    const double thickness = std::max(0.0, barWidth - 2 * inset);
    const double value = m_groups[group].bars[bar].value;
    // A share of the axis: -150 under a top tick of 200 is 0.75. A value that isn't finite gets a
    // bar of no length, which keeps its place in the flat list.
    const double length = std::isfinite(value) ? std::abs(value) / top : 0;
    if (vertical) {
        const double h = length * area.height();
        return { across, area.bottom() - h, thickness, h };
    }
    return { area.left(), across, length * area.width(), thickness };
}

QList<std::pair<qsizetype, QRectF>> BarChart::labelBoxes(const QRectF& area) const
{
    QList<std::pair<qsizetype, QRectF>> boxes;
    if (m_orientation != Orientation::Vertical || m_groups.isEmpty())
        return boxes;
    const QFontMetricsF metrics(Typography::systemFont(9));
    double widest = 0;
    for (const auto& g : m_groups)
        widest = std::max(widest, metrics.horizontalAdvance(g.label));
    const qsizetype count = m_groups.size();
    const int stride = labelStride(int(count), area.width(), widest);
    const double band = area.width() / count;
    const double width = band * stride;
    // A box runs over its columns up to the next label. A label whose text
    // would pass the plot's right edge moves left, its box as wide as the
    // others, until the text ends at the edge (as far as the plot's start).
    for (qsizetype gi = 0; gi < count; gi += stride) {
        const qreal text = std::ceil(metrics.horizontalAdvance(m_groups[gi].label));
        const qreal left = std::max(area.left(), std::min(area.left() + gi * band, area.right() - text));
        boxes.append({ gi, QRectF(left, area.bottom() + 2, width, 14) });
    }
    // Moved in, the last label may reach the one before it, which gives way:
    // the end of the range is named.
    if (boxes.size() >= 2) {
        // The text's own width is measured, not the box, since boxes may overlap where the text
        // doesn't.
        const auto& [before, beforeBox] = boxes[boxes.size() - 2];
        if (beforeBox.left() + metrics.horizontalAdvance(m_groups[before].label) + kTickLabelGap
            > boxes.last().second.left())
            boxes.removeAt(boxes.size() - 2);
    }
    return boxes;
}

QRectF BarChart::labelRect(qsizetype group) const
{
    for (const auto& [index, box] : layout().labels) {
        if (index == group)
            return box;
    }
    return {};
}

int BarChart::groupAt(QPointF point) const
{
    const QRectF area = plotArea();
    // In a vertical chart a click on a label counts for its group. In a horizontal one the same
    // strip lies past the last band and gives -1 below, as does a point exactly on the plot's far
    // edge.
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
    const Layout& l = layout();
    const QRectF area = l.area;
    const auto& tickValues = l.ticks;
    const double top = tickValues.last();
    const QFont small = Typography::systemFont(9);
    p.setFont(small);
    const QColor grid = Theme::separator().resolve(this);
    const QColor text = Theme::tertiaryLabel().resolve(this);
    const bool vertical = m_orientation == Orientation::Vertical;
    if (vertical) {
        ValueAxis::paint(p, area, tickValues, 0, this);
    } else {
        for (double v : tickValues) {
            const qreal x = area.left() + v / top * area.width();
            p.setPen(QPen(grid, 0.5));
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            p.setPen(text);
            // Centred under its line, as wide as its text, and kept inside the chart.
            const QString label = ValueAxis::tickText(v);
            const qreal w = std::max<qreal>(40, std::ceil(QFontMetricsF(small).horizontalAdvance(label)));
            const qreal left = std::clamp(x - w / 2, 0.0, std::max(0.0, width() - w));
            p.drawText(QRectF(left, area.bottom() + 2, w, 14), Qt::AlignCenter, label);
        }
    }
    // The axis is already painted, so an empty chart still shows its scale.
    if (m_groups.isEmpty())
        return;
    const double band = (vertical ? area.width() : area.height()) / m_groups.size();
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
            // Compared after the opacity is applied, so one colour at two opacities makes two
            // fills. With green and red bars in each group, all the green ones are painted before
            // the red.
            auto same = std::find_if(fills.begin(), fills.end(), [&c](const auto& f) { return f.first == c; });
            if (same == fills.end())
                same = fills.insert(fills.end(), { c, {} });
            same->second.append(l.bars[l.firstBar[gi] + bi]);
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
            const QRectF& r = l.bars[l.firstBar[gi] + bi];
            if (!b.annotation.isEmpty() && !vertical) {
                p.setPen(text);
                // Set back to the small font afterwards, because the names of this and later
                // groups are drawn with it.
                p.setFont(annotationFont());
                p.drawText(
                    QRectF(r.right() + 4, r.top(), 40, r.height()), Qt::AlignLeft | Qt::AlignVCenter, b.annotation);
                p.setFont(small);
            }
        }
        if (!vertical) {
            // A member's name stays beside its own bar.
            p.setPen(Theme::secondaryLabel().resolve(this));
            const QRectF name(0, start, kNameWidth - 6, band);
            const CellClip clip(p, name);
            p.drawText(name, Qt::AlignRight | Qt::AlignVCenter,
                QFontMetricsF(small).elidedText(TextRules::onOneLine(g.label), Qt::ElideRight, kNameWidth - 8));
        }
    }
    p.setPen(Theme::secondaryLabel().resolve(this));
    // Horizontal charts have no boxes here; their names were drawn beside the bars above.
    for (const auto& [group, box] : l.labels)
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, m_groups[group].label);
}

} // namespace pennafor
