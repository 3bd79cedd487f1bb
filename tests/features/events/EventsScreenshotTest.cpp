#include "EventsTestEnv.h"

#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "design/BrandFonts.h"
#include "design/DesignResources.h"
#include "design/Theme.h"
#include "support/AwaitTask.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include "support/Screenshots.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

/// Saves the events screen (a filter pill, the "Load newer" bar, the inspector
/// column) and its empty state in light and dark under <build>/tests/screenshots.
TEST(EventsScreenshots, ScreenAndEmptyStateInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);

        EventsTestEnv t;
        const QStringList subjects { "Groceries", "Coffee", "Rent", "Bakery", "Cinema", "Fuel", "Pharmacy", "Salary" };
        for (int i = 0; i < 160; ++i) {
            EventDTO e = makeEvent(QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')),
                QDate(2025, 3, 31).addDays(-(159 - i) / 4).toString(Qt::ISODate),
                QStringLiteral("%1:%2:00").arg(9 + i % 4 * 3).arg(i % 60, 2, 10, QLatin1Char('0')),
                i % 8 == 7 ? 2400 : -(4.5 + (i * 37) % 90), i % 3 == 0 ? "acc-2" : "acc-1", i % 2 ? "u-1" : "u-2");
            e.subject = subjects[i % subjects.size()];
            e.tags = i % 2 ? QStringList { "tag-a" } : QStringList { "tag-b", "tag-a" };
            if (i % 9 < 2)
                e.receiptScanId = QStringLiteral("scan-%1").arg(i / 9);
            t.server.events.append(e);
        }
        auto view = t.screen({ 1180, 640 });
        view->store().setUserFilter({ "u-1" });
        t.settle();
        test::awaitVoid(view->store().jump("2025-02-20"));
        t.settle();
        view->setSelection({ view->model().rowID(3) });
        EXPECT_TRUE(view->grab().toImage().save(dir.filePath("events-screen-" + suffix + ".png")));

        EventsTestEnv e;
        auto empty = e.screen({ 900, 520 });
        EXPECT_TRUE(empty->grab().toImage().save(dir.filePath("events-empty-" + suffix + ".png")));
    }
}
