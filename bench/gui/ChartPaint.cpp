// Building and painting a year's charts: the cumulative balance (365 points,
// smoothed into the line series) into a 640×210 image, and a year's heat map.

#include "core/models/reports/PatternsReportDTO.h"
#include "design/Theme.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/HeatmapCalendar.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace pennafor;

namespace {

void BM_CumulativeBalanceYear(benchmark::State& state)
{
    QList<BalanceLineChart::Point> points;
    double balance = 0;
    for (int d = 0; d < 365; ++d) {
        balance += 40 * std::sin(d / 9.0) - 5;
        points.append({ QDate(2025, 1, 1).addDays(d), balance });
    }
    QImage image(640, 210, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BalanceLineChart chart(points, { Theme::amountPositive(), true, {}, std::nullopt });
        chart.resize(640, 210);
        image.fill(Qt::transparent);
        chart.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_HeatmapYear(benchmark::State& state)
{
    QList<CalendarHeatmapDay> days;
    for (int d = 0; d < 365; ++d)
        days.append({ QDate(2025, 1, 1).addDays(d).toString(Qt::ISODate), double(d % 13) * 9, d % 5 });
    QImage image(1100, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        HeatmapCalendar heat(days, QStringLiteral("EUR"), ReportMeasure::Outgo);
        heat.resize(heat.sizeHint());
        image.fill(Qt::transparent);
        heat.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

} // namespace

BENCHMARK(BM_CumulativeBalanceYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeatmapYear)->Unit(benchmark::kMillisecond);
