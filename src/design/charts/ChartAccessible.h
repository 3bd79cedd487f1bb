#pragma once

#include "design/keyboard/PaintedPartsAccessible.h"

#include <QList>
#include <QString>

#include <utility>

namespace pennafor {

/// What a chart gives a reader: one reading per point it draws (a group of
/// bars, a point of a line, a slice), asked for each time, so that a chart
/// that takes new values in place reads them at once.
class ChartReadings {
public:
    virtual ~ChartReadings() = default;

    virtual int readingCount() const = 0;
    /// What point `index` reads, its values after the titles of their axes:
    /// "Week: Jan 1, In: 2,800, Out: 400".
    virtual QString reading(int index) const = 0;
    /// Where point `index` is drawn, in the chart's coordinates.
    virtual QRect readingRect(int index) const = 0;
    /// What the chart says beside its name (a donut's centre); nothing by default.
    virtual QString summary() const { return {}; }

    /// Titled values as one reading: "Week: Jan 1, In: 2,800"; a value
    /// without a title reads alone.
    static QString titled(const QList<std::pair<QString, QString>>& values);
    /// A plotted number as a reader hears it: digits grouped, and cents only
    /// where there are any.
    static QString number(double value);
};

/// A chart as assistive technology reads it: named by its own accessible name
/// or else by the title of the card it stands in, and holding one text per
/// point (`ChartReadings`). It takes no keyboard; a reader walks its points.
class ChartAccessible : public PaintedPartsAccessible {
public:
    explicit ChartAccessible(QWidget* chart);

    QString text(QAccessible::Text kind) const override;
    int childCount() const override;

    /// Tells readers that `chart` took new values in place: points beyond the
    /// new count are forgotten, the others read their new values.
    static void valuesChanged(QWidget* chart);

protected:
    QAccessibleInterface* makePart(int index) const override;
    QRect partRect(int index) const override;

private:
    const ChartReadings* readings() const;
};

} // namespace pennafor
