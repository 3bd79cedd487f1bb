#include "design/PurchaseLocationMap.h"
#include "support/Screenshots.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;

namespace {

QString labelText(const QWidget& host, const char* name)
{
    const auto* label = host.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

/// Restores the default locale when it goes.
struct LocaleGuard {
    QLocale original;
    ~LocaleGuard() { QLocale::setDefault(original); }
};

} // namespace

TEST(PurchaseLocationMap, ShowsAddressAndTheFixedAttribution)
{
    PurchaseLocationMap map(48.137154, 11.576124, QStringLiteral("Marienplatz 1, München"), 150);
    map.resize(400, 220);
    map.show();
    const auto* canvas = map.findChild<QWidget*>("purchase-location-map");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->height(), 150);
    EXPECT_TRUE(canvas->testAttribute(Qt::WA_TransparentForMouseEvents)); // a still map
    EXPECT_EQ(labelText(map, "purchase-location-address-text"), "Marienplatz 1, München");
    EXPECT_EQ(labelText(map, "purchase-location-attribution"), "Location © OpenStreetMap contributors");
}

TEST(PurchaseLocationMap, AnEmptyOrAbsentAddressLeavesOnlyTheAttribution)
{
    for (const std::optional<QString>& address : { std::optional<QString>(), std::optional<QString>(QString()) }) {
        PurchaseLocationMap map(0, 0, address, 140);
        EXPECT_FALSE(map.findChild<QWidget*>("purchase-location-address"));
        EXPECT_TRUE(map.findChild<QWidget*>("purchase-location-map")); // 0,0 is a place too
        EXPECT_FALSE(labelText(map, "purchase-location-attribution").isEmpty());
    }
}

TEST(PurchaseLocationMap, TheWebMapIsOpenedOnlyOnAClickOverHttpsInTheCLocale)
{
    LocaleGuard guard;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QList<QUrl> opened;
    PurchaseLocationMap::setLinkOpener([&](const QUrl& url) { opened.append(url); });
    {
        PurchaseLocationMap map(-33.8688, 151.2093, std::nullopt, 140);
        map.show();
        EXPECT_TRUE(opened.isEmpty());
        auto* link = map.findChild<QPushButton*>("purchase-location-link");
        ASSERT_TRUE(link);
        link->click();
    }
    PurchaseLocationMap::setLinkOpener({});
    ASSERT_EQ(opened.size(), 1);
    const QUrl& url = opened.front();
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "www.openstreetmap.org");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("mlat"), "-33.86880");
    EXPECT_EQ(query.queryItemValue("mlon"), "151.20930");
    EXPECT_EQ(url.fragment(), "map=17/-33.86880/151.20930");
    EXPECT_EQ(PurchaseLocationMap::coordinatesText(-33.8688, 151.2093), "33.86880° S, 151.20930° E");
}

TEST(PurchaseLocationMap, NoLinkForAPlaceThatCannotBe)
{
    EXPECT_TRUE(PurchaseLocationMap::webMapURL(std::nan(""), 1).isEmpty());
    EXPECT_TRUE(PurchaseLocationMap::webMapURL(91, 0).isEmpty());
    EXPECT_TRUE(PurchaseLocationMap::webMapURL(0, -181).isEmpty());
    PurchaseLocationMap map(std::nan(""), 0, std::nullopt, 140);
    EXPECT_FALSE(map.findChild<QPushButton*>("purchase-location-link"));
}

TEST(PurchaseLocationMap, NoPlaceSaysSo)
{
    NoPurchaseLocation none;
    EXPECT_EQ(none.objectName(), "purchase-location-none");
    EXPECT_EQ(labelText(none, "purchase-location-none-text"), "The location of the purchase can't be extracted.");
}

TEST(Screenshots, PurchaseLocationMapInLightAndDark)
{
    pennafor::testing::Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : pennafor::testing::kLightAndDark) {
        const QString suffix = pennafor::testing::Screenshots::use(appearance);
        QWidget host;
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(
            new PurchaseLocationMap(48.137154, 11.576124, QStringLiteral("Marienplatz 1, 80331 München"), 150));
        layout->addWidget(new NoPurchaseLocation);
        host.resize(420, 260);
        host.show();
        QTest::qWait(20);
        EXPECT_TRUE(host.grab().save(shots.dir().filePath("purchase-location-map-" + suffix + ".png")));
    }
}
