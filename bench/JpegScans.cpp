// Counting a JPEG's scans before a photo from elsewhere is decoded: the walk
// over the markers of a 12-megapixel photo (all of its bytes, since its one
// scan runs to the end) beside the thumbnail of that photo, whose decode the
// walk comes before ("share" below: the walk's time over the thumbnail's,
// which includes it); and the walk over a hostile photo of 10,000 scans,
// which ends at the 65th.
#include "core/attachments/JpegScans.h"
#include "core/attachments/AttachmentImages.h"
#include "support/PhotoLike.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace pennafor;

namespace {

/// A 4032 × 3024 JPEG that compresses like a photo: gradients, shapes, grain.
const QByteArray& ordinaryPhoto()
{
    static int argc = 1;
    static char name[] = "bench_JpegScans";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv); // image plugins load through the application
    static const QByteArray bytes = [] {
        const QImage image = bench::photoLike();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 92);
        return jpeg;
    }();
    return bytes;
}

/// The start of an image followed by 10,000 scan headers, each with a few
/// bytes of data: what the walk reads of a hostile progressive photo.
const QByteArray& hostilePhoto()
{
    static const QByteArray bytes = [] {
        QByteArray jpeg = QByteArray::fromHex("FFD8");
        const QByteArray scan = QByteArray::fromHex("FFDA0008010100013F00") + QByteArray(64, char(0x2A));
        for (int i = 0; i < 10'000; ++i)
            jpeg += scan;
        jpeg += QByteArray::fromHex("FFD9");
        return jpeg;
    }();
    return bytes;
}

void BM_WalkOrdinaryPhoto(benchmark::State& state)
{
    const QByteArray& photo = ordinaryPhoto();
    for (auto _ : state)
        benchmark::DoNotOptimize(JpegScans::count(photo, AttachmentImages::kMaxJpegScans));
    state.counters["bytes"] = double(photo.size());
}
BENCHMARK(BM_WalkOrdinaryPhoto)->Unit(benchmark::kMicrosecond);

void BM_WalkHostilePhoto(benchmark::State& state)
{
    const QByteArray& photo = hostilePhoto();
    for (auto _ : state)
        benchmark::DoNotOptimize(JpegScans::count(photo, AttachmentImages::kMaxJpegScans));
    state.counters["bytes"] = double(photo.size());
}
BENCHMARK(BM_WalkHostilePhoto)->Unit(benchmark::kMicrosecond);

/// The walk and the thumbnail of the same photo in turn within each
/// iteration, so the share compares like with like.
void BM_WalkShareOfAThumbnail(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray& photo = ordinaryPhoto();
    Clock::duration walking {};
    Clock::duration thumbnail {};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(JpegScans::count(photo, AttachmentImages::kMaxJpegScans));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(AttachmentImages::thumbnail(photo, 128));
        const auto end = Clock::now();
        walking += middle - start;
        thumbnail += end - middle;
    }
    state.counters["share"] = double(walking.count()) / double(thumbnail.count());
}
BENCHMARK(BM_WalkShareOfAThumbnail)->Unit(benchmark::kMillisecond);

} // namespace
