/*
 * Tests the export of a report in two layers: first the model, whose type, dates, request path and
 * file name are set and read straight back, then the sheet over it, driven by clicks, key presses
 * and changes to its model. Both fixtures build on ExportFixture, which holds the api, the canned
 * replies in routes, the requests the server saw and the location that answers where to save. A
 * sheet test sets its reply and the location's answer before it presses Export, then waits on a
 * condition, because replies, file writes and row motions end on later turns of the event loop.
 */
#include "ReportsTestSupport.h"
#include "core/Format.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/OpenAsSheet.h"
#include "design/layout/HeightReveal.h"
#include "design/theme/DefaultMotion.h"
#include "features/Budgets/AccountsPicker.h"
#include "features/Reports/ReportExportSheet.h"
#include "support/BusySpinnerCheck.h"
#include "support/FocusOrder.h"
#include "support/MemberTexts.h"
#include "support/NamedRecords.h"
#include "support/PaintedPlaces.h"
#include "support/ProminentControl.h"

#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// A fixed present, so that expected dates can be written out: the month so far runs from 1 to 11
// March 2026, the year so far from 1 January to 11 March, and today is 11 March.
const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 30));

// The name is the id in capitals, "a1" giving "A1", so a path that carried the name in place of
// the id would not match.
TransactionAccountDTO account(const QString& id, bool archived = false)
{
    TransactionAccountDTO a;
    a.id = id;
    a.name = id.toUpper();
    a.archived = archived;
    return a;
}

// The tags stand in neither alphabetical nor code point order, so a sorted result cannot come from
// leaving them as they are. No account is archived, so a1, a2 and a7 together are the whole group
// until a test adds another.
ReportContext context()
{
    return ReportContext { QStringLiteral("g1"), { tag("t5", "Zoo"), tag("t1", "apple"), tag("t2", "Beer") },
        { account("a1"), account("a2"), account("a7") }, 2 };
}

// Gives each test a new model with its context set but no request seeded. Tests that compare dates
// seed it with kNow first, or set both ends of the range themselves.
class ReportExportTest : public ExportFixture {
protected:
    void SetUp() override
    {
        // Runs before the model is made, which takes the fixture's api by reference.
        ExportFixture::SetUp();
        model = std::make_unique<ReportExport>(*api);
        model->setContext(context());
    }
    std::unique_ptr<ReportExport> model;
};

TEST_F(ReportExportTest, SeedingFollowsTheRequest)
{
    using Request = Navigator::ExportSheet;
    // One request and what the model should hold after it: the type, the preset, both ends of the
    // range and the title shown for the report.
    struct Case {
        const char* name;
        Request request;
        ReportExport::ReportType type;
        ReportExport::RangePreset preset;
        QDate from;
        QDate to;
        QString header;
    };
    // The tag's request carries "Old name", yet the title says Zoo: the name is looked up in the
    // context by the id t5. A day that is not written year first, such as 03/03/2026, is not
    // guessed at; the request falls back to the month so far, 1 to 11 March.
    const QList<Case> cases {
        { "tag", Request::tag("t5", "Old name"), ReportExport::ReportType::Tag, ReportExport::RangePreset::Month,
            QDate(2026, 3, 1), QDate(2026, 3, 11), isolating(QStringLiteral("Tag report — {{Zoo}}")) },
        { "day", Request::forDay("2026-03-03"), ReportExport::ReportType::Events, ReportExport::RangePreset::Day,
            QDate(2026, 3, 3), QDate(2026, 3, 3), "Events report" },
        { "unreadable day", Request::forDay("03/03/2026"), ReportExport::ReportType::Events,
            ReportExport::RangePreset::Month, QDate(2026, 3, 1), QDate(2026, 3, 11), "Events report" },
        { "events", Request::of(Request::Kind::Events), ReportExport::ReportType::Events,
            ReportExport::RangePreset::Month, QDate(2026, 3, 1), QDate(2026, 3, 11), "Events report" },
        { "insights", Request::of(Request::Kind::Insights), ReportExport::ReportType::Insights,
            ReportExport::RangePreset::Month, QDate(2026, 3, 1), QDate(2026, 3, 11), "Insights report" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, so that no type, tag or range carries over from the case
        // before.
        ReportExport fresh(*api);
        fresh.setContext(context());
        fresh.seed(c.request, kNow);
        EXPECT_EQ(fresh.reportType(), c.type);
        EXPECT_EQ(fresh.rangePreset(), c.preset);
        EXPECT_EQ(fresh.from(), c.from);
        EXPECT_EQ(fresh.to(), c.to);
        EXPECT_EQ(fresh.activeKind().title(), c.header);
    }
}

// Year and Day work out both ends from the time given, while Custom leaves the range alone and so
// starts from whatever the last preset left.
TEST_F(ReportExportTest, PresetsSetOrKeepTheDates)
{
    model->seed(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), kNow);
    model->choosePreset(ReportExport::RangePreset::Custom, kNow);
    EXPECT_EQ(model->from(), QDate(2026, 3, 1));
    EXPECT_EQ(model->to(), QDate(2026, 3, 11));
    // A start outside the current year, so that the Year preset below has something to overwrite:
    // it must come back to 1 January 2026.
    model->setFrom(QDate(2025, 12, 24));
    model->choosePreset(ReportExport::RangePreset::Year, kNow);
    EXPECT_EQ(model->from(), QDate(2026, 1, 1));
    EXPECT_EQ(model->to(), QDate(2026, 3, 11));
    model->choosePreset(ReportExport::RangePreset::Day, kNow);
    EXPECT_EQ(model->from(), QDate(2026, 3, 11));
    EXPECT_EQ(model->to(), QDate(2026, 3, 11));
    // A "From" after "To" is kept as set, and so is "To" before "From".
    model->choosePreset(ReportExport::RangePreset::Custom, kNow);
    model->setFrom(QDate(2026, 4, 2));
    EXPECT_EQ(model->from(), QDate(2026, 4, 2));
    EXPECT_EQ(model->to(), QDate(2026, 3, 11));
    model->setTo(QDate(2026, 3, 1));
    EXPECT_EQ(model->from(), QDate(2026, 4, 2));
    EXPECT_EQ(model->to(), QDate(2026, 3, 1));
}

// Capitals come before small letters by code point: B is U+0042, Z is U+005A and a is U+0061, so
// "apple" goes last. An order that ignored case would put it first.
TEST_F(ReportExportTest, TagsAreOrderedByCodePoints)
{
    QStringList names;
    for (const auto& t : model->sortedTags())
        names.append(t.name);
    EXPECT_EQ(names, (QStringList { "Beer", "Zoo", "apple" }));
}

// One model is carried through the whole test, so each path also shows what survived the earlier
// steps. Moving a step changes what the later ones expect.
TEST_F(ReportExportTest, PathsFollowTheChoices)
{
    model->seed(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), kNow);
    model->choosePreset(ReportExport::RangePreset::Custom, kNow);
    model->setFrom(QDate(2026, 3, 1));
    model->setTo(QDate(2026, 3, 31));
    // Nothing has set hidden items or an account yet, so this shows the defaults: hidden items are
    // included, and an account not chosen leaves its parameter out rather than sending it empty.
    EXPECT_EQ(model->requestPath("en"),
        "/groups/g1/reporting/events/pdf?from=2026-03-01&to=2026-03-31&includeHidden=true&locale=en");
    EXPECT_EQ(model->defaultName(), "pennafor2-events-2026-03-01-2026-03-31.pdf");

    model->setReportType(ReportExport::ReportType::Insights);
    model->setFrom(QDate(2026, 3, 3));
    model->setTo(QDate(2026, 3, 3));
    EXPECT_EQ(model->requestPath("en"),
        "/groups/g1/reporting/insights/pdf?from=2026-03-03&to=2026-03-03&includeHidden=true&locale=en");
    // An Insights report takes a single accountId, unlike the tag report below, which repeats
    // accountIds once for each account.
    model->setAccountID(QStringLiteral("a7"));
    EXPECT_EQ(model->requestPath("en"),
        "/groups/g1/reporting/insights/pdf?from=2026-03-03&to=2026-03-03&accountId=a7&includeHidden=true&locale=en");

    model->setReportType(ReportExport::ReportType::Tag);
    model->setSelectedTagID(QStringLiteral("t5"));
    model->setFrom(QDate(2026, 1, 1));
    model->setTo(QDate(2026, 3, 11));
    model->setTagAccountIDs({ "a1", "a2" });
    // The account a7 chosen for Insights is still set but does not show up here: each type sends
    // its own filter and leaves the other's out.
    EXPECT_EQ(model->requestPath("en"),
        "/groups/g1/reporting/tags/t5/pdf?from=2026-01-01&to=2026-03-11&accountIds=a1&accountIds=a2"
        "&includeHidden=true&locale=en");
    // The name is made of the report's type and its dates; neither the tag's id nor its name goes
    // into it.
    EXPECT_EQ(model->defaultName(), "pennafor2-tag-2026-01-01-2026-03-11.pdf");

    // The filter: none chosen or every account of the group sends no ids.
    const QString bare = "/groups/g1/reporting/tags/t5/pdf?from=2026-01-01&to=2026-03-11&includeHidden=false&locale=de";
    model->setIncludeHidden(false);
    model->setTagAccountIDs({});
    EXPECT_EQ(model->requestPath("de"), bare);
    model->setTagAccountIDs({ "a1", "a2", "a7" });
    EXPECT_EQ(model->requestPath("de"), bare);
    // With an archived account, every active one is not every account.
    auto withArchived = context();
    withArchived.accounts.append(account("a9", true));
    // The choice of a1, a2 and a7 is not set again, so it has to outlive the change of context. It
    // now covers three accounts of four, and the ids that were left out a moment ago must be sent.
    model->setContext(withArchived);
    EXPECT_EQ(model->requestPath("de"),
        "/groups/g1/reporting/tags/t5/pdf?from=2026-01-01&to=2026-03-11&accountIds=a1&accountIds=a2&accountIds=a7"
        "&includeHidden=false&locale=de");

    // Ids are encoded as path segments and query values.
    auto odd = context();
    // Left as it is, the slash would split the group's id into two path segments and the question
    // mark would start the query too early. Encoded, "g/1?x" becomes "g%2F1%3Fx" and stays one
    // segment.
    odd.groupID = QStringLiteral("g/1?x");
    model->setContext(odd);
    model->setTagAccountIDs({});
    EXPECT_TRUE(model->requestPath("de")->startsWith("/groups/g%2F1%3Fx/reporting/tags/t5/pdf?"));
}

// The region is dropped, so German for Germany gives plain "de". The C locale names no language,
// and English stands in for it.
TEST(ReportLocale, LanguageCodeOrEnglish)
{
    EXPECT_EQ(reportLocale(QLocale(QLocale::German, QLocale::Germany)), "de");
    EXPECT_EQ(reportLocale(QLocale(QLocale::English, QLocale::UnitedStates)), "en");
    EXPECT_EQ(reportLocale(QLocale::c()), "en");
}

// Opens real sheets on the fixture's api. Files go to a temporary directory that is removed with
// the fixture, so report.pdf does not exist until a test has it written.
class ReportSheetTest : public ExportFixture {
protected:
    // The context is put in place before the sheet is shown, so the names of tags and accounts are
    // known by the time a test looks. The caller owns the sheet; closing it hides it without
    // deleting it, which lets tests read its result afterwards.
    std::unique_ptr<ReportExportSheet> open(const Navigator::ExportSheet& request)
    {
        auto sheet = std::make_unique<ReportExportSheet>(request, nullptr, *api);
        sheet->model()->setContext(context());
        sheet->show();
        // One pass of the event loop delivers the events that showing the sheet has queued, so
        // that visibility and layout can be checked.
        QCoreApplication::processEvents();
        return sheet;
    }
    QString path() const { return dir.filePath("report.pdf"); }
    QTemporaryDir dir;
};

TEST_F(ReportSheetTest, ProgressIndicatorsAreSmallSpinners)
{
    expectSpinners({
        { "bar: \"Rendering…\"",
            [&](const SpinnerCheck& check) {
                // A reply that stops before the first byte of its body keeps the model rendering
                // for as long as the check needs. A reply that finished could take the spinner
                // away before it was looked at.
                CannedReply never { 200, QByteArray(), "application/pdf", {} };
                never.ending = CannedReply::Ending::StallMidBody;
                never.sentBodyBytes = 0;
                routes["GET /groups/g1/reporting/events/pdf"] = never;
                location.answer = path();
                auto sheet = open(Navigator::ExportSheet::forDay("2026-03-03"));
                QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
                ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->isRendering(); }));
                QCoreApplication::processEvents();
                check(sheet->findChild<QWidget*>(QStringLiteral("exportSpinner")));
            } },
    });
}

// Choosing Tag without picking a tag is a half-made choice: the header keeps naming the last
// complete report, Events, and Export stays off. Picking t2 completes it, and both follow at once.
TEST_F(ReportSheetTest, TagReportWithoutATagCannotExport)
{
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    sheet->model()->setReportType(ReportExport::ReportType::Tag);
    EXPECT_EQ(sheet->findChild<QLabel*>("reportHeader")->text(), "Events report");
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    EXPECT_FALSE(sheet->findChild<QWidget*>("accountPicker")->isVisible());
    sheet->model()->setSelectedTagID(QStringLiteral("t2"));
    EXPECT_EQ(sheet->findChild<QLabel*>("reportHeader")->text(), isolating(QStringLiteral("Tag report — {{Beer}}")));
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    EXPECT_TRUE(pennafor::testing::isProminent(sheet->exportButton())) << "Export…";
    // "To" offers no day before "From".
    sheet->model()->choosePreset(ReportExport::RangePreset::Custom);
    // The preset above was chosen without a time, so the dates it starts from depend on the day of
    // the run. Setting the start gives the field's minimum a known value.
    sheet->model()->setFrom(QDate(2026, 2, 10));
    EXPECT_EQ(sheet->findChild<QDateEdit*>("to")->minimumDate(), QDate(2026, 2, 10));
}

TEST_F(ReportSheetTest, TheRowsOfTheChosenReportEaseInAndOut)
{
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    // Each field's row, inside the reveal that shows it.
    const auto reveal = [&sheet](const char* field) {
        auto* widget = sheet->findChild<QWidget*>(QString::fromLatin1(field));
        return widget ? qobject_cast<HeightReveal*>(widget->parentWidget()->parentWidget()) : nullptr;
    };
    HeightReveal* tag = reveal("tagPicker");
    HeightReveal* account = reveal("accountPicker");
    ASSERT_TRUE(tag && account);
    EXPECT_TRUE(tag->isHidden());
    EXPECT_TRUE(account->isHidden());
    EXPECT_EQ(account->motion()->duration(), DefaultMotion::kDurationMs);
    EXPECT_EQ(account->motion()->easingCurve().type(), DefaultMotion::kCurve);

    // Insights brings the account's row: it grows in rather than popping up.
    sheet->model()->setReportType(ReportExport::ReportType::Insights);
    // Read with no event loop turn after the change, so the motion must have been started by the
    // setter's own signals and not by a later event. The level runs from 0, covered, to 1, fully
    // shown.
    EXPECT_EQ(account->motion()->state(), QAbstractAnimation::Running);
    EXPECT_LT(account->level(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return account->level() == 1.0; }, test::kWaitLimitMs));
    EXPECT_TRUE(sheet->findChild<QWidget*>("accountPicker")->isVisible());

    // Tag takes it away again, still seen as it goes, and brings the tag's.
    sheet->model()->setReportType(ReportExport::ReportType::Tag);
    // The level and visibility tell where the row is now, isShownOrShowing where it is heading. On
    // its way out a row is still visible while the latter is already false, and it is hidden only
    // once the motion has ended.
    EXPECT_TRUE(sheet->findChild<QWidget*>("accountPicker")->isVisible());
    EXPECT_FALSE(account->isShownOrShowing());
    EXPECT_TRUE(tag->isShownOrShowing());
    // Two rows move at the same time here, so the wait covers both the one leaving and the one
    // arriving.
    ASSERT_TRUE(QTest::qWaitFor([&] { return account->isHidden() && tag->level() == 1.0; }, test::kWaitLimitMs));
    EXPECT_TRUE(sheet->findChild<QWidget*>("tagPicker")->isVisible());
}

TEST_F(ReportSheetTest, OnlyAChangeOfTheReportEasesItsRowsInAndOut)
{
    // A change of the report eases the rows it brings or takes away; a tag
    // picked or let go shows or hides the accounts' row at once.
    using Kind = Navigator::ExportSheet::Kind;
    using Type = ReportExport::ReportType;
    // The before step brings the sheet to its starting point and is waited out; the change step is
    // the one measured. The row is a key into the rows below, shown is where that row ends up, and
    // eased says whether it gets there by motion or at once.
    struct Case {
        const char* name;
        Navigator::ExportSheet request;
        std::function<void(ReportExport&)> before;
        std::function<void(ReportExport&)> change;
        const char* row;
        bool shown;
        bool eased;
    };
    const auto nothing = [](ReportExport&) { };
    const Case cases[] = {
        { "Tag chosen brings the tag's row", Navigator::ExportSheet::of(Kind::Events), nothing,
            [](ReportExport& m) { m.setReportType(Type::Tag); }, "tag", true, true },
        { "Insights chosen brings the account's row", Navigator::ExportSheet::of(Kind::Events), nothing,
            [](ReportExport& m) { m.setReportType(Type::Insights); }, "account", true, true },
        { "Events chosen over a tag's report takes the accounts' row away",
            Navigator::ExportSheet::tag(QStringLiteral("t2"), QStringLiteral("Beer")), nothing,
            [](ReportExport& m) { m.setReportType(Type::Events); }, "accounts", false, true },
        { "Tag chosen again, its tag kept, brings the accounts' row back",
            Navigator::ExportSheet::tag(QStringLiteral("t2"), QStringLiteral("Beer")),
            [](ReportExport& m) { m.setReportType(Type::Events); },
            [](ReportExport& m) { m.setReportType(Type::Tag); }, "accounts", true, true },
        { "a tag picked shows the accounts' row at once", Navigator::ExportSheet::of(Kind::Events),
            [](ReportExport& m) { m.setReportType(Type::Tag); },
            [](ReportExport& m) { m.setSelectedTagID(QStringLiteral("t2")); }, "accounts", true, false },
        { "the tag let go hides it at once", Navigator::ExportSheet::tag(QStringLiteral("t2"), QStringLiteral("Beer")),
            nothing, [](ReportExport& m) { m.setSelectedTagID(std::nullopt); }, "accounts", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = open(c.request);
        // The accounts' row is found by the class of its picker, the other two by object name; in
        // each the reveal sits two parents above the field.
        const QHash<QString, HeightReveal*> rows {
            { "tag", qobject_cast<HeightReveal*>(sheet->findChild<QWidget*>("tagPicker")->parentWidget()->parentWidget()) },
            { "account",
                qobject_cast<HeightReveal*>(sheet->findChild<QWidget*>("accountPicker")->parentWidget()->parentWidget()) },
            { "accounts",
                qobject_cast<HeightReveal*>(sheet->findChild<AccountsPicker*>()->parentWidget()->parentWidget()) },
        };
        // Looks at all three rows, not just the one under test, since one change can move two:
        // leaving a tag's report for Events takes away both the tag's row and the accounts' row.
        const auto settled = [&] {
            return std::all_of(rows.cbegin(), rows.cend(),
                [](HeightReveal* r) { return r->motion()->state() == QAbstractAnimation::Stopped; });
        };
        c.before(*sheet->model());
        ASSERT_TRUE(QTest::qWaitFor(settled, test::kWaitLimitMs));
        HeightReveal* row = rows.value(QString::fromLatin1(c.row));
        ASSERT_TRUE(row);
        // The row has to start at the opposite end from where it should finish. Otherwise a row
        // that was there already would pass the cases that expect it at once, without the change
        // having done anything.
        ASSERT_EQ(row->level(), c.shown ? 0.0 : 1.0);

        c.change(*sheet->model());
        EXPECT_EQ(row->isShownOrShowing(), c.shown);
        // Checked before the event loop runs again, so an eased row has started but not yet moved:
        // one that is coming still reads 0, one that is going still reads 1.
        if (c.eased) {
            EXPECT_EQ(row->motion()->state(), QAbstractAnimation::Running);
            EXPECT_EQ(row->level(), c.shown ? 0.0 : 1.0) << "sets off from where it stood";
        } else {
            EXPECT_EQ(row->motion()->state(), QAbstractAnimation::Stopped);
            EXPECT_EQ(row->level(), c.shown ? 1.0 : 0.0) << "there at once";
        }
        // Both kinds of change must end in the same state. For a row that did not ease, the wait
        // is over at once.
        ASSERT_TRUE(QTest::qWaitFor(settled, test::kWaitLimitMs));
        EXPECT_EQ(row->level(), c.shown ? 1.0 : 0.0);
        EXPECT_EQ(row->isHidden(), !c.shown);
    }
}

TEST_F(ReportSheetTest, NeitherTheRowAboveNorTheRevealedRowMovesBetweenPaintedFrames)
{
    // Each frame of a row easing in or out is laid out once and painted
    // once: the row above it stands whole where it stands in every picture,
    // and so does the row coming or going, uncovered or covered in place.
    using Type = ReportExport::ReportType;
    // The member count decides where the account's row stands: with two members another row
    // follows it, with one it is the last in the card. Both places are tried, coming and going.
    struct Case {
        const char* name;
        Type from;
        Type to;
        int members;
        const char* above;
        const char* revealed;
    };
    const Case cases[] = {
        { "the tag's row comes, between rows", Type::Events, Type::Tag, 2, "reportPicker", "tagPicker" },
        { "the tag's row goes, between rows", Type::Tag, Type::Events, 2, "reportPicker", "tagPicker" },
        { "the account's row comes, between rows", Type::Events, Type::Insights, 2, "to", "accountPicker" },
        { "the account's row goes, between rows", Type::Insights, Type::Events, 2, "to", "accountPicker" },
        { "the account's row comes, at the card's end", Type::Events, Type::Insights, 1, "to", "accountPicker" },
        { "the account's row goes, at the card's end", Type::Insights, Type::Events, 1, "to", "accountPicker" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
        ReportContext members = context();
        members.memberCount = c.members;
        sheet->model()->setContext(members);
        // What is watched is the row, the parent of the named field, so that its title counts as
        // well as the field.
        auto* revealed = sheet->findChild<QWidget*>(QString::fromLatin1(c.revealed))->parentWidget();
        auto* reveal = qobject_cast<HeightReveal*>(revealed->parentWidget());
        auto* above = sheet->findChild<QWidget*>(QString::fromLatin1(c.above))->parentWidget();
        ASSERT_TRUE(reveal);
        const auto settled = [&] { return reveal->motion()->state() == QAbstractAnimation::Stopped; };
        // The starting report is settled before anything is recorded, so the pictures belong to
        // the one motion under test. Where the sheet already stands at Events, there is nothing to
        // wait for.
        sheet->model()->setReportType(c.from);
        ASSERT_TRUE(QTest::qWaitFor(settled, test::kWaitLimitMs));
        auto* card = reveal->parentWidget();
        test::PaintedPlaces places({ above, revealed, card });
        sheet->model()->setReportType(c.to);
        // The motion must be running at this point; if it were not, the wait below would return at
        // once and the pictures would say nothing about it.
        ASSERT_FALSE(settled());
        ASSERT_TRUE(QTest::qWaitFor(settled, test::kWaitLimitMs));
        const int cardHeight = card->height();
        // The motion stops before its last frame has necessarily been painted, so this waits until
        // the latest picture of the card has the card's final height.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !places.of(card).isEmpty() && places.of(card).last().height() == cardHeight; },
            test::kWaitLimitMs));
        // The card must have been painted in at least three places, as at the start, on the way
        // and at the end. With fewer, the single place asked of the rows below would be no proof
        // that they held still during a motion.
        EXPECT_GE(places.of(card).size(), 3) << "frames of the motion painted";
        const QRect aboveWhole(above->mapTo(sheet.get(), QPoint()), above->size());
        // Compared with the size hint so that a row squeezed by the layout, yet squeezed the same
        // way in every picture, does not pass as standing still.
        EXPECT_EQ(aboveWhole.height(), above->sizeHint().height());
        EXPECT_EQ(places.of(above), QList<QRect> { aboveWhole }) << "the row above, whole where it stands";
        EXPECT_EQ(places.of(revealed).size(), 1) << "the row coming or going, in place";
    }
}

TEST_F(ReportSheetTest, RowTitlesStandLevelWithTheirFields)
{
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Insights));
    QCoreApplication::processEvents();
    // Measured in the sheet's coordinates, since a title and its field have positions of their own
    // within the row.
    const auto centre = [&sheet](const QWidget* w) { return w->mapTo(sheet.get(), w->rect().center()).y(); };
    const struct {
        const char* title;
        const char* field;
    } rows[] = { { "From", "from" }, { "To", "to" }, { "Account", "accountPicker" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        auto* field = sheet->findChild<QWidget*>(QString::fromLatin1(row.field));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        QLabel* title = nullptr;
        // Direct children only, so that a label inside the field itself, showing the same text, is
        // not taken for the row's title.
        for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label->text() == QLatin1String(row.title))
                title = label;
        }
        ASSERT_NE(title, nullptr);
        // One pixel is allowed for whole-number centres: a label 20 high has its centre at 9 and a
        // field 21 high at 10, although both start at the same top.
        EXPECT_LE(std::abs(centre(title) - centre(field)), 1)
            << "title at " << centre(title) << ", field at " << centre(field);
    }
}

TEST_F(ReportSheetTest, SavingWritesTheBytesAndClosesTheSheet)
{
    // An empty body with status 200 still counts as a report: the place is asked for, a file of no
    // bytes is created, and the sheet closes as accepted.
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 200, QByteArray(), "application/pdf", {} };
    location.answer = path();
    auto sheet = open(Navigator::ExportSheet::forDay("2026-03-03"));
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return location.calls == 1; }));
    EXPECT_EQ(location.lastName, "pennafor2-events-2026-03-03-2026-03-03.pdf");
    EXPECT_EQ(location.lastType, ExportedFile::ContentType::Pdf);
    // Being asked for a place comes before the write, so the sheet closing is the sign that the
    // file can be opened.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(ReportSheetTest, TheFileIsWrittenOffTheGuiThreadAndTheSheetClosesOnceItIs)
{
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 200, "%PDF-1.4 x %%EOF", "application/pdf", {} };
    location.answer = path();
    // The semaphore starts with no permits, so the write stays blocked until the release further
    // down. That holds the sheet in its saving state for as long as the checks need.
    QSemaphore hold;
    location.hold = &hold;
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return location.stores == 1; }));
    // The write waits for the disk: the GUI goes on, the sheet stays and shows
    // it is saving, and Export starts no second write.
    QCoreApplication::processEvents();
    // Read through an atomic, because the value is set on the thread that does the write.
    EXPECT_NE(location.storedOn.load(), QThread::currentThread());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->model()->isSaving());
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("exportSpinner"))->isVisible());
    const auto requests = server.requests.size();
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    // Calls the model directly, past the disabled button, to show that the model itself turns down
    // a second rendering while a write is under way.
    auto rendering = sheet->model()->render();
    // Gives a request sent by mistake time to reach the server before the count is compared.
    QTest::qWait(20);
    EXPECT_EQ(server.requests.size(), requests);
    EXPECT_EQ(location.calls, 1);
    EXPECT_FALSE(QFile::exists(path()));

    hold.release();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->model()->isSaving());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "%PDF-1.4 x %%EOF");
    // The click and the call made during the write were dropped, not queued: nothing more is
    // stored once the first write is over.
    EXPECT_EQ(location.stores, 1);
}

// No answer is given to the location, which stands for a cancelled save panel. The sheet stays
// open with its choices, and the rendered bytes stay in the model.
TEST_F(ReportSheetTest, CancelKeepsChoicesAndALaterFailureOpensNoDialog)
{
    routes["GET /groups/g1/reporting/insights/pdf"] = CannedReply { 200, "%PDF-1.4 x %%EOF", "application/pdf", {} };
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Insights));
    sheet->model()->setAccountID(QStringLiteral("a2"));
    sheet->model()->setIncludeHidden(false);
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return location.calls == 1; }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->model()->accountID(), "a2");
    EXPECT_FALSE(sheet->model()->includeHidden());
    ASSERT_TRUE(sheet->model()->rendered());
    // The sheet was opened without a fixed time, so the expected path takes its dates from the
    // model and its locale from the machine the test runs on.
    EXPECT_EQ(server.requests.last().target,
        "/groups/g1/reporting/insights/pdf?from=" + Format::wireDay().format(sheet->model()->from()).toLatin1()
            + "&to=" + Format::wireDay().format(sheet->model()->to()).toLatin1()
            + "&accountId=a2&includeHidden=false&locale=" + reportLocale().toLatin1());

    routes["GET /groups/g1/reporting/insights/pdf"] = CannedReply { 500, R"({"message":"Renderer is down"})", {}, {} };
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->error().has_value(); }));
    EXPECT_EQ(sheet->model()->error(), "Renderer is down");
    // The failed second export leaves the bytes of the first in place. The count of calls below
    // stays at one, so those older bytes are not offered for saving as if they were the new
    // report.
    EXPECT_EQ(sheet->model()->rendered()->data, "%PDF-1.4 x %%EOF");
    EXPECT_EQ(location.calls, 1);
    EXPECT_TRUE(sheet->findChild<QWidget*>("exportFailure")->isVisible());
}

TEST_F(ReportSheetTest, AMemberWithTooManyReportsAtOnceReadsTheServicesTryAgainMessage)
{
    // The service's answer when a member has as many reports and exports waiting as it allows.
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 429, kTooManyReports, "application/json", {} };
    location.answer = path();
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    expectTooManyReportsRefusal(*sheet);
    // Nothing was saved.
    EXPECT_EQ(location.calls, 0);
}

// The reply is good but the folder for the file does not exist, so it is the write that fails. The
// wording of the reason is left open; it just must not be empty.
TEST_F(ReportSheetTest, AFailedWriteShowsItsReason)
{
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 200, "%PDF-", "application/pdf", {} };
    location.answer = dir.filePath("missing/folder/report.pdf");
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->error().has_value(); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->model()->error()->isEmpty());
    EXPECT_TRUE(sheet->findChild<QWidget*>("exportFailure")->isVisible());
    // The write is over: Export tries again.
    EXPECT_FALSE(sheet->model()->isSaving());
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
}

TEST_F(ReportSheetTest, AStartAfterTheEndIsSentAsSetShownAsSetAndTheRefusalIsTheSheetsFailure)
{
    // The stand-in service's answer to a range that ends before it starts.
    const QString refusal = QStringLiteral(R"("from" must not come after "to".)");
    // This refusal is a list of errors with an errorMessage each, while other tests send a single
    // object with a message. Both shapes must come out as plain text in the failure line.
    routes["GET /groups/g1/reporting/events/pdf"]
        = CannedReply { 400, R"([{"errorCode":"invalid_range","errorMessage":"\"from\" must not come after \"to\"."}])",
              "application/json", {} };
    location.answer = path();
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    sheet->model()->choosePreset(ReportExport::RangePreset::Custom, kNow);
    auto* from = sheet->findChild<QDateEdit*>("from");
    auto* to = sheet->findChild<QDateEdit*>("to");
    ASSERT_TRUE(from && to);
    // As a user sets them: a range first, then its start moved past its end.
    from->setDate(QDate(2026, 3, 1));
    to->setDate(QDate(2026, 3, 11));
    ASSERT_EQ(sheet->model()->to(), QDate(2026, 3, 11));
    from->setDate(QDate(2026, 3, 20));
    EXPECT_EQ(sheet->model()->from(), QDate(2026, 3, 20));
    EXPECT_EQ(sheet->model()->to(), QDate(2026, 3, 11));
    // The fields show the days that go out.
    EXPECT_EQ(from->date(), QDate(2026, 3, 20));
    // A QDateEdit moves its own date up when its minimum passes it, so the minimum here cannot
    // simply have followed the start to 20 March: the field would then show the 20th while the
    // 11th was sent.
    EXPECT_EQ(to->date(), QDate(2026, 3, 11));

    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->error().has_value(); }));
    // Comes first because reading the last element of an empty list is not allowed.
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_TRUE(server.requests.last().target.contains("from=2026-03-20&to=2026-03-11"))
        << server.requests.last().target.toStdString();
    auto* failure = sheet->findChild<InlineFailure*>(QStringLiteral("exportFailure"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), refusal);
    EXPECT_EQ(location.calls, 0);
    EXPECT_TRUE(sheet->isVisible());
    // The range stays as the user left it, to be mended and tried again.
    EXPECT_EQ(from->date(), QDate(2026, 3, 20));
    EXPECT_EQ(to->date(), QDate(2026, 3, 11));
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
}

// The service refuses the report, pressed from the keyboard: the keyboard
// waits on the form while it renders, then comes back to Export…, once, and
// Export… says why, as the failure line under the form shows.
TEST_F(ReportSheetTest, ARefusedReportIsWhatExportSaysWhenTheKeyboardComesBack)
{
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 500, R"({"message":"Renderer is down"})", {}, {} };
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    sheet->activateWindow();
    // Focus is reported only within the active window, so the keyboard steps below have to wait
    // for the activation to arrive.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet.get(); }));
    // Qt sets this when the user moves focus with the keyboard. Moving it from code does not, so
    // the test sets it by hand to look like a user who came by Tab.
    sheet->setAttribute(Qt::WA_KeyboardFocusChange);
    QAbstractButton* exporting = sheet->exportButton();
    exporting->setFocus(Qt::TabFocusReason);
    QList<QWidget*> heard;
    QObject context;
    // Connected after the button has focus, so the list starts with the first move the export
    // causes. Moments when nothing has focus arrive as null and are skipped. The context object is
    // declared after the list and so destroyed first, which ends the connection before the list
    // goes.
    QObject::connect(qApp, &QApplication::focusChanged, &context, [&heard](QWidget*, QWidget* now) {
        if (now)
            heard << now;
    });

    QTest::keyClick(exporting, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->model()->error().has_value() && exporting->hasFocus(); }));
    // A few more turns give a late or repeated move of the keyboard the chance to show up in the
    // list.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    auto* wait = sheet->findChild<BusyHolder*>();
    ASSERT_TRUE(wait);
    // The whole list is compared, so a stop on some other control, or a second return to the
    // button, would fail.
    EXPECT_EQ(heard, (QList<QWidget*> { wait->holder(), exporting }));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(exporting);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Description), "Renderer is down");
    auto* failure = sheet->findChild<InlineFailure*>(QStringLiteral("exportFailure"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), "Renderer is down");

    // The next export starts afresh: nothing is said of the last one's failure.
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 200, "%PDF-", "application/pdf", {} };
    location.answer = path();
    // Pressed without setting focus again: the key works because the keyboard came back to the
    // button and the button is enabled.
    QTest::keyClick(exporting, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    // The sheet is closed but not yet deleted, so the button and the accessible interface taken
    // from it can still be read.
    EXPECT_TRUE(accessible->text(QAccessible::Description).isEmpty());
}

/// The save panel as the app opens it, a sheet over the export sheet, which
/// the window system has yet to give the keyboard to; answers when it closes.
class PanelSaveLocation : public SaveLocation {
public:
    // Answers only through rejection, with no place chosen; there is no way to accept. Activating
    // the parent's window last leaves the panel visible while the sheet is still the active
    // window, the state the test below needs to look into.
    void choose(QWidget* parent, ExportedFile::ContentType, const QString&, Answer answer) override
    {
        panel = new QDialog(parent);
        panel->setWindowTitle(QStringLiteral("Save"));
        auto* name = new QLineEdit(panel);
        name->setAccessibleName(QStringLiteral("File name:"));
        QObject::connect(panel, &QDialog::rejected, panel, [answer] { answer(std::nullopt); });
        openAsSheet(panel);
        parent->window()->activateWindow();
    }
    // The panel belongs to the parent it was opened over and goes away with it, upon which this
    // turns null. It is also null until choose has run, so a test can wait on it.
    QPointer<QDialog> panel;
};

TEST_F(ReportSheetTest, TheSavePanelTakesTheKeyboardFromTheWaitAndGivesItBackToExport)
{
    // The rendering is over as the panel comes up: the keyboard the sheet's
    // wait held goes into the panel and comes back to Export… once the panel
    // closes, and nothing of the sheet is announced while the panel is on its
    // way up.
    FocusOrder::install(); // as the app has it
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 200, "%PDF-", "application/pdf", {} };
    PanelSaveLocation save;
    // Replaces the fixture's location with one that lives in this test alone, which is why the
    // fixture's is put back at the end.
    SaveLocation::setShared(&save);
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    sheet->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet.get(); }));
    sheet->setAttribute(Qt::WA_KeyboardFocusChange);
    sheet->exportButton()->setFocus(Qt::TabFocusReason);
    auto* wait = sheet->findChild<BusyHolder*>();
    ASSERT_TRUE(wait);
    QWidget* first = sheet->exportButton();
    QList<QPointer<QWidget>> moves; // onto the sheet's controls
    QObject context;
    // Moves into the panel are left out; what matters is which of the sheet's own controls the
    // keyboard touched on its way.
    QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget*, QWidget* now) {
        if (now && now->window() == sheet.get())
            moves << now;
    });
    QList<QAccessible::Event> announced;
    FocusOrder::setAnnouncementListener([&announced](QAccessibleEvent* event) { announced << event->type(); });

    QTest::keyClick(sheet->exportButton(), Qt::Key_Space);
    // Waits for both: the panel has to be up and the rendering over, since the end of the
    // rendering is when the sheet would give the keyboard back.
    ASSERT_TRUE(test::waitUntil([&] { return save.panel && save.panel->isVisible() && !sheet->model()->isBusy(); }));
    // What the end of the work queued has run.
    for (int pass = 0; pass < 4; ++pass)
        QApplication::processEvents();
    // The button does not have to hold the keyboard yet. It is noted as the place to come back to,
    // which is what brings the focus there once the panel closes.
    EXPECT_EQ(FocusKeeper::comebackIn(sheet.get()), first);
    EXPECT_TRUE(announced.isEmpty());
    for (const QPointer<QWidget>& w : moves)
        EXPECT_TRUE(w == wait->holder() || w == first) << "the keyboard went to " << w->objectName().toStdString();

    // Cancelled, the panel gives the keyboard back to Export…, ready again.
    save.panel->activateWindow();
    // Now the panel gets the keyboard for real. Closing it before it was active would not show
    // that the focus comes back from it.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == save.panel.data(); }));
    save.panel->reject();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == first; }));
    EXPECT_TRUE(sheet->isVisible());
    // The listener writes into a list of this test, so it is taken away before that list goes out
    // of scope.
    FocusOrder::setAnnouncementListener(nullptr);
    SaveLocation::setShared(&location);
}

TEST_F(ReportSheetTest, AReplyAfterTheSheetClosedIsDropped)
{
    routes["GET /groups/g1/reporting/events/pdf"] = CannedReply { 200, "%PDF-", "application/pdf", {} };
    auto sheet = open(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    // The sheet and its model are destroyed while the request is under way. The request still
    // reaches the server, but its reply must find nobody to act on it and open no save panel.
    sheet.reset();
    EXPECT_TRUE(test::waitUntil([&] { return !server.requests.isEmpty(); }));
    // Time for the reply to come in after the request was seen; checked straight away, a count of
    // zero would prove nothing.
    QTest::qWait(50);
    EXPECT_EQ(location.calls, 0);
}

} // namespace
