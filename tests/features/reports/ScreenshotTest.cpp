/*
 * Renders the report and data export sheets offscreen into PNG files, once per appearance, so
 * their look can be compared by eye. Each pass applies the appearance, builds fresh sheets against
 * the fixture's loopback service, brings them into a chosen state and grabs them. The report sheet
 * is caught as a tag report, halfway through its switch to insights, and after the switch. The
 * data sheet is caught with an error showing and again with the package format chosen. Pending
 * events are processed before each grab so that the picture shows the state just set.
 */
#include "ReportsTestSupport.h"
#include "design/layout/HeightReveal.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"

#include "support/Screenshots.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Adds nothing to the fixture; it only gives the suite its own name, so the screenshots can be run
// by a filter.
class ExportScreenshots : public ExportFixture { };

/// Saves both export sheets in light and dark under <build>/tests/screenshots.
TEST_F(ExportScreenshots, SheetsInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    // One route serves both passes, as each builds its own data sheet. The three groups differ in
    // role, and the observer's has canExport false, so the list holds both kinds of row.
    routes["GET /users/me/export/groups"] = CannedReply { 200,
        R"([{"id":"A","name":"Household","role":"admin","canExport":true,"events":1861},)"
        R"({"id":"B","name":"Lake trip 2027","role":"contributor","canExport":true,"events":42},)"
        R"({"id":"O","name":"Book club","role":"observer","canExport":false,"events":9}])",
        "application/json", {} };

    // The appearance is applied before the sheets are built, and both sheets go out of scope at
    // the end of a pass, so no widget is carried from light to dark.
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);

        ReportExportSheet report(
            Navigator::ExportSheet::tag(QStringLiteral("t1"), QStringLiteral("Groceries")), nullptr, *api);
        TransactionAccountDTO joint;
        joint.id = QStringLiteral("a1");
        joint.name = QStringLiteral("Joint account");
        TransactionAccountDTO cash = joint;
        cash.id = QStringLiteral("a2");
        cash.name = QStringLiteral("Cash");
        TagDTO groceries;
        groceries.id = QStringLiteral("t1");
        groceries.name = QStringLiteral("Groceries");
        report.model()->setContext(ReportContext { QStringLiteral("g1"), { groceries }, { joint, cash }, 3 });
        // Only the joint account is tied to the tag, while the context offers both accounts.
        report.model()->setTagAccountIDs({ QStringLiteral("a1") });
        report.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(report.grab().toImage().save(dir.filePath(QStringLiteral("report-export-") + suffix + ".png")));
        // Halfway from the tag report to the insights: the tag's rows easing
        // out as the account's eases in.
        report.model()->setReportType(ReportExport::ReportType::Insights);
        // The list is gathered once and used for pausing, resuming and waiting; the pointers stay
        // good because the sheet outlives all three loops.
        const QList<HeightReveal*> reveals = report.findChildren<HeightReveal*>();
        for (HeightReveal* reveal : reveals) {
            if (reveal->motion()->state() == QAbstractAnimation::Running) {
                // Pausing comes first so the clock can't move the animation on before the grab. A
                // duration of 200 would be set to 100. Reveals that aren't running are left alone.
                reveal->motion()->pause();
                reveal->motion()->setCurrentTime(reveal->motion()->duration() / 2);
            }
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            report.grab().toImage().save(dir.filePath(QStringLiteral("report-export-switching-") + suffix + ".png")));
        // A paused animation never reaches Stopped, so without this the wait below would run out.
        for (HeightReveal* reveal : reveals) {
            if (reveal->motion()->state() == QAbstractAnimation::Paused)
                reveal->motion()->resume();
        }
        ASSERT_TRUE(test::waitUntil([&] {
            return std::all_of(reveals.begin(), reveals.end(),
                [](HeightReveal* r) { return r->motion()->state() == QAbstractAnimation::Stopped; });
        }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            report.grab().toImage().save(dir.filePath(QStringLiteral("report-export-insights-") + suffix + ".png")));

        DataExportSheet data(*api);
        data.show();
        // The groups come over the loopback service, so the sheet is filled in only once the reply
        // has been handled.
        ASSERT_TRUE(test::waitUntil([&] { return data.model()->groupsLoaded(); }));
        QTest::keyClicks(data.passwordField(), QStringLiteral("secret"));
        data.model()->setError(QStringLiteral("Export is a contributor privilege."));
        QCoreApplication::processEvents();
        EXPECT_TRUE(data.grab().toImage().save(dir.filePath(QStringLiteral("data-export-") + suffix + ".png")));
        // The package format, with its footers.
        auto* format = data.findChild<QComboBox*>(QStringLiteral("format"));
        ASSERT_NE(format, nullptr);
        format->setCurrentIndex(format->findData(QStringLiteral("kvpk")));
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the test emits it to have the sheet react as it would to a click.
        Q_EMIT format->activated(format->currentIndex());
        QCoreApplication::processEvents();
        EXPECT_TRUE(data.grab().toImage().save(dir.filePath(QStringLiteral("data-export-package-") + suffix + ".png")));
    }
}

} // namespace
