/*
 * Checks the still map of a purchase's place, its address and its attribution, with tiles served
 * from the loopback address. A tile test starts a server, makes its address the shared tile source
 * through UseTiles, and only then creates the map, since a map takes its tiles from the source
 * shared at that time. It then waits until the requests have come and their replies have ended,
 * and reads pixels from a picture of the canvas to see what was painted. Painting may follow the
 * replies a little later, so those pixels are polled rather than read once.
 */
#include "design/records/PurchaseLocationMap.h"
#include "support/AwaitTask.h"
#include "support/ImageBytes.h"
#include "support/Screenshots.h"

#include "core/api/LoopbackServer.h"
#include "core/maps/MapTiles.h"

#include <QLabel>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// A missing label and an empty one both give an empty text. A test that needs to tell them apart
// has to look for the widget itself.
QString labelText(const QWidget& host, const char* name)
{
    const auto* label = host.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Munich's Marienplatz: at zoom 15 a 400 by 150 map stands on columns 17436
// to 17438 of rows 11371 and 11372.
constexpr double kLatitude = 48.137154;
// With the place in the middle of a 400 by 150 map, column 17436 ends about 25 pixels from the
// left, column 17438 starts at about 281, and row 11372 starts at about 87 from the top. The
// points probed below are chosen by these borders.
constexpr double kLongitude = 11.576124;

/// A plain colour for each tile, so a pixel tells which tile it came from.
QColor tileColor(int x, int y)
{
    // A step of one column turns the hue by 67 degrees and a step of one row by 151. The six tiles
    // around the place get 193, 260, 327, 344, 51 and 118, so even the closest two are 17 degrees
    // apart, far more than closeColours lets pass.
    return QColor::fromHsv((x * 67 + y * 151) % 360, 160, 220);
}

/// A tile that looks like a town: land, a park, a river and streets.
QImage townTile(int x, int y)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xef, 0xe9));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Of the six tiles around the place, two get the park: 17438/11371 and 17437/11372, whose sums
    // divide by 3.
    if ((x + y) % 3 == 0)
        p.fillRect(QRect(30, 150, 90, 70), QColor(0xc8, 0xfa, 0xcc));
    // The band spans the tile's full width at a fixed height, so it runs on without a break
    // through a whole row of tiles. Around the place that is row 11372.
    if (y % 2 == 0)
        p.fillRect(QRect(0, 40, 256, 26), QColor(0xaa, 0xd3, 0xdf));
    // Each street is drawn twice, 9 wide in grey and then 7 wide in white, which leaves a grey
    // edge of one pixel on both sides. The remainders of x and y shift the streets a little from
    // tile to tile.
    for (const int at : { 20, 110, 200 }) {
        p.setPen(QPen(QColor(0xd0, 0xcb, 0xc4), 9));
        p.drawLine(at + x % 17, 0, at + x % 17 + 10, 256);
        p.drawLine(0, at + 30, 256, at + 30 - y % 13);
        p.setPen(QPen(Qt::white, 7));
        p.drawLine(at + x % 17, 0, at + x % 17 + 10, 256);
        p.drawLine(0, at + 30, 256, at + 30 - y % 13);
    }
    return image;
}

QByteArray png(const QImage& image)
{
    return pennafor::testing::encodedImage(image);
}

/// A local tile server: "/tiles/z/x/y.png", drawn by `draw`.
class TileServer {
public:
    explicit TileServer(std::function<QImage(int, int)> draw)
    {
        // The handler keeps its own copy of the drawing function, so a temporary lambda may be
        // passed in. The zoom has to be a number but is not handed on: a tile looks the same at
        // every zoom. Any other path gets a 404, which a test below uses on purpose.
        server.setHandler([draw](const RecordedRequest& request) {
            static const QRegularExpression path(QStringLiteral("^/tiles/(\\d+)/(\\d+)/(\\d+)\\.png$"));
            const auto match = path.match(QString::fromLatin1(request.target));
            if (!match.hasMatch())
                return CannedReply { 404, "no such tile", "text/plain", {} };
            return CannedReply { 200, png(draw(match.captured(2).toInt(), match.captured(3).toInt())), "image/png",
                { { "Cache-Control", "max-age=3600" } } };
        });
    }
    // The braces stay in the address as they are; the tile source puts the numbers in.
    QString urlTemplate() const { return server.baseURL().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png"); }

    LoopbackServer server;
};

/// Maps made meanwhile take their tiles from `source`.
class UseTiles {
public:
    explicit UseTiles(const QString& urlTemplate)
        : m_source(urlTemplate, m_folder.path())
        , m_before(MapTileSource::setShared(&m_source))
    { }
    // Runs before the members are destroyed, so the shared pointer is set back while this source
    // still exists.
    ~UseTiles() { MapTileSource::setShared(m_before); }

    MapTileSource& source() { return m_source; }
    /// Every request made has ended.
    bool settled() const { return m_source.findChildren<QNetworkReply*>().isEmpty(); }

private:
    // The order of these members matters, as they are initialised from top to bottom: the source
    // needs the folder's path, and setShared needs the finished source. Destroyed in reverse, the
    // source goes before its folder.
    QTemporaryDir m_folder;
    MapTileSource m_source;
    MapTileSource* m_before;
};

quint16 portWithNoServer()
{
    // Port 0 lets the system choose a free port. The probe stops listening when the function
    // returns, so a connection to that port finds nobody there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Each channel may be off by 3, which absorbs rounding on the way through decoding and painting:
// 220 matches 217 but not 216. Alpha is not compared.
bool closeColours(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

TEST(PurchaseLocationMap, ShowsAddressAndTheFixedAttributionAndNothingElse)
{
    PurchaseLocationMap map(kLatitude, kLongitude, QStringLiteral("Marienplatz 1, München"), 150);
    map.resize(400, 220);
    map.show();
    // The height given to the constructor is the canvas's own, not the whole widget's: the widget
    // is 220 high here and the canvas stays at 150, leaving room for the texts below.
    const auto* canvas = map.findChild<QWidget*>("purchase-location-map");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->height(), 150);
    EXPECT_TRUE(canvas->testAttribute(Qt::WA_TransparentForMouseEvents)); // a still map
    EXPECT_EQ(canvas->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(labelText(map, "purchase-location-address-text"), "Marienplatz 1, München");
    EXPECT_EQ(labelText(map, "purchase-location-attribution"), "Location © OpenStreetMap contributors");
    EXPECT_TRUE(map.findChildren<QPushButton*>().isEmpty()); // no link to a web map
}

TEST(PurchaseLocationMap, AnEmptyOrAbsentAddressLeavesOnlyTheAttribution)
{
    // No address at all and an address without text are treated alike: the address widget is not
    // merely hidden, it does not exist.
    for (const std::optional<QString>& address : { std::optional<QString>(), std::optional<QString>(QString()) }) {
        PurchaseLocationMap map(0, 0, address, 140);
        EXPECT_FALSE(map.findChild<QWidget*>("purchase-location-address"));
        EXPECT_TRUE(map.findChild<QWidget*>("purchase-location-map")); // 0,0 is a place too
        EXPECT_FALSE(labelText(map, "purchase-location-attribution").isEmpty());
    }
}

TEST(PurchaseLocationMap, AsksForTheTilesAroundThePlaceAndPaintsThem)
{
    TileServer tiles([](int x, int y) {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(tileColor(x, y));
        return image;
    });
    UseTiles use(tiles.urlTemplate());
    PurchaseLocationMap map(kLatitude, kLongitude, std::nullopt, 150);
    map.resize(400, 180);
    map.show();
    auto* canvas = map.findChild<QWidget*>("purchase-location-map");
    ASSERT_TRUE(canvas);
    // The six tiles and the points below hold for this width, so the test stops here if the layout
    // gives the canvas another one.
    ASSERT_EQ(canvas->width(), 400);

    // Both conditions are needed. Six requests may have arrived while their replies are still on
    // the way, and before the first request there is no reply to wait for either.
    ASSERT_TRUE(test::waitUntil([&] { return tiles.server.requests.size() == 6 && use.settled(); }));
    QStringList asked;
    for (const auto& request : tiles.server.requests)
        asked.append(QString::fromLatin1(request.target));
    // The requests may arrive in any order. Sorting them as text gives column by column, then row
    // by row, because all the numbers have the same length.
    asked.sort();
    EXPECT_EQ(asked,
        QStringList({ "/tiles/15/17436/11371.png", "/tiles/15/17436/11372.png", "/tiles/15/17437/11371.png",
            "/tiles/15/17437/11372.png", "/tiles/15/17438/11371.png", "/tiles/15/17438/11372.png" }));

    // Tiles are decoded off the GUI thread, so they are painted a little
    // after their replies end.
    const auto shows = [canvas](int x, int y, QColor color) {
        // The picture is in device pixels while the points are in the widget's own, so each point
        // is scaled: at a ratio of 2 the point 20, 20 is read at 40, 40.
        const QImage shot = canvas->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        return closeColours(shot.pixelColor(int(x * ratio), int(y * ratio)), color);
    };
    EXPECT_TRUE(test::waitUntil([&] { return shows(20, 20, tileColor(17436, 11371)); }));
    EXPECT_TRUE(test::waitUntil([&] { return shows(380, 20, tileColor(17438, 11371)); }));
    EXPECT_TRUE(test::waitUntil([&] { return shows(200, 140, tileColor(17437, 11372)); })); // under the marker
    EXPECT_TRUE(test::waitUntil([&] { return shows(20, 140, tileColor(17436, 11372)); }));
    // A resize that keeps the zoom asks for nothing new.
    map.resize(380, 180);
    // Gives a request made by mistake the time to arrive. At 380 wide the map's edges move in by
    // 10 pixels on each side and still lie in columns 17436 and 17438.
    QTest::qWait(50);
    EXPECT_EQ(tiles.server.requests.size(), 6);
}

TEST(PurchaseLocationMap, WithoutTilesItIsAPlainAreaWithTheMarker)
{
    TileServer broken([](int, int) { return QImage(); }); // every tile is missing
    const QString offline = QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(portWithNoServer());
    struct Case {
        const char* name;
        QString urlTemplate;
    };
    // Three ways to get no tile: nobody listens on the port, the server answers 404 because the
    // path does not begin with "/tiles/", and a plain http address on another host.
    const Case cases[] = {
        { "offline", offline },
        { "error status", broken.server.baseURL().toString() + QStringLiteral("/missing/{z}/{x}/{y}.png") },
        { "refused address", QStringLiteral("http://tiles.example.com/{z}/{x}/{y}.png") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseTiles use(c.urlTemplate);
        PurchaseLocationMap map(kLatitude, kLongitude, std::nullopt, 150);
        map.resize(400, 180);
        map.show();
        // Without this pause the wait below could succeed at once, before any request has been
        // made. The shorter pause after it leaves time for a late repaint.
        QTest::qWait(50);
        ASSERT_TRUE(test::waitUntil([&] { return use.settled(); }));
        QTest::qWait(20);
        auto* canvas = map.findChild<QWidget*>("purchase-location-map");
        ASSERT_TRUE(canvas);
        const QImage shot = canvas->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // Away from the marker and the rounded edge every pixel is the same:
        // no streets, nothing made up.
        const QColor plain = shot.pixelColor(int(20 * ratio), int(20 * ratio));
        // Samples every third pixel from 12 pixels inside the edge. The box left out around the
        // marker covers x from 181 to 219 and y from 41 to 89.
        int differing = 0;
        for (int y = 12; y < 138; y += 3) {
            for (int x = 12; x < 388; x += 3) {
                if (std::abs(x - 200) < 20 && y > 40 && y < 90)
                    continue; // the marker
                differing += shot.pixelColor(int(x * ratio), int(y * ratio)) != plain;
            }
        }
        EXPECT_EQ(differing, 0);
        // The marker stands on the place.
        int marker = 0;
        // Goes down the middle column through the 26 pixels from y 50 to 75, just above the centre
        // of the map where the place lies. More than 10 of them must differ from the plain ground.
        for (int y = 50; y < 76; ++y)
            marker += shot.pixelColor(int(200 * ratio), int(y * ratio)) != plain;
        EXPECT_GT(marker, 10);
    }
}

TEST(PurchaseLocationMap, AMapThatGoesDropsTheTilesItWaitsFor)
{
    LoopbackServer stalled;
    stalled.setHandler([](const RecordedRequest&) {
        // The reply holds 2000 bytes but stops after 10, so no request can end by itself while the
        // map is there.
        CannedReply reply { 200, QByteArray(2000, 'x'), "image/png", {} };
        reply.ending = CannedReply::Ending::StallMidBody;
        reply.sentBodyBytes = 10;
        return reply;
    });
    UseTiles use(stalled.baseURL().toString() + QStringLiteral("/{z}/{x}/{y}.png"));
    auto map = std::make_unique<PurchaseLocationMap>(kLatitude, kLongitude, std::nullopt, 150);
    map->resize(400, 180);
    map->show();
    ASSERT_TRUE(test::waitUntil([&] { return stalled.requests.size() == 6; }));
    // Shows that replies are still open just before the map goes. Otherwise the last check could
    // pass without the map's end having dropped anything.
    EXPECT_FALSE(use.settled());
    map.reset();
    EXPECT_TRUE(test::waitUntil([&] { return use.settled(); })); // long before any time limit
}

TEST(PurchaseLocationMap, NoPlaceSaysSo)
{
    NoPurchaseLocation none;
    EXPECT_EQ(none.objectName(), "purchase-location-none");
    EXPECT_EQ(labelText(none, "purchase-location-none-text"), "The location of the purchase can't be extracted.");
}

TEST(Screenshots, PurchaseLocationMapInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // One server serves both appearances, so its list of requests keeps growing. Each round
    // therefore counts from the number it found at its start.
    TileServer tiles(townTile);
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QWidget host;
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        {
            const auto before = tiles.server.requests.size();
            UseTiles use(tiles.urlTemplate());
            layout->addWidget(
                new PurchaseLocationMap(kLatitude, kLongitude, QStringLiteral("Marienplatz 1, 80331 München"), 150));
            host.resize(420, 420);
            host.show();
            // Until the event loop runs no tile has come: the map is plain.
            auto* canvas = host.findChild<QWidget*>("purchase-location-map");
            ASSERT_TRUE(canvas);
            // Kept as the reference for showsTiles: a point counts as painted once its pixel
            // differs from this picture.
            const QImage plain = canvas->grab().toImage();
            ASSERT_TRUE(
                test::waitUntil([&] { return tiles.server.requests.size() >= before + 6 && use.settled(); }));
            // Tiles are decoded off the GUI thread and painted a little after
            // their replies end: the corners and the middle show them.
            const auto showsTiles = [&] {
                const QImage shot = canvas->grab().toImage();
                const qreal ratio = shot.devicePixelRatio();
                const int right = canvas->width() - 20;
                const int bottom = canvas->height() - 10;
                // The six points lie in six different tiles: left, middle and right, each in the
                // upper and the lower row. The two in the middle column are above and below the
                // marker, which would otherwise hide the ground. One tile still missing makes the
                // whole check fail, and it is tried again.
                for (const QPoint at : { QPoint(20, 20), QPoint(right, 20), QPoint(20, bottom), QPoint(right, bottom),
                         QPoint(canvas->width() / 2, 20), QPoint(canvas->width() / 2, bottom) }) {
                    const QPoint pixel(int(at.x() * ratio), int(at.y() * ratio));
                    if (shot.pixelColor(pixel) == plain.pixelColor(pixel))
                        return false;
                }
                return true;
            };
            // The source is replaced after this block, so the first map has to show all its tiles
            // by now.
            ASSERT_TRUE(test::waitUntil(showsTiles));
        }
        // Offline: no tiles at all.
        UseTiles none(QString {});
        layout->addWidget(new PurchaseLocationMap(kLatitude, kLongitude, std::nullopt, 140));
        layout->addWidget(new NoPurchaseLocation);
        QTest::qWait(50);
        // One picture holds all three: the map with tiles, the map without, and the note that
        // there is no place. The suffix keeps the light and the dark one in separate files.
        EXPECT_TRUE(host.grab().save(shots.dir().filePath("purchase-location-map-" + suffix + ".png")));
    }
}
