#pragma once

#include "core/info/InfoSeries.h"

#include <QWidget>

namespace pennafor {

/// The day-by-day chart of the information sheet, axes hidden: a bar per day up
/// to 40 days (spending red), beyond that a smooth accent line over an area
/// filled from zero to the line (below zero on days under it).
class InfoSpendChart : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Bars, Area };
    explicit InfoSpendChart(QWidget* parent = nullptr);

    void setPoints(QList<SpendPoint> points);
    const QList<SpendPoint>& points() const { return m_points; }
    Mode mode() const { return m_points.size() > InfoSeries::kBarLimit ? Mode::Area : Mode::Bars; }
    /// Monotone cubic through the points: no overshoot between neighbours.
    static QPainterPath monotonePath(const QList<QPointF>& points);

    QSize sizeHint() const override { return { 200, 76 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<SpendPoint> m_points;
};

} // namespace pennafor
