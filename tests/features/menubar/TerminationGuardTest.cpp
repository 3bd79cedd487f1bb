/*
 * Checks three separate parts of the tray feature: when the guard holds and releases the
 * application, how the status icon's strokes scale and paint, and where the panel is placed on a
 * screen. The guard works against a recording KeepAlive and real QSettings, which are cleared
 * around each case. The icon and placement checks compare computed geometry with worked numbers.
 */
#include "features/MenuBar/TerminationGuard.h"
#include "features/MenuBar/PanelPlacement.h"
#include "features/MenuBar/StatusIcon.h"
#include "features/MenuBar/SystemTrayHost.h"
#include "support/MenuBarExtraSetting.h"

#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Keeps the calls in order, so a test can compare the whole sequence and notice a repeated hold as
// well as a missing one.
class RecordingKeepAlive : public KeepAlive {
public:
    void hold() override { calls << QStringLiteral("hold"); }
    void release() override { calls << QStringLiteral("release"); }
    QStringList calls;
};

// One row of the table: `before` runs ahead of the guard's construction, `then` after its first
// update, and `calls` is the complete sequence expected by the end.
struct GuardCase {
    const char* name;
    std::function<void()> before; ///< what is stored at start-up
    bool tray;
    std::function<void(TerminationGuard&)> then; ///< later steps
    QStringList calls;
};

TEST(TerminationGuardTest, FollowsTheStoredSwitchWhileATrayExists)
{
    // Returns a closure holding its own copy of the value, so nothing is written while the table
    // is built, only when the row runs.
    const auto store
        = [](QVariant value) { return [value] { QSettings().setValue(MenuBarExtraSetting::key(), value); }; };
    const auto nothing = [] {};
    const auto none = [](TerminationGuard&) {};
    const GuardCase cases[] = {
        { "fresh start", nothing, true, none, { "hold" } },
        { "stored off", store(false), true, none, {} },
        { "stored off as text", store(QStringLiteral("false")), true, none, {} },
        { "non-boolean counts as on", store(QStringLiteral("maybe")), true, none, { "hold" } },
        { "repeat makes no second call", nothing, true, [](TerminationGuard& g) { g.update(); }, { "hold" } },
        { "off then on", nothing, true,
            [](TerminationGuard& g) {
                MenuBarExtraSetting::setEnabled(false);
                g.update();
                MenuBarExtraSetting::setEnabled(true);
                g.update();
            },
            { "hold", "release", "hold" } },
        { "no tray holds nothing", nothing, false, none, {} },
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows write to the same settings, so a switch left by one row would otherwise decide the
        // next.
        QSettings().clear();
        c.before();
        RecordingKeepAlive keepAlive;
        TerminationGuard guard(keepAlive, [&c] { return c.tray; });
        // The first update acts on the stored state. Later ones call KeepAlive only when the
        // outcome changes, which the repeat row checks.
        guard.update();
        c.then(guard);
        EXPECT_EQ(keepAlive.calls, c.calls);
        // Holding follows the last call: true after "hold", false after "release" or no call. The
        // emptiness test comes first because last() needs an element.
        EXPECT_EQ(guard.holding(), !c.calls.isEmpty() && c.calls.last() == "hold");
    }
    QSettings().clear();
}

TEST(StatusIconTest, DoubleSizeDoublesEveryPointAndTheLine)
{
    // Both sizes have the same proportions, so a single factor of 2 applies to x, y and line width
    // alike.
    const auto small = StatusIcon::strokes(QSizeF(18, 15));
    const auto large = StatusIcon::strokes(QSizeF(36, 30));
    ASSERT_EQ(small.size(), 2);
    ASSERT_EQ(large.size(), 2);
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(small[s].size(), 3);
        for (int p = 0; p < 3; ++p) {
            EXPECT_NEAR(large[s][p].x(), 2 * small[s][p].x(), 1e-9);
            EXPECT_NEAR(large[s][p].y(), 2 * small[s][p].y(), 1e-9);
        }
    }
    EXPECT_NEAR(StatusIcon::lineWidth(QSizeF(36, 30)), 2 * StatusIcon::lineWidth(QSizeF(18, 15)), 1e-9);
    // Scaled by the height at 18×15: the first point sits at 36·15/434.
    EXPECT_NEAR(small[0][0].x(), 36.0 * 15 / 434, 1e-9);

    const QImage image = StatusIcon::render(QSize(36, 30), Qt::black);
    EXPECT_EQ(image.size(), QSize(36, 30));
    // The bottom of the first stroke is painted, the top centre stays clear.
    const QPointF bottom = large[0][1];
    // The point is rounded to a whole pixel and edges may be smoothed, so nearly opaque is enough.
    EXPECT_GT(qAlpha(image.pixel(bottom.toPoint())), 200);
    EXPECT_EQ(qAlpha(image.pixel(18, 0)), 0);

    // The tray icon describes itself by its tooltip.
    SystemTrayHost tray(nullptr);
    EXPECT_EQ(tray.icon()->toolTip(), "Pennafor");
}

TEST(PanelPlacementTest, CentresUnderOrOverTheIconInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(460, 300);
    // For the first row the icon's centre is 1000 + 12 = 1012, less half the panel width, 230,
    // gives x = 782, and y is the icon's lower edge, 24. At the bottom, y = 1056 - 300 = 756. At
    // the right edge 1902 - 230 = 1672 is cut to 1920 - 460 = 1460. Without icon geometry the
    // cursor acts as a one-pixel icon: 600 - 230 = 370, and 10 + 1 = 11.
    const struct {
        const char* name;
        QRect icon;
        QPoint cursor;
        QRect expected;
    } cases[] = {
        { "top bar: under the icon", QRect(1000, 0, 24, 24), {}, QRect(782, 24, 460, 300) },
        { "bottom panel: over the icon", QRect(1000, 1056, 24, 24), {}, QRect(782, 756, 460, 300) },
        { "right edge: clamped", QRect(1890, 0, 24, 24), {}, QRect(1460, 24, 460, 300) },
        { "left edge bottom: clamped", QRect(0, 1050, 24, 24), {}, QRect(0, 750, 460, 300) },
        { "no geometry: around the cursor", QRect(), QPoint(600, 10), QRect(370, 11, 460, 300) },
        { "no geometry, cursor low", QRect(), QPoint(600, 1070), QRect(370, 770, 460, 300) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panelPlacement(panel, c.icon, c.cursor, screen), c.expected);
    }
    // A second screen to the right keeps its own offsets.
    EXPECT_EQ(panelPlacement(panel, QRect(3800, 0, 24, 24), {}, QRect(1920, 0, 1920, 1080)), QRect(3380, 24, 460, 300));
}

} // namespace
