/*
 * Tests the data export from the choice of groups to the file on disk. A sheet is opened against
 * canned replies, its model loads the groups, and the chosen format decides whether they appear as
 * check boxes or as radio buttons. Exporting sends one request, and only after a good reply is the
 * save location asked for and the file written. The fixture's routes, save location and server log
 * are shared by the helpers, so a test must set its routes before it opens the sheet or presses
 * the button they concern.
 */
#include "ReportsTestSupport.h"
#include "core/Format.h"
#include "design/kit/InlineFailure.h"
#include "features/Reports/DataExportSheet.h"
#include "support/BusySpinnerCheck.h"
#include "support/HostileText.h"
#include "support/ProminentControl.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Three groups can be exported and one can't. Club has events but is closed to its observer, while
// Flat has none and is still open, so the tests can tell that canExport decides and not the number
// of events.
const QByteArray kGroups = R"([{"id":"A","name":"Home & Family","role":"admin","canExport":true,"events":12},)"
                           R"({"id":"B","name":"Trip","role":"contributor","canExport":true,"events":3},)"
                           R"({"id":"O","name":"Club","role":"observer","canExport":false,"events":9},)"
                           R"({"id":"C","name":"Flat","role":"admin","canExport":true,"events":0}])";

class DataExportTest : public ExportFixture {
protected:
    // Sets the usual list after the base fixture is ready. A test that needs another list
    // overwrites this route before calling open().
    void SetUp() override
    {
        ExportFixture::SetUp();
        routes["GET /users/me/export/groups"] = CannedReply { 200, kGroups, "application/json", {} };
    }
    // Returns a sheet whose group list is settled. That includes a failed load, since
    // groupsLoaded() turns true then as well. The extra round of events lets the sheet build its
    // rows from the model before a test looks for them.
    std::unique_ptr<DataExportSheet> open()
    {
        auto sheet = std::make_unique<DataExportSheet>(*api);
        sheet->show();
        EXPECT_TRUE(test::waitUntil([&] { return sheet->model()->groupsLoaded(); }));
        QCoreApplication::processEvents();
        return sheet;
    }
    // Picks a format the way a member would. Setting the index from code doesn't make a QComboBox
    // emit activated(), so the signal is sent by hand. The events are processed afterwards because
    // the group rows change with the format.
    void chooseFormat(DataExportSheet& sheet, const QString& format)
    {
        auto* combo = sheet.findChild<QComboBox*>("format");
        const int index = combo->findData(format);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QCoreApplication::processEvents();
    }
    // Reads the most recent export request, so after a second attempt it gives the second body.
    nlohmann::json sentBody() const
    {
        return nlohmann::json::parse(server.to("/users/me/export").last().body.toStdString());
    }
    QTemporaryDir dir;
};

// Follows the selection through a change to the package format and back.
TEST_F(DataExportTest, ExportableGroupsStartChosenAndPackagesKeepTheFirst)
{
    auto sheet = open();
    DataExport& model = *sheet->model();
    // The observer's group O is left out, so the sheet can be exported from at once without a
    // refusal over it.
    EXPECT_EQ(model.selected(), (QSet<QString> { "A", "B", "C" }));
    auto* observer = sheet->findChild<QCheckBox*>("group-O");
    ASSERT_TRUE(observer);
    EXPECT_FALSE(observer->isEnabled());
    EXPECT_EQ(observer->toolTip(), "Export is a contributor privilege — this is an observer group.");

    // The package's footers show only with the package format.
    const QStringList packageFooters { "A package holds one group — pick the one to export.",
        "A Lumerant package: one group, every member's events, as a private device-only vault." };
    // Looks at visible labels only, because a footer that doesn't apply may still exist as a
    // hidden widget. It runs afresh on each call, so the same lambda serves before and after the
    // change of format.
    const auto shownTexts = [&sheet] {
        QStringList shown;
        for (QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisible())
                shown << label->text();
        }
        return shown;
    };
    for (const QString& footer : packageFooters)
        EXPECT_FALSE(shownTexts().contains(footer)) << footer.toStdString();

    chooseFormat(*sheet, "kvpk");
    // A package holds a single group, so of A, B and C only the first stays chosen.
    EXPECT_EQ(model.selected(), (QSet<QString> { "A" }));
    // There is one button for each exportable group, and the observer's group gets none.
    EXPECT_EQ(sheet->findChildren<QRadioButton*>().size(), 3);
    EXPECT_TRUE(sheet->findChild<QRadioButton*>("group-A")->isChecked());
    for (const QString& footer : packageFooters)
        EXPECT_TRUE(shownTexts().contains(footer)) << footer.toStdString();
    // Going back to an archive doesn't bring B and C back: the narrowed selection stays until the
    // member changes it.
    chooseFormat(*sheet, "csv");
    EXPECT_EQ(model.selected(), (QSet<QString> { "A" }));
}

TEST_F(DataExportTest, EachGroupsEventCountDescribesItsCheckBoxOrRadioButton)
{
    auto sheet = open();
    // Includes the disabled box of O and the zero of C, so the count is there whether or not the
    // group can be chosen.
    const std::pair<const char*, const char*> counts[] = { { "group-A", "12 events" }, { "group-B", "3 events" },
        { "group-O", "9 events" }, { "group-C", "0 events" } };
    for (const auto& [group, count] : counts) {
        auto* box = sheet->findChild<QCheckBox*>(group);
        ASSERT_TRUE(box) << group;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description), count) << group;
    }
    chooseFormat(*sheet, "kvpk");
    // The radio buttons reuse the object names of the check boxes, so the widget type in
    // findChild() tells which of the two is meant.
    auto* package = sheet->findChild<QRadioButton*>("group-B");
    ASSERT_TRUE(package);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(package)->text(QAccessible::Description), "3 events");
}

TEST_F(DataExportTest, HostileGroupNamesShowAsTypedOnTheCheckBoxesAndRadioButtons)
{
    for (const QString& hostile : kHostileTexts) {
        // Dumping the name as a JSON string escapes quotes, backslashes and control characters, so
        // the reply stays valid whatever the text holds and the sheet receives exactly that text.
        const QByteArray name = QByteArray::fromStdString(nlohmann::json(hostile.toStdString()).dump());
        routes["GET /users/me/export/groups"]
            = CannedReply { 200, R"([{"id":"A","name":)" + name + R"(,"role":"admin","canExport":true,"events":12}])",
                  "application/json", {} };
        auto sheet = open();
        ASSERT_TRUE(sheet->findChild<QCheckBox*>("group-A"));
        expectShownAsTyped(*sheet, hostile, "check boxes");
        chooseFormat(*sheet, "kvpk");
        ASSERT_TRUE(sheet->findChild<QRadioButton*>("group-A"));
        expectShownAsTyped(*sheet, hostile, "radio buttons");
    }
}

// Works on the model alone, without a sheet or a loaded group list. The table pins three rules: at
// least one group is needed, a package needs exactly one, and only a package demands a password,
// of eight characters or more.
TEST_F(DataExportTest, CanExportFollowsFormatGroupsAndPassword)
{
    struct Case {
        const char* name;
        QString format;
        QSet<QString> chosen;
        QString password;
        bool can;
    };
    // Each é is a letter and a combining accent, so this text has 14 QChars but counts as 7
    // characters. A check by string length would accept it. The added "x" in the last case makes
    // it 8.
    const QString combining = QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"); // 7 graphemes
    const QList<Case> cases {
        { "archive, no group", "xlsx", {}, "", false },
        { "archive, one group, no password", "csv", { "A" }, "", true },
        { "package, 7 characters", "kvpk", { "A" }, "1234567", false },
        { "package, 8 characters", "kvpk", { "A" }, "12345678", true },
        { "package, two groups", "kvpk", { "A", "B" }, "12345678", false },
        { "package, 7 graphemes with combining marks", "kvpk", { "A" }, combining, false },
        { "package, 8 graphemes with combining marks", "kvpk", { "A" }, combining + "x", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new model, so no selection or password carries over from the case
        // before.
        DataExport model(*api);
        model.setFormat(c.format);
        for (const QString& id : c.chosen)
            model.setChosen(id, true);
        model.setPassword(c.password);
        EXPECT_EQ(model.canExport(), c.can);
    }
}

// Covers two ways to end up with nothing to export: a list in which no group allows it, and a list
// that couldn't be loaded.
TEST_F(DataExportTest, ObserverOnlyAndFailedListsOfferNothing)
{
    routes["GET /users/me/export/groups"]
        = CannedReply { 200, R"([{"id":"O","name":"Club","role":"observer","canExport":false,"events":9}])", {}, {} };
    auto sheet = open();
    EXPECT_TRUE(sheet->model()->selected().isEmpty());
    EXPECT_FALSE(sheet->findChild<QCheckBox*>("group-O")->isEnabled());
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    // The observer's group has a disabled check box in the archive formats but no radio button at
    // all for a package.
    chooseFormat(*sheet, "kvpk");
    EXPECT_TRUE(sheet->findChildren<QRadioButton*>().isEmpty());

    // Affects only sheets opened from here on. The first sheet has already loaded its list.
    routes["GET /users/me/export/groups"] = CannedReply { 500, R"({"message":"down"})", {}, {} };
    auto failed = open();
    // A failed load shows the same text as a list without exportable groups.
    EXPECT_TRUE(failed->findChild<QLabel*>("noGroups")->isVisible());
    EXPECT_EQ(
        failed->findChild<QLabel*>("noGroups")->text(), "No exportable groups — export is a contributor privilege.");
    EXPECT_TRUE(failed->model()->groups().isEmpty());
}

TEST_F(DataExportTest, ProgressIndicatorsAreSmallSpinners)
{
    // A reply that stalls before its first body byte never finishes. That keeps the sheet in its
    // busy state for as long as the check needs, with no race against a quick answer.
    CannedReply never { 200, "[]", "application/json", {} };
    never.ending = CannedReply::Ending::StallMidBody;
    never.sentBodyBytes = 0;
    expectSpinners({
        { "groups: \"Loading…\"",
            [&](const SpinnerCheck& check) {
                routes["GET /users/me/export/groups"] = never;
                // Built by hand because open() waits for the groups to load, which can't happen
                // here.
                DataExportSheet sheet(*api);
                sheet.show();
                QCoreApplication::processEvents();
                ASSERT_FALSE(sheet.model()->groupsLoaded());
                check(sheet.findChild<QWidget*>(QStringLiteral("groupsSpinner")));
                // Puts the working list back, since the next entry uses open() and needs the
                // groups to arrive.
                routes["GET /users/me/export/groups"] = CannedReply { 200, kGroups, "application/json", {} };
            } },
        { "bar: \"Preparing archive…\"",
            [&](const SpinnerCheck& check) {
                routes["POST /users/me/export"] = never;
                location.answer = dir.filePath("export.zip");
                auto sheet = open();
                QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
                ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->isRendering(); }));
                QCoreApplication::processEvents();
                check(sheet->findChild<QWidget*>(QStringLiteral("exportSpinner")));
            } },
    });
}

TEST_F(DataExportTest, CancelAndExportStandApartAsInTheOtherSheets)
{
    auto sheet = open();
    QPushButton* cancel = nullptr;
    // The button is found by its text.
    for (QPushButton* b : sheet->findChildren<QPushButton*>())
        if (b->text() == "Cancel")
            cancel = b;
    ASSERT_TRUE(cancel);
    QAbstractButton* exportButton = sheet->exportButton();
    EXPECT_TRUE(pennafor::testing::isProminent(exportButton)) << "Export…";
    // Both rectangles are mapped to the sheet's coordinates, because positions within different
    // parents couldn't be compared.
    const QRect left(cancel->mapTo(sheet.get(), QPoint(0, 0)), cancel->size());
    const QRect right(exportButton->mapTo(sheet.get(), QPoint(0, 0)), exportButton->size());
    EXPECT_EQ(left.center().y(), right.center().y());
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A Cancel button
    // from 0 with a width of 80 has right() 79, so an Export button at 88 gives 88 - 79 - 1 = 8.
    EXPECT_EQ(right.left() - left.right() - 1, 8);
}

// Pins how a group's name becomes part of a file name. Runs of other characters become one dash,
// dashes at the ends go, accented letters stay, and a name with nothing left becomes "package".
// The long English name stops at 39 characters because the fortieth would be a dash at the end.
TEST(DataExportNames, SlugsAndFileNames)
{
    const QList<std::pair<QString, QString>> slugs {
        { "Home & Family", "Home-Family" },
        { "  Trip 2024!! ", "Trip-2024" },
        { "Our flat — 3rd floor", "Our-flat-3rd-floor" },
        { "Café Ünion", "Café-Ünion" },
        { "🏠🎉 !!", "package" },
        { "", "package" },
        { "A very long group name that goes on and on forever", "A-very-long-group-name-that-goes-on-and" },
        // A prepended letter takes the character after it into its cluster: that one is still a dash.
        { "𑨺/𑨺/x", "𑨺-𑨺-x" },
        { "𑨺 𑨺", "𑨺-𑨺" },
        // Marks and the joiners of a conjunct or a chillu are part of their letter.
        { "क्\u200dष", "क्\u200dष" },
        { "അവന്\u200d", "അവന്\u200d" },
        { "नमस्ते दुनिया", "नमस्ते-दुनिया" },
        // Forty characters that a file name has no room for: as many as fit whole.
        { QStringLiteral("कि").repeated(40), QStringLiteral("कि").repeated(38) },
        { QStringLiteral("z\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301").repeated(40),
            QStringLiteral("z\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301").repeated(10) },
    };
    for (const auto& [name, slug] : slugs) {
        // The rest of the name takes 10 bytes in front and 16 behind, which leaves 229 for the
        // slug. A cluster of "कि" is 6 bytes in UTF-8, so 38 fit with 228 bytes. The z with ten
        // accents is 21 bytes, so 10 fit with 210. An eleventh would need 231, and no cluster is
        // cut in two.
        EXPECT_EQ(DataExport::slug(name), slug) << name.toStdString();
        // The whole name fits in a file name: 255 bytes at most.
        const QString fileName = QStringLiteral("pennafor2-") + slug + QStringLiteral("-2026-12-11.kvpk");
        EXPECT_LE(fileName.toUtf8().size(), 255) << name.toStdString();
    }
    // An archive can hold several groups, so its name carries the date but no group.
    EXPECT_EQ(DataExport::archiveFileName(QDate(2026, 12, 11)), "pennafor2-export-2026-12-11.zip");
}

TEST_F(DataExportTest, RequestBodyAndSavedFile)
{
    // The length is given explicitly because the body contains a zero byte, at which a plain
    // string literal would end: 4 + 6 + 1 + 5 = 16. Comparing the saved file with it shows that
    // binary content survives.
    routes["POST /users/me/export"]
        = CannedReply { 200, QByteArray("PK\x03\x04zipped\0bytes", 16), "application/zip", {} };
    location.answer = dir.filePath("export.zip");
    auto sheet = open();
    // All three exportable groups start chosen, so taking out B and C leaves A for the request.
    sheet->model()->setChosen("B", false);
    sheet->model()->setChosen("C", false);
    chooseFormat(*sheet, "csv");
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return location.calls == 1; }));
    // Compared as parsed JSON, so the order of the keys doesn't matter. The password was left
    // empty, and the body then has no archivePassword key at all.
    EXPECT_EQ(sentBody(),
        nlohmann::json::parse(R"({"groupIds":["A"],"format":"csv","includeAttachments":true,"includeHidden":true})"));
    EXPECT_EQ(location.lastType, ExportedFile::ContentType::Zip);
    EXPECT_EQ(location.lastName, DataExport::archiveFileName());
    // Written on a worker; the sheet closes once it is.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->result() == QDialog::Accepted; }));
    // The file must not be written on the test's own thread, which is the one that runs the
    // interface.
    EXPECT_NE(location.storedOn.load(), QThread::currentThread());
    QFile file(dir.filePath("export.zip"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PK\x03\x04zipped\0bytes", 16));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

// Makes two attempts in one sheet, so it also shows that the typed password survives both a
// failure and a change of format.
TEST_F(DataExportTest, SpacesAreAPasswordAndThePackageIsNamedAfterItsGroup)
{
    routes["POST /users/me/export"] = CannedReply { 500, R"({"message":"Export failed"})", {}, {} };
    // With no answer set, the request for a save location yields no place to save, as when a
    // member dismisses the dialog.
    location.answer.reset();
    auto sheet = open();
    // Three spaces must reach the service as they are: they are neither trimmed nor treated as no
    // password.
    QTest::keyClicks(sheet->passwordField(), "   ");
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->error().has_value(); }));
    EXPECT_EQ(sentBody()["archivePassword"], "   ");
    EXPECT_EQ(sheet->model()->error(), "Export failed");

    routes["POST /users/me/export"] = CannedReply { 200, "PK", "application/octet-stream", {} };
    chooseFormat(*sheet, "kvpk");
    // The field still holds the three spaces, so five more letters make exactly the 8 characters a
    // package needs. That is why the button is enabled on the next line.
    QTest::keyClicks(sheet->passwordField(), "abcde");
    ASSERT_TRUE(sheet->exportButton()->isEnabled());
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return location.calls == 1; }));
    // The message of the first attempt is gone once the second one succeeds.
    EXPECT_FALSE(sheet->model()->error());
    EXPECT_EQ(location.lastType, ExportedFile::ContentType::Kvpk);
    // The package format kept only the first group, Home & Family, and its slug goes into the file
    // name.
    EXPECT_EQ(location.lastName, "pennafor2-Home-Family-" + Format::wireDay().format(QDate::currentDate()) + ".kvpk");
    EXPECT_EQ(sentBody()["archivePassword"], "   abcde");
    // No location was chosen, so nothing was saved and the sheet stays open for another try.
    EXPECT_TRUE(sheet->isVisible());

    // Closing the sheet takes the password with it.
    sheet->reject();
    // Both copies are checked, as the model and the input field each hold the text.
    EXPECT_TRUE(sheet->model()->password().isEmpty());
    EXPECT_TRUE(sheet->passwordField()->text().isEmpty());
}

TEST_F(DataExportTest, AMemberWithTooManyExportsAtOnceReadsTheServicesTryAgainMessage)
{
    // The service's answer when a member has as many reports and exports waiting as it allows.
    routes["POST /users/me/export"] = CannedReply { 429, kTooManyReports, "application/json", {} };
    // A location stands ready, so the zero calls at the end mean that the sheet never asked for
    // one, not that it had nowhere to save.
    location.answer = dir.filePath("export.zip");
    auto sheet = open();
    expectTooManyReportsRefusal(*sheet);
    // Its choices stay for another try, and nothing was saved.
    EXPECT_EQ(sheet->model()->selected(), (QSet<QString> { "A", "B", "C" }));
    EXPECT_EQ(location.calls, 0);
}

// Presses the reveal button twice, to show that it changes only how the text is displayed. The
// space in the password has to survive as well.
TEST_F(DataExportTest, RevealingKeepsTheTypedText)
{
    auto sheet = open();
    QTest::keyClicks(sheet->passwordField(), "s3cret pass");
    QTest::mouseClick(sheet->findChild<QWidget*>("reveal"), Qt::LeftButton);
    EXPECT_EQ(sheet->passwordField()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(sheet->findChild<QWidget*>("reveal"), Qt::LeftButton);
    EXPECT_EQ(sheet->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(sheet->passwordField()->text(), "s3cret pass");
}

} // namespace
