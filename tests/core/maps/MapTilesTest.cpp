/*
 * Tests the map geometry, which turns a place, a zoom and a view size into tile keys, and the tile
 * source, which fetches, keeps and decodes the images. The source tests build a MapTileSource from
 * an address template and a temporary folder, mostly against a loopback server that records
 * requests. They then wait for the task that tile() returns, which gives a null image when the
 * tile cannot be had. The owner passed to tile() bounds the request's life: once it is destroyed,
 * the task ends without an image.
 */
#include "core/maps/MapTiles.h"
#include "core/api/Config.h"
#include "core/api/LoopbackServer.h"
#include "core/files/PrivateFolder.h"
#include "support/AwaitTask.h"
#include "support/ImageBytes.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Munich's Marienplatz, whose tiles at zoom 15 are well known.
constexpr double kLatitude = 48.137154;
constexpr double kLongitude = 11.576124;

QByteArray pngOf(QColor color)
{
    return pennafor::testing::filledImage(256, 256, color);
}

/// A black-and-white PNG of `side` × `side` pixels: a few kilobytes, however
/// many pixels its header states.
QByteArray monochromePng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    // Sets every pixel to colour index 1, white. At one bit per pixel the uniform rows compress
    // very well, which keeps the file small.
    image.fill(1);
    return pennafor::testing::encodedImage(image, "PNG");
}

// An empty cacheControl leaves that header out. The date is in UTC and uses the C locale, because
// HTTP dates need English day and month names whatever the language of the machine.
CannedReply tileReply(QByteArray cacheControl, QByteArray body = pngOf(QColor(0x20, 0x80, 0x40)))
{
    CannedReply reply { 200, std::move(body), "image/png", {} };
    // As tile servers do, the reply is dated.
    reply.headers.append({ "Date",
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
            .toLatin1() });
    if (!cacheControl.isEmpty())
        reply.headers.append({ "Cache-Control", cacheControl });
    return reply;
}

// Port 0 lets the system pick a free port. The probe closes when the function returns, so a
// connection to that port finds nobody listening.
quint16 unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The tile under the place at zoom 15.
constexpr TileKey kPlaceTile { 15, 17437, 11371 };

/// Whether `source` hands out the place's tile.
bool fetchesPlaceTile(MapTileSource& source, const QObject& owner)
{
    // Waits for the task to end; a null image is how the source reports failure.
    return !test::awaitTask(source.tile(kPlaceTile, &owner)).isNull();
}

// The braces are filled in by the source: the place's tile becomes /tiles/15/17437/11371.png.
QString templateOn(const LoopbackServer& server)
{
    return server.baseURL().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
}

} // namespace

// A zoom step doubles both sides of the region, and both must fit. At Munich a height of 140 holds
// 139.7 pixels, but 139 does not, so the zoom falls to 14. On the equator an 800 × 200 view takes
// zoom 16, where the region is 186.4 pixels wide and high. An empty view fits nothing and gives 0.
TEST(MapGeometry, TheZoomIsTheHighestAtWhichTheRegionFits)
{
    struct Case {
        double latitude;
        QSizeF view;
        int zoom;
    };
    // At zoom 15 the region is 93.2 pixels wide everywhere, and 139.7 high
    // at Munich's latitude (93.2 on the equator, 186.4 at 60° north).
    const Case cases[] = {
        { kLatitude, { 400, 150 }, 15 },
        { kLatitude, { 400, 140 }, 15 },
        { kLatitude, { 400, 139 }, 14 },
        { kLatitude, { 90, 150 }, 14 },
        { 0, { 400, 150 }, 15 },
        { 0, { 800, 200 }, 16 },
        { 60, { 400, 150 }, 14 },
        { -60, { 400, 150 }, 14 },
        { 89.99, { 400, 150 }, 17 }, // beyond the projection: only the width counts
        { 0, { 0, 0 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.latitude << " in " << c.view.width() << "x" << c.view.height());
        // 0.004 is the side of the region in degrees: 256 × 2^15 / 360 × 0.004 = 93.2 pixels
        // across at zoom 15.
        EXPECT_EQ(MapGeometry::fittingZoom(c.latitude, 0.004, c.view), c.zoom);
    }
}

TEST(MapGeometry, TheTilesUnderAViewComeNearestTheCentreFirst)
{
    // The place lies at about column 17437.68 and row 11371.95. Half the view is 0.78 by 0.29
    // tiles, so it touches columns 17436 to 17438 and rows 11371 and 11372.
    const QPointF centre = MapGeometry::worldPoint(kLatitude, kLongitude, 15);
    const QList<TileKey> tiles = MapGeometry::covering(centre, { 400, 150 }, 15);
    const QSet<TileKey> expected { { 15, 17436, 11371 }, { 15, 17437, 11371 }, { 15, 17438, 11371 },
        { 15, 17436, 11372 }, { 15, 17437, 11372 }, { 15, 17438, 11372 } };
    EXPECT_EQ(QSet<TileKey>(tiles.begin(), tiles.end()), expected);
    // The sets above ignore order and repeats, so the size is what shows that no tile is listed
    // twice.
    EXPECT_EQ(tiles.size(), 6);
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_EQ(tiles.front(), (TileKey { 15, 17437, 11371 })); // the tile under the place
}

TEST(MapGeometry, TilesWrapAcrossTheDateLineAndStopAtThePoles)
{
    // East of the date line's last column the world starts again at column 0.
    const QList<TileKey> east = MapGeometry::covering(MapGeometry::worldPoint(-16.5, 179.999, 15), { 400, 150 }, 15);
    // Longitude 179.999 lies at about column 32767.91, and the view reaches 0.78 columns further
    // east. Wrapping brings column 32768 back to 0.
    QSet<int> columns;
    for (const TileKey& key : east)
        columns.insert(key.wrapped().x);
    EXPECT_TRUE(columns.contains(32767));
    EXPECT_TRUE(columns.contains(0));

    // Rows do not wrap as columns do. Both latitudes lie close to the edges of the projection,
    // near 85.0511, and the rows must stay within 0 and 2^15 - 1.
    for (const double latitude : { 85.05, -85.05 }) {
        for (const TileKey& key : MapGeometry::covering(MapGeometry::worldPoint(latitude, 0, 15), { 400, 150 }, 15)) {
            EXPECT_GE(key.y, 0);
            EXPECT_LT(key.y, 1 << 15);
        }
    }
}

TEST(MapTileSource, TileAddressesAreHttpsOrLoopbackOnly)
{
    const TileKey key { 15, 17437, 11371 };
    struct Case {
        const char* urlTemplate;
        const char* url; // empty: refused
    };
    // Plain http passes for the loopback address but not for a named host. Other schemes, a
    // template without a host and an empty one are refused as well; a refusal is an empty URL,
    // whose text is empty.
    const Case cases[] = {
        { "https://tile.openstreetmap.org/{z}/{x}/{y}.png", "https://tile.openstreetmap.org/15/17437/11371.png" },
        { "http://127.0.0.1:8080/t/{z}/{x}/{y}.png", "http://127.0.0.1:8080/t/15/17437/11371.png" },
        { "http://tile.openstreetmap.org/{z}/{x}/{y}.png", "" },
        { "file:///tmp/{z}/{x}/{y}.png", "" },
        { "/{z}/{x}/{y}.png", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urlTemplate);
        EXPECT_EQ(MapTileSource::tileURL(QString::fromUtf8(c.urlTemplate), key).toString(), QString::fromUtf8(c.url));
    }
    // Columns east of the world's edge are asked for by their place in it.
    EXPECT_EQ(MapTileSource::tileURL(QStringLiteral("https://t.example/{z}/{x}/{y}"), TileKey { 2, 5, 1 }.wrapped())
                  .toString(),
        QStringLiteral("https://t.example/2/1/1"));
}

TEST(MapTileSource, TheDeploymentNamesATileServerItMayAsk)
{
    const QUrl url = MapTileSource::tileURL(Config::Map::tileTemplate(), { 15, 17437, 11371 });
    // An empty URL would mean that the configured template is refused, and then no tile could be
    // fetched at all.
    ASSERT_FALSE(url.isEmpty());
    // Checks the order too: a template with row and column swapped would fail here.
    EXPECT_TRUE(url.path().contains(QStringLiteral("15/17437/11371")));
}

TEST(MapTileSource, FetchesATileNamingTheAppWithoutCredentials)
{
    LoopbackServer server;
    server.setHandler([](const RecordedRequest&) { return tileReply("max-age=3600"); });
    QTemporaryDir folder;
    MapTileSource source(templateOn(server), folder.filePath(QStringLiteral("tiles")));
    QObject owner;
    const QImage image = test::awaitTask(source.tile({ 15, 17437, 11371 }, &owner));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(256, 256));
    // PNG is lossless, so the colour must come back exactly.
    EXPECT_EQ(image.pixelColor(128, 128), QColor(0x20, 0x80, 0x40));

    // Stops the test if there was no request, since front() needs one.
    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& request = server.requests.front();
    EXPECT_EQ(request.target, "/tiles/15/17437/11371.png");
    EXPECT_EQ(request.header("User-Agent"), MapTileSource::userAgent());
    EXPECT_TRUE(MapTileSource::userAgent().startsWith("Pennafor2/"));
    EXPECT_FALSE(request.has("Authorization"));
    EXPECT_FALSE(request.has("Cookie"));
}

TEST(MapTileSource, KeepsTilesInAPrivateFolderForAsLongAsTheServerSays)
{
    struct Case {
        QByteArray cacheControl;
        int requests; // after the same tile was asked for twice
    };
    // A tile with a lifetime is served from the folder the second time. With no-store, or with a
    // lifetime of 0 that must be revalidated, the server is asked again.
    const Case cases[] = { { "max-age=3600", 1 }, { "no-store", 2 }, { "max-age=0, must-revalidate", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cacheControl.constData());
        LoopbackServer server;
        server.setHandler([&c](const RecordedRequest&) { return tileReply(c.cacheControl); });
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("tiles"));
        QObject owner;
        {
            // The inner scope destroys the first source before the second one opens the folder, so
            // a tile found without a request can only come from disk.
            MapTileSource first(templateOn(server), folder);
            EXPECT_TRUE(fetchesPlaceTile(first, owner));
        }
        // A new source (the next run of the app) finds what the first kept.
        MapTileSource second(templateOn(server), folder);
        EXPECT_TRUE(fetchesPlaceTile(second, owner));
        EXPECT_EQ(server.requests.size(), c.requests);
        // The folder must be private in the no-store case too, where the tile was fetched twice.
        EXPECT_TRUE(PrivateFolder::isPrivate(folder));
    }
}

TEST(MapTileSource, ClearingForgetsKeptTilesOfThisRunAndOfEarlierOnes)
{
    LoopbackServer server;
    server.setHandler([](const RecordedRequest&) { return tileReply("max-age=3600"); });
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("tiles"));
    QObject owner;
    {
        // An earlier run kept a tile; this run clears before asking for any.
        MapTileSource earlier(templateOn(server), folder);
        EXPECT_TRUE(fetchesPlaceTile(earlier, owner));
    }
    MapTileSource source(templateOn(server), folder);
    // Called before this source has fetched anything, so clearing must reach what is already in
    // the folder. The earlier run made request 1, and the fetch after this makes request 2.
    source.clear();
    EXPECT_TRUE(fetchesPlaceTile(source, owner));
    EXPECT_EQ(server.requests.size(), 2);

    // Kept in this run, then cleared: asked for again.
    source.clear();
    EXPECT_TRUE(fetchesPlaceTile(source, owner));
    EXPECT_EQ(server.requests.size(), 3);
}

TEST(MapTileSource, ATileThatCannotBeHadIsANullImage)
{
    LoopbackServer server;
    struct Case {
        const char* name;
        QString urlTemplate;
        CannedReply reply;
    };
    // The case that is not an image has a good status and an image type, so only decoding its
    // bytes can reject it. The refused address uses plain http to a named host.
    const Case cases[] = {
        { "offline", QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(unusedPort()), {} },
        { "error status", templateOn(server), CannedReply { 404, "missing", "text/plain", {} } },
        { "not an image", templateOn(server), CannedReply { 200, "<html>", "image/png", {} } },
        { "refused address", QStringLiteral("http://tiles.example.com/{z}/{x}/{y}.png"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the handler of the previous case. The server is shared because the templates
        // above already contain its address.
        server.setHandler([&c](const RecordedRequest&) { return c.reply; });
        QTemporaryDir folder;
        MapTileSource source(c.urlTemplate, folder.path());
        QObject owner;
        EXPECT_FALSE(fetchesPlaceTile(source, owner));
    }
}

TEST(MapTileSource, ARequestWhoseOwnerGoesIsDropped)
{
    LoopbackServer server;
    server.setHandler([](const RecordedRequest&) {
        CannedReply stalled = tileReply("max-age=3600");
        // The reply stops after 10 bytes of the body, so the download cannot finish by itself and
        // the request is surely still open when the owner goes.
        stalled.ending = CannedReply::Ending::StallMidBody;
        stalled.sentBodyBytes = 10;
        return stalled;
    });
    QTemporaryDir folder;
    MapTileSource source(templateOn(server), folder.path());
    auto owner = std::make_unique<QObject>();
    auto task = source.tile({ 15, 17437, 11371 }, owner.get());
    // Waits for the request to arrive, so that the owner is destroyed during the transfer and not
    // before it began.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests.isEmpty(); }));
    ASSERT_FALSE(task.isReady());
    owner.reset();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); })); // long before any time limit
    EXPECT_TRUE(test::awaitTask(task).isNull());
    // The network reply must go as well, not only the task. Waiting allows for a deletion that
    // comes a little after the task is ready.
    EXPECT_TRUE(test::waitUntil([&] { return source.findChildren<QNetworkReply*>().isEmpty(); }));
}

TEST(MapTileSource, DecodesTilesOnAWorkerThread)
{
    LoopbackServer server;
    server.setHandler([](const RecordedRequest&) { return tileReply("max-age=3600"); });
    QTemporaryDir folder;
    MapTileSource source(templateOn(server), folder.path());
    // Atomic because the decoder writes it on its own thread while this thread reads it.
    std::atomic<QThread*> decodedOn = nullptr;
    source.setDecoder([&decodedOn](const QByteArray& bytes) {
        decodedOn = QThread::currentThread();
        // Hands on to the real decoder, so the test still gets a proper image back.
        return MapTileSource::decodeTile(bytes);
    });
    QObject owner;
    EXPECT_EQ(test::awaitTask(source.tile(kPlaceTile, &owner)).size(), QSize(256, 256));
    // Without this check, a decoder that never ran would leave null here and the comparison below
    // would pass.
    ASSERT_NE(decodedOn.load(), nullptr);
    EXPECT_NE(decodedOn.load(), QThread::currentThread());
}

TEST(MapTileSource, ATileIsDecodedAtTheSizeDrawnAndATooLargeOneNotAtAll)
{
    // 7072 × 7072 is just above the bound of 50 million pixels; the PNG is
    // whole, and would decode to a 6 MB picture without the bound.
    struct Case {
        const char* name;
        QByteArray body;
        QSize size; // 0 × 0: no image
    };
    // 7072 × 7072 is 50,013,184 pixels, while 7071 × 7071 would still be under 50 million. A
    // 512-pixel tile comes back at 256, the size of an ordinary tile.
    const Case cases[] = {
        { "a tile", pngOf(Qt::darkGreen), { 256, 256 } },
        { "a high-density tile", pennafor::testing::filledImage(512, 512, Qt::darkGreen), { 256, 256 } },
        { "a PNG stating too many pixels", monochromePng(7072), { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.setHandler([&c](const RecordedRequest&) { return tileReply("no-store", c.body); });
        QTemporaryDir folder;
        MapTileSource source(templateOn(server), folder.path());
        QObject owner;
        // A null image has the size 0 × 0, so one comparison covers both outcomes.
        EXPECT_EQ(test::awaitTask(source.tile(kPlaceTile, &owner)).size(), c.size);
    }
}

TEST(MapTileSource, ATileWhoseOwnerGoesWhileItIsDecodedIsDropped)
{
    LoopbackServer server;
    server.setHandler([](const RecordedRequest&) { return tileReply("max-age=3600"); });
    QTemporaryDir folder;
    MapTileSource source(templateOn(server), folder.path());
    std::atomic<bool> decoding = false;
    // Holds the decoder back until the owner is gone.
    QSemaphore mayFinish;
    source.setDecoder([&decoding, &mayFinish](const QByteArray& bytes) {
        decoding = true;
        // Bounded, so that a failed test still ends.
        mayFinish.tryAcquire(1, 30000);
        return MapTileSource::decodeTile(bytes);
    });
    auto owner = std::make_unique<QObject>();
    auto task = source.tile(kPlaceTile, owner.get());
    // The owner may go only once decoding has begun; otherwise this would test a dropped download
    // instead.
    ASSERT_TRUE(test::waitUntil([&] { return decoding.load(); }, 10000));
    owner.reset();
    // Released after the owner is destroyed, so the decoder finishes a good image that nobody may
    // receive any more; the task must then give a null one.
    mayFinish.release();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }, 10000));
    EXPECT_TRUE(test::awaitTask(task).isNull());
}
