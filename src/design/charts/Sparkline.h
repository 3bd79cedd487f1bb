#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>

namespace pennafor {

/// A monotone cubic through every point: no overshoot between neighbours.
/// `samplesPerSegment` points are placed on each segment, ends included once.
QList<QPointF> monotoneCurve(const QList<QPointF>& points, int samplesPerSegment = 8);

/// A tiny line chart without axes, with an accent point on the last value.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(QList<double> values, QWidget* parent = nullptr);
    void setValues(QList<double> values);
    /// The vertical scale: lowest to highest, a flat series up by 1, none 0..1.
    std::pair<double, double> scale() const;
    QSize sizeHint() const override { return { 64, 18 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> m_values;
};

} // namespace pennafor
