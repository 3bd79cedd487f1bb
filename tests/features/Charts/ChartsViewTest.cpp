/*
 * Checks the Charts screen as a whole against canned replies, and its charts and sections one by
 * one. The screen's tests open a view through the fixture, change a choice, a reply or the
 * session, wait for the store to finish and then compare widgets, requests or scroll positions;
 * the others build a widget from a report made by hand and read what it shows. Replies and layout
 * both need the event loop, so a wait on the store's flags is often followed by a pass of events.
 * A replaced section can linger until it is deleted, which is why many lookups by type also ask
 * what is visible. Animations are stepped by setting their time instead of waiting for the clock.
 */
#include "features/Charts/ChartsView.h"
#include "ChartsFakeSession.h"
#include "ChartsFixtures.h"
#include "ChartsScreenFixture.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/Keychain.h"
#include "core/charts/ChartsStore.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/DonutView.h"
#include "design/charts/DonutWithLegend.h"
#include "design/charts/HBarRow.h"
#include "design/charts/Sparkline.h"
#include "design/charts/StatTile.h"
#include "design/charts/ValueAxis.h"
#include "design/kit/AmountButton.h"
#include "design/kit/MenuButton.h"
#include "design/kit/PlainButton.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/LazyRows.h"
#include "design/lists/LazyViewport.h"
#include "design/records/EventRowView.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/DesignResources.h"
#include "design/theme/FadeVeil.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/BarChart.h"
#include "features/Charts/CashflowSection.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/HeatmapCalendar.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/MonthsSection.h"
#include "features/Charts/TagDrilldown.h"
#include "features/Charts/TopEventsList.h"
#include "support/AwaitTask.h"
#include "support/BuiltNearView.h"
#include "support/BusySpinnerCheck.h"
#include "support/FakeFeedSession.h"
#include "support/HostileText.h"
#include "support/MemberTexts.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/ScrollMotion.h"
#include "support/SegmentClicks.h"
#include "support/SmallControl.h"
#include "support/StringTable.h"

#include <QAccessible>
#include <QApplication>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLayout>
#include <QLineSeries>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

// The key joins group, first and last day, account, members and measure. Without an account that
// part reads all, and without members it is empty. The members are set as u2, u1 and come out as
// u1,u2, so the order of picking makes no new key.
TEST_F(ChartsScreen, TaskKeyNamesGroupRangeFiltersAndMeasure)
{
    open();
    EXPECT_EQ(view->taskKey(), "g1|2025-01-01|2025-01-31|all||outgo");
    view->choices().setMemberIDs({ "u2", "u1" });
    view->choices().setAccountID(QString("a1"));
    view->choices().setMeasure(ReportMeasure::Balance);
    EXPECT_EQ(view->taskKey(), "g1|2025-01-01|2025-01-31|a1|u1,u2|balance");
    // No event has been processed since the measure was set, so this also shows that a choice
    // reaches the store's parameters at once and not with the next reply.
    ASSERT_TRUE(view->store().params());
    EXPECT_EQ(view->store().params()->measure, ReportMeasure::Balance);
}

// Takes one view through its three end states: a failing overview gives the error placard, an
// overview without events the empty one, and anything else the sections.
TEST_F(ChartsScreen, CanvasStatesInPrecedence)
{
    // The canvas placards' actions are bordered prominent; the categories' header
    // controls are small.
    const auto placardAction = [this](const char* title) {
        // The view is not shown in this test, so isVisible would be false for every button;
        // isVisibleTo asks whether the button would show if the view did.
        for (QPushButton* button : view->findChildren<QPushButton*>(QStringLiteral("placardAction"))) {
            if (button->isVisibleTo(view.get()) && button->text() == QLatin1String(title))
                return button;
        }
        // The cast gives both return statements the same type, without which the lambda's return
        // type could not be deduced.
        return static_cast<QPushButton*>(nullptr);
    };
    // The other reports still answer; the overview's failure alone is enough for the error canvas.
    failing["overview"] = 500;
    open();
    EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Error);
    EXPECT_TRUE(pennafor::testing::isProminent(placardAction("Try Again"))) << "Try Again";
    failing.clear();
    eventCount = 0;
    // Clearing the failure sends nothing by itself; a new period is what makes the screen load
    // again. Each step starts from a fresh january(), so this one asks for February and the next
    // for March.
    view->choices().setPeriod([] {
        auto p = january();
        p.step(1);
        return p;
    }());
    settle();
    EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Empty);
    EXPECT_TRUE(pennafor::testing::isProminent(placardAction("Show this year"))) << "Show this year";
    eventCount = 42;
    view->choices().setPeriod([] {
        auto p = january();
        p.step(2);
        return p;
    }());
    settle();
    EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Sections);
    // The anchor gives the categories section now in use; a search by type could meet one that was
    // replaced by an earlier load.
    auto* categories = qobject_cast<CategoriesSection*>(view->anchorWidget(ChartsCommandBar::Anchor::Categories));
    ASSERT_TRUE(categories);
    EXPECT_TRUE(pennafor::testing::isSmallControl(categories->findChild<QToolButton*>("findTag"))) << "Find tag";
    // The screen's menus are the kit's menu, with its own chevron.
    EXPECT_TRUE(categories->findChild<MenuButton*>("findTag")) << "Find tag";
    EXPECT_TRUE(view->commandBar()->findChild<MenuButton*>("jumpTo")) << "Jump to";
    EXPECT_TRUE(view->commandBar()->findChild<MenuButton*>("exportMenu")) << "Export";
    EXPECT_TRUE(pennafor::testing::isSmallControl(categories->findChild<IconSegmentedPicker*>("categoriesMode")))
        << "Bars or Donut";
}

// Holds back one report at a time to freeze the screen in a loading state, then compares the
// spinner found there. Each case ends by destroying its view, so that a request left hanging does
// not reach into the next one.
TEST_F(ChartsScreen, ProgressIndicatorsAreSpinnersOfTheirSize)
{
    // Passed by the command bar and the unfolded group; the two cases that leave it out use the
    // table's default size.
    const auto mini = BusySpinner::Size::Mini;
    expectSpinners({
        { "canvas: the first load",
            [&](const SpinnerCheck& check) {
                // open() cannot be used here, since it waits for a first load that does not end
                // while the overview is held. The view is built by hand and looked at midway.
                holdBack({ "overview" });
                view = std::make_unique<ChartsView>(t.env(), nullptr, api.get());
                view->resize(1100, 800);
                view->choices().setPeriod(january());
                view->show();
                QApplication::processEvents();
                ASSERT_TRUE(view->store().firstLoad());
                check(shownChild(view.get(), QStringLiteral("chartsSpinner")));
                view.reset();
            } },
        { "command bar: refreshing",
            [&](const SpinnerCheck& check) {
                holdBack({});
                open();
                view->show();
                // The hold starts after the screen has loaded, so what hangs is the reload that
                // the resync notice sets off: refreshing, not a first load.
                holdBack({ "overview" });
                view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
                QApplication::processEvents();
                ASSERT_TRUE(view->store().refreshing());
                check(view->findChild<QWidget*>(QStringLiteral("refreshIndicator")));
                view.reset();
            },
            mini },
        { "tag drill-down: the tag's report loading",
            [&](const SpinnerCheck& check) {
                holdBack({});
                open();
                view->show();
                // Held after the canvas has loaded, so the sections stand and just the drill-down
                // waits.
                holdBack({ "tags" });
                view->selectTag("t0");
                QApplication::processEvents();
                check(shownChild(view.get(), QStringLiteral("drilldownSpinner")));
                view.reset();
            } },
        { "events section: an unfolded group's events loading",
            [&](const SpinnerCheck& check) {
                holdBack({});
                open();
                view->show();
                holdBack({ "events/grouped/items" });
                auto* events = view->findChild<EventsSection*>();
                ASSERT_TRUE(events);
                // The first group is FreshMart, which counts two events and so unfolds in place
                // and asks for its items.
                events->toggle(view->store().eventGroups()->items[0]);
                QApplication::processEvents();
                check(shownChild(events, QStringLiteral("groupSpinner")));
                view.reset();
            },
            mini },
    });
}

// The session drops to one member while the loaded report still lists two partners. The section
// must follow the report here, so the row does not turn into the invite card.
TEST_F(ChartsScreen, RowSixIsPartnersOrTheInviteCard)
{
    open();
    EXPECT_TRUE(view->anchorWidget(ChartsCommandBar::Anchor::Partners));
    EXPECT_TRUE(view->commandBar()->visibleAnchors().contains(ChartsCommandBar::Anchor::Partners));
    t.session.setMembers({ chartsMember("u1", "Ada Lovelace") });
    QApplication::processEvents();
    QWidget* row = view->anchorWidget(ChartsCommandBar::Anchor::Partners);
    ASSERT_TRUE(row); // two partners in the report still show the section
    EXPECT_NE(row->objectName(), "inviteCard");
}

TEST_F(ChartsScreen, WhichNoticesReload)
{
    open();
    // Overview requests stand for reloads: a reload of the canvas sends one, so their number tells
    // how many reloads there were.
    const auto before = sent("overview");
    struct Case {
        DomainEventType type;
        bool reloads;
    };
    const Case cases[] = { { DomainEventType::LimitChanged, false }, { DomainEventType::GroupChanged, false },
        { DomainEventType::Notification, false }, { DomainEventType::EventCreated, true },
        { DomainEventType::TagChanged, true }, { DomainEventType::Resync, true } };
    qsizetype expected = before;
    for (const auto& c : cases) {
        // The notice carries the id of some other group, and the three kinds expected to reload do
        // so all the same.
        view->apply(DomainBroadcast { c.type, QString("another-group"), {}, {}, {} });
        // The expected number is a running one: it stays at the start for the first three notices
        // and then rises to one, two and three more. A reload sent too often or by the wrong
        // notice shows at that notice.
        expected += c.reloads ? 1 : 0;
        // Passes at once for a notice that reloads nothing. For the others it waits until the
        // overview has been asked for and answered.
        ASSERT_TRUE(waitUntil([&] { return !view->store().refreshing(); }));
        EXPECT_EQ(sent("overview"), expected) << int(c.type);
    }
}

namespace {

/// How a donut's legend stands beside it: the gap between them, the legend's
/// middle less the donut's, and the gaps between its rows.
struct LegendPlace {
    // In pixels, from the donut's right edge to the left edge of the legend's box.
    int gap = 0;
    // Positive when the legend sits lower than the donut.
    qreal offCentre = 0;
    // One entry fewer than there are rows, from the top down.
    QList<int> rowGaps;
};

// Measures in the coordinates of a common ancestor, which within has to be for the donut and for
// every row, since mapTo works only towards a parent.
LegendPlace legendPlace(const QWidget* donut, QList<QWidget*> rows, const QWidget* within)
{
    // The order in which child widgets are found need not be their order on screen, so the rows
    // are sorted by height first; otherwise a gap could come out between rows that are not
    // neighbours.
    std::sort(rows.begin(), rows.end(), [within](const QWidget* a, const QWidget* b) {
        return a->mapTo(within, QPoint()).y() < b->mapTo(within, QPoint()).y();
    });
    auto box = [within](const QWidget* w) { return QRect(w->mapTo(within, QPoint()), w->size()); };
    LegendPlace place;
    const QRect ring = box(donut);
    QRect legend;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Uniting with the empty rectangle it starts from gives the first row's box, so the first
        // round needs no case of its own.
        legend = legend.united(box(rows[i]));
        if (i > 0)
            place.rowGaps.append(box(rows[i]).top() - box(rows[i - 1]).bottom() - 1);
    }
    // QRect's right() and bottom() name the last pixel inside, hence the extra 1: a ring ending at
    // pixel 99 and a legend starting at 120 are 120 - 99 - 1 = 20 apart. The row gaps are worked
    // out the same way.
    place.gap = legend.left() - ring.right() - 1;
    // Divided by 2.0 to keep halves: a ring over pixels 0 to 99 has its middle at 49.5 and a
    // legend over 10 to 90 at 50. An odd and an even height can't share a middle exactly, so the
    // tests allow 0.5.
    place.offCentre = (legend.top() + legend.bottom()) / 2.0 - (ring.top() + ring.bottom()) / 2.0;
    return place;
}

} // namespace

// Choosing the same tag twice is a toggle: the first call opens the drill-down and loads its
// report, the second clears the selection.
TEST_F(ChartsScreen, TagToggleOpensAndClosesTheDrilldown)
{
    open();
    view->show();
    view->selectTag("t0");
    // Both conditions matter: a report must be there and no request for the tag may still be on
    // its way.
    ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
    QApplication::processEvents();
    auto* drilldown = view->findChild<QWidget*>("tagDrilldown");
    ASSERT_TRUE(drilldown);
    // The donut's legend is swatch, label and percent; its only bar rows are the partners'.
    const auto legend = drilldown->findChildren<QWidget*>("byEventLegendRow");
    // Without this, the loop below would pass on an empty legend and the place worked out from it
    // would mean nothing.
    EXPECT_FALSE(legend.isEmpty());
    for (auto* row : legend)
        EXPECT_FALSE(row->findChild<HBarRow*>());
    // Centred beside its donut, as the categories' legend is.
    const auto* byEvent = drilldown->findChild<DonutWithLegend*>();
    ASSERT_TRUE(byEvent);
    const LegendPlace place = legendPlace(byEvent->donut(), legend, drilldown);
    EXPECT_EQ(place.gap, 20);
    EXPECT_LE(std::abs(place.offCentre), 0.5);
    // Counting bar rows over the whole drill-down shows both that the partners have theirs, two in
    // the fixture, and that nothing else in it uses one.
    EXPECT_EQ(drilldown->findChildren<HBarRow*>().size(), view->store().tagsReport()->partnerBreakdown.size());
    view->selectTag("t0");
    QApplication::processEvents();
    EXPECT_FALSE(view->store().selectedTagID());
}

namespace {

/// What the tag report of a query counts: the range's days, 10000 for another
/// measure, 1000 for one account and 100 per member, so every query has figures
/// of its own.
int tagEventsFor(const QUrlQuery& query)
{
    // The query's days are ISO dates, as the screen writes them. A missing one would give an
    // invalid date, so both ends must be in the query.
    const QDate from = QDate::fromString(query.queryItemValue("from"), Qt::ISODate);
    const QDate to = QDate::fromString(query.queryItemValue("to"), Qt::ISODate);
    // daysTo leaves out the last day, hence the 1. January to March 2025 counts 90; with another
    // measure 10090, with an account on top 11090, and with two members 11290. Each part falls in
    // decimal places of its own, so a wrong figure tells which part of the query was lost.
    return int(from.daysTo(to)) + 1 + (query.hasQueryItem("measure") ? 10000 : 0)
        + (query.hasQueryItem("accountId") ? 1000 : 0) + 100 * int(query.allQueryItemValues("userIds").size());
}

/// The drill-down shown, not one on its way out.
const TagDrilldown* shownDrilldown(const QWidget& view)
{
    for (const TagDrilldown* drilldown : view.findChildren<TagDrilldown*>()) {
        // isHidden looks at the widget's own state and not at whether its window is on screen, so
        // it works for a view that was not shown.
        if (!drilldown->isHidden())
            return drilldown;
    }
    return nullptr;
}

/// The open drill-down's tile with that label.
const StatTile* drilldownTile(QWidget* view, const QString& label)
{
    // Null stands for no drill-down as well as for no such tile, so callers can poll this while
    // the drill-down is being built again.
    auto* drilldown = view->findChild<QWidget*>("tagDrilldown");
    if (!drilldown)
        return nullptr;
    for (auto* tile : drilldown->findChildren<StatTile*>())
        if (tile->data().label == label)
            return tile;
    return nullptr;
}

} // namespace

// Makes five choices in a row while one tag stays open. They add up: the account is still set when
// the members change, and going back to the month keeps measure, account and members, so its tile
// must read 31 + 10000 + 1000 + 200 = 11231.
TEST_F(ChartsScreen, TheOpenDrilldownFollowsEveryNewChoice)
{
    // The tag's figures depend on the query; its day series covers the asked range.
    server.setHandler([this](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        CannedReply out;
        out.status = 200;
        if (report != "tags") {
            out.body = chartsFixture(report, eventCount);
            return out;
        }
        // The recorded target holds path and query in encoded form. The path alone, used for the
        // report's name, leaves out the query needed here.
        const QUrlQuery query(QUrl::fromEncoded(r.target).query());
        const int events = tagEventsFor(query);
        const QString measure = query.hasQueryItem("measure") ? query.queryItemValue("measure") : "outgo";
        const QDate from = QDate::fromString(query.queryItemValue("from"), Qt::ISODate);
        const QDate to = QDate::fromString(query.queryItemValue("to"), Qt::ISODate);
        QByteArray days;
        // One entry for each day asked for, so the first and last entries show which range the
        // screen sent.
        for (QDate d = from; d <= to; d = d.addDays(1))
            days += (days.isEmpty() ? "" : ",") + QByteArray(R"({"date":")") + d.toString(Qt::ISODate).toUtf8()
                + R"(","amount":5})";
        // The total is ten per event, which ties the Total tile to the same query as the Events
        // tile. The empty lists for the previous period, partners and top events keep the reply to
        // what is compared.
        out.body = R"({"tagId":"t0","tagName":"Groceries","total":)" + QByteArray::number(events * 10)
            + R"(,"percentOfTotal":31.5,"eventCount":)" + QByteArray::number(events)
            + R"(,"avgPerEvent":10,"previousPeriodTotal":0,"deltaPercent":0,"baseCurrencyCode":"EUR","measure":")"
            + measure.toUtf8() + R"(","dailySpend":[)" + days
            + R"(],"previousPeriodDailySpend":[],"partnerBreakdown":[],"topEvents":[]})";
        return out;
    });
    open();
    view->selectTag("t0");
    ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
    ASSERT_TRUE(shownDrilldown(*view));
    // A guarded pointer: if a later change deletes this line it turns null, and the comparison
    // further down fails instead of reading freed memory.
    const QPointer<BalanceLineChart> daily = shownDrilldown(*view)->dailyLine();
    ASSERT_TRUE(daily);

    struct Change {
        const char* what;
        std::function<void(ChartsChoices&)> apply;
        // The title of the daily card once the change is in. It turns with the measure, so it
        // stays at income for the steps that follow.
        const char* dailyTitle;
    };
    const Change changes[] = {
        { "quarter",
            [](ChartsChoices& c) {
                ChartsPeriod p = c.period();
                p.preset = ChartsPeriod::Preset::Quarter;
                c.setPeriod(p);
            },
            "Daily spend" },
        { "income", [](ChartsChoices& c) { c.setMeasure(ReportMeasure::Income); }, "Daily income" },
        { "account", [](ChartsChoices& c) { c.setAccountID(QString("a1")); }, "Daily income" },
        { "members",
            [](ChartsChoices& c) {
                c.setMemberIDs({ "u1", "u2" });
            },
            "Daily income" },
        { "month again", [](ChartsChoices& c) { c.setPeriod(january()); }, "Daily income" },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply(view->choices());
        // The expected figures come from the store's own parameters, so the test needs no second
        // copy of how a quarter or month turns into dates.
        const auto params = *view->store().params();
        QUrlQuery asked;
        asked.addQueryItem("from", params.from);
        asked.addQueryItem("to", params.to);
        // tagEventsFor asks whether a measure is present and not which, so the value is of no
        // account. Outgo is left out because the screen's query leaves it out too.
        if (params.measure != ReportMeasure::Outgo)
            asked.addQueryItem("measure", "other");
        if (params.accountID)
            asked.addQueryItem("accountId", *params.accountID);
        for (const QString& id : params.memberIDs)
            asked.addQueryItem("userIds", id);
        const int expected = tagEventsFor(asked);
        // Waits for the number in the tile and not just for the store: a drill-down that kept the
        // old figures after the report came in would time out here. Every step has another
        // expected number, so the previous one cannot pass.
        EXPECT_TRUE(waitUntil([&] {
            const StatTile* events = drilldownTile(view.get(), "Events");
            return events && events->valueShown() == QString::number(expected) && !view->store().tagLoading();
        })) << "the drill-down still shows "
            << (drilldownTile(view.get(), "Events") ? drilldownTile(view.get(), "Events")->valueShown().toStdString()
                                                    : std::string("nothing"));
        const StatTile* total = drilldownTile(view.get(), "Total");
        ASSERT_TRUE(total);
        // Compares the size only; whether the tile carries the total as a negative amount is left
        // open.
        EXPECT_DOUBLE_EQ(std::abs(*total->data().amount), expected * 10.0);
        const auto report = view->store().tagsReport();
        ASSERT_TRUE(report);
        // The daily line covers the range named above it.
        ASSERT_FALSE(report->dailySpend.isEmpty());
        // The server lists the days it was asked for, so these two show that the report held now
        // belongs to the range just chosen and not to the one before.
        EXPECT_EQ(report->dailySpend.first().date, params.from);
        EXPECT_EQ(report->dailySpend.last().date, params.to);
        bool titled = false;
        for (auto* card : view->findChild<QWidget*>("tagDrilldown")->findChildren<ChartCard*>())
            titled = titled || card->title() == change.dailyTitle;
        EXPECT_TRUE(titled) << change.dailyTitle;
        // The drill-down built anew shows the daily line it took over, spanning the new range.
        const TagDrilldown* shown = shownDrilldown(*view);
        ASSERT_TRUE(shown && shown->dailyLine());
        // Compares the widget itself: the drill-down may be rebuilt, but the daily line has to
        // move over into the new one.
        EXPECT_EQ(shown->dailyLine(), daily.data()) << "a new daily line";
        const QChart* chart = shown->dailyLine()->findChild<QChartView*>()->chart();
        // value(0) gives null for a chart without a horizontal axis, which the assertion then
        // reports.
        auto* days = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0));
        ASSERT_TRUE(days);
        EXPECT_EQ(days->min().date().toString(Qt::ISODate), params.from);
        EXPECT_EQ(days->max().date().toString(Qt::ISODate), params.to);
        // The line itself is the last series of the chart. Its points must be as many as the
        // widget says it drew, so none are left over from a longer range such as the quarter.
        EXPECT_EQ(qobject_cast<QLineSeries*>(chart->series().constLast())->points().size(),
            shown->dailyLine()->sampledCount());
    }
}

// An account or member of one group means nothing in another, so both filters go with the switch
// while the period stays. Nothing is waited for: the choices change within the session's own call.
TEST_F(ChartsScreen, GroupSwitchClearsTheFilters)
{
    open();
    view->choices().setAccountID(QString("a1"));
    view->choices().setMemberIDs({ "u2" });
    t.session.setActiveGroupID(QString("g2"));
    EXPECT_FALSE(view->choices().accountID());
    EXPECT_TRUE(view->choices().memberIDs().isEmpty());
    EXPECT_EQ(view->taskKey(), "g2|2025-01-01|2025-01-31|all||outgo");
}

TEST_F(ChartsScreen, CommandBarMemberLabelAnchorsAndCustomRange)
{
    open();
    auto* bar = view->commandBar();
    // The label depends on how many are chosen: none reads as everybody, one gives that member's
    // name, and more give a number. Picking both members of this group still reads 2 partners and
    // not All partners.
    EXPECT_EQ(bar->memberLabel(), "All partners");
    view->choices().setMemberIDs({ "u2" });
    EXPECT_EQ(bar->memberLabel(), "Bob");
    view->choices().setMemberIDs({ "u1", "u2" });
    EXPECT_EQ(bar->memberLabel(), "2 partners");
    view->choices().setMemberIDs({});

    bar->openCustomRange();
    const QDate to = bar->toField()->date();
    bar->fromField()->setDate(to.addDays(3)); // From may pass To: To stays
    EXPECT_EQ(bar->toField()->date(), to);
    EXPECT_EQ(view->choices().period().customTo.date(), to);
    // Sets From first, because it is From that the next pick of To is held against.
    bar->fromField()->setDate(QDate(2025, 1, 20));
    bar->toField()->setDate(QDate(2025, 1, 10)); // a new pick of To is clamped to From
    EXPECT_EQ(bar->toField()->date(), QDate(2025, 1, 20));
    // The two fields now agree on January 20; this is the step that turns the preset to Custom and
    // closes the popup.
    bar->applyCustomRange();
    EXPECT_EQ(view->choices().period().preset, ChartsPeriod::Preset::Custom);
    EXPECT_FALSE(bar->customRangePopup()->isVisible());
}

// The name reaches the screen by two ways, as an entry of the menu and as the button's own text,
// and both must show it literally.
TEST_F(ChartsScreen, HostileMemberNamesShowAsTypedInTheMemberMenu)
{
    for (const QString& hostile : pennafor::testing::kHostileTexts) {
        t.session.setMembers({ chartsMember("u1", "Ada Lovelace"), chartsMember("u2", hostile) });
        // Opened after the members are set and again for each text, so every round looks at a menu
        // built from that name.
        open();
        view->choices().setMemberIDs({ "u2" }); // the button names the one member chosen
        QToolButton* members = view->commandBar()->memberMenuButton();
        ASSERT_TRUE(members->menu());
        pennafor::testing::expectShownAsTyped(*members, hostile, "member menu");
        EXPECT_EQ(pennafor::testing::shownOnButton(members->text()), hostile);
    }
}

// Return is pressed in the From field right after its date changed, without leaving the field. The
// applied range has to hold that new date already.
TEST_F(ChartsScreen, ReturnInTheCustomRangeAppliesIt)
{
    open();
    auto* bar = view->commandBar();
    // The popup has to be really visible for the checks below, so the window it belongs to is
    // shown first.
    bar->window()->show();
    bar->openCustomRange();
    ASSERT_TRUE(bar->customRangePopup()->isVisible());
    bar->fromField()->setDate(QDate(2025, 1, 5));
    QTest::keyClick(bar->fromField(), Qt::Key_Return);
    EXPECT_FALSE(bar->customRangePopup()->isVisible());
    EXPECT_EQ(view->choices().period().preset, ChartsPeriod::Preset::Custom);
    EXPECT_EQ(view->choices().period().range().from, "2025-01-05");
}

// The content decides here: a heat map too wide for the canvas would bring a horizontal scroll bar
// or force a minimum width beyond the viewport.
TEST_F(ChartsScreen, AYearFitsTheCanvasOfANarrowWindow)
{
    // A year of days: the heat map's 53 weeks.
    server.setHandler([this](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        CannedReply out;
        out.status = 200;
        out.body = chartsFixture(report, eventCount);
        if (report == "patterns") {
            QByteArray days;
            // Ends when adding a day leaves 2025, so it writes 365 entries.
            for (QDate d(2025, 1, 1); d.year() == 2025; d = d.addDays(1))
                days += (days.isEmpty() ? "" : ",") + QByteArray(R"({"date":")") + d.toString(Qt::ISODate).toUtf8()
                    + R"(","amount":20,"intensity":2})";
            // Swaps the fixture's 31 days for the year. The first bracket pair in the reply is the
            // heatmap's, and its entries hold no brackets themselves; the cut keeps both brackets
            // and replaces what lies between.
            const qsizetype start = out.body.indexOf("[");
            const qsizetype end = out.body.indexOf("]");
            out.body = out.body.left(start + 1) + days + out.body.mid(end);
        }
        return out;
    });
    open();
    view->resize(1300, 900); // the detail area of a 1560-pt window
    ChartsPeriod year = january();
    year.preset = ChartsPeriod::Preset::Year;
    view->choices().setPeriod(year);
    settle();
    view->show();
    QApplication::processEvents();
    // The scroll bar says there is nothing to scroll to, and the second check compares the width
    // the content asks for, which would also tell of content squeezed below its minimum.
    EXPECT_EQ(view->scrollArea()->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(view->scrollArea()->widget()->minimumSizeHint().width(), view->scrollArea()->viewport()->width());
}

namespace {

/// Counts the paints of every bar chart while it lives.
class BarPaints : public QObject {
public:
    // Installed on the application, the filter sees the events of every widget, including charts
    // that are created after it.
    BarPaints() { qApp->installEventFilter(this); }
    ~BarPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<BarChart*>(watched)) {
            // A chart's entry goes when the chart does: a new chart may get the address of a
            // deleted one and would otherwise start from the old count. Connecting just at the
            // first paint keeps it to one connection per chart.
            if (!counts.contains(watched))
                connect(watched, &QObject::destroyed, this, [this, watched] { counts.remove(watched); });
            ++counts[watched];
        }
        // The event goes on to its widget; this object counts and holds nothing back.
        return false;
    }
    QHash<QObject*, int> counts;
};

} // namespace

TEST_F(ChartsScreen, ASectionBuiltAnewPaintsItsChartOnce)
{
    // The cumulative balance's chart view paints the whole window from an
    // event of its own while a new section still shows and lays out; each
    // new bar chart was painted two or three times over.
    // February's figures differ from January's in every report with a chart,
    // and its month is not the highest: the months lose their insight line,
    // a new shape, and are built anew.
    server.setHandler([this](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        CannedReply out;
        out.status = 200;
        out.body = chartsFixture(report, eventCount);
        // The order of the replacements matters. The current month's 2600 must become 1000 before
        // the general step turns 2600 into 2700, or the longer text would no longer be found.
        // February then stands below December's 2500 and so is not the highest.
        if (QUrlQuery(QUrl(QString::fromUtf8(r.target))).queryItemValue("from") == "2025-02-01")
            out.body.replace(R"("outgo":2600,"isCurrent")", R"("outgo":1000,"isCurrent")")
                .replace("3200", "3300")
                .replace("2600", "2700");
        return out;
    });
    open();
    view->show();
    // Waits for the window to be on screen and lets its first paints pass before the counting
    // starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QApplication::processEvents();
    // The number of builds so far. The later check for exactly one more makes sure that the paints
    // counted belong to a section built anew and not to one updated in place.
    const int monthsBuilds = view->builds(ChartsView::Section::Months);
    BarPaints paints;
    ChartsPeriod february = january();
    // Moves the anchor and leaves the preset alone, so the whole of February is asked for,
    // starting on the day the handler looks for.
    february.anchor = february.anchor.addMonths(1);
    view->choices().setPeriod(february);
    settle();
    ASSERT_EQ(view->builds(ChartsView::Section::Months), monthsBuilds + 1);
    BarChart* months = nullptr;
    // The January section may still exist until it is deleted, so the chart is taken from the
    // section that is visible.
    for (auto* section : view->findChildren<MonthsSection*>()) {
        if (section->isVisible())
            months = section->chart();
    }
    ASSERT_TRUE(months);
    ASSERT_TRUE(waitUntil([&] { return paints.counts.value(months) > 0; }));
    // A second paint could still be waiting when the first has been counted; a few more rounds of
    // events give it time to show up.
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    EXPECT_EQ(paints.counts.value(months), 1);
}

TEST_F(ChartsScreen, MonthClickZoomsByPosition)
{
    // A month's label has no year, so the click is resolved by position. Six months ending in
    // January 2025 start with August 2024, and position 0 must therefore open August 2024.
    open();
    ChartsPeriod six = january();
    six.preset = ChartsPeriod::Preset::SixMonths;
    view->choices().setPeriod(six);
    settle();
    auto* months = view->findChild<BarChart*>();
    ASSERT_TRUE(months);
    // The months chart is the one with six single bars.
    for (auto* chart : view->findChildren<BarChart*>()) {
        // The weekly bars have five groups in the fixture, so six groups with one bar each can
        // only be the months. The first chart found above serves as a non-null start.
        if (chart->groups().size() == 6 && chart->groups().first().bars.size() == 1)
            months = chart;
    }
    // Emits the chart's signal directly, which tests the screen's answer to a click without
    // depending on where the bar is drawn.
    Q_EMIT months->groupClicked(0);
    EXPECT_EQ(view->choices().period().preset, ChartsPeriod::Preset::Month);
    EXPECT_EQ(view->choices().period().range().from, "2024-08-01");
}

TEST_F(ChartsScreen, JumpsAndTagChoicesScrollWithAnEase)
{
    open();
    view->show();
    QApplication::processEvents();
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    bar->setValue(0);
    const auto topOf = [&](ChartsCommandBar::Anchor anchor) {
        const int y = view->anchorWidget(anchor)->mapTo(view->scrollArea()->widget(), QPoint(0, 0)).y();
        // The canvas cannot scroll past its end, so an anchor near the bottom gets the bar's
        // maximum and not its own position.
        return std::min(y, bar->maximum());
    };

    view->jumpTo(ChartsCommandBar::Anchor::Events);
    QPropertyAnimation* motion = view->scrollMotion();
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->state(), QAbstractAnimation::Running);
    EXPECT_EQ(motion->duration(), 350);
    EXPECT_EQ(motion->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_EQ(bar->value(), 0); // not there at once
    const int target = topOf(ChartsCommandBar::Anchor::Events);
    // Makes the numbers below large enough to tell an eased start from rounding.
    ASSERT_GT(target, 40);
    // A tenth of the time on an in-out quadratic curve covers 2 * 0.1 * 0.1 = 0.02 of the way,
    // where a steady motion would have covered a tenth.
    motion->setCurrentTime(35); // slow off the mark
    EXPECT_LT(bar->value(), target / 10);
    // The curve is symmetric, so half the time is half the way; 2 pixels are allowed for rounding.
    motion->setCurrentTime(175);
    EXPECT_NEAR(bar->value(), target / 2, 2);
    motion->setCurrentTime(350);
    EXPECT_EQ(bar->value(), target);

    // Choosing a tag brings the categories to the top the same way.
    view->selectTag("t0");
    EXPECT_EQ(view->scrollMotion()->state(), QAbstractAnimation::Running);
    // The new motion starts from where the last one ended and not from the top.
    EXPECT_EQ(view->scrollMotion()->startValue().toInt(), target);
    view->scrollMotion()->setCurrentTime(350);
    EXPECT_EQ(bar->value(), topOf(ChartsCommandBar::Anchor::Categories));
}

namespace {

/// The categories section on show (a replaced one lingers until deleted).
CategoriesSection* shownCategories(ChartsView& view)
{
    return qobject_cast<CategoriesSection*>(view.anchorWidget(ChartsCommandBar::Anchor::Categories));
}

/// The value of the canvas's scroll bar that puts `anchor` at the top.
int anchorTop(ChartsView& view, ChartsCommandBar::Anchor anchor)
{
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    // The position is taken within the canvas widget and not the viewport, so it does not change
    // as the canvas scrolls.
    const int y = view.anchorWidget(anchor)->mapTo(view.scrollArea()->widget(), QPoint(0, 0)).y();
    return std::min(y, bar->maximum());
}

} // namespace

// Eight changes follow one another on the same screen without being undone, so the order counts:
// the step back to bars needs the donut before it. The scroll bar is put at 640 before each and
// must stand there once the screen has settled.
TEST_F(ChartsScreen, TheScrollPositionHoldsAcrossEveryChoice)
{
    open();
    view->show();
    QApplication::processEvents();
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    // Looked up at each call, because a change of mode or data may have replaced the section and
    // its switch.
    const auto modeSwitch
        = [this] { return shownCategories(*view)->findChild<IconSegmentedPicker*>("categoriesMode"); };
    struct Change {
        const char* what;
        std::function<void()> apply;
        // Left false for the other changes, which therefore also check that the categories are
        // drawn as bars.
        bool donut = false; ///< the categories drawn as a donut after it
    };
    const Change changes[] = {
        { "an earlier period",
            [&] {
                ChartsPeriod p = view->choices().period();
                p.step(-1);
                view->choices().setPeriod(p);
            } },
        { "a preset",
            [&] {
                ChartsPeriod p = view->choices().period();
                p.preset = ChartsPeriod::Preset::Quarter;
                view->choices().setPeriod(p);
            } },
        { "an account", [&] { view->choices().setAccountID(QString("a1")); } },
        { "a measure", [&] { view->choices().setMeasure(ReportMeasure::Income); } },
        { "a member", [&] { view->choices().setMemberIDs({ "u2" }); } },
        { "donut", [&] { ASSERT_TRUE(clickSegment(modeSwitch(), "Donut")); }, true },
        { "bars", [&] { ASSERT_TRUE(clickSegment(modeSwitch(), "Bars")); } },
        { "a live change",
            [&] {
                view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
            } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A canvas shorter than this would cap the 640 set next and make the comparison pass or
        // fail for the wrong reason.
        ASSERT_GT(bar->maximum(), 700);
        bar->setValue(640);
        change.apply();
        settle();
        QApplication::processEvents();
        EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Sections);
        EXPECT_EQ(shownCategories(*view)->findChild<DonutView*>() != nullptr, change.donut);
        EXPECT_EQ(bar->value(), 640);
    }
}

TEST_F(ChartsScreen, ATagChoiceBringsTheCategoriesToTheTopWhenItsReportArrivesMidway)
{
    // The tag's report takes its time; the other reports come at once.
    answerAfter(200);
    open();
    view->show();
    QApplication::processEvents();
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    bar->setValue(0);

    view->selectTag("t0");
    QPropertyAnimation* motion = view->scrollMotion();
    ASSERT_TRUE(motion);
    ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
    // Paused, the motion does not run on with the clock during the wait for the report, so any
    // change of the scroll bar comes from the screen.
    motion->pause();
    const int target = anchorTop(*view, ChartsCommandBar::Anchor::Categories);
    // The categories have to lie well below the top, or there would be no midway point to speak
    // of.
    ASSERT_GT(target, 200) << "the categories are below the pulse and the cashflow";
    EXPECT_EQ(motion->endValue().toInt(), target);
    // Half of the 350 milliseconds, which puts the canvas between start and target.
    motion->setCurrentTime(175);
    const int midway = bar->value();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, target);

    // The report lands while the canvas is on its way: the drill-down grows
    // under the categories and nothing jumps.
    ASSERT_FALSE(view->store().tagsReport());
    // Events are processed while this waits, so the drill-down is filled with the motion still
    // paused halfway.
    ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
    QApplication::processEvents();
    // The content grew below the categories, so neither the position nor the target may move; the
    // same target is checked again at the end.
    EXPECT_EQ(bar->value(), midway);
    motion->resume();
    // Setting the time to the full duration ends the motion here and now.
    motion->setCurrentTime(motion->duration());
    EXPECT_EQ(bar->value(), anchorTop(*view, ChartsCommandBar::Anchor::Categories));
    EXPECT_EQ(bar->value(), target);

    // The categories at the top, the drill-down in view under them.
    QWidget* viewport = view->scrollArea()->viewport();
    auto* categories = view->anchorWidget(ChartsCommandBar::Anchor::Categories);
    EXPECT_EQ(categories->mapTo(viewport, QPoint(0, 0)).y(), 0);
    auto* drilldown = view->findChild<QWidget*>("tagDrilldown");
    ASSERT_TRUE(drilldown);
    const int drilldownTop = drilldown->mapTo(viewport, QPoint(0, 0)).y();
    EXPECT_GT(drilldownTop, 0);
    // Asks for at least 60 pixels of the drill-down within the viewport.
    EXPECT_LT(drilldownTop + 60, viewport->height()) << "the drill-down's header is out of sight";
}

// The first jump can fall short because the canvas is not yet long enough. It has to be completed
// once the drill-down has made room, unless the user has scrolled in the meantime.
TEST_F(ChartsScreen, ATagChoiceFinishesItsJumpWhenTheReportArrivesAfterTheCanvasStopped)
{
    // The tag's report comes well after the other reports.
    answerAfter(300);
    const struct {
        const char* what;
        bool userScrolls; ///< the user wheels the canvas up before the report lands
    } cases[] = { { "left alone", false }, { "scrolled by the user", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opens a new view for each case, so neither the window's size nor a jump left over from
        // the first case carries into the second.
        open();
        view->show();
        QApplication::processEvents();
        QScrollBar* bar = view->scrollArea()->verticalScrollBar();
        QWidget* viewport = view->scrollArea()->viewport();
        bar->setValue(0);
        // A window tall enough that, until the drill-down has its report,
        // the canvas cannot put the categories at the top.
        const int canvas = view->scrollArea()->widget()->height();
        const int target = anchorTop(*view, ChartsCommandBar::Anchor::Categories);
        ASSERT_GT(target, 200);
        ASSERT_GT(canvas, viewport->height() + target);
        // Makes the viewport canvas - target + 60 high, which leaves a scroll range 60 short of
        // the target. With a canvas of 2000 and a target of 500 the viewport becomes 1560 and the
        // range ends at 440. The view's own height differs from the viewport's, so the difference
        // between the two is added to it.
        view->resize(view->width(), view->height() + (canvas - target + 60) - viewport->height());
        QApplication::processEvents();

        view->selectTag("t0");
        QPropertyAnimation* motion = view->scrollMotion();
        ASSERT_TRUE(motion);
        ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
        const int shortOf = motion->endValue().toInt();
        // If the drill-down's loading state alone made enough room, the case this test is about
        // would not arise.
        ASSERT_LT(shortOf, target) << "the canvas is tall enough at once";
        EXPECT_EQ(shortOf, bar->maximum());
        // Ends the first motion well before the 300 milliseconds of the report are over.
        motion->setCurrentTime(motion->duration());
        ASSERT_EQ(motion->state(), QAbstractAnimation::Stopped);
        ASSERT_EQ(bar->value(), shortOf);
        int left = shortOf;
        if (c.userScrolls) {
            const QPointF at(100, 100);
            // One notch of a wheel, 120 units; a positive value scrolls towards the top. It goes
            // to the viewport, where a real wheel event over the canvas would arrive.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            left = bar->value();
            ASSERT_LT(left, shortOf);
        }

        // On a slow machine the report could have come too early, and then the rest would test
        // nothing.
        ASSERT_FALSE(view->store().tagsReport()) << "the report came before the canvas stopped";
        ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
        QApplication::processEvents();
        ASSERT_GE(bar->maximum(), target) << "the drill-down makes room for the jump";
        if (c.userScrolls) {
            // Where the user took the canvas, it stays.
            EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped);
            EXPECT_EQ(bar->value(), left);
            continue;
        }
        // The canvas eases on from where it stopped to the categories.
        ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
        // The second leg starts where the first one ended and takes the full 350 milliseconds,
        // however short the way.
        EXPECT_EQ(motion->startValue().toInt(), shortOf);
        EXPECT_EQ(motion->endValue().toInt(), target);
        EXPECT_EQ(motion->duration(), 350);
        // A tick of the motion may have run on a slow machine; it has not arrived.
        EXPECT_GE(bar->value(), shortOf);
        EXPECT_LT(bar->value(), target) << "not there at once";
        motion->setCurrentTime(motion->duration());
        EXPECT_EQ(bar->value(), target);
        EXPECT_EQ(view->anchorWidget(ChartsCommandBar::Anchor::Categories)->mapTo(viewport, QPoint(0, 0)).y(), 0);
        auto* drilldown = view->findChild<QWidget*>("tagDrilldown");
        ASSERT_TRUE(drilldown);
        const int drilldownTop = drilldown->mapTo(viewport, QPoint(0, 0)).y();
        EXPECT_GT(drilldownTop, 0);
        EXPECT_LT(drilldownTop + 60, viewport->height()) << "the drill-down's header is out of sight";

        // Done: a later change of the canvas leaves it where it is.
        bar->setValue(target - 100);
        // The jump was completed, so a reload that changes the canvas again must not start it once
        // more.
        view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
        settle();
        // settle() does not look at the tag's report, which comes 300 milliseconds after its
        // request, so it needs a wait of its own.
        ASSERT_TRUE(waitUntil([&] { return !view->store().tagLoading(); }));
        QApplication::processEvents();
        EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(bar->value(), target - 100);
    }
}

TEST_F(ChartsScreen, TheCommandBarKeepsItsTrailingControlsAtTheRightEdge)
{
    // A reload takes a while, so the refresh indicator can be seen.
    answerAfter(150, 150);
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    open();
    view->show();
    ChartsCommandBar* bar = view->commandBar();
    auto* busy = bar->findChild<QWidget*>("refreshIndicator");
    auto* jump = bar->findChild<QWidget*>("jumpTo");
    auto* exporting = bar->findChild<QWidget*>("exportMenu");
    ASSERT_TRUE(busy && jump && exporting);
    // Brings every control into the bar's coordinates, since they sit in holders of their own
    // inside the bar.
    const auto placed = [bar](QWidget* w) { return QRect(w->mapTo(bar, QPoint(0, 0)), w->size()); };
    // Where every control of the bar is, the refresh indicator aside.
    const auto places = [&] {
        QMap<QString, QRect> out;
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            // The bar's direct children are the holders and are left out, as are popups, which are
            // windows. The address in the key keeps two controls of the same class and name apart.
            if (w != busy && w->isVisibleTo(bar) && w->parentWidget() != bar && !w->isWindow())
                out.insert(QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName() + u'@'
                        + QString::number(qintptr(w)),
                    placed(w));
        }
        return out;
    };
    // The width its controls need side by side.
    QLayout* flow = bar->layout();
    // The loop adds a spacing after each item, one more than there are gaps, so one is taken off
    // in advance: three items of 100 with a spacing of 10 need 300 + 30 - 10 = 320.
    int oneRow = flow->contentsMargins().left() + flow->contentsMargins().right() - flow->spacing();
    for (int i = 0; i < flow->count(); ++i)
        oneRow += flow->itemAt(i)->sizeHint().width() + flow->spacing();
    // Wrapped onto two rows, then in one.
    for (const int width : { 1000, 1500 }) {
        SCOPED_TRACE(width);
        view->resize(width, 800);
        QApplication::processEvents();
        // The controls' widths depend on the fonts, so whether the bar wraps is worked out from
        // their size hints and not assumed from the window's width.
        if (width >= oneRow) {
            EXPECT_EQ(bar->height(), 42) << "one row";
        } else {
            EXPECT_GT(bar->height(), 42) << "one row needs " << oneRow;
        }
        // right() is the last pixel inside, so with a margin of 14 a bar 1000 wide puts it at 985.
        // The two gaps of 10 below are counted the same way.
        EXPECT_EQ(placed(exporting).right(), bar->width() - 14 - 1);
        EXPECT_NEAR(placed(exporting).center().y(), 21, 1) << "in the first row";
        EXPECT_EQ(placed(jump).right() + 10 + 1, placed(exporting).left());
        EXPECT_EQ(placed(busy).right() + 10 + 1, placed(jump).left());
        EXPECT_LT(placed(bar->findChild<QWidget*>("periodLabel")).left(), bar->width() / 2);

        // The indicator comes and goes; nothing else moves.
        ASSERT_FALSE(busy->isVisible());
        // Taken with the indicator off. The same map must come back while it shows and after it
        // has gone.
        const auto before = places();
        view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
        ASSERT_TRUE(view->store().refreshing());
        QApplication::processEvents();
        EXPECT_TRUE(busy->isVisible());
        EXPECT_EQ(places(), before);
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            QApplication::processEvents();
            EXPECT_TRUE(bar->grab().save(
                shots.dir().filePath(QStringLiteral("charts-command-bar-%1-%2.png").arg(width).arg(suffix))));
        }
        // The appearance applies to the whole application, so it is put back before the next width
        // is measured.
        Screenshots::use(Appearance::Light);
        settle();
        QApplication::processEvents();
        EXPECT_FALSE(busy->isVisible());
        EXPECT_EQ(places(), before);
    }
}

TEST_F(ChartsScreen, TheAccountPickerIsLabelledInOneOrTwoRows)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    open();
    view->show();
    ChartsCommandBar* bar = view->commandBar();
    auto* label = bar->findChild<QLabel*>(QStringLiteral("accountPickerLabel"));
    ASSERT_TRUE(label);
    QWidget* picker = bar->accountPicker();
    const auto placed = [bar](const QWidget* w) { return QRect(w->mapTo(bar, QPoint(0, 0)), w->size()); };
    for (const int width : { 1000, 1120 }) {
        SCOPED_TRACE(width);
        view->resize(width, 800);
        QApplication::processEvents();
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QStringLiteral("Account"));
        // The buddy ties the label to its picker, so that the two belong together for more than
        // the eye.
        EXPECT_EQ(label->buddy(), picker);
        // Right before the picker, on its line.
        EXPECT_GT(placed(picker).left(), placed(label).right());
        // The left edge less the last pixel of the label is one more than the gap, so this allows
        // nine pixels between them.
        EXPECT_LE(placed(picker).left() - placed(label).right(), 10);
        EXPECT_NEAR(placed(label).center().y(), placed(picker).center().y(), 1);
        EXPECT_GE(label->width(), label->sizeHint().width()) << "the label is not cut";
        // Every control whole, inside the bar and clear of the others.
        QList<QWidget*> controls;
        // Goes two levels down: the bar's direct children are holders and their direct children
        // are the controls. Anything deeper lies inside a control and would count as overlapping
        // it.
        for (QWidget* holder : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (holder->isWindow() || !holder->isVisible())
                continue;
            for (QWidget* w : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisible() && !w->isWindow())
                    controls << w;
            }
        }
        // Keeps the loops below from passing because too few controls were found.
        ASSERT_GE(controls.size(), 8);
        for (QWidget* a : controls) {
            EXPECT_TRUE(bar->rect().contains(placed(a))) << a->metaObject()->className();
            for (QWidget* b : controls) {
                if (a != b) {
                    EXPECT_FALSE(placed(a).intersects(placed(b)))
                        << a->metaObject()->className() << " over " << b->metaObject()->className();
                }
            }
        }
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            QApplication::processEvents();
            EXPECT_TRUE(bar->grab().save(
                shots.dir().filePath(QStringLiteral("charts-command-bar-account-%1-%2.png").arg(width).arg(suffix))));
        }
        Screenshots::use(Appearance::Light);
    }
}

TEST_F(ChartsScreen, ThePeriodLabelShowsWholeInEveryPresetAndMonth)
{
    Screenshots::useAppLook();
    // The bar is built on its own and without the screen, so 72 periods can be set without loading
    // a report for each.
    ChartsChoices choices;
    ChartsStore store(*api);
    ChartsCommandBar bar(choices, store, &t.session, nullptr, nullptr, {});
    bar.resize(1500, 42);
    bar.show();
    auto* label = bar.findChild<PlainButton*>("periodLabel");
    ASSERT_TRUE(label);
    QStringList cut;
    int shown = 0;
    for (int month = 1; month <= 12; ++month) {
        for (const auto preset : ChartsPeriod::allPresets) {
            ChartsPeriod period(QDateTime(QDate(2025, month, 15), QTime(12, 0)));
            period.preset = preset;
            period.customFrom = QDate(2025, month, 1).startOfDay();
            // The last day of the month, as the day before the first of the next: for February
            // 2025 it is March 1 less one day, February 28. The two custom dates matter to the
            // custom preset.
            period.customTo = QDate(2025, month, 1).addMonths(1).addDays(-1).startOfDay();
            choices.setPeriod(period);
            QApplication::processEvents();
            ++shown;
            // A label can be cut in two ways, by shortening its text or by getting less width than
            // it asks for. Both are collected, so that one run names every period that fails.
            if (label->shownText() != period.label() || label->width() < label->sizeHint().width())
                cut << QStringLiteral("%1 as \"%2\"").arg(period.label(), label->shownText());
        }
    }
    // Twelve months by six presets. A new preset changes this number, which also shows that the
    // loops really ran.
    EXPECT_EQ(shown, 72);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut: " << cut.join(u'\n').toStdString();
}

TEST_F(ChartsScreen, EventsSectionPagesAndExpands)
{
    open();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    // The fixture has 12 groups and the first page shows 10.
    EXPECT_EQ(events->loadMoreText(), "Load 2 more");
    EXPECT_TRUE(pennafor::testing::isSmallControl(events->findChild<QPushButton*>(QStringLiteral("loadMoreGroups"))));
    const auto page = *view->store().eventGroups();
    events->toggle(page.items[0]);
    ASSERT_TRUE(waitUntil([&] { return events->items().contains("FreshMart"); }));
    EXPECT_EQ(events->items().value("FreshMart").size(), 2);
    // Opening one group must send exactly one request for its items, with the group's subject in
    // the query.
    const auto items = server.to(QByteArray("/groups/g1/reporting/events/grouped/items"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().target.contains("subject=FreshMart"));
    // The ampersand has to be encoded, since a bare one would end the subject and begin another
    // parameter.
    EXPECT_EQ(EventsSection::itemsPath(*view->store().params(), "Tea & cake"),
        "/groups/g1/reporting/events/grouped/items?from=2025-01-01&to=2025-01-31&subject=Tea%20%26%20cake");
}

TEST_F(ChartsScreen, OnlyAGroupsEventRowsSayShowInEvents)
{
    // A group that opens its event, one that stands for one event but names
    // none (it expands), and one of several.
    server.setHandler([this](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        CannedReply out;
        out.status = 200;
        out.body = chartsFixture(report, eventCount);
        if (report == "events/grouped")
            out.body = R"({"totalCount":3,"totalAmountBase":900,"netAmountBase":-900,"baseCurrencyCode":"EUR",)"
                       R"("measure":"outgo","items":[)"
                       R"({"subject":"Rent","eventCount":1,"totalAmountBase":-500,"percentage":55.6,)"
                       R"("singleEventId":"e-rent","singleEventDate":"2025-01-01"},)"
                       R"({"subject":"FreshMart","eventCount":1,"totalAmountBase":-300,"percentage":33.3},)"
                       R"({"subject":"Taxi","eventCount":2,"totalAmountBase":-100,"percentage":11.1}]})";
        return out;
    });
    open();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    const auto groups = view->store().eventGroups()->items;
    ASSERT_EQ(groups.size(), 3);
    // The first group names its single event and is left alone; the other two both unfold, the
    // second although it counts one event, because it gives no event to open.
    events->toggle(groups[1]);
    events->toggle(groups[2]);
    ASSERT_TRUE(waitUntil([&] { return events->items().size() == 2; }));
    QApplication::processEvents();
    EXPECT_TRUE(events->isExpanded("FreshMart"));
    const QList<QWidget*> lines = events->findChildren<QWidget*>(QStringLiteral("eventGroup"));
    ASSERT_EQ(lines.size(), 3);
    // A group's own line must stay without the tip, even the one of a single event.
    for (const QWidget* line : lines)
        EXPECT_TRUE(line->toolTip().isEmpty()) << line->accessibleName().toStdString();
    // Two events under each opened group, built a frame's worth at a time.
    ASSERT_TRUE(waitUntil([&] { return events->findChildren<EventRowView*>().size() == 4; }));
    for (const EventRowView* row : events->findChildren<EventRowView*>())
        EXPECT_EQ(row->toolTip(), "Show in Events");
}

TEST_F(ChartsScreen, SizesAndSpacingsOfTheEventsAndPartnersCards)
{
    open();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    auto* more = events->findChild<QPushButton*>(QStringLiteral("loadMoreGroups"));
    ASSERT_TRUE(more);
    view->show();
    QApplication::processEvents();
    // The rows the button follows: its siblings in the stack.
    QRect rows;
    // Takes the bounds of the visible widgets in the button's own layout, apart from the button,
    // so the width and distance below are measured against what is really on show.
    QLayout* stack = more->parentWidget()->layout();
    for (int i = 0; i < stack->count(); ++i) {
        if (QWidget* w = stack->itemAt(i)->widget(); w && w != more && w->isVisible())
            rows |= w->geometry();
    }
    ASSERT_FALSE(rows.isEmpty());

    // The partners card is made from a small report by hand and set against a plain card, to show
    // that just the partners' spacing differs.
    PartnersReportDTO report;
    report.baseCurrencyCode = "EUR";
    report.partners = { { "u1", "Ann", -80, 80 }, { "u2", "Bo", -20, 20 } };
    PartnersSection partners(report, false, { "u1", "u2" }, {});
    auto* partnersCard = partners.findChild<ChartCard*>();
    ASSERT_TRUE(partnersCard);
    ChartCard plainCard(QStringLiteral("Plain"));

    struct Row {
        const char* what;
        int shown;
        int wanted;
    };
    // Flags are written as 1 and 0 so that one table of integers holds everything. For the
    // distance, rows that end at pixel 299 and a button at 306 give 306 - 300 = 6.
    const Row table[] = {
        { "load-more button is a default (not flat) button", more->isFlat() ? 1 : 0, 0 },
        { "load-more button fills the stack's width", more->width(), rows.width() },
        { "load-more button stands 6 below the last row", more->y() - (rows.bottom() + 1), 6 },
        { "partners card: blocks 10 apart", partnersCard->content()->spacing(), 10 },
        { "other cards keep their spacing", plainCard.content()->spacing(), 8 },
        { "bar share annotation: size 10", BarChart::annotationFont().pixelSize(), 10 },
    };
    for (const Row& row : table)
        EXPECT_EQ(row.shown, row.wanted) << row.what;
}

TEST_F(ChartsScreen, AnotherPeriodCollapsesTheGroupsAndFetchesTheirEventsAgain)
{
    open();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    // Goes past the first ten groups, so that the later count of 10 shows the page being reset and
    // not just left as it was.
    events->loadMore();
    events->toggle(view->store().eventGroups()->items[0]);
    ASSERT_TRUE(waitUntil([&] { return events->items().contains("FreshMart"); }));
    const auto itemRequests = [&] { return server.to(QByteArray("/groups/g1/reporting/events/grouped/items")); };
    ASSERT_EQ(itemRequests().size(), 1);

    view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2024, 12, 15), QTime(12, 0))));
    settle();
    // The section object is the same as before; its page, its open groups and the events it had
    // fetched are what start over.
    EXPECT_EQ(events->visibleCount(), 10);
    EXPECT_FALSE(events->isExpanded("FreshMart"));
    EXPECT_TRUE(events->items().isEmpty());

    events->toggle(view->store().eventGroups()->items[0]);
    ASSERT_TRUE(waitUntil([&] { return events->items().contains("FreshMart"); }));
    // FreshMart exists in both periods. A second request with December's first day proves that its
    // events were not taken from the January ones.
    ASSERT_EQ(itemRequests().size(), 2);
    EXPECT_TRUE(itemRequests().last().target.contains("from=2024-12-01"));

    // A live reload of the same period keeps what is open.
    view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
    settle();
    EXPECT_TRUE(events->isExpanded("FreshMart"));
    EXPECT_TRUE(events->items().contains("FreshMart"));
}

namespace {

/// `count` events of `subject` as the grouped-items report lists them, each "<subject> <n>".
QByteArray subjectItems(const QString& subject, int count)
{
    // The days cycle through 1 to 28, which every month has, and the amounts through 1 to 50:
    // event 30 falls on January 03 with an amount of -31.
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        out += (i ? "," : "")
            + QStringLiteral(R"({"id":"%1-%2","subject":"%1 %2","forDate":"2025-01-%3","amount":-%4,)"
                             R"("currencyCode":"EUR","amountBase":%4})")
                  .arg(subject)
                  .arg(i)
                  .arg(1 + i % 28, 2, 10, QChar(u'0'))
                  .arg(1 + i % 50)
                  .toUtf8();
    }
    return out + "]";
}

/// The fixtures' reports, with `itemsOf(subject)` events for each subject's grouped items.
CannedReply reportsWithItems(
    const RecordedRequest& r, int eventCount, const std::function<int(const QString&)>& itemsOf)
{
    // Starts from the fixture for every report and replaces the body for the grouped items alone,
    // whose number depends on the subject in the query.
    const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
    CannedReply out;
    out.status = 200;
    out.body = chartsFixture(report, eventCount);
    if (report == "events/grouped/items") {
        const QString subject = QUrlQuery(QUrl(QString::fromUtf8(r.target))).queryItemValue("subject");
        out.body = subjectItems(subject, itemsOf(subject));
    }
    return out;
}

} // namespace

// With 2,000 events in one group the section must build just the rows near the viewport, while its
// height and what assistive technology reads still stand for all of them. The widgets built once
// must then survive a reload and the opening of another group.
TEST_F(ChartsScreen, AnOpenGroupBuildsTheRowsNearTheViewAndKeepsThemThroughReloads)
{
    // 2,000 events under FreshMart, 40 under Corner Cafe.
    server.setHandler([this](const RecordedRequest& r) {
        return reportsWithItems(
            r, eventCount, [](const QString& subject) { return subject == "FreshMart" ? 2000 : 40; });
    });
    open();
    view->show();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    view->jumpTo(ChartsCommandBar::Anchor::Events);
    // Finishes the jump at once, since the rows are built around the position the canvas has.
    view->scrollMotion()->setCurrentTime(view->scrollMotion()->duration());
    const QList<EventGroupItemDTO> groups = view->store().eventGroups()->items;
    ASSERT_EQ(groups[0].subject, "FreshMart");
    ASSERT_EQ(groups[2].subject, "Corner Cafe");

    events->toggle(groups[0]);
    LazyRows* rows = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // There is no stack of rows until the items have arrived, so null is part of the wait.
        rows = events->itemRows("FreshMart");
        return rows && rows->isVisible() && rows->builtRows().size() > 1;
    }));
    QApplication::processEvents();
    // However many a busy machine's passes built, the rows near the view are built in the end.
    ASSERT_TRUE(test::waitForRowsNearView(*rows, *view->scrollArea()));
    const QList<QWidget*> built = rows->builtRows();
    const int rowHeight = built.first()->height();
    // The height within which rows get built: the viewport and a margin on either side.
    const int band = view->scrollArea()->viewport()->height() + 2 * LazyViewport::kMargin;
    EXPECT_EQ(rows->count(), 2000);
    // The rows that meet the view and the margin it builds ahead.
    EXPECT_LE(built.size(), band / rowHeight + 2) << "rows built of 2,000";
    // Every event row of the section belongs to this one open group, so none was built elsewhere.
    EXPECT_EQ(events->findChildren<EventRowView*>().size(), built.size());

    // The stack is as tall as all its rows; rows follow in the order received
    // without spacing, each padded 3 above and below, indented 22 under their group.
    EXPECT_EQ(rows->height(), 2000 * rowHeight);
    QWidget* line = events->findChild<QWidget*>("eventGroup");
    ASSERT_TRUE(line);
    EXPECT_EQ(rows->mapTo(events, QPoint(0, 0)).x() - line->mapTo(events, QPoint(0, 0)).x(), 22);
    for (QWidget* shown : built) {
        auto* row = qobject_cast<EventRowView*>(shown);
        ASSERT_TRUE(row);
        const qsizetype index = rows->indexOfItem(row);
        EXPECT_EQ(row->model().subject, QStringLiteral("FreshMart %1").arg(index));
        EXPECT_EQ(row->geometry(), rows->rowRect(index));
        // Without spacing, a row's place follows from its index alone: with rows of 48, number 10
        // starts at 480.
        EXPECT_EQ(row->y(), int(index) * rowHeight);
        EXPECT_EQ(row->contentsMargins(), QMargins(0, 3, 0, 3));
        // The expected height comes from a second row made from the same source and asked for this
        // width, plus the 3 above and 3 below.
        EXPECT_EQ(row->height(), EventRowView(row->source(), row->flavor(), nullptr).heightForWidth(row->width()) + 6);
    }

    // A live reload raises and lowers the refreshing flag; then another group opens.
    const QPointer<QWidget> firstLine(line);
    // Guarded pointers turn null when a widget is deleted, which tells the same widgets from new
    // ones that look alike.
    QList<QPointer<QWidget>> firstRows;
    for (QWidget* row : built)
        firstRows << row;
    QSignalSpy refreshing(&view->store(), &ChartsStore::refreshingChanged);
    view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
    // Two changes of the flag, up and down, show that a reload really took place; asking for the
    // flag to be down would not tell it from no reload.
    ASSERT_TRUE(waitUntil([&] { return refreshing.count() >= 2 && !view->store().refreshing(); }));
    events->toggle(groups[2]);
    ASSERT_TRUE(waitUntil([&] { return events->itemRows("Corner Cafe") != nullptr; }));
    QApplication::processEvents();

    // The first group's rows are the very widgets built before.
    EXPECT_EQ(events->itemRows("FreshMart"), rows);
    EXPECT_EQ(events->findChild<QWidget*>("eventGroup"), firstLine.data());
    const QList<QWidget*> after = rows->builtRows();
    for (const QPointer<QWidget>& row : firstRows) {
        ASSERT_TRUE(row) << "a row of the open group was deleted";
        EXPECT_TRUE(after.contains(row.data()));
        EXPECT_FALSE(row->isHidden());
    }
    // Leaves room for the 40 events of the second group, however many of them are built by now.
    EXPECT_LE(events->findChildren<EventRowView*>().size(), built.size() + 40);

    // Assistive technology reads all 2,000 rows in order, built or not.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
    ASSERT_TRUE(list);
    // The number comes from the list and not from the widgets, of which a small part exists.
    EXPECT_EQ(list->childCount(), 2000);
    ASSERT_TRUE(list->child(1999));
    // Each reads as it shows: its subject, then its day and amount.
    EXPECT_TRUE(list->child(1999)->text(QAccessible::Name).startsWith("FreshMart 1999, "))
        << list->child(1999)->text(QAccessible::Name).toStdString();
    // Asking for the child and then for its index must agree, for a row at the far end that was
    // not built as well.
    EXPECT_EQ(list->indexOfChild(list->child(1999)), 1999);
}

// Another group lets go of the open groups' rows at once: out of the section
// (no count, no accessibility tree meets them), deaf to the session's changes
// that come with the new group, and deleted over the frames that follow.
TEST_F(ChartsScreen, AGroupSwitchLetsGoOfTheOpenGroupsRowsAtOnce)
{
    server.setHandler([this](const RecordedRequest& r) {
        return reportsWithItems(r, eventCount, [](const QString&) { return 300; });
    });
    FakeFeedSession feed;
    // The feed session is part of the environment a view is built with, so this test repeats the
    // steps of open() with an environment of its own.
    ShellEnvironment env = t.env();
    env.feedSession = &feed;
    view = std::make_unique<ChartsView>(env, nullptr, api.get());
    view->resize(1100, 800);
    view->choices().setPeriod(january());
    settle();
    view->show();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    view->jumpTo(ChartsCommandBar::Anchor::Events);
    view->scrollMotion()->setCurrentTime(view->scrollMotion()->duration());
    const QList<EventGroupItemDTO> groups = view->store().eventGroups()->items;
    // Groups 0 and 2 unfold; the one between them, Rent, opens its single event instead.
    for (const int open : { 0, 2 }) {
        events->toggle(groups[open]);
        ASSERT_TRUE(waitUntil([&] {
            LazyRows* rows = events->itemRows(groups[open].subject);
            return rows && rows->isVisible() && rows->builtRows().size() > 1;
        }));
    }
    QApplication::processEvents();
    for (const int open : { 0, 2 })
        ASSERT_TRUE(test::waitForRowsNearView(*events->itemRows(groups[open].subject), *view->scrollArea()));
    QList<QPointer<EventRowView>> built;
    int layouts = 0;
    for (EventRowView* row : events->findChildren<EventRowView*>()) {
        built << row;
        // Works out a layout that is still due, so the sum taken here counts them all and later
        // grows only if a row was told of a change.
        row->layoutRow();
        layouts += row->layoutsWorkedOut();
    }
    ASSERT_GT(built.size(), 10);
    const auto alive = [&] {
        return std::count_if(built.begin(), built.end(), [](const QPointer<EventRowView>& row) { return bool(row); });
    };

    // The height with both groups open, to be held while the new group loads.
    const int tall = events->height();

    // No event is processed from here until the rows have been checked, so what follows describes
    // the state right after the switch.
    t.session.setActiveGroupID(QString("g2"));

    // Until the new group's page shows, the section keeps its height: the
    // canvas does not move twice.
    EXPECT_EQ(events->minimumHeight(), tall);
    EXPECT_TRUE(events->findChildren<EventRowView*>().isEmpty());
    EXPECT_TRUE(events->findChildren<LazyRows*>().isEmpty());
    EXPECT_FALSE(events->itemRows(groups[0].subject));
    QAccessibleInterface* section = QAccessible::queryAccessibleInterface(events);
    ASSERT_TRUE(section);
    // Walks the accessibility tree below the section and looks for an event row at any depth. The
    // node is tested in the loop's condition, as a child may be null.
    const std::function<bool(QAccessibleInterface*)> readsARow = [&](QAccessibleInterface* node) {
        for (int i = 0; node && i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (child && (qobject_cast<EventRowView*>(child->object()) || readsARow(child)))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(readsARow(section));
    // The rows have left the section but still exist; deleting them is put off to later passes so
    // that the switch does not stall.
    EXPECT_EQ(alive(), built.size()) << "rows deleted in the pass that let go of them";
    // The new group's tags and members move the session: no row let go of hears it.
    Q_EMIT feed.rowDataChanged();
    int layoutsAfter = 0;
    for (const auto& row : built) {
        if (row) {
            // A row that had heard the signal would work out its layout again here and raise the
            // sum.
            row->layoutRow();
            layoutsAfter += row->layoutsWorkedOut();
        }
    }
    EXPECT_EQ(layoutsAfter, layouts);

    // Processes events until the last of the released rows is gone.
    ASSERT_TRUE(waitUntil([&] { return alive() == 0; }));
    settle();
    EXPECT_EQ(view->store().params()->groupID, "g2");
    EXPECT_TRUE(events->findChildren<EventRowView*>().isEmpty());
    // Then it takes the height of its collapsed groups.
    ASSERT_TRUE(waitUntil([&] { return events->height() < tall / 4; })) << events->height() << " of " << tall;
    // The height held during the switch is given up, or the section would keep an empty space
    // under its collapsed groups.
    EXPECT_EQ(events->minimumHeight(), 0);
}

TEST_F(ChartsScreen, AReloadDimsEveryBodyAndLeavesTheOpenedGroupInPlace)
{
    server.setHandler([this](const RecordedRequest& r) {
        return reportsWithItems(r, eventCount, [](const QString&) { return 300; });
    });
    open();
    view->show();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    events->toggle(view->store().eventGroups()->items.first());
    ASSERT_TRUE(waitUntil([&] { return events->itemRows("FreshMart") != nullptr; }));
    view->jumpTo(ChartsCommandBar::Anchor::Events);
    view->scrollMotion()->setCurrentTime(view->scrollMotion()->duration());
    QApplication::processEvents();
    // What the events section shows, and whether any of it is hidden meanwhile.
    struct HideCount : QObject {
        // Counts hide events, since a widget that is hidden and shown again within a pass would
        // look untouched afterwards.
        int hidden = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            hidden += event->type() == QEvent::Hide ? 1 : 0;
            return false;
        }
    } hides;
    const QPointer<QWidget> eventsRow(events->parentWidget());
    const QPointer<LazyRows> rows(events->itemRows("FreshMart"));
    QList<QPointer<QWidget>> built;
    for (QWidget* row : rows->builtRows())
        built << row;
    // Watches the open group at three levels: the row of the canvas that holds the section, the
    // section, and the stack of its event rows.
    for (QWidget* w : { eventsRow.data(), static_cast<QWidget*>(events), static_cast<QWidget*>(rows.data()) })
        w->installEventFilter(&hides);

    // A reload that takes a while; the canvas is built again meanwhile.
    holdBack({ "overview" });
    view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
    ASSERT_TRUE(view->store().refreshing());
    // The same members as before, set again: enough to have the canvas built once more in the
    // middle of the reload.
    t.session.setMembers({ chartsMember("u1", "Ada Lovelace"), chartsMember("u2", "Bob") });
    // What shows now; a section built before is deleted once its events are done.
    QWidget* canvas = view->scrollArea()->widget();
    // A template, so that cards and tiles go through the same filter. It asks for visibility
    // within the view, which leaves out sections on their way out.
    const auto shown = [&]<class Widget>(const QList<Widget*>& all) {
        QList<Widget*> out;
        for (Widget* w : all) {
            if (w->isVisibleTo(view.get()))
                out << w;
        }
        return out;
    };
    const auto cards = [&] { return shown(canvas->findChildren<ChartCard*>()); };
    const auto allAt = [&](qreal opacity) {
        const QList<ChartCard*> now = cards();
        return std::all_of(
            now.cbegin(), now.cend(), [opacity](ChartCard* c) { return c->contentOpacity() == opacity; });
    };
    ASSERT_TRUE(waitUntil([&] { return allAt(0.45); }));

    // Every body is dimmed by a veil over it, drawn in place: no body is drawn
    // offscreen through an effect.
    QList<FadeVeil*> veils;
    // A veil's parent is the body it covers; veils of replaced sections are passed over.
    for (FadeVeil* veil : canvas->findChildren<FadeVeil*>()) {
        if (veil->parentWidget()->isVisibleTo(view.get()))
            veils << veil;
    }
    qsizetype tiles = 0;
    for (FadeVeil* veil : veils) {
        SCOPED_TRACE(veil->parentWidget()->metaObject()->className());
        EXPECT_EQ(veil->opacity(), 0.45);
        EXPECT_EQ(veil->geometry(), veil->parentWidget()->rect());
        EXPECT_TRUE(veil->isVisible());
        tiles += veil->parentWidget()->findChildren<StatTile*>().size();
    }
    // Two bodies are dimmed that belong to no card, so there are two more veils than cards.
    EXPECT_EQ(veils.size(), cards().size() + 2) << "the cards, the pulse row and the patterns figures";
    // Adding up the tiles under each veil gives the number on show just when every tile lies under
    // one veil: one missed or covered twice would change the sum.
    EXPECT_EQ(tiles, shown(canvas->findChildren<StatTile*>()).size()) << "every tile";
    // An effect would draw its widget into an offscreen image first, so no widget may have one,
    // not even during the fade.
    for (QWidget* w : view->findChildren<QWidget*>())
        EXPECT_EQ(w->graphicsEffect(), nullptr) << w->metaObject()->className();

    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(shots.dir().filePath("charts-reloading-" + suffix + ".png")));
    }
    Screenshots::use(Appearance::Light);

    // Through the rebuild the events section, its row and the opened group's
    // rows stayed as they were, and none of them was hidden for a moment.
    ASSERT_TRUE(eventsRow);
    EXPECT_EQ(events->parentWidget(), eventsRow.data());
    EXPECT_EQ(events->itemRows("FreshMart"), rows.data());
    for (const QPointer<QWidget>& row : built)
        EXPECT_TRUE(row && !row->isHidden());
    // The open group stayed on screen through the rebuild, without a moment's flicker.
    EXPECT_EQ(hides.hidden, 0);
    EXPECT_TRUE(events->isVisible());

    // Another period: once it has loaded, every body shows at full strength.
    holdBack({});
    view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2025, 2, 15), QTime(12, 0))));
    settle();
    ASSERT_TRUE(waitUntil([&] { return allAt(1); }));
    // A veil no longer in use either has no area or belongs to a body that is not shown.
    for (FadeVeil* veil : canvas->findChildren<FadeVeil*>())
        EXPECT_TRUE(veil->geometry().isEmpty() || !veil->parentWidget()->isVisibleTo(view.get()));
}

TEST_F(ChartsScreen, AHeldAnswerWithOtherTagRowsFadesEveryCardBackCategoriesIncluded)
{
    open();
    // A taller window brings more cards into view, and a card out of sight could not be checked by
    // its paints.
    view->resize(1100, 1300);
    view->show();
    QApplication::processEvents();
    QWidget* canvas = view->scrollArea()->widget();
    const auto shownCategories = [&]() -> CategoriesSection* {
        for (CategoriesSection* c : canvas->findChildren<CategoriesSection*>()) {
            if (c->isVisibleTo(view.get()))
                return c;
        }
        return nullptr;
    };
    // The section before the change, kept to tell later that another one took its place.
    const QPointer<CategoriesSection> before = shownCategories();
    ASSERT_TRUE(before);
    // The cards on screen, at least part of them.
    const auto cards = [&] {
        QList<ChartCard*> out;
        for (ChartCard* c : canvas->findChildren<ChartCard*>()) {
            // An empty visible region means scrolled out of the viewport. Such a card gets no
            // paint, and the checks below wait for paints.
            if (c->isVisibleTo(view.get()) && !c->visibleRegion().isEmpty())
                out << c;
        }
        return out;
    };
    const auto allAt = [&](qreal opacity) {
        const QList<ChartCard*> now = cards();
        return std::all_of(
            now.cbegin(), now.cend(), [opacity](ChartCard* c) { return c->contentOpacity() == opacity; });
    };

    // Another period, whose spending falls on other tags: its overview waits
    // until the test lets it go.
    auto hold = std::make_shared<ReplyHold>();
    server.setHandler([this, hold](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        CannedReply out;
        out.status = 200;
        out.body = chartsFixture(report, eventCount);
        if (report == "overview") {
            // Another id on the first tag changes the set of category rows, so the section has to
            // be built anew and not just given new numbers.
            out.body.replace(R"("tagId":"t0")", R"("tagId":"t9")");
            out.hold = hold;
        }
        return out;
    });
    const qsizetype overviews = sent("overview");
    view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2025, 2, 15), QTime(12, 0))));
    // The request has left but its answer is held, which keeps the screen in its dimmed state.
    ASSERT_TRUE(waitUntil([&] { return sent("overview") > overviews; }));
    ASSERT_TRUE(view->store().refreshing());
    ASSERT_TRUE(waitUntil([&] { return allAt(0.45); }));

    // Heard after the screen once the answer is in: how each card stands as
    // its figures come, its fade held there so that the test steps it.
    struct Fade {
        // The opacity is read at the moment the answer arrives, before the fade has moved, and the
        // motion is the one inside the card's veil.
        QPointer<ChartCard> card;
        qreal from = 1;
        QPointer<QPropertyAnimation> motion;
    };
    QList<Fade> fades;
    // Slots run in the order they were connected, so this one comes after the screen's own and
    // sees the cards as already updated. It passes over changes during the reload and records
    // once.
    QObject::connect(&view->store(), &ChartsStore::changed, view.get(), [&] {
        if (view->store().refreshing() || !fades.isEmpty())
            return;
        for (ChartCard* card : cards()) {
            Fade fade { card, card->contentOpacity(), card->findChild<FadeVeil*>()->findChild<QPropertyAnimation*>() };
            // Pausing the fade in the very call that started it leaves no time for a tick, so the
            // test alone decides how far it goes.
            if (fade.motion && fade.motion->state() == QAbstractAnimation::Running)
                fade.motion->pause();
            fades << fade;
        }
    });
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return !fades.isEmpty(); }));

    CategoriesSection* after = shownCategories();
    ASSERT_TRUE(after);
    ASSERT_NE(after, before.data()) << "the other tag rows built the categories anew";
    // Makes sure the new categories card is among those recorded; it is the one that could come in
    // at full strength because it did not exist while the others were dimmed.
    ASSERT_TRUE(std::any_of(
        fades.cbegin(), fades.cend(), [&](const Fade& f) { return f.card == after->findChild<ChartCard*>(); }));
    ASSERT_GE(fades.size(), 3);

    // Each card's content as painted from here: its veil's opacity at each paint.
    struct VeilPaints : QObject {
        // For each veil, its opacity at the paints since the filter went in.
        QHash<QObject*, QList<qreal>> opacities;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                if (auto* veil = qobject_cast<FadeVeil*>(watched))
                    opacities[veil].append(veil->opacity());
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    for (const Fade& fade : fades) {
        SCOPED_TRACE(fade.card ? fade.card->title().toStdString() : "a card gone");
        ASSERT_TRUE(fade.card);
        EXPECT_EQ(fade.from, 0.45) << "the figures come in dimmed, as the card stood";
        ASSERT_TRUE(fade.motion);
        // Paused means that a fade was running when the answer came; a card without one would be
        // stopped.
        EXPECT_EQ(fade.motion->state(), QAbstractAnimation::Paused) << "on its way up";
        EXPECT_EQ(fade.motion->endValue().toReal(), 1.0);
        EXPECT_EQ(fade.motion->duration(), 180);
        EXPECT_EQ(fade.motion->easingCurve().type(), DefaultMotion::kEaseOut);
    }
    // Three frames of the way back, each painted as it stands.
    for (const int at : { 30, 75, 130 }) {
        SCOPED_TRACE(at);
        for (const Fade& fade : fades) {
            // Setting the time on a paused motion moves the veil and leaves it paused, so the
            // cards stand still while their paints are awaited.
            if (fade.motion)
                fade.motion->setCurrentTime(at);
        }
        for (const Fade& fade : fades) {
            auto* veil = fade.card->findChild<FadeVeil*>();
            const qreal now = veil->opacity();
            EXPECT_GT(now, 0.45);
            EXPECT_LT(now, 1);
            // It isn't enough that the value moved: the veil must have been painted with exactly
            // this opacity.
            EXPECT_TRUE(waitUntil([&] { return paints.opacities.value(veil).contains(now); }))
                << fade.card->title().toStdString() << " painted at " << now;
        }
    }
    qApp->removeEventFilter(&paints);
    for (const Fade& fade : fades) {
        // The motions go on from 130 of their 180 milliseconds and run out by themselves.
        if (fade.motion)
            fade.motion->resume();
    }
    ASSERT_TRUE(waitUntil([&] { return allAt(1); }));
}

TEST_F(ChartsScreen, AGroupsCountBadgeIsLookedUpInTheStringTable)
{
    // FreshMart, the first group, stands for two events.
    struct Case {
        // Without an entry the text in the code is used, with the count put in place of its %1.
        std::optional<QString> entry; ///< the table's text for the key, or no table
        QString shown;
    };
    const Case cases[] = {
        { std::nullopt, QString::fromUtf8("×2") },
        { QStringLiteral("%1 events"), QStringLiteral("2 events") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The table counts for as long as it exists, and it ends with each round, so the cases do
        // not mix.
        std::optional<StringTable> table;
        if (c.entry)
            table.emplace(QHash<StringTable::Key, QString> { { { "Charts", QString::fromUtf8("×%1") }, *c.entry } });
        // Opened after the table is in place, because the badge's text is looked up as the section
        // is built.
        open();
        auto* events = view->findChild<EventsSection*>();
        ASSERT_TRUE(events);
        QWidget* first = events->findChild<QWidget*>("eventGroup");
        ASSERT_TRUE(first);
        auto* badge = first->findChild<CountPill*>();
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->label(), c.shown);
    }
}

TEST_F(ChartsScreen, OpeningAndClosingATagLeavesOneIncomeBesideTheEvents)
{
    open();
    view->show();
    // Counts by visibility, since an income section that was replaced may still be among the
    // view's children.
    auto shownIncomes = [&] {
        int shown = 0;
        for (const IncomeSection* income : view->findChildren<IncomeSection*>())
            shown += income->isVisibleTo(view.get()) ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(shownIncomes(), 1);
    // The second round would show a section that an earlier opening or closing had left behind.
    for (int round = 0; round < 2; ++round) {
        view->selectTag("t0");
        ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
        view->selectTag("t0");
        settle();
        EXPECT_EQ(shownIncomes(), 1) << round;
    }
}

// Open groups are kept by subject, so opening one FreshMart line opens the other as well. Two
// lines with two events each make four rows, before the reload and after it.
TEST_F(ChartsScreen, ASubjectListedTwiceShowsTwiceAndLeavesNoRowBehind)
{
    // Groups moved between two page loads: the pages list FreshMart twice.
    server.setHandler([this](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        CannedReply out;
        out.status = 200;
        out.body = report == "events/grouped"
            ? QByteArray(R"({"totalCount":3,"baseCurrencyCode":"EUR","measure":"outgo","items":[)"
                         R"({"subject":"FreshMart","eventCount":2,"totalAmountBase":-90,"percentage":50},)"
                         R"({"subject":"Bakery","eventCount":2,"totalAmountBase":-40,"percentage":25},)"
                         R"({"subject":"FreshMart","eventCount":2,"totalAmountBase":-40,"percentage":25}]})")
            : chartsFixture(report, eventCount);
        return out;
    });
    open();
    view->show();
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    const auto shownLines = [&] {
        qsizetype n = 0;
        for (QWidget* line : events->findChildren<QWidget*>("eventGroup"))
            n += line->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownLines(), 3);
    view->jumpTo(ChartsCommandBar::Anchor::Events);
    // Brings the section into view at once, as rows are built for what is near the viewport.
    view->scrollMotion()->setCurrentTime(view->scrollMotion()->duration());
    events->toggle(view->store().eventGroups()->items[0]);
    ASSERT_TRUE(waitUntil([&] { return events->findChildren<EventRowView*>().size() == 4; }));
    QSignalSpy refreshing(&view->store(), &ChartsStore::refreshingChanged);
    view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
    ASSERT_TRUE(waitUntil([&] { return refreshing.count() >= 2 && !view->store().refreshing(); }));
    QApplication::processEvents();
    EXPECT_EQ(shownLines(), 3);
    qsizetype shownRows = 0;
    // Counts the visible rows only: rows left over from before the reload would make the number
    // larger than four.
    for (EventRowView* row : events->findChildren<EventRowView*>())
        shownRows += row->isVisible() ? 1 : 0;
    EXPECT_EQ(shownRows, 4) << "both FreshMart lines list its two events";
}

TEST(ChartBlocks, TileDeltaBarStubDonutAndHeatmap)
{
    struct DeltaCase {
        double delta;
        QString text;
    };
    // A rise below half a percent reads as +0%, and -7.5 rounds away from zero to -8%.
    for (const auto& c : { DeltaCase { 0.04, "+0%" }, DeltaCase { 0.05, "+0%" }, DeltaCase { -7.5, "-8%" } }) {
        StatTile tile({ "Spent", -10.0, QString("EUR"), {}, {}, c.delta, false });
        EXPECT_EQ(tile.deltaShown(), c.text);
    }
    // A tile without an amount shows a dash and cannot be clicked; the one below has an amount but
    // no currency, and cannot be clicked either.
    StatTile dash({ "Events" });
    EXPECT_EQ(dash.valueShown(), "—");
    EXPECT_FALSE(dash.valueClickable());
    StatTile plain({ "X", 5.0 });
    EXPECT_FALSE(plain.valueClickable());

    HBarRow stub({ "Zero", 0, 0, "0", Theme::accent() });
    // A value of 0 still gets 2 of the 100 pixels, so that the row shows where its bar would be.
    EXPECT_DOUBLE_EQ(stub.fillWidth(100), 2);

    DonutView empty({}, "€0.00", "Spent");
    EXPECT_TRUE(empty.sweeps().isEmpty());
    DonutView two({ { "a", "A", 1, Theme::accent() }, { "b", "B", 3, Theme::accent() } }, "x", "y");
    // The second slice is 3 of 4 parts, 270 of 360 degrees.
    EXPECT_DOUBLE_EQ(two.sweeps().at(1), 270);

    // June 1, 2025 is a Sunday. Weeks run from Monday, so it fills the last place of the first
    // week and June 2 opens the second. The intensities 9 and -3 are brought into the range from 0
    // to 4.
    HeatmapCalendar heat({ { "2025-06-01", 12, 9 }, { "2025-06-02", 4, -3 } }, "EUR", ReportMeasure::Outgo);
    ASSERT_TRUE(heat.cellAt(0, 6));
    EXPECT_EQ(heat.cellAt(0, 6)->intensity, 4);
    EXPECT_EQ(heat.cellAt(1, 0)->intensity, 0);
    heat.resize(heat.sizeHint());
    // The term 6 * 19 steps down six rows, to the Sunday; without it the point lies in the Monday
    // of the same week, before the first day.
    heat.hoverAt(QPointF(26 + 6 + 8, 14 + 6 * 19 + 8));
    EXPECT_TRUE(heat.readout().contains(QString::fromUtf8("\u2212")));
    // The date in the readout is written in the default locale, which is set here so that the
    // expected words do not depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(heat.readout().startsWith("Jun 1, 2025 · ")) << heat.readout().toStdString();
    heat.hoverAt(QPointF(26 + 6 + 8, 14 + 8)); // the empty square before the first day
    EXPECT_TRUE(heat.readout().isEmpty());
}

TEST(ChartBlocks, TopEventsListLoadsTenMoreAtATime)
{
    QList<TopEventDTO> events;
    // Subjects and amounts all differ, so nothing is joined into a group and the list has 25 rows.
    for (int i = 0; i < 25; ++i) {
        TopEventDTO e;
        e.id = QString::number(i);
        e.subject = QStringLiteral("S%1").arg(i);
        e.baseAmount = -(100 - i);
        e.amount = e.baseAmount;
        events.append(e);
    }
    TopEventsList list(events, "EUR", std::nullopt, {}, nullptr, {});
    // Ten rows show at first and 15 are left, of which the next ten are offered. After that 5 are
    // left, and then the text is empty.
    EXPECT_EQ(list.loadMoreText(), "Load 10 more");
    list.loadMore();
    EXPECT_EQ(list.loadMoreText(), "Load 5 more");
    list.loadMore();
    EXPECT_TRUE(list.loadMoreText().isEmpty());
}

TEST_F(ChartsScreen, ScreenshotsInLightAndDark)
{
    initDesignResources();
    BrandFonts::registerFonts();
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    // Kept so that the tests after this one get the palette back.
    const QPalette original = QApplication::palette();
    // Fusion draws from the palette, so the light and dark images follow the theme and look alike
    // on every platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    open();
    view->show();
    auto save = [&](const QString& name, const QString& suffix, QWidget* widget) {
        Screenshots::settle();
        EXPECT_TRUE(widget->grab().toImage().save(dir.filePath("charts-" + name + "-" + suffix + ".png")));
    };
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        // The second round starts from the same state as the first, with no tag open and the
        // canvas at the top.
        view->store().setSelectedTagID(std::nullopt);
        QApplication::processEvents();
        view->scrollArea()->verticalScrollBar()->setValue(0);
        save("top", suffix, view.get());

        auto* categories = shownCategories(*view);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(clickSegment(categories->findChild<IconSegmentedPicker*>("categoriesMode"), "Donut"));
        QApplication::processEvents();
        QApplication::processEvents();
        // Asks for the section again, because the click on the switch may have replaced the one
        // found before.
        save("donut", suffix, shownCategories(*view));
        ASSERT_TRUE(clickSegment(shownCategories(*view)->findChild<IconSegmentedPicker*>("categoriesMode"), "Bars"));
        QApplication::processEvents();

        view->selectTag("t0");
        ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
        QApplication::processEvents();
        auto* drilldown = view->findChild<QWidget*>("tagDrilldown");
        ASSERT_TRUE(drilldown);
        save("drilldown", suffix, drilldown);
        view->store().setSelectedTagID(std::nullopt);
        QApplication::processEvents();

        auto* events = view->findChild<EventsSection*>();
        // In the second round the group is still open, and toggling it would close it.
        if (!events->isExpanded("FreshMart"))
            events->toggle(view->store().eventGroups()->items.first());
        ASSERT_TRUE(waitUntil([&] { return events->items().contains("FreshMart"); }));
        QApplication::processEvents();
        view->jumpTo(ChartsCommandBar::Anchor::Events);
        view->scrollMotion()->setCurrentTime(view->scrollMotion()->duration());
        save("lower", suffix, view.get());

        // A narrow window: the weekday averages under the calendar.
        view->resize(640, 800);
        QApplication::processEvents();
        view->jumpTo(ChartsCommandBar::Anchor::Patterns);
        view->scrollMotion()->setCurrentTime(view->scrollMotion()->duration());
        save("patterns-narrow", suffix, view.get());
        // Back to the normal size, or the images of the next appearance would be narrow from the
        // start.
        view->resize(1100, 800);
        QApplication::processEvents();
    }

    // The placards.
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        eventCount = 0;
        // The handler reads eventCount at each request, so a reload is enough to turn the loaded
        // screen into the empty one.
        view->apply(DomainBroadcast { DomainEventType::Resync, {}, {}, {}, {} });
        settle();
        EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Empty);
        save("empty", suffix, view.get());
    }
    // A new view has no figures of its own yet, so the failed overview gives the placard for
    // errors.
    view.reset();
    failing["overview"] = 500;
    eventCount = 42;
    open();
    view->show();
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Error);
        save("error", suffix, view.get());
    }
    QApplication::setPalette(original);
}

TEST(ChartBlocks, SmoothCurvePassesThroughEveryPointWithoutOvershoot)
{
    // Holds the cases that matter: a rise, a flat piece, a fall and another rise.
    const QList<QPointF> points { { 0, 0 }, { 1, 10 }, { 2, 10 }, { 3, 2 }, { 4, 8 } };
    const auto curve = monotoneCurve(points, 8);
    // Compares exactly, so the curve must contain the given points themselves and not values close
    // to them.
    for (const auto& p : points)
        EXPECT_TRUE(std::any_of(curve.cbegin(), curve.cend(), [&](const QPointF& c) { return c == p; })) << p.x();
    for (const auto& c : curve) {
        // An ordinary smooth curve would swell above 10 here before it falls to 2, and would show
        // a value that was never reached.
        if (c.x() > 1 && c.x() < 2) {
            EXPECT_DOUBLE_EQ(c.y(), 10); // flat between equal neighbours
        }
    }
}

TEST(ChartBlocks, CumulativeBalancePlacesEveryPointByItsLabel)
{
    // Labels that are not days keep their points; a label met again is the
    // same place along x; markup in a label is shown as it stands.
    FlowReportDTO flow;
    flow.net = 40;
    flow.baseCurrencyCode = "EUR";
    // Places are given out by first appearance: 0, 1, 2 and 3, and the last point goes back to 0
    // because its label was already met. The empty label gets a place like the others.
    flow.cumulativeBalance
        = { { "2025-01-01", 100 }, { "<b>Opening</b>", 80 }, { "Week 2", 120 }, { "", 90 }, { "2025-01-01", 40 } };
    CashflowSection section(flow, false);
    section.resize(900, 280);
    section.show();
    QApplication::processEvents();
    auto* line = section.findChild<BalanceLineChart*>();
    ASSERT_TRUE(line);
    auto* chartView = line->findChild<QChartView*>();
    ASSERT_TRUE(chartView);
    // The balance line is the last series in the chart's list.
    auto* series = qobject_cast<QLineSeries*>(chartView->chart()->series().constLast());
    ASSERT_TRUE(series);
    const auto plotted = series->points();
    for (const QPointF point : { QPointF(0, 100), QPointF(1, 80), QPointF(2, 120), QPointF(3, 90), QPointF(0, 40) })
        EXPECT_TRUE(plotted.contains(point)) << point.x() << "," << point.y();
    // The points stay in the order of the report. Sorted by place, the line would end at 3.
    EXPECT_EQ(plotted.last(), QPointF(0, 40));

    QStringList shown;
    // Reads the texts from the scene as they are drawn; markup taken as formatting would not match
    // the label with its tags.
    for (auto* item : chartView->scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible())
            shown.append(text->text());
    }
    for (const QString label : { "2025-01-01", "<b>Opening</b>", "Week 2" })
        EXPECT_TRUE(shown.contains(label)) << label.toStdString() << " among " << shown.join('|').toStdString();

    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QApplication::processEvents();
        EXPECT_TRUE(section.grab().save(shots.dir().filePath("charts-cashflow-labels-" + suffix + ".png")));
    }
}

TEST(ChartBlocks, CumulativeBalanceLabelsShowWholeAndApartAtEveryWidth)
{
    // A month and a whole leap year, from the widest card to the narrowest.
    struct Case {
        const char* what;
        QDate first;
        QDate last;
        // Widths of the section in pixels, each checked with a section of its own.
        QList<int> widths;
    };
    const Case cases[] = {
        { "a month", QDate(2026, 12, 1), QDate(2026, 12, 31), { 900, 420 } },
        { "a leap year", QDate(2024, 1, 1), QDate(2024, 12, 31), { 1300, 800, 560 } },
    };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const Case& c : cases) {
        FlowReportDTO flow;
        flow.baseCurrencyCode = "EUR";
        int day = 0;
        // The balance falls by 10 a day, to -310 for the month and -3660 for the 366 days of the
        // leap year.
        for (QDate d = c.first; d <= c.last; d = d.addDays(1))
            flow.cumulativeBalance.append({ d.toString(Qt::ISODate), -10.0 * ++day });
        for (const int width : c.widths) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(c.what)).arg(width).toStdString());
            CashflowSection section(flow, false);
            section.resize(width, 280);
            section.show();
            QApplication::processEvents();
            auto* line = section.findChild<BalanceLineChart*>();
            ASSERT_TRUE(line);
            QGraphicsScene* scene = line->findChild<QChartView*>()->scene();
            QList<QGraphicsSimpleTextItem*> shown;
            for (auto* item : scene->items()) {
                if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible())
                    shown.append(text);
            }
            EXPECT_GE(shown.size(), 2);
            // Puts the labels in their order from left to right, as the comparison of neighbours
            // and the checks of first and last need it; the scene gives them in an order of its
            // own.
            std::sort(shown.begin(), shown.end(),
                [](auto* a, auto* b) { return a->sceneBoundingRect().left() < b->sceneBoundingRect().left(); });
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const QString label = shown[i]->text();
                // An ellipsis at the end means the text was shortened to fit.
                EXPECT_FALSE(label.endsWith(QStringLiteral("…"))) << label.toStdString();
                EXPECT_GE(shown[i]->sceneBoundingRect().left(), 0) << label.toStdString();
                EXPECT_LE(shown[i]->sceneBoundingRect().right(), scene->sceneRect().right() + 0.5)
                    << label.toStdString();
                if (i > 0) {
                    // Each label must end before the next one begins, measured on the boxes as
                    // they stand in the scene.
                    EXPECT_LT(shown[i - 1]->sceneBoundingRect().right(), shown[i]->sceneBoundingRect().left())
                        << shown[i - 1]->text().toStdString() << " runs into " << label.toStdString();
                }
            }
            // The period's first and last day are named.
            EXPECT_EQ(shown.first()->text(), c.first.toString(Qt::ISODate));
            EXPECT_EQ(shown.last()->text(), c.last.toString(Qt::ISODate));
            // Only the leap year is saved as images, as the harder case of the two.
            if (c.first.year() == 2024) {
                for (Appearance appearance : kLightAndDark) {
                    const QString suffix = Screenshots::use(appearance);
                    QApplication::processEvents();
                    EXPECT_TRUE(section.grab().save(shots.dir().filePath(
                        QStringLiteral("charts-balance-leap-year-%1-%2.png").arg(width).arg(suffix))));
                }
                Screenshots::use(Appearance::Light);
            }
        }
    }
}

TEST(ChartBlocks, LineChartsValueAxesReadAsEveryOtherCharts)
{
    // The cumulative balance and a tag's daily line read their values as the
    // bars and the other charts do: round ticks, thousands and beyond in
    // their own unit, each text at its tick and told apart from the others.
    struct Case {
        const char* name;
        QList<double> values;
        QStringList texts;
    };
    // The ticks are round numbers that take in all values: 120 to 1450 gets 0 to 1.5k in steps of
    // 500, and -1.5 to 50 million gets -20M to 60M in steps of 20M. A range of nothing still gets
    // ticks, from 0 to 1.
    const Case cases[] = {
        { "empty range", { 0, 0, 0 }, { "0", "0.25", "0.5", "0.75", "1" } },
        { "cents either side of zero", { -0.3, 0.2, 0.1 }, { "-0.5", "0", "0.5", "1" } },
        { "euros", { 120, 1450, 800 }, { "0", "500", "1.0k", "1.5k" } },
        { "millions either side of zero", { -1500000, 50000000, 20000000 }, { "-20M", "0", "20M", "40M", "60M" } },
    };
    // Null for more than one vertical axis as well as for none, so a leftover second axis fails
    // the assertion.
    const auto axisOf = [](const QWidget& line) {
        const auto axes = line.findChild<QChartView*>()->chart()->axes(Qt::Vertical);
        return axes.size() == 1 ? qobject_cast<QCategoryAxis*>(axes.first()) : nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same values go in twice, by day and by label, since the two kinds of line must share
        // one way of reading their values.
        QList<BalanceLineChart::Point> byDay;
        QList<BalanceLineChart::LabelledPoint> byLabel;
        for (qsizetype i = 0; i < c.values.size(); ++i) {
            byDay.append({ QDate(2025, 1, 1).addDays(i), c.values[i] });
            byLabel.append({ QStringLiteral("W%1").arg(i + 1), c.values[i] });
        }
        BalanceLineChart daily(byDay, BalanceLineChart::Options { Theme::accent() });
        BalanceLineChart cumulative(byLabel, Theme::accent());
        for (BalanceLineChart* line : { &daily, &cumulative }) {
            SCOPED_TRACE(line == &daily ? "by day" : "by label");
            line->resize(500, 200);
            line->show();
            QApplication::processEvents();
            QCategoryAxis* axis = axisOf(*line);
            ASSERT_TRUE(axis);
            const QStringList texts = axis->categoriesLabels();
            EXPECT_EQ(texts, c.texts);
            for (const QString& text : texts) {
                // A category axis finds a tick by its text, so two ticks that read the same could
                // not both be there. The value found must give the same text back.
                const double tick = axis->endValue(text);
                EXPECT_EQ(text, ValueAxis::tickText(tick));
            }
            // The axis starts and ends on a tick, so no part of the plot lies beyond the last
            // text.
            EXPECT_EQ(axis->min(), axis->endValue(texts.first()));
            EXPECT_EQ(axis->max(), axis->endValue(texts.last()));
            EXPECT_EQ(axis->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
        }
    }
}

namespace {

/// What a chart draws, series by series in the order drawn, and its axes.
struct DrawnChart {
    QStringList series; ///< "previous" (dashed), "area" or "line"
    QList<QList<QPointF>> points; ///< the line's; an area's upper edge
    QList<QColor> colours; ///< each series' pen, an area's brush
    QDateTime from;
    QDateTime to;
    double low = 0;
    double high = 0;
    int ticks = 0;
    QStringList valueTexts;
    // Compares the members one after another; a field added later takes part in the comparison by
    // itself.
    bool operator==(const DrawnChart&) const = default;

    static DrawnChart of(const BalanceLineChart& line)
    {
        DrawnChart drawn;
        const QChart* chart = line.findChild<QChartView*>()->chart();
        for (QAbstractSeries* series : chart->series()) {
            // An area is a series of its own kind, whose line is its upper edge, so it is asked
            // for first and its brush gives the colour.
            if (auto* area = qobject_cast<QAreaSeries*>(series)) {
                drawn.series << "area";
                drawn.points << area->upperSeries()->points();
                drawn.colours << area->brush().color();
            } else if (auto* curve = qobject_cast<QLineSeries*>(series)) {
                // The dash pattern is what tells the previous period's line from the current one.
                drawn.series << (curve->pen().style() == Qt::CustomDashLine ? "previous" : "line");
                drawn.points << curve->points();
                drawn.colours << curve->pen().color();
            }
        }
        // A chart without such an axis leaves the defaults, and so differs from one that has it.
        if (auto* x = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0))) {
            drawn.from = x->min();
            drawn.to = x->max();
        }
        if (auto* y = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0))) {
            drawn.low = y->min();
            drawn.high = y->max();
            drawn.valueTexts = y->categoriesLabels();
            drawn.ticks = int(drawn.valueTexts.size());
        }
        return drawn;
    }
};

} // namespace

// A tag's daily line follows a new period in place: its chart stays, the
// line's points and the axes' ranges change, the previous period's series
// comes and goes, always drawn under the area and the line. It then draws
// what a line built afresh from the same points draws, in either appearance.
TEST(ChartBlocks, ADailyLineTakesANewPeriodInPlace)
{
    struct Step {
        const char* what;
        int days;
        bool previous;
        bool area;
        double scale;
        QStringList series;
    };
    // The order brings in each change of series: the previous line comes, the area joins it, the
    // previous line goes, the area goes, and the previous line comes back. The scales also move
    // the value axis from step to step.
    const Step steps[] = {
        { "a month", 31, false, false, 10, { "line" } },
        { "a year against the year before", 365, true, false, 200, { "previous", "line" } },
        { "its area as well", 365, true, true, 200, { "previous", "area", "line" } },
        { "a quarter, nothing before it", 90, false, true, 0.3, { "area", "line" } },
        { "a week, no area", 7, false, false, 4000, { "line" } },
        { "a month against the one before", 31, true, false, 10, { "previous", "line" } },
    };
    const QDate first(2025, 1, 1);
    const auto pointsOf = [&](const Step& step, double shift) {
        QList<BalanceLineChart::Point> points;
        // The shift lifts the whole line by that many times the scale: on day 0 with scale 10 the
        // current line is at 0 and the previous one, shifted by 3, at 30.
        for (int day = 0; day < step.days; ++day)
            points.append({ first.addDays(day), step.scale * (shift + std::sin(day / 5.0) + day % 7) });
        return points;
    };
    const auto optionsOf = [&](const Step& step) {
        // The last day is given as days - 1 after the first, so 31 days from January 1 end on
        // January 31.
        return BalanceLineChart::Options { slotColor(2), step.area,
            step.previous ? pointsOf(step, 3) : QList<BalanceLineChart::Point> {},
            std::pair { first, first.addDays(step.days - 1) } };
    };
    // The yardstick: a line that has known no other data, at the same size, as the ticks may
    // depend on it.
    const auto fresh = [&](const Step& step) {
        BalanceLineChart line(pointsOf(step, 0), optionsOf(step));
        line.resize(500, 200);
        line.show();
        QApplication::processEvents();
        return DrawnChart::of(line);
    };

    BalanceLineChart line(pointsOf(steps[0], 0), optionsOf(steps[0]));
    line.resize(500, 200);
    line.show();
    QApplication::processEvents();
    // Held by a guarded pointer, so a chart that was thrown away can't pass for the one still
    // there.
    const QPointer<QChart> chart = line.findChild<QChartView*>()->chart();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The first round sets what the line already has, which must change nothing.
        line.setPoints(pointsOf(step, 0), optionsOf(step));
        QApplication::processEvents();
        EXPECT_EQ(line.findChild<QChartView*>()->chart(), chart.data()) << "a new chart";
        const DrawnChart drawn = DrawnChart::of(line);
        EXPECT_EQ(drawn.series, step.series);
        EXPECT_EQ(drawn.from, first.startOfDay());
        EXPECT_EQ(drawn.to, first.addDays(step.days - 1).startOfDay());
        // Compares series, points, colours, range and ticks in one go, so anything left from an
        // earlier step shows up.
        EXPECT_TRUE(drawn == fresh(step)) << drawn.series.join(u',').toStdString() << " from " << drawn.low << " to "
                                          << drawn.high << ", " << drawn.ticks << " ticks";
    }

    // Another appearance builds the chart again, with the same series in their colours.
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QApplication::processEvents();
        const DrawnChart drawn = DrawnChart::of(line);
        EXPECT_EQ(drawn.series, steps[std::size(steps) - 1].series);
        EXPECT_TRUE(drawn == fresh(steps[std::size(steps) - 1])) << suffix.toStdString();
        // The line is drawn last, so its colour is the last one, and it has to be the slot's
        // colour for the appearance in use.
        EXPECT_EQ(drawn.colours.constLast(), slotColor(2).resolve(&line)) << suffix.toStdString();
        EXPECT_TRUE(line.grab().save(shots.dir().filePath("charts-daily-line-in-place-" + suffix + ".png")));
    }
    Screenshots::use(Appearance::Light);
}

TEST(ChartBlocks, PartnerVerdictTexts)
{
    PartnersReportDTO report;
    report.baseCurrencyCode = "EUR";
    report.partners = { { "u1", "Ann", -80, 80 }, { "u2", "Bo", -20, 20 } };
    // Less than half a cent, which would read as €0.00 more, counts as even.
    report.fairSplitDelta = 0.004;
    EXPECT_EQ(PartnersSection::verdictText(report), "Spending is evenly split.");
    // Ann has 80 of 100, and an even split would be 50, hence the 30 in the sentence. She is named
    // because hers is the larger amount.
    report.fairSplitDelta = 30;
    EXPECT_EQ(PartnersSection::verdictText(report),
        isolating(QStringLiteral("{{Ann}} spent €30.00 more than an even split.")));
    // With one partner left there is nobody to compare with, so no verdict is given.
    report.partners.removeLast();
    EXPECT_TRUE(PartnersSection::verdictText(report).isEmpty());
}

TEST(ChartSections, IncomePatternsAndCurrenciesTones)
{
    auto tileNamed = [](QWidget& section, const QString& label) -> const StatTile* {
        for (auto* tile : section.findChildren<StatTile*>())
            if (tile->data().label == label)
                return tile;
        return nullptr;
    };
    const QColor negative = Theme::amountNegative().resolve();
    const QColor positive = Theme::amountPositive().resolve();
    struct RateCase {
        double rate;
        QString text;
        QColor tone;
    };
    // The rate is rounded to one decimal, and exactly 0 takes the positive tone.
    for (const auto& c : { RateCase { -12.34, "-12.3%", negative }, RateCase { 0, "0.0%", positive } }) {
        IncomeReportDTO income;
        income.totalIncome = 100;
        income.savingsRatePercent = c.rate;
        IncomeSection section(income, false);
        const StatTile* rate = tileNamed(section, "Savings rate");
        ASSERT_TRUE(rate);
        EXPECT_EQ(rate->valueShown(), c.text);
        EXPECT_EQ(rate->data().tone->resolve(), c.tone);
    }
    // A report without income gives no tiles at all, which is why the cases above set a total of
    // 100.
    IncomeReportDTO none;
    IncomeSection empty(none, false);
    EXPECT_TRUE(empty.findChildren<StatTile*>().isEmpty());

    PatternsReportDTO patterns;
    patterns.baseCurrencyCode = "EUR";
    patterns.biggestSingleDay = BiggestDayInsight { "2025-01-03", 250, 2 };
    patterns.zeroSpendDays = 4;
    patterns.totalDays = 30;
    PatternsSection outgo(patterns, false);
    // The report gives the day's amount without a sign. The section turns it negative for outgo
    // and leaves it positive for income, and the tone follows.
    EXPECT_DOUBLE_EQ(*tileNamed(outgo, "Biggest day")->data().amount, -250);
    EXPECT_EQ(tileNamed(outgo, "Biggest day")->data().tone->resolve(), negative);
    EXPECT_EQ(tileNamed(outgo, "Zero-spend days")->valueShown(), "4 / 30");
    patterns.measure = ReportMeasure::Income;
    PatternsSection income(patterns, false);
    EXPECT_DOUBLE_EQ(*tileNamed(income, "Biggest day")->data().amount, 250);
    EXPECT_EQ(tileNamed(income, "Biggest day")->data().tone->resolve(), positive);

    CurrencyTotalsReportDTO currencies;
    currencies.baseCurrencyCode = "EUR";
    // The outgo of 40 comes without a sign in the report and is shown as -40, while both net
    // figures already carry theirs.
    currencies.items = { { "USD", 0, 40, -40, 2, -36.8 } };
    CurrenciesSection table(currencies, false);
    QList<double> amounts;
    for (auto* button : table.findChildren<AmountButton*>())
        amounts.append(button->amount());
    EXPECT_EQ(amounts, (QList<double> { 0, -40, -40, -36.8 }));
}

TEST(ChartSections, TheMonthsInsightReadsItsTextsFromTheStringTable)
{
    FlowReportDTO flow;
    // October's 2300 is the highest of the three, and the 15 percent is measured against August,
    // the next highest: 300 of 2000. Against September it would be 130.
    flow.monthOverMonth = { { "Aug", 2000, false }, { "Sep", 1000, false }, { "Oct", 2300, true } };
    // Builds a new section at each call, so it picks up the table that exists at that moment.
    const auto shown = [&flow] {
        MonthsSection section(flow, false, {});
        QStringList texts;
        for (const TokenLabel* label : section.findChildren<TokenLabel*>())
            texts << label->text();
        return texts;
    };
    EXPECT_TRUE(shown().contains("Highest in 3 months"));
    EXPECT_TRUE(shown().contains(QString::fromUtf8("↑15%")));
    // In effect from here to the end of the test; the calls above ran without it.
    const StringTable table({ { { "Charts", "Highest in %1 months" }, "Top of %1 months" },
        { { "Charts", QString::fromUtf8("↑%1%") }, QString::fromUtf8("↑ %1 %") } });
    EXPECT_TRUE(shown().contains("Top of 3 months"));
    EXPECT_TRUE(shown().contains(QString::fromUtf8("↑ 15 %")));
}

TEST(ChartBlocks, TheCategoriesLegendStandsCentredBesideTheDonut)
{
    // 2 and 5 tags; 8 tags and an untagged rest make 7 rows, "Others" and
    // "Untagged", a legend taller than the donut.
    struct Case {
        int tags;
        bool untaggedRest;
        qsizetype rows;
    };
    const Case cases[] = { { 2, false, 2 }, { 5, false, 5 }, { 8, true, 9 } };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        OverviewReportDTO overview;
        overview.baseCurrencyCode = "EUR";
        for (int i = 0; i < c.tags; ++i) {
            // Falls by 10 from tag to tag, so the rows have a clear order. Eight tags add up to
            // 520, and the untagged rest brings the total to 570.
            const double amount = 100 - 10 * i;
            overview.tagBreakdown.append(
                TagBreakdownItem { QString("t%1").arg(i), QString("Tag %1").arg(i), amount, amount / 10 });
            overview.total += amount;
        }
        if (c.untaggedRest)
            overview.total += 50;
        overview.outgo = overview.total;
        CategoriesSection::Inputs inputs;
        inputs.overview = overview;
        inputs.mode = CategoriesSection::Mode::Donut;
        // The callbacks do nothing, as no one clicks here.
        CategoriesSection section(
            inputs, [](const QString&) {}, [](CategoriesSection::Mode) {}, [] {});
        section.resize(700, section.sizeHint().height());
        section.show();
        QApplication::processEvents();
        const auto* donut = section.findChild<DonutView*>("categoriesDonut");
        ASSERT_TRUE(donut);
        // Finds the legend's rows by the start of their object names; the donut's own name begins
        // differently and does not match.
        const auto rows = section.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^category-")));
        ASSERT_EQ(rows.size(), c.rows);
        const LegendPlace place = legendPlace(donut, rows, &section);
        EXPECT_EQ(place.gap, 20);
        // Half a pixel is what an odd and an even height can differ by at best.
        EXPECT_LE(std::abs(place.offCentre), 0.5);
        for (int gap : place.rowGaps)
            EXPECT_EQ(gap, 5);
        // 6 of padding above and below the taller of the two.
        const int top = std::min(donut->mapTo(&section, QPoint()).y(), rows.first()->mapTo(&section, QPoint()).y());
        const auto* card = section.findChild<DonutWithLegend*>();
        ASSERT_TRUE(card);
        EXPECT_EQ(top - card->mapTo(&section, QPoint()).y(), 6);
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            QApplication::processEvents();
            EXPECT_TRUE(section.grab().save(
                shots.dir().filePath(QStringLiteral("charts-donut-legend-%1-%2.png").arg(c.rows).arg(suffix))));
        }
    }
}

TEST(ChartBlocks, EveryDateLabelIsWholeInsideThePlotAndTheLastNamesTheEnd)
{
    // A year of weeks (52 and 53) and runs of months, at widths where the last
    // label's text would run past the plot's edge and where it fits. Every
    // label's box spans the columns up to the next label.
    struct Case {
        const char* what;
        int groups;
        int width;
        // A plain function pointer; the two lambdas below capture nothing and so convert to one.
        QString (*label)(int);
    };
    auto week = [](int i) { return QDate(2024, 12, 30).addDays(7 * i).toString(QStringLiteral("MMM d")); };
    auto month = [](int i) { return QDate(2024, 1, 1).addMonths(i).toString(QStringLiteral("MMM")); };
    const Case cases[] = {
        { "53 weeks, 640 px", 53, 640, week }, // "Dec 29" moves in and "Dec 1" gives way
        { "52 weeks, 560 px", 52, 560, week },
        { "53 weeks, 560 px", 53, 560, week },
        { "53 weeks, 700 px", 53, 700, week },
        { "53 weeks, 760 px", 53, 760, week },
        { "53 weeks, 300 px", 53, 300, week },
        { "13 months, 300 px", 13, 300, month },
        { "12 months, 300 px", 12, 300, month },
        { "25 months, 300 px", 25, 300, month },
    };
    // Measures the texts in the size the test expects the labels to have, apart from the boxes the
    // chart gives them.
    const QFontMetricsF metrics(Typography::systemFont(9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<BarChart::Group> groups;
        for (int i = 0; i < c.groups; ++i)
            groups.append({ c.label(i), { { 100.0 + i, Theme::accent(), 1, {} } } });
        BarChart chart(groups, BarChart::Orientation::Vertical);
        chart.resize(c.width, 210);
        // The plot runs from the first column's left to the last one's right.
        const qreal band = chart.barRect(1, 0).center().x() - chart.barRect(0, 0).center().x();
        const qreal plotLeft = chart.barRect(0, 0).center().x() - band / 2;
        const qreal plotRight = chart.barRect(c.groups - 1, 0).center().x() + band / 2;
        QList<int> shown;
        for (int i = 0; i < c.groups; ++i) {
            // An empty box stands for a column whose label is left out.
            if (!chart.labelRect(i).isEmpty())
                shown.append(i);
        }
        ASSERT_GE(shown.size(), 2);
        const int stride = shown[1] - shown[0];
        EXPECT_EQ(shown.first(), 0);
        EXPECT_NEAR(chart.labelRect(0).left(), plotLeft, 0.01) << "the first label under its column";
        // With 53 columns and every fourth named, the last label must stand on a column after 48,
        // so it belongs to the last stretch.
        EXPECT_GT(shown.last(), c.groups - 1 - stride) << "the last labelled column is named";
        for (qsizetype k = 0; k < shown.size(); ++k) {
            const QRectF box = chart.labelRect(shown[k]);
            const qreal text = metrics.horizontalAdvance(c.label(shown[k]));
            // A box may be moved but not made narrower, or its text could be cut.
            EXPECT_NEAR(box.width(), band * stride, 0.01) << "never narrower: " << shown[k];
            EXPECT_LE(text, box.width()) << "cut: " << shown[k];
            EXPECT_GE(box.left(), plotLeft - 0.01);
            EXPECT_LE(box.left() + text, plotRight + 0.01) << "past the plot: " << shown[k];
            // A box that starts left of its column was moved in, which is right only for a text
            // that would leave the plot. It must then end exactly at the plot's edge, with the
            // text's width rounded up to whole pixels.
            if (box.left() + 0.01 < plotLeft + shown[k] * band) {
                EXPECT_NEAR(box.left() + std::ceil(text), plotRight, 0.01) << "moved in further than needed";
            }
            if (k > 0) {
                const QRectF before = chart.labelRect(shown[k - 1]);
                // At least 6 pixels stay between the end of one text and the start of the next
                // box.
                EXPECT_LE(before.left() + metrics.horizontalAdvance(c.label(shown[k - 1])) + 6, box.left() + 0.01)
                    << shown[k - 1] << " runs into " << shown[k];
            }
        }
        // As painted: nothing of a label right of the plot.
        const QImage image = chart.grab().toImage();
        // The image has device pixels, so every position is multiplied by the ratio before it is
        // looked up.
        const qreal dpr = image.devicePixelRatio();
        const QRectF below = chart.labelRect(0);
        // Samples the background just right of the plot, at the top of the labels' strip. Any
        // pixel there of another colour counts as ink from a label.
        const QColor background = image.pixelColor(int((plotRight + 1) * dpr), int(below.top() * dpr));
        int inked = 0;
        for (int y = int(below.top() * dpr); y < int(below.bottom() * dpr); ++y)
            for (int x = int(std::ceil((plotRight + 1) * dpr)); x < image.width(); ++x)
                inked += image.pixelColor(x, y) != background ? 1 : 0;
        EXPECT_EQ(inked, 0);
        // Labels go by fours here, so 48 and 52 would both be due. The last is moved left to fit
        // and needs the room, so 48 drops out.
        if (c.groups == 53 && c.width == 640) {
            EXPECT_EQ(stride, 4);
            EXPECT_TRUE(chart.labelRect(48).isEmpty());
            EXPECT_FALSE(chart.labelRect(52).isEmpty());
        }
    }

    // The year's weeks as the service labels them (Mondays from Dec 30 to
    // Dec 29), in the weekly card of a 1580 px window and of a narrower one.
    FlowReportDTO flow;
    flow.baseCurrencyCode = QStringLiteral("EUR");
    // 53 Mondays, with every fourth week's income far above the rest, so that the bars differ
    // clearly in the images.
    for (int i = 0; i < 53; ++i)
        flow.weeklyBars.append({ QDate(2024, 12, 30).addDays(7 * i).toString(QStringLiteral("MMM d")),
            i % 4 == 0 ? 2800.0 : 120.0 + 10 * i, 400.0 + 9 * i });
    flow.cumulativeBalance = { { "2025-01-01", 10 }, { "2025-12-31", 40 } };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const int width : { 1330, 900 }) {
        CashflowSection section(flow, false);
        section.resize(width, 280);
        section.show();
        QApplication::processEvents();
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            QApplication::processEvents();
            EXPECT_TRUE(section.grab().save(
                shots.dir().filePath(QStringLiteral("charts-weekly-year-%1-%2.png").arg(width).arg(suffix))));
        }
    }
}

TEST(ChartBlocks, HostileTagNamesShowAsTypedInTheCategoriesLegend)
{
    for (const QString& hostile : pennafor::testing::kHostileTexts) {
        OverviewReportDTO overview;
        // The one tag takes up the whole total, so no row for an untagged rest is added and
        // exactly one tip is expected.
        overview.outgo = overview.total = 10;
        overview.baseCurrencyCode = "EUR";
        overview.tagBreakdown = { TagBreakdownItem { "t1", hostile, 10, 100 } };
        CategoriesSection::Inputs inputs;
        inputs.overview = overview;
        inputs.mode = CategoriesSection::Mode::Donut;
        TagDTO tag;
        tag.id = "t1";
        tag.name = hostile;
        // The menu takes its names from this list and not from the overview, so the name has to be
        // given in both.
        inputs.allTags = { tag };
        CategoriesSection section(
            inputs, [](const QString&) {}, [](CategoriesSection::Mode) {}, [] {});
        int tips = 0;
        for (const QWidget* w : section.findChildren<QWidget*>()) {
            // Goes through every widget that has a tip: each must show the name as typed, and the
            // count makes sure that there is one to look at.
            if (w->toolTip().isEmpty())
                continue;
            ++tips;
            EXPECT_EQ(pennafor::testing::shownToolTip(w->toolTip()), hostile);
        }
        EXPECT_EQ(tips, 1) << hostile.toStdString();
        // The "Find tag" menu names every tag.
        QToolButton* find = nullptr;
        // Found by its text, and the assertion after the loop fails if no such button exists or it
        // has no menu.
        for (auto* button : section.findChildren<QToolButton*>()) {
            if (button->text() == "Find tag")
                find = button;
        }
        ASSERT_TRUE(find && find->menu());
        pennafor::testing::expectShownAsTyped(*find->menu(), hostile, "find tag menu");
    }
}
