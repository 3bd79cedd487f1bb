/*
 * Runs the tag and account insight pages against canned report replies and checks their state, the
 * requests they send and what their widgets show. A test puts its replies in the fixture's routes,
 * builds a page from the shared environment, waits until the page's store has stopped loading, and
 * then reads the widgets. Changing a page's choices makes its store load again, so a reply has to
 * be in its route before the page or the choice that asks for it. Navigation is read back from the
 * same environment's navigator. The split of a tag's events by account is tested on its own, with
 * no page or server.
 */
#include "ChartsFixtures.h"
#include "core/charts/ChartsStore.h"
#include "design/charts/ChartCard.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/Placard.h"
#include "design/kit/PlainButton.h"
#include "features/Charts/AccountInsightsPage.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/InsightCommandBar.h"
#include "features/Charts/PulseSection.h"
#include "features/Charts/TagInsightsPage.h"
#include "support/BusySpinnerCheck.h"
#include "support/FeatureEnv.h"
#include "support/FocusOrder.h"
#include "support/HostileText.h"
#include "support/NamedRecords.h"
#include "support/Screenshots.h"
#include "support/SegmentClicks.h"
#include "support/WindowSearchField.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

namespace {

// Sets just the three fields the split is tested on; the rest of the event keeps its defaults.
TopEventDTO top(const QString& account, double base, bool other = false)
{
    TopEventDTO e;
    e.accountName = account;
    e.baseAmount = base;
    e.isOther = other;
    return e;
}

TEST(TagInsightsSplit, AccountRowsByName)
{
    // Two accounts share the name Cash, so a lookup by name has two candidates. The expected rows
    // carry a1, the first in the list, and never a9.
    const QList<TransactionAccountDTO> accounts { account("a1", "Cash"), account("a2", "Card"), account("a9", "Cash") };
    using Row = TagInsightsPage::AccountRow;
    struct Case {
        const char* name;
        QList<TopEventDTO> events;
        // No value and an empty list are different answers: without a value there was nothing to
        // split, while an empty list means there were events but none of them gave a row.
        std::optional<QList<Row>> rows;
    };
    // In the last case Cash adds up to -10 + -20 = -30 under one row, and the Card event of -1 is
    // left out because it is marked as other, so Card stays at 5. The rows run in ascending signed
    // order, -40, -30, 5, which puts the largest spending first and money received last.
    const QList<Case> cases {
        { "no top events", {}, std::nullopt },
        { "all other", { top("Cash", -5, true) }, QList<Row> {} },
        { "duplicate names take the first id; unknown has none; largest spending first",
            { top("Cash", -10), top("Gone", -40), top("Cash", -20), top("Card", 5), top("Card", -1, true) },
            QList<Row> { { std::nullopt, "Gone", -40 }, { "a1", "Cash", -30 }, { "a2", "Card", 5 } } },
    };
    for (const Case& c : cases) {
        TagsReportDTO report;
        report.topEvents = c.events;
        EXPECT_EQ(TagInsightsPage::accountSplit(report, accounts), c.rows) << c.name;
    }
}

// GoogleTest makes a new fixture object for each test, so a route or a navigator path changed in
// one test does not reach the next.
class InsightPagesTest : public ::testing::Test {
protected:
    // Answers eight reports for group g1 from the fixtures, made for 42 events. A test that needs
    // another figure inserts under the same key, which takes the place of the reply set here.
    void SetUp() override
    {
        for (const char* report :
            { "overview", "flow", "patterns", "partners", "income", "currencies", "tags", "events/grouped" })
            f.service.routes.insert(QByteArray("GET /groups/g1/reporting/") + report,
                json(200, chartsFixture(QString::fromLatin1(report), 42)));
    }
    // Collects the "to" query value of each recorded request whose method and path equal the key,
    // in the order they were recorded. Since every matching request adds an entry, the size of the
    // list is also the number of such requests.
    QStringList fromDays(const QByteArray& key) const
    {
        QStringList days;
        for (const auto& r : f.service.server.requests) {
            // The key has the form "GET /path" without a query, so requests for different periods
            // of one report all match it; the period is then read from the part of the target
            // after the question mark.
            if (r.method + ' ' + r.path() == key)
                days << QUrlQuery(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1))).queryItemValue("to");
        }
        return days;
    }
    // Holds the server, session and navigator that the pages work with. As a member of the fixture
    // it outlives the pages, which are locals of the test bodies.
    FeatureEnv f;
};

TEST_F(InsightPagesTest, TagPageLoadsTheTagReportAndSplitsByAccount)
{
    TagInsightsPage page("t1", f.env());
    // The state is Page without any wait, because the tag itself comes from the session's list.
    // Its report arrives later and does not hold back the title.
    EXPECT_EQ(page.state(), TagInsightsPage::State::Page);
    EXPECT_EQ(page.title(), "Food");
    EXPECT_EQ(page.subtitle(), "Tag insights");
    // Waits for both conditions: a report that is in while the store still loads could yet be
    // replaced under the checks below.
    ASSERT_TRUE(waitUntil([&] { return page.store().tagsReport().has_value() && !page.store().tagLoading(); }));
    EXPECT_EQ(page.store().params()->mode, ChartsStore::Params::Mode::Tag);
    EXPECT_EQ(f.service.count("GET /groups/g1/reporting/overview"), 0); // tag mode only
    EXPECT_GE(f.service.count("GET /groups/g1/reporting/tags"), 1);
    ASSERT_NE(page.accountsCard(), nullptr);
    // Rows are looked up by the account name the report gives, not by an id, since a name in the
    // report need not belong to an account of the group. Joint is such a name, Cash is not.
    auto* joint = page.accountsCard()->findChild<HBarRow*>("account-Joint");
    auto* cash = page.accountsCard()->findChild<HBarRow*>("account-Cash");
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(cash, nullptr);
    // The sign is the typographic minus, not the ASCII hyphen, so a comparison with "-" would
    // fail.
    EXPECT_EQ(joint->data().formatted, "−€111.70");
    EXPECT_TRUE(joint->toolTip().isEmpty()); // no account of that name: not clickable
    // Emits the row's signal directly, which tests the page's reaction without depending on layout
    // or mouse position. One new entry for account a1 has to appear on the navigator's path.
    Q_EMIT cash->clicked();
    ASSERT_EQ(f.navigator.insightPath().size(), 1);
    EXPECT_EQ(f.navigator.insightPath().last().kind, Navigator::InsightPage::Kind::Account);
    EXPECT_EQ(f.navigator.insightPath().last().id, "a1");
    // Two active accounts and an archived one: the picker shows, listing the active ones.
    EXPECT_TRUE(page.commandBar()->accountPicker()->isVisibleTo(&page));
    EXPECT_EQ(page.commandBar()->accountPicker()->count(), 3);
    // ... with its visible label; the period label is a plain button in the secondary colour.
    auto* accountLabel = page.commandBar()->findChild<QLabel*>("accountPickerLabel");
    ASSERT_TRUE(accountLabel);
    EXPECT_EQ(accountLabel->text(), "Account");
    EXPECT_TRUE(accountLabel->isVisibleTo(&page));
    // The pointer is null when there is no button of that name and also when the button is of
    // another class, so the single check covers both.
    auto* period = qobject_cast<PlainButton*>(page.commandBar()->findChild<QPushButton*>("periodLabel"));
    EXPECT_TRUE(period);
}

// The key has to be equal for equal choices, whatever order the members were picked in; otherwise
// reordering the same members would look like a different choice.
TEST_F(InsightPagesTest, TaskKeyIgnoresMemberOrderAndNotFoundOrLoading)
{
    TagInsightsPage page("t1", f.env());
    page.choices().setMemberIDs({ "u2", "u1" });
    const QString key = page.taskKey();
    // The same two members in the other order. The key lists them as u1,u2 both times, so the
    // order of picking is lost on the way into it.
    page.choices().setMemberIDs({ "u1", "u2" });
    EXPECT_EQ(page.taskKey(), key);
    // Group and tag come first; account, members and measure come last. What stands between them
    // is not pinned here.
    EXPECT_TRUE(key.startsWith("g1|t1|"));
    EXPECT_TRUE(key.endsWith("|all|u1,u2|outgo"));
    EXPECT_EQ(page.commandBar()->memberMenuButton()->text(), "2 partners");
    page.choices().setMemberIDs({ "u2" });
    EXPECT_EQ(page.commandBar()->memberMenuButton()->text(), "1 partner");

    TagInsightsPage missing("zz", f.env());
    EXPECT_EQ(missing.state(), TagInsightsPage::State::NotFound);
    // Clears the session in a copy of the environment, so the fixture's own stays whole. Without a
    // session the page cannot tell whether the tag exists and has to report Loading, whereas the
    // unknown id zz with a session at hand is NotFound.
    ShellEnvironment bare = f.env();
    bare.appSession = nullptr;
    TagInsightsPage loading("t1", bare);
    EXPECT_EQ(loading.state(), TagInsightsPage::State::Loading);
}

TEST_F(InsightPagesTest, ProgressIndicatorsAreSmallSpinners)
{
    // A reply that stalls before the first byte of its body, so the request stays open and the
    // page remains in its loading state for as long as the case needs it.
    CannedReply never = json(200, "{}");
    never.ending = CannedReply::Ending::StallMidBody;
    never.sentBodyBytes = 0;
    ShellEnvironment bare = f.env(); // no session: its tags and accounts still to come
    bare.appSession = nullptr;
    // Each case builds its own page, brings it to one loading state and hands the spinner it finds
    // to the check. An ASSERT inside such a lambda ends just that lambda, not the whole test.
    expectSpinners({
        { "tag page: the group's tags still loading",
            [&](const SpinnerCheck& check) {
                TagInsightsPage page("t1", bare);
                page.show();
                ASSERT_EQ(page.state(), TagInsightsPage::State::Loading);
                check(shownChild(&page, QStringLiteral("insightSpinner")));
            } },
        { "tag page: the tag's report loading",
            [&](const SpinnerCheck& check) {
                // Replaces the tags reply for the rest of this test. The later cases open account
                // pages and wait on other things, so the stalled route does not disturb them.
                f.service.routes.insert("GET /groups/g1/reporting/tags", never);
                TagInsightsPage page("t1", f.env());
                page.show();
                // Shows that the load has really begun before looking for the spinner; the events
                // processed next let the page react to it.
                ASSERT_TRUE(waitUntil([&] { return page.store().tagLoading(); }));
                QApplication::processEvents();
                check(shownChild(&page, QStringLiteral("insightSpinner")));
            } },
        { "account page: the group's accounts still loading",
            [&](const SpinnerCheck& check) {
                AccountInsightsPage page("a1", bare);
                page.show();
                ASSERT_EQ(page.state(), AccountInsightsPage::State::Loading);
                check(shownChild(&page, QStringLiteral("insightSpinner")));
            } },
        { "account page: the first load",
            [&](const SpinnerCheck& check) {
                f.service.routes.insert("GET /groups/g1/reporting/overview", never);
                AccountInsightsPage page("a1", f.env());
                page.show();
                QApplication::processEvents();
                // Confirms that the stalled overview keeps the store in its first load, so the
                // spinner checked next belongs to that state.
                ASSERT_TRUE(page.store().firstLoad());
                check(shownChild(&page, QStringLiteral("insightSpinner")));
            } },
    });
}

TEST_F(InsightPagesTest, CloseRemovesEveryEntryOfThatTag)
{
    using Page = Navigator::InsightPage;
    // The tag t1 stands in the path twice, with an account between. Closing has to drop both
    // entries and keep a1 and t2 in their order; removing just the latest entry would lead back to
    // the page that was closed.
    f.navigator.setInsightPath({ { Page::Kind::Tag, "t1" }, { Page::Kind::Account, "a1" }, { Page::Kind::Tag, "t1" },
        { Page::Kind::Tag, "t2" } });
    TagInsightsPage page("t1", f.env());
    page.close();
    EXPECT_EQ(f.navigator.insightPath(), (QList<Page> { { Page::Kind::Account, "a1" }, { Page::Kind::Tag, "t2" } }));
}

TEST_F(InsightPagesTest, AccountPageEmptyPeriodShowsTheWholeYear)
{
    // Zero events make the page choose its empty body. The reply is set before the page exists,
    // because the page asks for its report without being told to.
    f.service.routes.insert("GET /groups/g1/reporting/overview", json(200, chartsFixture("overview", 0)));
    AccountInsightsPage page("a1", f.env());
    EXPECT_EQ(page.title(), "Cash");
    // An account page is already about one account, so picker and label stay hidden. isVisibleTo
    // answers as if the page were shown, which is why no show() is needed.
    EXPECT_FALSE(page.commandBar()->accountPicker()->isVisibleTo(&page));
    EXPECT_FALSE(page.commandBar()->findChild<QLabel*>("accountPickerLabel")->isVisibleTo(&page));
    ASSERT_TRUE(waitUntil([&] { return !page.store().firstLoad(); }));
    EXPECT_EQ(page.body(), AccountInsightsPage::Body::Empty);
    EXPECT_EQ(page.store().params()->accountID, "a1");
    EXPECT_EQ(page.lifetimeBalance()->amount(), 0);
    auto* empty = page.findChild<Placard*>("insightEmpty");
    ASSERT_NE(empty, nullptr);
    // The placard's action widens the period to the year. That change of choice has to cause a
    // second overview request after the first one for the original period.
    Q_EMIT empty->actionTriggered();
    EXPECT_EQ(page.choices().period().preset, ChartsPeriod::Preset::Year);
    ASSERT_TRUE(waitUntil([&] { return fromDays("GET /groups/g1/reporting/overview").size() == 2; }));
    // Checks the end of the date and leaves the year open, so the test does not depend on the day
    // it runs.
    EXPECT_TRUE(fromDays("GET /groups/g1/reporting/overview").last().endsWith("-12-31"));

    AccountInsightsPage archived("a3", f.env()); // archived accounts still open
    EXPECT_EQ(archived.state(), AccountInsightsPage::State::Page);
    AccountInsightsPage missing("zz", f.env());
    EXPECT_EQ(missing.state(), AccountInsightsPage::State::NotFound);
}

TEST_F(InsightPagesTest, AccountPageDimsItsSectionsWhileAnotherPeriodLoadsAndShowsItOnceItIsIn)
{
    AccountInsightsPage page("a1", f.env());
    page.resize(1100, 1400);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !page.store().firstLoad() && !page.store().refreshing(); }));
    ASSERT_EQ(page.body(), AccountInsightsPage::Body::Sections);
    // A QPointer turns null if the section is deleted, so the handler below can test it even when
    // the page has thrown the section away.
    QPointer<PulseSection> before = page.findChild<PulseSection*>();
    ASSERT_TRUE(before);
    // Marks this very widget with a dynamic property. A section built anew would lack it, which
    // lets the end of the test tell a kept section from a lookalike.
    before->setProperty("monthsPulse", true);
    // Heard after the page, once each change of the store is told: what the
    // sections show as the load starts and ends.
    struct Seen {
        bool sameSections = false;
        bool allCardsBusy = false;
    };
    // Stays empty until the first change heard during a refresh, and is filled just once, so later
    // changes in the same load cannot overwrite how the sections looked at its start.
    std::optional<Seen> atStart;
    // Starts as true so that the test fails if the end of the load is never heard.
    bool busyAtEnd = true;
    // Qt calls slots in the order they were connected, so this handler runs after those the page
    // connected in its constructor.
    QObject::connect(&page.store(), &ChartsStore::changed, &page, [&] {
        const auto cards = page.findChildren<ChartCard*>();
        if (page.store().refreshing() && !atStart) {
            // The check for an empty list matters: all_of is true for no cards at all, which would
            // pass a page that had dropped its sections.
            atStart = Seen { before && before->isVisibleTo(&page),
                !cards.isEmpty() && std::all_of(cards.begin(), cards.end(), [](auto* c) { return c->busy(); }) };
        } else if (!page.store().refreshing() && atStart) {
            busyAtEnd
                = std::any_of(cards.begin(), cards.end(), [&](auto* c) { return c->isVisibleTo(&page) && c->busy(); });
        }
    });
    // The year's figures: other totals, the same weeks and months.
    f.service.routes.insert("GET /groups/g1/reporting/overview", json(200, chartsFixture("overview", 365)));
    // The first load has already raised these counters, so the test compares differences. Builds
    // count sections made anew, takes count figures accepted in place.
    const int pulseBuilds = page.builds(ChartSections::Section::Pulse);
    const int pulseTakes = page.takes(ChartSections::Section::Pulse);
    const int cashflowBuilds = page.builds(ChartSections::Section::Cashflow);
    const int cashflowTakes = page.takes(ChartSections::Section::Cashflow);
    ChartsPeriod year = page.choices().period();
    year.preset = ChartsPeriod::Preset::Year;
    page.choices().setPeriod(year);
    // Waits for atStart as well, because the store is not refreshing before the new load begins
    // and the second condition alone could hold at once.
    ASSERT_TRUE(waitUntil([&] { return atStart && !page.store().refreshing(); }));
    // Once each section whose figures changed, in place; the others stay as they are.
    EXPECT_EQ(page.builds(ChartSections::Section::Pulse), pulseBuilds);
    // Only the overview route changed, from 42 events to 365, so the pulse takes its figures once.
    // The flow report is answered as before, and the cashflow has to be left alone.
    EXPECT_EQ(page.takes(ChartSections::Section::Pulse), pulseTakes + 1);
    EXPECT_EQ(page.builds(ChartSections::Section::Cashflow), cashflowBuilds);
    EXPECT_EQ(page.takes(ChartSections::Section::Cashflow), cashflowTakes);
    EXPECT_TRUE(atStart->sameSections);
    EXPECT_TRUE(atStart->allCardsBusy);
    EXPECT_FALSE(busyAtEnd);
    // Kept, showing the year's figures.
    QList<PulseSection*> shown;
    // Hidden sections are skipped, so the count proves that exactly one pulse is on view.
    for (auto* pulse : page.findChildren<PulseSection*>()) {
        if (pulse->isVisibleTo(&page))
            shown.append(pulse);
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->property("monthsPulse").toBool());
    bool yearsEvents = false;
    for (const auto* tile : shown.first()->findChildren<StatTile*>())
        yearsEvents = yearsEvents || (tile->data().label == "Events" && tile->valueShown() == "365");
    EXPECT_TRUE(yearsEvents);
}

// Counts builds of the drill-down: a change of choice should cause one, when the new report is in,
// and not another one when the load starts.
TEST_F(InsightPagesTest, TagPageBuildsItsDrillDownOncePerChangeWhenTheTagIsIn)
{
    TagInsightsPage page("t1", f.env());
    page.resize(1100, 1400);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.store().tagsReport().has_value() && !page.store().tagLoading(); }));
    QApplication::processEvents();
    ASSERT_EQ(page.drilldownBuilds(), 1);
    struct Change {
        const char* what;
        // Each total differs from the fixture's 820 and from the other cases, so waiting for it
        // cannot be satisfied by the report of an earlier choice.
        int total; ///< the tag's total the new choice brings
        std::function<void(ChartsChoices&)> apply;
    };
    // The changes add up on one page: the year first, then income for that year, then the year
    // before it with income still chosen.
    const Change changes[] = {
        { "a year", 900,
            [](ChartsChoices& c) {
                ChartsPeriod p = c.period();
                p.preset = ChartsPeriod::Preset::Year;
                c.setPeriod(p);
            } },
        { "income", 950, [](ChartsChoices& c) { c.setMeasure(ReportMeasure::Income); } },
        { "the year before", 970,
            [](ChartsChoices& c) {
                ChartsPeriod p = c.period();
                p.step(-1);
                c.setPeriod(p);
            } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Rewrites the total in the fixture's text before the choice is applied. If the text
        // "total":820 were absent, nothing would be replaced and the wait below would run out.
        f.service.routes.insert("GET /groups/g1/reporting/tags",
            json(200,
                chartsFixture("tags").replace(
                    R"("total":820)", QByteArray(R"("total":)" + QByteArray::number(change.total)))));
        const int before = page.drilldownBuilds();
        change.apply(page.choices());
        ASSERT_TRUE(
            waitUntil([&] { return page.store().tagsReport()->total == change.total && !page.store().tagLoading(); }));
        // Lets work still queued run before counting, so that a second build would be caught.
        QApplication::processEvents();
        EXPECT_EQ(page.drilldownBuilds(), before + 1);
    }
}

TEST_F(InsightPagesTest, AccountPageCategoriesSwitchToTheDonut)
{
    AccountInsightsPage page("a1", f.env());
    page.resize(1100, 1400);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !page.store().firstLoad() && !page.store().refreshing(); }));
    QApplication::processEvents();
    // The donut does not exist before it is chosen, so finding it later proves that the click made
    // it.
    EXPECT_EQ(page.findChild<QWidget*>("categoriesDonut"), nullptr);
    ASSERT_TRUE(clickSegment(page.findChild<IconSegmentedPicker*>("categoriesMode"), "Donut"));
    ASSERT_TRUE(waitUntil([&] { return page.findChild<QWidget*>("categoriesDonut") != nullptr; }));
}

TEST_F(InsightPagesTest, HostileTagAndAccountNamesShowAsTypedInTheTitles)
{
    for (const QString& hostile : kHostileTexts) {
        // dump() returns the text as a JSON string with its quotes and escapes, which is why the
        // replies below add no quotes of their own. A quote or backslash in the text would
        // otherwise end or alter the JSON value.
        const QByteArray name = QByteArray::fromStdString(nlohmann::json(hostile.toStdString()).dump());
        f.service.routes.insert("GET /groups/g1/tags", json(200, R"([{"id":"t1","name":)" + name + "}]"));
        f.service.routes.insert("GET /groups/g1/transactionAccounts",
            json(200, R"([{"id":"a1","name":)" + name + R"(,"currencyId":"c1"}])"));
        // The session still holds the names it loaded before, so the group has to be loaded again
        // for the new ones to count.
        test::awaitVoid(f.session().loadGroupContext());
        // Makes sure the name reached the session unchanged, so a later failure can be put down to
        // the title and not to the transport.
        ASSERT_EQ(f.session().tags().value(0).name, hostile);
        TagInsightsPage tag("t1", f.env());
        expectShownAsTyped(*tag.toolbar(), hostile, "tag insights title");
        AccountInsightsPage account("a1", f.env());
        expectShownAsTyped(*account.toolbar(), hostile, "account insights title");
    }
}

TEST_F(InsightPagesTest, AccountPageFitsItsAreaAtEveryWidth)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    AccountInsightsPage page("a1", f.env());
    page.resize(1500, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !page.store().firstLoad() && !page.store().refreshing(); }));
    ASSERT_EQ(page.body(), AccountInsightsPage::Body::Sections);
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // One page is resized in place, from wide to narrow, so the layout also has to give back room
    // it used before.
    for (const int width : { 1500, 1100, 640 }) {
        SCOPED_TRACE(width);
        page.resize(width, 900);
        QApplication::processEvents();
        QWidget* column = scroll->widget();
        EXPECT_LE(column->width(), scroll->viewport()->width());
        // Every tile and card whole within the column, none past its right edge.
        for (QWidget* block : column->findChildren<QWidget*>()) {
            // Looks at visible tiles and cards only; labels and other inner widgets are left out
            // of the check.
            if (!block->isVisibleTo(column) || !(qobject_cast<StatTile*>(block) || qobject_cast<ChartCard*>(block)))
                continue;
            // Positions are taken relative to the column, so they do not depend on how far the
            // page is scrolled.
            const QRect inColumn(block->mapTo(column, QPoint(0, 0)), block->size());
            EXPECT_TRUE(column->rect().contains(inColumn)) << block->metaObject()->className();
        }
        // The lifetime balance keeps to the column's trailing edge.
        QWidget* balance = page.lifetimeBalance();
        const QRect balanceInColumn(balance->mapTo(column, QPoint(0, 0)), balance->size());
        // Both sides use QRect::right(), which is left + width - 1, so they can be compared
        // without a correction. The column's margins are taken off first because the balance ends
        // where the content does.
        EXPECT_EQ(balanceInColumn.right(), column->rect().marginsRemoved(column->layout()->contentsMargins()).right());
    }
    // The page still has the last width of the loop above, 640, which makes these the narrow
    // pictures.
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QApplication::processEvents();
        EXPECT_TRUE(page.grab().save(shots.dir().filePath("insights-account-narrow-" + suffix + ".png")));
    }
}

TEST_F(InsightPagesTest, ScreenshotsInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    TagInsightsPage tag("t1", f.env());
    AccountInsightsPage account("a1", f.env());
    tag.resize(1100, 900);
    account.resize(1100, 1400);
    tag.show();
    account.show();
    // Both pages load on their own, so the pictures wait for the slower of the two.
    ASSERT_TRUE(waitUntil([&] {
        return tag.store().tagsReport() && !tag.store().tagLoading() && !account.store().firstLoad()
            && !account.store().refreshing();
    }));
    EXPECT_EQ(account.body(), AccountInsightsPage::Body::Sections);
    for (Appearance appearance : kLightAndDark) {
        // The appearance is switched before settling and grabbing; in another order the pictures
        // could show the previous colours.
        const QString suffix = Screenshots::use(appearance);
        Screenshots::settle();
        EXPECT_TRUE(tag.grab().save(shots.dir().filePath("insights-tag-" + suffix + ".png")));
        EXPECT_TRUE(account.grab().save(shots.dir().filePath("insights-account-" + suffix + ".png")));
    }
}

} // namespace

// Tab from an insight page's search field goes on to the page's first
// control, never to the scrolled page itself, which the page keys scroll
// from any control in it.
TEST_F(InsightPagesTest, TabFromTheSearchFieldGoesToThePagesFirstControlNotToThePage)
{
    struct Case {
        const char* name;
        // Returns a new page through the common base class; the caller owns it and puts it in a
        // unique_ptr at once.
        std::function<SectionFrame*()> open;
    };
    const Case cases[] {
        { "a tag's page", [&] { return new TagInsightsPage("t1", f.env()); } },
        { "an account's page", [&] { return new AccountInsightsPage("a1", f.env()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<SectionFrame> page(c.open());
        page->resize(1100, 360); // shorter than its content
        page->show();
        page->activateWindow();
        // Keyboard focus is given within the active window, so hasFocus() below could not be
        // relied on earlier.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == page.get(); }));
        ASSERT_TRUE(waitUntil([&] {
            const auto spinners = page->findChildren<BusySpinner*>();
            return std::none_of(spinners.begin(), spinners.end(), [&](BusySpinner* s) { return s->isVisible(); });
        }));
        auto* scroll = page->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // A QScrollArea accepts focus by default, so the page has to switch that off for Tab to
        // pass it by.
        EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(FocusOrder::stops(page.get()).contains(scroll));

        page->searchField()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(page->searchField()->hasFocus());
        QTest::keyClick(page->searchField(), Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        ASSERT_TRUE(next);
        EXPECT_NE(next, scroll);
        EXPECT_TRUE(scroll->isAncestorOf(next)) << next->metaObject()->className();
        // Masks the policy instead of comparing it whole, because richer policies contain the tab
        // bit too: StrongFocus is 0xb, and 0xb & 0x1 gives TabFocus, 0x1.
        EXPECT_EQ(next->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

        // The page keys pressed there scroll the page.
        QScrollBar* bar = scroll->verticalScrollBar();
        // Without a range to scroll, Page Down could not move the bar and the last check would
        // mean nothing.
        ASSERT_TRUE(waitUntil([bar] { return bar->maximum() > 0; }));
        // Moving the focus may already have scrolled the page, so the bar is put back to the top
        // first.
        bar->setValue(0);
        // The key goes to the focused control, not to the scroll area, so the control has to let
        // it through to the page.
        QTest::keyClick(next, Qt::Key_PageDown);
        EXPECT_GT(bar->value(), 0);
    }
}
