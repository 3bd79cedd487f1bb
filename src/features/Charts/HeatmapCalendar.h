#pragma once

#include "core/charts/ChartDerivations.h"

#include <QWidget>

#include <optional>

namespace pennafor {

/// A report's days as a calendar heat map: Monday-started week columns, one
/// square per day shaded by intensity, month names above, a legend and the
/// hovered day's read-out below.
class HeatmapCalendar : public QWidget {
    Q_OBJECT
public:
    HeatmapCalendar(QList<CalendarHeatmapDay> days, QString currency, ReportMeasure measure, QWidget* parent = nullptr);

    const QList<ChartMath::HeatCell>& cells() const { return m_cells; }
    const QList<ChartMath::MonthMark>& monthMarks() const { return m_marks; }
    int columns() const;
    const std::optional<ChartMath::HeatCell>& hovered() const { return m_hovered; }
    /// The hover read-out, empty without a hovered day.
    QString readout() const;
    QString accessibilityTitle() const;
    /// The cell drawn at a grid position, if any (the first of equal days).
    std::optional<ChartMath::HeatCell> cellAt(int column, int row) const;
    /// Pointer over the square at `point` (widget coordinates).
    void hoverAt(QPointF point);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF squareRect(int column, int row) const;

    QList<ChartMath::HeatCell> m_cells;
    QList<ChartMath::MonthMark> m_marks;
    QString m_currency;
    ReportMeasure m_measure;
    std::optional<ChartMath::HeatCell> m_hovered;
};

} // namespace pennafor
