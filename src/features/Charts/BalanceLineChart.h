#pragma once

#include "design/charts/ChartAccessible.h"
#include "design/theme/ThemeColor.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAbstractAxis;
class QAreaSeries;
class QCategoryAxis;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLineSeries;

namespace pennafor {

/// A smooth line (Qt Charts) with six ticks along x, optionally with a shaded
/// area over the zero line. Points are placed either by day, on a date axis
/// "MM-dd" with an optional dashed previous series, or by label, one place per
/// distinct label in the order given, whatever the label says. A reader hears
/// it named by its card's title, one reading per point: its day or label and
/// its value, after the titles of their axes; the previous series' points
/// follow.
class BalanceLineChart : public QWidget, public ChartReadings {
    Q_OBJECT
public:
    struct Point {
        QDate day;
        double value = 0;
    };
    struct LabelledPoint {
        QString label;
        double value = 0;
    };
    struct Options {
        ThemeColor color;
        bool area = true;
        QList<Point> previous; ///< drawn dashed in the quaternary label colour
        std::optional<std::pair<QDate, QDate>> span;
    };
    BalanceLineChart(QList<Point> points, Options options, QWidget* parent = nullptr);
    /// A line with its shaded area over labelled points.
    BalanceLineChart(const QList<LabelledPoint>& points, ThemeColor color, QWidget* parent = nullptr);
    /// A line placed by day shows `points` and `options` instead: the chart,
    /// its axes and its line stay, their points and ranges change, and the
    /// previous period's series comes or goes.
    void setPoints(QList<Point> points, Options options);
    /// A line placed by label shows `points` in `color` instead, in the same
    /// way: the places and their labels follow the new labels.
    void setPoints(const QList<LabelledPoint>& points, ThemeColor color);
    /// The points the series holds after smoothing.
    qsizetype sampledCount() const { return m_sampled; }
    /// What a reader hears the places and the values as ("Day", "Balance"),
    /// and the previous series' values as ("Prev").
    void setAxisTitles(const QString& placeTitle, const QString& valueTitle, const QString& previousTitle = {});

    int readingCount() const override { return int(m_raw.size() + m_previousRaw.size()); }
    QString reading(int index) const override;
    QRect readingRect(int index) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void setUpView();
    /// Places each point by its label: a label met again is the same place.
    void placeByLabel(const QList<LabelledPoint>& points);
    /// One text item per labelled place in `chart`.
    void matchPlaceLabels(QChart* chart);
    /// A new chart with its axes, in the colours of the appearance drawn.
    void build();
    /// Puts the points into the chart's series and sets the axes' ranges.
    void fill();
    QAbstractAxis* makeXAxis() const;
    /// Where the x axis starts and ends for the points and options held.
    std::optional<std::pair<qreal, qreal>> xRange() const;
    void setXRange();
    /// The places whose labels are written under the axis.
    QList<qsizetype> labelledPlaces() const;
    void placeLabels();

    QList<QPointF> m_raw; ///< x: msecs of the day, or the label's place
    QList<QPointF> m_previousRaw;
    QStringList m_labels; ///< the distinct labels by place
    Options m_options;
    bool m_byLabel = false;
    QChartView* m_view = nullptr;
    // Owned by the chart shown.
    QAbstractAxis* m_xAxis = nullptr;
    /// Labels at the value ticks, read as every chart's value axis reads them.
    QCategoryAxis* m_valueAxis = nullptr;
    QLineSeries* m_previous = nullptr;
    QAreaSeries* m_area = nullptr;
    QLineSeries* m_line = nullptr;
    QList<QGraphicsSimpleTextItem*> m_placeLabels; ///< owned by the chart shown
    /// The axes' ranges as last set: the x range, and the value axis's ends
    /// and ticks as made nice.
    struct Ranges {
        std::optional<std::pair<qreal, qreal>> x;
        double lo = 0;
        double hi = 0;
        int ticks = 0;
        bool operator==(const Ranges&) const = default;
    };
    Ranges m_ranges;
    qsizetype m_sampled = 0;
    QString m_placeTitle;
    QString m_valueTitle;
    QString m_previousTitle;
};

} // namespace pennafor
