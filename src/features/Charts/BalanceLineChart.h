#pragma once

#include "design/ThemeColor.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class QChartView;

namespace pennafor {

/// A daily line (Qt Charts) on a date axis "MM-dd" with six ticks: the current
/// series as a smooth line (optionally with a shaded area over the zero line)
/// and an optional dashed previous series.
class BalanceLineChart : public QWidget {
    Q_OBJECT
public:
    struct Point {
        QDate day;
        double value = 0;
    };
    struct Options {
        ThemeColor color;
        bool area = true;
        QList<Point> previous; ///< drawn dashed in the quaternary label colour
        std::optional<std::pair<QDate, QDate>> span;
    };
    BalanceLineChart(QList<Point> points, Options options, QWidget* parent = nullptr);
    /// The points the series holds after smoothing.
    qsizetype sampledCount() const { return m_sampled; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    QList<Point> m_points;
    Options m_options;
    QChartView* m_view = nullptr;
    qsizetype m_sampled = 0;
};

} // namespace pennafor
