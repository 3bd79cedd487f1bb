// Preparing a picked photo for upload: a 4032 x 3024 photo-like JPEG read,
// turned upright, scaled to 2000 pixels on its long edge and written again,
// beside a bare decode of the same file to the same size. Preparation must
// stay within 2.5x the bare decode ("ratio" below): the editor runs it in the
// picker's completion, on the UI thread.
#include "core/attachments/AttachmentImages.h"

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

// Gradients, shapes and grain, so the JPEG compresses like a photo, not like a flat fill.
QImage photoLike()
{
    QImage image(4032, 3024, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(0x7C, 0xA8, 0xD8));
    sky.setColorAt(0.55, QColor(0xE8, 0xD8, 0xB0));
    sky.setColorAt(1, QColor(0x4A, 0x5A, 0x30));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(42);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 90 + int(random.bounded(120)),
            80 + int(random.bounded(170)), 160));
        painter.drawEllipse(QPointF(random.bounded(4032.0), random.bounded(3024.0)), 20 + random.bounded(220.0),
            20 + random.bounded(160.0));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

const QString& photoPath()
{
    static int argc = 1;
    static char name[] = "bench_PreparePhoto";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv); // image plugins load through the application
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        photoLike().save(file, "JPG", 92);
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
