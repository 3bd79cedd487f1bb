// Scrolling the events table past 100 events that each carry another member's
// photo: a 5600 × 4200 JPEG of about 230 KB, as the service accepts them. Each
// run is a fresh process: the app is built as it starts (AppUnderBench)
// against a canned service on a thread of its own, which lists the events a
// page at a time and answers each photo after 20 ms. It scrolls the events
// screen's table one viewport per 16 ms frame to the end and waits until
// every event is loaded and every photo has arrived. It reports the resident memory at the end (and its
// peak) and the GUI thread's longest busy stretch: the longest gap between
// ticks of a 1 ms timer, from the first frame until the last photo is in. The
// same list without photos runs beside it. Goal: a longest stretch of at most
// 50 ms. PENNAFOR_BENCH_PHOTOS sets another number of events.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "core/events/EventsStore.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace pennafor;

namespace {

int eventCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("PENNAFOR_BENCH_PHOTOS", &ok);
    return ok && count > 0 ? count : 100;
}

/// A 5600 × 4200 photo of smooth colour, about as large as a phone's JPEG of
/// a calm scene.
QByteArray memberPhoto()
{
    QImage image(5600, 4200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int blue = int(127 + 120 * std::sin(x / 400.0) * std::cos(y / 300.0));
            line[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), blue);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    writer.setOptimizedWrite(true);
    writer.write(image);
    return bytes;
}

/// The photo the parent made (so a child's peak memory is its own), or a new one.
QByteArray photoForRun()
{
    QFile file(qEnvironmentVariable("PENNAFOR_BENCH_PHOTO_FILE"));
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    return memberPhoto();
}

/// Events `first` up to `last` (exclusive) as the service lists them, one a
/// day, each with a photo of its own when `withPhotos`.
QByteArray eventsJson(int first, int last, bool withPhotos)
{
    QByteArray out = "[";
    const QDate day0(2025, 1, 1);
    for (int n = first; n < last; ++n) {
        const QString day = day0.addDays(n).toString(Qt::ISODate);
        out += (n > first ? "," : "")
            + QStringLiteral(R"({"id":"e-%1","userId":"u2","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"%2","createdOn":"%2T12:00:00Z","subject":"Market stall","amount":-%3)")
                  .arg(n)
                  .arg(day)
                  .arg(n % 40 + 2.5)
                  .toUtf8();
        if (withPhotos)
            out += QStringLiteral(R"(,"attachments":[{"id":"p-%1","url":"/photos/%1"}])").arg(n).toUtf8();
        out += "}";
    }
    return out + "]";
}

/// One run in a fresh process; prints its figures as "name value" lines.
int scrollPast(bool withPhotos)
{
    bench::startChildAsTheApp();
    // Downloaded photos go to a folder of the test mode, not the user's cache.
    QStandardPaths::setTestModeEnabled(true);
    const QByteArray photo = photoForRun();
    const int count = eventCount();

    // The service lists the events oldest first, a page at a time.
    const auto routes = bench::CannedService::signedInRoutes(count, "[]");
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /groups/g1/transactions/paged") {
            const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target));
            const int index = query.queryItemValue(QStringLiteral("pageIndex")).toInt();
            const int size = query.queryItemValue(QStringLiteral("pageSize")).toInt();
            const int first = std::min(count, index * size);
            return bench::CannedService::json(QStringLiteral(R"({"page":%1,"size":%2,"items":)").arg(index).arg(size).toUtf8()
                + eventsJson(first, std::min(count, first + size), withPhotos) + "}");
        }
        if (key.startsWith("GET /photos/")) {
            testing::CannedReply reply = bench::CannedService::json(photo);
            reply.contentType = "image/jpeg";
            reply.delayMs = 20;
            return reply;
        }
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Events });
    EventsView* events = app.eventsShown(30'000);
    if (!events || !bench::waitUntil([&] { return service.quietMs() > 500; }, 30'000)) {
        std::fprintf(stderr, "the events screen did not come up\n");
        return 1;
    }
    EventsTable& table = *events->table();

    QElapsedTimer clock;
    clock.start();
    QImage frame(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Asked once every event is loaded and every row has been in view, so no
    // load starts early; the table keeps each arrived thumbnail (the shared
    // cache holds only 80).
    const auto allArrived = [&] {
        const QList<EventDTO> loaded = events->store().loadedEvents();
        if (loaded.size() < count)
            return false;
        if (!withPhotos)
            return true;
        for (const EventDTO& e : loaded)
            if (!e.attachments || e.attachments->isEmpty() || table.photo(e.id, e.attachments->first()).isNull())
                return false;
        return true;
    };
    bool done = false;
    qint64 doneNs = 0;
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, &frames, [&] {
        QScrollBar* bar = table.verticalScrollBar();
        const bool atEnd = bar->value() >= bar->maximum();
        if (!atEnd)
            bar->setValue(bar->value() + table.viewport()->height());
        frame.fill(Qt::white);
        table.viewport()->render(&frame);
        if (atEnd && allArrived()) {
            done = true;
            doneNs = clock.nsecsElapsed();
            frames.stop();
        }
    });
    // The table is on screen before the scrolling starts.
    table.viewport()->render(&frame);
    QCoreApplication::processEvents();
    const double longest = bench::longestStretchMs([&] { frames.start(16); }, [&] { return done; }, 150'000);
    frames.stop();
    const bool ok = longest >= 0;
    const double seconds = double(ok ? doneNs : clock.nsecsElapsed()) / 1e9;

    const auto [rss, peak] = pennafor::bench::residentMB();
    std::printf("longest_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\nseconds %.3f\nphoto_kb %.1f\n", longest, rss,
        peak, seconds, double(photo.size()) / 1024);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

int withPhotos()
{
    return scrollPast(true);
}
int withoutPhotos()
{
    return scrollPast(false);
}
const bool photosChild = pennafor::bench::registerChild("scroll-photos", &withPhotos);
const bool plainChild = pennafor::bench::registerChild("scroll-plain", &withoutPhotos);

void BM_ScrollPhotosIntoView(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString photoFile = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(photoFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(memberPhoto()) <= 0) {
        state.SkipWithError("no photo");
        return;
    }
    file.close();
    qputenv("PENNAFOR_BENCH_PHOTO_FILE", QFile::encodeName(photoFile));
    pennafor::bench::RunFigures photos;
    pennafor::bench::RunFigures plain;
    for (auto _ : state) {
        if (!photos.run("scroll-photos") || !plain.run("scroll-plain")) {
            state.SkipWithError("a child process failed");
            return;
        }
        state.SetIterationTime(photos.last().value("seconds"));
    }
    state.counters["events"] = eventCount();
    state.counters["photo_kb"] = photos.value("photo_kb");
    for (const char* figure : { "longest_ms", "rss_mb", "peak_mb" }) {
        state.counters["photos_" + std::string(figure)] = photos.value(figure);
        state.counters["plain_" + std::string(figure)] = plain.value(figure);
    }
}
BENCHMARK(BM_ScrollPhotosIntoView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
