#pragma once

#include "design/charts/ChartAccessible.h"
#include "design/theme/ThemeColor.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace pennafor {

/// Grouped or single bars on a value axis with rounded ticks and grid lines.
/// Bars are keyed by their position, so labels that repeat (months beyond a
/// year) stay separate bars; labels are thinned to fit. A reader hears it
/// named by its card's title, one reading per group: its label and each
/// bar's value, after the titles of their axes.
class BarChart : public QWidget, public ChartReadings {
    Q_OBJECT
public:
    struct Bar {
        double value = 0; ///< drawn as its magnitude
        ThemeColor color;
        qreal opacity = 1;
        QString annotation; ///< written after the bar (horizontal charts)
    };
    struct Group {
        QString label;
        QList<Bar> bars;
    };
    enum class Orientation { Vertical, Horizontal };

    explicit BarChart(QList<Group> groups, Orientation orientation = Orientation::Vertical, QWidget* parent = nullptr);

    const QList<Group>& groups() const { return m_groups; }
    /// What a reader hears the groups' labels and the bars' values as ("Week";
    /// "In", "Out"), the bars of a group in order.
    void setAxisTitles(const QString& groupTitle, const QStringList& barTitles);
    /// Draws `groups` instead; repaints only when they differ.
    void setGroups(QList<Group> groups);
    /// Each bar as this share of its group's band, its neighbours touching it;
    /// 0 (the default) shares 0.72 of the band among a group's bars (0.6 for
    /// one) with a 1-pt gap on each side of a bar.
    void setBarRatio(qreal ratio);
    /// Where a bar is drawn, its full length; empty for none.
    QRectF barRect(qsizetype group, qsizetype bar) const;
    /// Ticks of the value axis: 0 and round steps up to at least the largest bar.
    static QList<double> ticks(double max, int wanted = 4);
    /// Where a vertical chart writes a group's label: a box as wide as the
    /// columns up to the next label, left-aligned; empty for a label not shown.
    QRectF labelRect(qsizetype group) const;
    /// The group under a point, -1 for none.
    int groupAt(QPointF point) const;
    /// Which group labels are drawn when `available` px are shared among `count` labels of `labelWidth`.
    static int labelStride(int count, double available, double labelWidth);
    /// The share written at the end of a horizontal bar.
    static QFont annotationFont();

    int readingCount() const override { return int(m_groups.size()); }
    QString reading(int index) const override;
    QRect readingRect(int index) const override;

Q_SIGNALS:
    void groupClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Where everything is drawn at a size: worked out once for the groups
    /// and the size shown, and kept from paint to paint (a chart under a
    /// fading card, or beside one that changed, paints again as it was).
    struct Layout {
        QSize size;
        QRectF area;
        QList<double> ticks;
        /// Each bar's rectangle, group after group; `firstBar` the index of each group's first.
        QList<QRectF> bars;
        QList<qsizetype> firstBar;
        QList<std::pair<qsizetype, QRectF>> labels;
    };
    const Layout& layout() const;
    QRectF plotArea() const;
    QRectF computePlotArea() const;
    /// The vertical chart's room for its tick labels, left of the plot.
    qreal axisWidth() const;
    double maxValue() const;
    /// The labels a vertical chart writes under `area`: each group's index and box.
    QList<std::pair<qsizetype, QRectF>> labelBoxes(const QRectF& area) const;
    /// As the public form, with the plot area and the axis's top worked out
    /// once by a caller that draws every bar.
    QRectF barRect(qsizetype group, qsizetype bar, const QRectF& area, double top) const;

    QList<Group> m_groups;
    Orientation m_orientation;
    qreal m_barRatio = 0;
    QString m_groupTitle;
    QStringList m_barTitles;
    mutable std::optional<Layout> m_layout;
};

} // namespace pennafor
