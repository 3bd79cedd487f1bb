// Building and painting a year's charts: the cumulative balance (365 points,
// smoothed into the line series) into a 640×210 image, a year's heat map, and
// a year's weekly bars (53 weeks of income and spending) as the cashflow card
// paints them.

#include "core/models/reports/PatternsReportDTO.h"
#include "design/theme/Theme.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/BarChart.h"
#include "features/Charts/HeatmapCalendar.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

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

/// A year's weekly bars, income and spending side by side, painted into an image as the cashflow card shows them.
void BM_WeeklyBarsYear(benchmark::State& state)
{
    QList<BarChart::Group> groups;
    for (int w = 0; w < 53; ++w)
        groups.append({ QStringLiteral("W%1").arg(w),
            { { w % 2 == 0 ? 3100.0 : 0.0, Theme::amountPositive(), 0.85, {} },
                { 9800 + 2400 * std::sin(w * 0.7), Theme::amountNegative(), 0.85, {} } } });
    BarChart chart(groups);
    chart.setBarRatio(0.36);
    chart.resize(397, 210);
    QImage image(397, 210, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        chart.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    if (const char* out = std::getenv("PENNAFOR_BENCH_SAVE"))
        image.save(QString::fromLocal8Bit(out));
}

} // namespace

BENCHMARK(BM_WeeklyBarsYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CumulativeBalanceYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeatmapYear)->Unit(benchmark::kMillisecond);
