// Preparing a picked photo for upload: a 4032 x 3024 photo-like JPEG read,
// turned upright, scaled to 2000 pixels on its long edge and written again,
// beside a bare decode of the same file to the same size. Preparation must
// stay within 2.5x the bare decode ("ratio" below): the editor runs it in the
// picker's completion, on the UI thread.
#include "core/attachments/AttachmentImages.h"
#include "support/PhotoLike.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace pennafor;

namespace {

constexpr double kBound = 2.5;
constexpr int kEdge = 2000;

const QString& photoPath()
{
    static int argc = 1;
    static char name[] = "bench_PreparePhoto";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv); // image plugins load through the application
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        bench::photoLike().save(file, "JPG", 92);
        return file;
    }();
    return path;
}

QImage bareDecode(const QString& path)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    reader.setScaledSize(full.scaled(kEdge, kEdge, Qt::KeepAspectRatio));
    return reader.read();
}

void BM_BareDecode(benchmark::State& state)
{
    const QString& path = photoPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareDecode(path));
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond);

void BM_PreparedJPEG(benchmark::State& state)
{
    const QString& path = photoPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(AttachmentImages::preparedJPEG(path, kEdge));
}
BENCHMARK(BM_PreparedJPEG)->Unit(benchmark::kMillisecond);

/// Both in turn within each iteration, so the ratio compares like with like;
/// over the bound the run is reported as an error.
void BM_PreparedJPEGRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString& path = photoPath();
    Clock::duration bare {};
    Clock::duration prepared {};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(bareDecode(path));
        const auto middle = Clock::now();
        const auto jpeg = AttachmentImages::preparedJPEG(path, kEdge);
        const auto end = Clock::now();
        if (!jpeg) {
            state.SkipWithError("the photo could not be prepared");
            return;
        }
        bare += middle - start;
        prepared += end - middle;
    }
    const double ratio = double(prepared.count()) / double(bare.count());
    state.counters["ratio"] = ratio;
    if (ratio > kBound)
        state.SkipWithError("preparing takes more than 2.5x a bare decode");
}
BENCHMARK(BM_PreparedJPEGRatio)->Unit(benchmark::kMillisecond);

} // namespace
