#pragma once

#include "design/charts/ChartAccessible.h"
#include "design/theme/ThemeColor.h"

#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace pennafor {

/// A ring chart (68 % hole, 1.2-pt gaps, sectors with 3-pt rounded corners)
/// with a figure in its centre. A reader hears it named by its card's title,
/// described by its centre, and one reading per slice: its label and value.
class DonutView : public QWidget, public ChartReadings {
    Q_OBJECT
public:
    struct Slice {
        QString id;
        QString label;
        double value = 0;
        ThemeColor color;
    };
    DonutView(QList<Slice> slices, QString centerValue, QString centerLabel, QWidget* parent = nullptr);
    const QList<Slice>& slices() const { return m_slices; }
    /// Draws `slices` instead.
    void setSlices(QList<Slice> slices);
    /// Writes another figure and caption in the middle.
    void setCenter(QString centerValue, QString centerLabel);
    /// The sweep of each slice in degrees; none when the values add up to nothing.
    QList<double> sweeps() const;
    /// A ring sector around `centre` between the radii `inner` and `outer`,
    /// from `startDegrees` (counter-clockwise from three o'clock) clockwise over
    /// `sweepDegrees`, its four corners rounded by `corner`, or by as much as a
    /// thin sector has room for.
    static QPainterPath sector(
        QPointF centre, qreal outer, qreal inner, qreal startDegrees, qreal sweepDegrees, qreal corner);

    int readingCount() const override { return int(m_slices.size()); }
    QString reading(int index) const override;
    QRect readingRect(int index) const override;
    QString summary() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Each slice's sector as drawn; empty for a slice with no share.
    QList<QPainterPath> sectors() const;

    QList<Slice> m_slices;
    QString m_centerValue;
    QString m_centerLabel;
};

} // namespace pennafor
