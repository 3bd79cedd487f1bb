#pragma once

#include "core/charts/ChartDerivations.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <optional>

namespace pennafor {

/// A report's days as a calendar heat map: Monday-started week columns, one
/// square per day shaded by intensity, month names above, and below them a row
/// of the hovered day's read-out at the leading and the legend at the trailing
/// edge. It asks for room for its grid and for the widest read-out beside the
/// legend, and spreads its legend row over whatever wider room it is given.
class HeatmapCalendar : public QWidget {
    Q_OBJECT
public:
    HeatmapCalendar(QList<CalendarHeatmapDay> days, QString currency, ReportMeasure measure, QWidget* parent = nullptr);
    /// The same map over other days: the hovered day goes on as
    /// continueHover() has it, and the map asks for another size only when
    /// its weeks or its legend row need one.
    void setDays(const QList<CalendarHeatmapDay>& days, QString currency, ReportMeasure measure);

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
    /// Goes on with the read-out of the map this one takes the place of (the
    /// same map with new days): that day's square here, or the day as it was
    /// when these days do not hold it. The read-out stays until the pointer
    /// leaves the square.
    void continueHover(const std::optional<ChartMath::HeatCell>& hovered);

    /// Where the read-out and the legend are drawn, in widget coordinates.
    QRectF readoutRect() const;
    QRectF legendRect() const;
    /// The width of the widest read-out beside the legend.
    int legendRowWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF squareRect(int column, int row) const;
    QString readout(const ChartMath::HeatCell& cell) const;
    QString amountText(const ChartMath::HeatCell& cell) const;
    QRectF readoutRect(const QString& text) const;
    /// The legend's width, whose words follow the measure.
    qreal legendWidth() const;
    /// The widest read-out any day of the map can show.
    qreal widestReadout();
    /// Takes `cells` as the map's days, with the index of the square each
    /// grid position shows.
    void placeCells(QList<ChartMath::HeatCell> cells);

    QList<ChartMath::HeatCell> m_cells;
    QList<ChartMath::MonthMark> m_marks;
    QString m_currency;
    ReportMeasure m_measure;
    std::optional<ChartMath::HeatCell> m_hovered;
    qreal m_widestReadout = 0;
    qreal m_legendWidth = 0;
    /// Per grid position (column × 7 + row), the index of the first cell
    /// drawn there, -1 for none.
    QList<qsizetype> m_grid;
    int m_columns = 1;
    /// The width of the read-out's amount of each figure the days last shown
    /// hold, in the font, currency and measure measured with: new days for
    /// the same map bring mostly the same figures back, and only new ones
    /// are written out and measured.
    QHash<double, qreal> m_amountWidths;
    /// The same for the read-out's date of each month's latest day.
    QHash<QString, qreal> m_dateWidths;
    QFont m_measuredFont;
    QString m_measuredCurrency;
    ReportMeasure m_measuredMeasure = ReportMeasure::Outgo;
};

} // namespace pennafor
