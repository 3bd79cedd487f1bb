/*
 * Runs the Overview against a fake service and checks what it shows, what it requests and when it
 * rebuilds. The fixture puts a dashboard on the route, open() creates the view and waits for its
 * first load, and a test then swaps a route, posts a change through AppNotices, clicks a control
 * or switches the mode. A route has to be set before the request it should answer. Requests are
 * compared with a count taken beforehand, and widget pointers are compared to tell a kept board
 * from a new one. Budget rows, the invitations banner and member circles are also tested on their
 * own.
 */
#include "features/Overview/OverviewView.h"
#include "OverviewFixture.h"
#include "core/AppNotices.h"
#include "core/overview/DashboardStore.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
#include "design/kit/AmountButton.h"
#include "design/kit/LinearProgress.h"
#include "design/kit/Placard.h"
#include "design/lists/LetGo.h"
#include "design/records/EventRowView.h"
#include "design/theme/CutText.h"
#include "design/theme/Theme.h"
#include "features/Charts/TopEventsList.h"
#include "features/Overview/AccountsCard.h"
#include "features/Overview/BudgetsCard.h"
#include "features/Overview/InvitationsBanner.h"
#include "features/Overview/OverviewHero.h"
#include "features/Overview/RecentCard.h"
#include "features/Overview/TagsCard.h"
#include "support/AwaitTask.h"
#include "support/BusySpinnerCheck.h"
#include "support/FeatureEnv.h"
#include "support/FocusOrder.h"
#include "support/HostileText.h"
#include "support/MemberTexts.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/SmallControl.h"
#include "support/StringTable.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

using namespace pennafor;
using namespace pennafor::testing;
using test::awaitVoid;
using test::waitUntil;

namespace {

// The reply comes in by value, so the one the caller holds keeps its own timing.
CannedReply delayed(CannedReply reply, int ms)
{
    reply.delayMs = ms;
    return reply;
}

QColor colourOf(const ThemeColor& token)
{
    // Resolved to a plain colour for the light appearance, so two tokens compare by what they
    // show.
    return token.resolve(Appearance::Light, Theme::palette(Appearance::Light));
}

class OverviewViewTest : public ::testing::Test {
protected:
    // GoogleTest needs a constructor without arguments, which the default role provides; a derived
    // fixture passes another role.
    explicit OverviewViewTest(const QString& role = QStringLiteral("admin"))
        : fixture(role)
    {
        // Set before the test body runs. A test that needs another reply overwrites this route
        // before it creates its view.
        fixture.service.routes["GET /users/u1/dashboard"] = json(200, kHomeDashboard);
    }

    std::unique_ptr<OverviewView> open()
    {
        auto view = std::make_unique<OverviewView>(fixture.env());
        view->resize(1180, 760);
        view->show();
        // Both conditions are needed: the store can hold the dashboard while the load has not yet
        // ended. EXPECT is used because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return view->store().dashboard().has_value() && !view->store().isLoading(); }));
        // Lets queued work such as layout run, so that a test starts from a board at rest.
        QCoreApplication::processEvents();
        return view;
    }
    // Counts since the fixture was made, the first load included; tests therefore compare with a
    // count they took earlier.
    int dashboardRequests() const { return fixture.service.count("GET /users/u1/dashboard"); }

    FeatureEnv fixture;
};

class ObserverOverviewTest : public OverviewViewTest {
protected:
    ObserverOverviewTest()
        : OverviewViewTest(QStringLiteral("observer"))
    { }
};

} // namespace

TEST_F(OverviewViewTest, ShowsTheSpinnerThenTheDashboardWithTheGroupAsSubtitle)
{
    // The delay holds the answer back long enough to look at the loading state, which would
    // otherwise be a matter of timing.
    fixture.service.routes["GET /users/u1/dashboard"] = delayed(json(200, kHomeDashboard), 300);
    OverviewView view(fixture.env());
    EXPECT_EQ(view.state(), OverviewView::State::Loading);
    // The group's name comes with the dashboard, so there is no subtitle before the answer.
    EXPECT_EQ(view.subtitle(), "");
    ASSERT_TRUE(waitUntil([&] { return view.state() == OverviewView::State::Populated; }));
    EXPECT_EQ(view.subtitle(), "Home");
    EXPECT_EQ(view.title(), "Overview");
}

TEST_F(OverviewViewTest, ProgressIndicatorsAreSmallSpinners)
{
    expectSpinners({
        { "the dashboard's first load",
            [&](const SpinnerCheck& check) {
                CannedReply never = json(200, kHomeDashboard);
                // Stalls before the first byte of the body, so the load cannot finish and the
                // spinner stays for as long as it is examined.
                never.ending = CannedReply::Ending::StallMidBody;
                never.sentBodyBytes = 0;
                fixture.service.routes["GET /users/u1/dashboard"] = never;
                OverviewView view(fixture.env());
                view.show();
                ASSERT_EQ(view.state(), OverviewView::State::Loading);
                check(view.findChild<QWidget*>(QStringLiteral("overviewSpinner")));
            } },
    });
}

TEST_F(OverviewViewTest, HeroAndStripFollowTheModeWithoutARequest)
{
    auto view = open();
    ASSERT_EQ(view->state(), OverviewView::State::Populated);
    // Spending is sent as a positive 812.4 and shown with a minus.
    EXPECT_DOUBLE_EQ(view->hero()->amount()->amount(), -812.4);
    EXPECT_EQ(view->hero()->caption(), "12 events across 3 accounts");
    ASSERT_EQ(view->strip()->tiles().size(), 4);
    // 812.4 this month against 1000 last month is 18.76 percent less, which the tile rounds to 19
    // and shows with a plus.
    EXPECT_EQ(view->strip()->tiles()[3]->deltaShown(), "+19%");
    const int requests = dashboardRequests();

    view->setMode(DashboardMode::In);
    ASSERT_EQ(view->strip()->tiles().size(), 2);
    EXPECT_DOUBLE_EQ(view->hero()->amount()->amount(), 2400);
    // The reply has income for this month but no figure for the last one, so there is nothing to
    // compare with.
    EXPECT_EQ(view->strip()->tiles()[1]->data().caption, std::optional<QString>("no prior month"));
    view->setMode(DashboardMode::Balance);
    EXPECT_NEAR(view->hero()->amount()->amount(), 2400 - 812.4, 1e-9);
    // All three modes are drawn from the dashboard already loaded.
    EXPECT_EQ(dashboardRequests(), requests);
}

TEST_F(OverviewViewTest, ACardWithRoomForAllItsRowsDoesNotScroll)
{
    // Three budgets and one active account: the column has room for every row,
    // so the budgets are not held to a scrolling share while the accounts card
    // stands half empty.
    auto view = open();
    ASSERT_TRUE(view->budgetsCard() && view->accountsCard());
    QCoreApplication::processEvents();
    for (QWidget* card : { static_cast<QWidget*>(view->budgetsCard()), static_cast<QWidget*>(view->accountsCard()) }) {
        auto* area = card->findChild<QScrollArea*>();
        ASSERT_TRUE(area);
        // A scroll bar's maximum is 0 exactly when the content is no taller than the viewport.
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << card->objectName().toStdString();
    }
}

TEST(BudgetRow, ItsBarFillsTheSmallerOfTheShareAnd100OutOf100)
{
    struct Case {
        double percent;
        qreal width; ///< on a 200 track
    };
    // The bar is filled by percent out of 100: 45 on a track of 200 gives 90, and half a percent
    // still gives 1. Above 100 the value is capped, so 153.9 fills the 200 and does not run past
    // it.
    const Case cases[] = { { 0, 0 }, { 0.5, 1 }, { 1, 2 }, { 45, 90 }, { 100, 200 }, { 153.9, 200 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        BudgetSummaryDTO budget;
        budget.id = QStringLiteral("b1");
        budget.name = QStringLiteral("Food");
        // The spending is left unset, so a right width can come only from the percentage.
        budget.amountLimit = 250;
        budget.currentPercentage = c.percent;
        BudgetRow row(budget, QStringLiteral("EUR"), QDateTime::currentDateTimeUtc());
        const LinearProgress* bar = row.track();
        EXPECT_DOUBLE_EQ(LinearProgress::fillWidth(bar->value(), bar->total(), 200), c.width);
    }
}

TEST_F(OverviewViewTest, BudgetRowsShowTheServicePercentageAndOpenTheBudget)
{
    auto view = open();
    ASSERT_TRUE(view->budgetsCard());
    const auto& rows = view->budgetsCard()->rows();
    ASSERT_EQ(rows.size(), 3);
    // The percentage is cut, not rounded: 153.9 reads 153, and 59.99 further down reads 59. The
    // text may pass 100 while the bar stops there.
    EXPECT_EQ(rows[0]->percentText(), "153%");
    EXPECT_DOUBLE_EQ(rows[0]->track()->value(), 100);
    // The colour follows isTriggered and not the percentage: this budget is far over its limit but
    // not triggered, while the next one is triggered at 45 percent and gets the negative colour.
    EXPECT_EQ(colourOf(rows[0]->percentColor()), colourOf(Theme::secondaryLabel()));
    EXPECT_EQ(rows[1]->percentText(), "45%");
    EXPECT_EQ(colourOf(rows[1]->percentColor()), colourOf(Theme::amountNegative()));
    EXPECT_TRUE(rows[1]->resetText().isEmpty()); // a fixed budget never resets
    EXPECT_EQ(rows[2]->percentText(), "59%");

    rows[1]->click();
    // The click changes the section and also leaves the budget's id behind for the target screen
    // to pick up.
    EXPECT_EQ(fixture.navigator.section(), AppSection::Limits);
    EXPECT_EQ(fixture.navigator.pendingBudgetFocus(), std::optional<QString>("b2"));
}

TEST_F(OverviewViewTest, AccountsHideArchivedAndInactiveUntilShowAll)
{
    auto view = open();
    AccountsCard* card = view->accountsCard();
    // Just "Cash" counts as active: "Card" has a spending of 0, "Old" is archived although it has
    // spending, and "Savings" comes without any.
    ASSERT_EQ(card->rows().size(), 1);
    EXPECT_EQ(card->rows()[0]->row().account.id, "a1");
    EXPECT_DOUBLE_EQ(card->rows()[0]->amount()->amount(), -12.5);
    ASSERT_TRUE(card->toggle());
    EXPECT_EQ(card->toggle()->text(), "Show all");

    card->toggle()->click();
    // The click leads to a new card, so the old pointer serves only for comparison and is fetched
    // again before its next use.
    ASSERT_TRUE(waitUntil([&] { return view->accountsCard() != card; }));
    card = view->accountsCard();
    ASSERT_EQ(card->rows().size(), 3); // "Old" is archived in the session; "Savings" is not known there
    EXPECT_EQ(card->rows()[2]->row().account.id, "a4");
    EXPECT_EQ(card->toggle()->text(), "Hide inactive");

    // The choice outlives a mode switch.
    view->setMode(DashboardMode::Balance);
    // The switch of mode builds the cards anew, so the choice must be kept by the view and not by
    // the card.
    EXPECT_TRUE(view->showInactiveAccounts());
    card = view->accountsCard();
    card->rows()[0]->click();
    EXPECT_EQ(fixture.navigator.insightPath().size(), 1);
    EXPECT_EQ(fixture.navigator.insightPath().first().id, "a1");
}

TEST(BudgetRow, TheResetLineCountsDaysInEnglishPlurals)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // A period that ends today still reads as 1 day, never 0, and takes the singular; one that
    // ends two days later reads as 2 days.
    const std::pair<int, const char*> cases[] = { { 0, "resets in 1 day" }, { 2, "resets in 2 days" } };
    for (const auto& [endOffset, expected] : cases) {
        BudgetSummaryDTO budget;
        budget.id = QStringLiteral("b1");
        budget.type = QStringLiteral("monthly");
        // Written as a plain date without a time, the form the service uses for a period's end.
        budget.periodEnd = now.date().addDays(endOffset).toString(Qt::ISODate);
        const BudgetRow row(budget, QStringLiteral("EUR"), now);
        EXPECT_EQ(row.resetText(), QString::fromUtf8(expected));
    }
}

TEST_F(OverviewViewTest, TagBarsScaleToTheLargestAndOpenTheTag)
{
    auto view = open();
    ASSERT_TRUE(view->tagsCard());
    const auto& bars = view->tagsCard()->bars();
    ASSERT_EQ(bars.size(), 3);
    // The largest amount regardless of sign, 400, fills the track of 200. 100 then gives 50, and
    // 50 gives 25, although that last amount is positive.
    EXPECT_DOUBLE_EQ(bars[0]->fillWidth(200), 200);
    EXPECT_DOUBLE_EQ(bars[1]->fillWidth(200), 50);
    EXPECT_DOUBLE_EQ(bars[2]->fillWidth(200), 25);
    // U+2212 is the true minus sign, not the hyphen on the keyboard. Amounts spent carry it, the
    // positive one does not.
    EXPECT_TRUE(bars[0]->data().formatted.startsWith(QChar(0x2212)));
    EXPECT_FALSE(bars[2]->data().formatted.startsWith(QChar(0x2212)));
    // The colour is picked by a hash of the tag's id, modulo the 8 series colours, so a tag keeps
    // its colour when its place among the bars changes.
    EXPECT_EQ(colourOf(bars[0]->data().color),
        colourOf(Theme::seriesSlots().at(int(Theme::fnv1a(QStringLiteral("t1")) % 8))));
    Q_EMIT bars[1]->clicked();
    ASSERT_EQ(fixture.navigator.insightPath().size(), 1);
    EXPECT_EQ(fixture.navigator.insightPath().first().id, "t2");
}

TEST_F(OverviewViewTest, TopEventsPerModeWithAFreshListPerKey)
{
    auto view = open();
    ASSERT_TRUE(view->topEventsCard());
    // The mode is the part after the second hyphen of the key. The key decides whether a list is
    // carried on or started afresh.
    EXPECT_EQ(view->topEventsKey().section(u'-', 2), "out");
    // Two groups from three entries: the one marked isOther is not counted as a group.
    EXPECT_EQ(view->topEventsCard()->list()->groups().size(), 2);

    view->setMode(DashboardMode::In); // only the "other" entry: no card
    EXPECT_FALSE(view->topEventsCard());
    view->setMode(DashboardMode::Balance);
    ASSERT_TRUE(view->topEventsCard());
    // Copied out, because the card and its list do not outlast the switches of mode below.
    const QString id = view->topEventsCard()->list()->groups().at(0).id;
    view->topEventsCard()->list()->toggle(id);
    EXPECT_TRUE(view->topEventsCard()->list()->isExpanded(id));

    // A reload of the same month and mode keeps what was open; a mode switch starts afresh.
    const int before = dashboardRequests();
    AppNotices::instance().postDomain(DomainBroadcast::resync());
    // The count alone would be too early, as it rises when the request arrives and not when the
    // answer is in; isLoading alone could still be false from before the reload.
    ASSERT_TRUE(waitUntil([&] { return dashboardRequests() == before + 1 && !view->store().isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->topEventsCard()->list()->isExpanded(id));
    view->setMode(DashboardMode::Out);
    view->setMode(DashboardMode::Balance);
    EXPECT_FALSE(view->topEventsCard()->list()->isExpanded(id));
}

TEST_F(OverviewViewTest, TopEventsKeepWhatWasLoadedThroughReloadsOfTheSameMonthAndMode)
{
    // The month's spending as `count` events of their own subjects.
    const auto dashboardWith = [](int count) {
        // Starts from the full dashboard and exchanges one list, so the other cards have their
        // usual data. Each event has its own subject, which keeps the list from joining them into
        // one group.
        auto dashboard = nlohmann::json::parse(kHomeDashboard.toStdString());
        auto out = nlohmann::json::array();
        for (int i = 1; i <= count; ++i) {
            out.push_back({ { "id", "e" + std::to_string(i) }, { "subject", "Event " + std::to_string(i) },
                { "accountName", "Card" }, { "currencyCode", "EUR" }, { "amount", -100 - i },
                { "baseAmount", -100 - i }, { "forDate", "2026-11-20" }, { "tagNames", nlohmann::json::array() } });
        }
        dashboard["topEvents"]["out"] = out;
        return QByteArray::fromStdString(dashboard.dump());
    };
    const auto shownRows = [&](const std::unique_ptr<OverviewView>& view) {
        const TopEventsList* list = view->topEventsCard()->list();
        const auto rows = list->findChildren<EventRowView*>();
        // isVisibleTo asks whether a row would show if the list did, so rows scrolled out of sight
        // count and rows hidden by the list do not.
        return std::count_if(rows.begin(), rows.end(), [&](const EventRowView* row) { return row->isVisibleTo(list); });
    };
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, dashboardWith(25));
    auto view = open();
    ASSERT_TRUE(view->topEventsCard());
    // Two calls raise the count to 30, more than the 25 events there are, so all of them show.
    view->topEventsCard()->list()->loadMore();
    view->topEventsCard()->list()->loadMore();
    QCoreApplication::processEvents(); // rows added to a shown list show a moment later
    EXPECT_EQ(shownRows(view), 25);

    // Fewer groups for a while, then as many as before: the count loaded never shrinks.
    for (const int count : { 15, 25 }) {
        SCOPED_TRACE(count);
        fixture.service.routes["GET /users/u1/dashboard"] = json(200, dashboardWith(count));
        const int before = dashboardRequests();
        AppNotices::instance().postDomain(DomainBroadcast::resync());
        ASSERT_TRUE(waitUntil([&] { return dashboardRequests() == before + 1 && !view->store().isLoading(); }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->topEventsCard());
        // Stays at 30 with just 15 events. Had it shrunk to 15 in the first round, the second
        // could not show all 25 without another loadMore.
        EXPECT_EQ(view->topEventsCard()->list()->visibleCount(), 30);
        EXPECT_EQ(shownRows(view), count);
        EXPECT_TRUE(view->topEventsCard()->list()->loadMoreText().isEmpty());
    }
}

namespace {

/// "Home" with `count` budgets.
QByteArray dashboardWithBudgets(int count)
{
    // The names are numbered and therefore unique, which lets two boards be compared row by row
    // through their names. Percentages stay below 120 and each seventh budget is triggered, so the
    // rows are not all alike.
    auto dashboard = nlohmann::json::parse(kHomeDashboard.toStdString());
    auto budgets = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        budgets.push_back({ { "id", "b" + std::to_string(i) }, { "name", "Budget " + std::to_string(i) },
            { "amountLimit", 100 + i * 37 }, { "currentSpending", i * 11.5 }, { "currentPercentage", i % 120 },
            { "isTriggered", i % 7 == 0 }, { "type", "monthly" }, { "periodEnd", "2026-11-30" } });
    dashboard["budgets"] = budgets;
    return QByteArray::fromStdString(dashboard.dump());
}

/// Hands every event of the application to `seen` while it lives.
class EventWatch : public QObject {
public:
    explicit EventWatch(std::function<void(QObject*, QEvent*)> seen)
        : m_seen(std::move(seen))
    {
        // A filter on the application object sees an event before the receiver does. What the
        // callback captures by reference has to outlive this object.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_seen(watched, event);
        // False lets the event go on to its receiver; true would swallow it, and the widgets would
        // no longer paint.
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_seen;
};

/// Where each card stands on the board, and the budgets card's scroll range.
struct BoardShape {
    QList<QRect> cards;
    // -1 means not measured: a real range is never negative here, so it cannot pass for one.
    int budgetsRange = -1;
    bool operator==(const BoardShape&) const = default;
};

BoardShape shapeOf(const OverviewView& view)
{
    BoardShape shape;
    // The six cards must all exist, as none is checked for null. Positions are taken relative to
    // the board, so they do not change when the board is scrolled.
    const QWidget* board = view.budgetsCard()->parentWidget();
    for (const QWidget* card : std::initializer_list<const QWidget*> { view.budgetsCard(), view.accountsCard(),
             view.periodCard(), view.tagsCard(), view.topEventsCard(), view.recentCard() })
        shape.cards << QRect(card->mapTo(board, QPoint()), card->size());
    shape.budgetsRange = view.budgetsCard()->findChild<QScrollArea*>()->verticalScrollBar()->maximum();
    return shape;
}

QStringList budgetRowNames(const OverviewView& view)
{
    // In the order of the rows, so that a row in the wrong place makes the lists differ as a
    // missing one does.
    QStringList names;
    for (const BudgetRow* row : view.budgetsCard()->rows())
        names << row->accessibleName();
    return names;
}

} // namespace

TEST_F(OverviewViewTest, TheBoardShowsWhatIsInViewFirstAndTheRestOfItsRowsAFrameLater)
{
    constexpr int kBudgets = 60;
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, dashboardWithBudgets(kBudgets));
    // The board built in one pass: in a window tall enough for every row, then at the size compared.
    OverviewView whole(fixture.env());
    // Tall enough that no row lies outside the view, so nothing is left for a second pass.
    // Shrinking it afterwards gives the layout that the view built in two steps must match.
    whole.resize(1180, 8000);
    whole.show();
    ASSERT_TRUE(waitUntil([&] { return whole.state() == OverviewView::State::Populated; }));
    EXPECT_FALSE(whole.isBuildingRest());
    whole.resize(1180, 760);
    // The resize reaches the cards through the layout, so the test waits until the budgets card
    // has really become shorter.
    ASSERT_TRUE(waitUntil([&] { return whole.budgetsCard()->height() < 760; }));
    QCoreApplication::processEvents();

    OverviewView view(fixture.env());
    view.resize(1180, 760);
    view.show();
    // Right after the board is built, before anything else runs.
    bool firstPassSeen = false;
    qsizetype firstRows = 0;
    BoardShape firstShape;
    // Slots run in the order they were connected, and this one comes after the view was
    // constructed, so it finds the board built but the rest of the rows still missing.
    QObject::connect(&view.store(), &DashboardStore::changed, &view, [&] {
        if (firstPassSeen || view.state() != OverviewView::State::Populated)
            return;
        // The signal comes several times in one load; the flag keeps the values from the first
        // populated board.
        firstPassSeen = true;
        // Every card with the rows it shows; top events with its state.
        ASSERT_TRUE(view.budgetsCard() && view.accountsCard() && view.periodCard() && view.tagsCard()
            && view.topEventsCard() && view.recentCard());
        EXPECT_TRUE(view.isBuildingRest());
        firstRows = view.budgetsCard()->rows().size();
        firstShape = shapeOf(view);
    });
    // The budgets' scroll range as first painted.
    int firstRange = -1;
    // The filter runs just before the viewport handles its paint event, so the range read here is
    // the one the user sees first. A later paint does not overwrite it, since firstRange is then
    // no longer negative.
    EventWatch paints([&](QObject* watched, QEvent* event) {
        auto* scroll = view.budgetsCard() ? view.budgetsCard()->findChild<QScrollArea*>() : nullptr;
        if (firstRange < 0 && scroll && watched == scroll->viewport() && event->type() == QEvent::Paint)
            firstRange = scroll->verticalScrollBar()->maximum();
    });
    ASSERT_TRUE(waitUntil([&] { return firstPassSeen && firstRange >= 0 && !view.isBuildingRest(); }));
    // Some rows, but not all 60: proof that the board really was built in two passes and that the
    // comparisons below mean something.
    EXPECT_GT(firstRows, 2);
    EXPECT_LT(firstRows, kBudgets);

    // Then every row, and the board as one pass builds it: the first pass
    // already stood where it stands now, the rest's room kept.
    QCoreApplication::processEvents();
    EXPECT_EQ(budgetRowNames(view), budgetRowNames(whole));
    EXPECT_EQ(shapeOf(view), shapeOf(whole));
    // Just the cards' places are taken from the first pass. The scroll range is compared as it was
    // at the first paint, one line further down.
    EXPECT_EQ(firstShape.cards, shapeOf(whole).cards);
    EXPECT_EQ(firstRange, shapeOf(whole).budgetsRange);

    // A rebuild under the keyboard on a budget beyond the first rows builds
    // that card whole at once: the keyboard stays on its row.
    BudgetRow* far = view.budgetsCard()->rows().at(firstRows + 5);
    // A widget gets the keyboard focus only in an active window, so the window is activated first.
    view.activateWindow();
    far->setFocus();
    ASSERT_TRUE(waitUntil([&] { return far->hasFocus(); }));
    // Replaces the rows, so `far` must not be used after this; the new row at the same index is
    // compared instead.
    view.setMode(DashboardMode::In);
    ASSERT_TRUE(view.budgetsCard()->isComplete());
    EXPECT_FALSE(view.isBuildingRest());
    EXPECT_EQ(QApplication::focusWidget(), view.budgetsCard()->rows().at(firstRows + 5));
}

TEST_F(OverviewViewTest, AScreenLetGoOfDropsItsLoadAndAnswersNoLiveChange)
{
    auto view = open();
    ASSERT_EQ(view->state(), OverviewView::State::Populated);
    // A QPointer turns null when its widget is destroyed, so it can be asked about the board after
    // the view has gone.
    QPointer<QWidget> content = view->budgetsCard()->parentWidget();
    const int invitations = fixture.service.count("GET /invitations/pending");

    // A live change's reload is on its way when the screen goes.
    // Answered a moment after it came in: while the screen waits to be deleted.
    fixture.service.routes["GET /users/u1/dashboard"] = delayed(json(200, longWordsDashboard()), 30);
    const int before = dashboardRequests();
    AppNotices::instance().postDomain(DomainBroadcast::resync());
    ASSERT_TRUE(waitUntil([&] { return dashboardRequests() == before + 1; }));
    QPointer<OverviewView> gone = view.get();
    // release() gives up ownership, so the view is deleted once, by LetGo. That happens later:
    // right after this call the view still exists, and this gap is what the test is about.
    LetGo::widget(view.release());
    ASSERT_TRUE(gone);

    // Its answer is dropped (no board built for it, no invitations asked
    // after it), and a change meanwhile sends nothing.
    AppNotices::instance().postDomain(DomainBroadcast::resync());
    // A change of group is another reason to load, so a view still listening would show up as one
    // more request.
    fixture.session().setActiveGroupID(QStringLiteral("g2"));
    ASSERT_TRUE(waitUntil([&] { return !gone; }));
    EXPECT_FALSE(content);
    // Just the request that was already on its way.
    EXPECT_EQ(dashboardRequests(), before + 1);
    EXPECT_EQ(fixture.service.count("GET /invitations/pending"), invitations);
}

TEST_F(OverviewViewTest, CutSubjectsAndTagNamesKeepTheirFirstCharactersAtEveryWidth)
{
    // Whole, or its first characters and "…".
    const auto keepsItsStart = [](const QString& shown, const QString& text) {
        return shown == text
            || (shown.endsWith(QChar(0x2026)) && shown.startsWith(text.left(CutText::kKeptCharacters)));
    };
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, longWordsDashboard());
    // Starts at the narrowest window, and each width gets a view of its own, so no layout is
    // carried over from the width before.
    for (const int width : { kSmallestWindowWidth, 700, 800, 900, 1180 }) {
        SCOPED_TRACE(width);
        auto view = std::make_unique<OverviewView>(fixture.env());
        view->resize(width, kSmallestWindowHeight);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return view->store().dashboard().has_value() && !view->store().isLoading(); }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->topEventsCard() && view->tagsCard());
        // The right edge of each card is mapped into the view, so a card pushed out of the window
        // on the right is found as well.
        for (QWidget* card : { static_cast<QWidget*>(view->topEventsCard()), static_cast<QWidget*>(view->tagsCard()) })
            EXPECT_LE(card->mapTo(view.get(), QPoint(card->width(), 0)).x(), width) << card->objectName().toStdString();

        const auto rows = view->topEventsCard()->list()->findChildren<EventRowView*>();
        ASSERT_EQ(rows.size(), 2);
        for (const EventRowView* row : rows) {
            const QString subject = row->model().subject;
            EXPECT_GE(row->width(), row->minimumSizeHint().width()) << subject.toStdString();
            for (const EventRowPainter::Piece& piece : row->layoutRow().cell.pieces) {
                // The subject is found among the row's pieces by its text; amounts, icons and
                // other texts are skipped.
                if (piece.kind != EventRowPainter::Piece::Kind::Text || piece.text != subject)
                    continue;
                // One pixel is added on both sides of the comparison: a subject 100.3 wide rounds
                // up to 101, needs 102, and so fits a piece of 101 or more. Otherwise it is
                // shortened to that room.
                const qreal room = piece.rect.width() + 1;
                // As the painter draws it.
                const QString shown = std::ceil(QFontMetricsF(piece.font).horizontalAdvance(subject)) + 1 <= room
                    ? subject
                    : QFontMetricsF(piece.font).elidedText(subject, Qt::ElideRight, room);
                EXPECT_TRUE(keepsItsStart(shown, subject)) << shown.toStdString();
            }
        }
        for (const HBarRow* bar : view->tagsCard()->bars()) {
            // A bar narrower than its minimum would mean that the layout squeezed it, even if its
            // label still passed the check below.
            EXPECT_GE(bar->width(), bar->minimumSizeHint().width()) << bar->data().label.toStdString();
            EXPECT_TRUE(keepsItsStart(bar->shownLabel(), bar->data().label)) << bar->shownLabel().toStdString();
        }
    }
}

TEST_F(OverviewViewTest, RecentRowsOpenTheirOwnDayInTheFeed)
{
    auto view = open();
    const auto& rows = view->recentCard()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->model().accountText, "Card");
    // The event has a quantity of 3; the text uses the multiplication sign, not the letter x.
    EXPECT_EQ(rows[0]->model().pieces, QStringLiteral("3×"));
    EXPECT_TRUE(rows[0]->amountOpensConverter());
    EXPECT_EQ(rows[0]->toolTip(), "Show in Events");
    Q_EMIT rows[1]->clicked(); // a day outside the month shown
    ASSERT_TRUE(fixture.navigator.pendingFocus());
    // Both the event and its own date are handed on, so the feed can open on 31 October although
    // the Overview shows November.
    EXPECT_EQ(fixture.navigator.pendingFocus()->eventID, "e2");
    EXPECT_EQ(fixture.navigator.pendingFocus()->forDate, "2026-10-31");
    EXPECT_EQ(fixture.navigator.section(), AppSection::Events);
}

TEST_F(OverviewViewTest, InvitationButtonsStayEnabledAndEveryClickSendsItsOwnAnswer)
{
    fixture.service.routes["GET /invitations/pending"] = json(200, kPendingInvitation);
    // Held back so that the buttons can be looked at, and clicked again, while the first answer is
    // still under way.
    fixture.service.routes["POST /invitations/i1/respond"] = delayed(json(204, ""), 400);
    auto view = open();
    ASSERT_TRUE(waitUntil([&] { return view->invitationsBanner() != nullptr; }));
    ASSERT_EQ(view->invitationsBanner()->items().size(), 1);
    const auto item = view->invitationsBanner()->items().first();
    EXPECT_EQ(item.sentence, isolating(QStringLiteral("{{Bea}} invited you to “{{Trip}}”")));
    EXPECT_EQ(item.block->toolTip(), "Decline and stop this person from inviting you again");

    item.decline->click();
    EXPECT_TRUE(item.accept->isEnabled());
    EXPECT_TRUE(item.decline->isEnabled());
    EXPECT_TRUE(item.block->isEnabled());
    item.decline->click();
    // Changed only after both clicks, so that the next look at the invitations finds none and the
    // banner goes.
    fixture.service.routes["GET /invitations/pending"] = json(200, "[]");
    ASSERT_TRUE(waitUntil([&] {
        return view->invitationsBanner() == nullptr && fixture.service.count("POST /invitations/i1/respond") == 2;
    }));
    const auto sent = fixture.service.last("POST /invitations/i1/respond");
    // A plain decline: neither accepted nor blocked. This is the body of the second answer, the
    // last one sent.
    EXPECT_EQ(sent->body, R"({"accept":false,"block":false})");
}

TEST_F(OverviewViewTest, AChangeOfInvitationsRedrawsTheBannerNotTheBoard)
{
    fixture.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(2));
    fixture.service.routes["POST /invitations/i2/respond"] = json(204, "");
    auto view = open();
    ASSERT_TRUE(waitUntil([&] { return view->invitationsBanner() && view->invitationsBanner()->items().size() == 2; }));
    // These pointers are kept to be compared later: the same address means that the widget was
    // kept, not built again.
    InvitationsBanner* banner = view->invitationsBanner();
    QWidget* hero = view->hero();
    QWidget* first = banner->items()[0].widget;
    const int dashboards = dashboardRequests();
    const auto ids = [&] {
        QStringList shown;
        for (const auto& item : view->invitationsBanner()->items())
            shown << item.id;
        return shown;
    };

    // A new invitation: one more item, the rest of the board as it was.
    fixture.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(3));
    // Returns when the refresh is complete, so the banner can be checked at once without waiting.
    awaitVoid(fixture.session().invitations().refresh());
    EXPECT_EQ(ids(), QStringList({ "i1", "i2", "i3" }));
    EXPECT_EQ(view->invitationsBanner(), banner);
    EXPECT_EQ(banner->items()[0].widget, first);
    EXPECT_EQ(view->hero(), hero) << "the board was rebuilt";

    // An answer: exactly its item goes.
    banner->items()[1].decline->click();
    // The route still lists three invitations, so the answered one leaves through the answer
    // itself and not through a new list from the service.
    ASSERT_TRUE(waitUntil([&] { return fixture.session().invitations().pending().size() == 2; }));
    EXPECT_EQ(ids(), QStringList({ "i1", "i3" }));
    EXPECT_EQ(banner->items()[0].widget, first);
    EXPECT_EQ(view->hero(), hero) << "the board was rebuilt";
    EXPECT_EQ(dashboardRequests(), dashboards);

    // A rebuilt board keeps the banner, at its top.
    view->setMode(DashboardMode::In);
    // Makes sure that the board was in fact rebuilt; without it the checks on the kept banner
    // would prove nothing.
    ASSERT_NE(view->hero(), hero);
    EXPECT_EQ(view->invitationsBanner(), banner);
    EXPECT_EQ(banner->items()[0].widget, first);
    EXPECT_TRUE(banner->parentWidget()->isAncestorOf(view->hero()));
    // Waits because the new board gets its layout later. Both positions are taken in the
    // coordinates of the banner's parent.
    EXPECT_TRUE(waitUntil([&] {
        return banner->isVisible()
            && banner->geometry().bottom() < view->modePicker()->mapTo(banner->parentWidget(), QPoint(0, 0)).y();
    }));

    // None left: no banner.
    hero = view->hero();
    fixture.service.routes["GET /invitations/pending"] = json(200, "[]");
    // The last invitation takes the banner with it, again without touching the board.
    awaitVoid(fixture.session().invitations().refresh());
    EXPECT_EQ(view->invitationsBanner(), nullptr);
    EXPECT_EQ(view->hero(), hero);
}

TEST_F(OverviewViewTest, AFirstInvitationComesBeforeTheStandingBoardForTabAndReader)
{
    auto view = open();
    ASSERT_EQ(view->invitationsBanner(), nullptr);
    QWidget* hero = view->hero();
    ASSERT_TRUE(hero);
    fixture.service.routes["GET /invitations/pending"] = json(200, kPendingInvitation);
    awaitVoid(fixture.session().invitations().refresh());
    InvitationsBanner* banner = view->invitationsBanner();
    ASSERT_TRUE(banner);
    // The board that stood stays: only the banner comes.
    EXPECT_EQ(view->hero(), hero);

    // Tab crosses the banner's buttons before the board under it.
    const QList<QWidget*> stops = FocusOrder::stops(view.get());
    const auto item = banner->items().first();
    // indexOf gives -1 for a widget that is not a stop, and -1 would pass the comparison below; so
    // it is ruled out first.
    ASSERT_NE(stops.indexOf(item.accept), -1);
    EXPECT_LT(stops.indexOf(item.accept), stops.indexOf(item.decline));
    EXPECT_LT(stops.indexOf(item.block), stops.indexOf(view->modePicker()));

    // A reader meets it first as well.
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(banner->parentWidget());
    ASSERT_TRUE(board);
    int bannerAt = -1;
    int contentAt = -1;
    // The accessible children are walked in their own order, which a reader follows. The board's
    // other content is recognised as the child that contains the hero.
    for (int i = 0; i < board->childCount(); ++i) {
        QObject* child = board->child(i)->object();
        if (child == banner)
            bannerAt = i;
        else if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isAncestorOf(hero))
            contentAt = i;
    }
    // The content needs no check of its own: if it were missing, its -1 could not be greater than
    // the banner's index.
    ASSERT_NE(bannerAt, -1);
    EXPECT_LT(bannerAt, contentAt);
}

TEST_F(OverviewViewTest, TabPassesTheBoardByAndReachesItsControls)
{
    auto view = open();
    view->resize(1180, 420); // too short for every card's first rows: the board scrolls
    QCoreApplication::processEvents();
    auto* board = view->findChild<QScrollArea*>(QStringLiteral("overviewBoardArea"));
    ASSERT_TRUE(board);
    const QList<QWidget*> stops = FocusOrder::stops(view.get());
    EXPECT_FALSE(stops.contains(board));
    // A QScrollArea accepts the focus by default, so this has to be switched off for the board.
    EXPECT_EQ(board->focusPolicy(), Qt::NoFocus);
    // Its controls are reached all the same.
    EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [&](QWidget* stop) { return board->isAncestorOf(stop); }));
}

TEST_F(OverviewViewTest, InvitationsWrapWithinTheWindow)
{
    // The app's fonts and style: the items change size as they are polished.
    Screenshots::useAppLook();
    // 102 characters, more than a sentence in the banner has room for, so the name has to give way
    // and not the buttons.
    const QString longName = QStringLiteral("A group whose name goes on and on ").repeated(3);
    const struct {
        int invitations;
        int width;
        QString group;
        int rows; ///< rows of invitations at that width
    } cases[] = {
        { 1, 1120, "Trip", 1 },
        { 2, 1120, "Trip", 1 },
        { 2, 880, "Trip", 1 },
        { 3, 1120, "Trip", 2 },
        { 4, 880, "Trip", 2 },
        { 7, 880, "Trip", 4 },
        { 1, 880, longName, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.invitations) + " at " + std::to_string(c.width));
        fixture.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(c.invitations, c.group));
        auto view = std::make_unique<OverviewView>(fixture.env());
        view->resize(c.width, 700);
        view->show();
        auto* area = view->findChild<QScrollArea*>(QStringLiteral("overviewBoardArea"));
        // Settled: the dashboard and the invitations loaded, the board as wide as its
        // window, the banner as tall as its rows at its width with every item inside
        // it, and the board's next row under it. A banner that cannot fit never settles.
        const auto settled = [&] {
            // Asked for on each try, because there is no banner until the invitations have
            // arrived.
            InvitationsBanner* banner = view->invitationsBanner();
            if (!banner || view->store().isLoading() || banner->items().size() != c.invitations)
                return false;
            QWidget* board = banner->parentWidget();
            const auto items = banner->items();
            // The banner's height must equal what its layout needs at its present width. Wrapped
            // rows make the height depend on the width, so a height left from an earlier width
            // does not count as settled.
            return banner->isVisible() && board->width() == area->viewport()->width()
                && banner->height() == banner->layout()->totalHeightForWidth(banner->width())
                && view->modePicker()->mapTo(board, QPoint(0, 0)).y() > banner->geometry().bottom()
                && std::all_of(items.begin(), items.end(), [&](const auto& item) {
                       return item.widget->isVisible()
                           && banner->rect().contains(
                               QRect(item.widget->mapTo(banner, QPoint(0, 0)), item.widget->size()));
                   });
        };
        // EXPECT and not ASSERT: when the board does not settle, the checks below still run and
        // say what is out of place.
        EXPECT_TRUE(waitUntil(settled));
        InvitationsBanner* banner = view->invitationsBanner();
        ASSERT_TRUE(banner);
        QWidget* board = banner->parentWidget();
        EXPECT_LE(board->width(), area->viewport()->width()) << "the board is wider than its window";
        EXPECT_LE(banner->geometry().right(), board->width() - 16);
        // Items on one row share their y, so the number of different values is the number of rows.
        // At most two stand side by side here: 7 invitations make rows of 2, 2, 2 and 1.
        QSet<int> rowTops;
        for (const auto& item : banner->items()) {
            // Every button whole and inside the banner's padding.
            const QRect block(item.block->mapTo(banner, QPoint(0, 0)), item.block->size());
            EXPECT_LE(block.right(), banner->width() - 12) << item.id.toStdString();
            EXPECT_LE(block.bottom(), banner->height() - 8) << item.id.toStdString();
            // A button narrower than its size hint would have its text cut, even while it lies
            // inside the banner.
            EXPECT_GE(item.block->width(), item.block->sizeHint().width());
            EXPECT_TRUE(item.accept->isVisible() && item.decline->isVisible() && item.block->isVisible());
            rowTops.insert(item.widget->y());
        }
        EXPECT_EQ(rowTops.size(), c.rows);
    }
}

TEST_F(OverviewViewTest, TheGapsNarrowSoThatTheBoardUnderTheBannerFitsTheWindow)
{
    // The app's fonts and style, in a window of the smallest size: with up to
    // three invitations the board fits without scrolling once its gaps narrow.
    Screenshots::useAppLook();
    for (int invitations : { 1, 2, 3 }) {
        SCOPED_TRACE(std::to_string(invitations) + " invitations");
        fixture.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(invitations));
        auto view = std::make_unique<OverviewView>(fixture.env());
        view->resize(1120, 700);
        view->show();
        auto* area = view->findChild<QScrollArea*>(QStringLiteral("overviewBoardArea"));
        // Waits for the contents only and leaves the height out, so a board that still scrolls
        // fails the checks below instead of running into the time limit.
        ASSERT_TRUE(waitUntil([&] {
            InvitationsBanner* banner = view->invitationsBanner();
            return banner && banner->isVisible() && banner->items().size() == invitations && !view->store().isLoading()
                && view->hero() && view->hero()->isVisible();
        }));
        // Once what the showing queued has run, not at some later event.
        test::nextTurn();
        // Height and scroll bar are both checked: the board must really fit, not just have its bar
        // out of sight.
        EXPECT_LE(area->widget()->height(), area->viewport()->height());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    }
}

TEST(OverviewParts, InviterNamesInTheSentence)
{
    InvitationDTO invitation;
    invitation.groupName = QStringLiteral("Trip");
    // Without an inviter the sentence says "Someone". An inviter whose name is empty, as below,
    // gets no word in that place at all.
    EXPECT_EQ(
        InvitationsBanner::sentence(invitation), isolating(QStringLiteral("{{Someone}} invited you to “{{Trip}}”")));
    invitation.invitedByUser = UserDTO {};
    EXPECT_EQ(InvitationsBanner::sentence(invitation), isolating(QStringLiteral("invited you to “{{Trip}}”")));
}

TEST(OverviewParts, SevenMembersShowFiveCircles)
{
    QList<GroupUserDTO> members;
    for (int i = 0; i < 7; ++i) {
        GroupUserDTO member;
        member.id = QStringLiteral("m%1").arg(i);
        member.userId = QStringLiteral("u%1").arg(i);
        member.role = QStringLiteral("contributor");
        // The first member has a name and the others only an address, which the tooltip then shows
        // in its place.
        member.user.name = i == 0 ? QStringLiteral("ada") : QString();
        member.user.email = QStringLiteral("p%1@example.com").arg(i);
        members.append(member);
    }
    MembersRow row(members);
    // Seven members are more than the row shows, so it stops at five circles. An empty list gives
    // none.
    ASSERT_EQ(row.circles().size(), 5);
    EXPECT_EQ(row.circles()[0]->toolTip(), isolating(QStringLiteral("{{ada}} · contributor")));
    EXPECT_EQ(row.circles()[1]->toolTip(), isolating(QStringLiteral("{{p1@example.com}} · contributor")));
    EXPECT_TRUE(MembersRow(QList<GroupUserDTO>()).circles().isEmpty());
}

TEST(OverviewParts, MemberTooltipsComeFromTheStringTableWithTheNameAsTyped)
{
    struct Case {
        QString name;
        QString email;
        QString role;
        QString shown; ///< with the table's "%2: %1"
    };
    // The last name contains placeholders itself. Filling the text one argument after another
    // could put the role or the name into it; it has to come out as typed.
    const Case cases[] = {
        { "ada", "ada@example.com", "admin", "admin: {{ada}}" },
        { "", "p1@example.com", "observer", "observer: {{p1@example.com}}" },
        { "Bo %2 %1", "bo@example.com", "contributor", "contributor: {{Bo %2 %1}}" },
    };
    QList<GroupUserDTO> members;
    for (const Case& c : cases) {
        GroupUserDTO member;
        member.id = member.userId = c.email;
        member.role = c.role;
        member.user.name = c.name;
        member.user.email = c.email;
        members.append(member);
    }
    // This translation swaps the two parts, so "ada" and "admin" read as "admin: ada". A tooltip
    // joined by hand would keep the English order and fail.
    const StringTable table({ { { "Overview", "%1 · %2" }, "%2: %1" } });
    MembersRow row(members);
    // Three members are below the limit of five circles, so each case has its own.
    ASSERT_EQ(row.circles().size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < row.circles().size(); ++i)
        EXPECT_EQ(row.circles()[i]->toolTip(), isolating(cases[i].shown)) << cases[i].email.toStdString();
}

TEST_F(OverviewViewTest, StepsMonthsAndDisablesNextInTheCurrentMonth)
{
    auto view = open();
    // The view opens on the current month, and there is no later one to go to.
    EXPECT_FALSE(view->nextButton()->isEnabled());
    EXPECT_EQ(view->previousButton()->toolTip(), "Previous month");
    const int before = dashboardRequests();
    // Read before the click, which moves the store to the month before.
    const auto month = view->store().month();
    view->previousButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dashboardRequests() == before + 1; }));
    EXPECT_TRUE(view->nextButton()->isEnabled());
    // Counted from the first of the month, so that each month has that day and January steps back
    // to December of the year before.
    const QDate previous = QDate(month.year, month.month, 1).addMonths(-1);
    // The ampersands on both sides make the match exact: without the last one, month=1 would also
    // be found in month=12.
    EXPECT_TRUE(fixture.service.last("GET /users/u1/dashboard")
                    ->target.contains(
                        QStringLiteral("&year=%1&month=%2&").arg(previous.year()).arg(previous.month()).toUtf8()));
    EXPECT_EQ(view->monthLabel()->text(), view->store().monthTitle());
    // The dashboard shown stays while the new month loads.
    EXPECT_EQ(view->state(), OverviewView::State::Populated);
}

TEST_F(OverviewViewTest, LiveChangesOfEventsReloadTagChangesDoNot)
{
    auto view = open();
    const int before = dashboardRequests();
    DomainBroadcast change;
    change.type = DomainEventType::TagChanged;
    AppNotices::instance().postDomain(change);
    // The same object is sent again as a change of a limit, this time with a group id. The two
    // posts together must cause exactly one request.
    change.type = DomainEventType::LimitChanged;
    change.groupId = QStringLiteral("g2");
    AppNotices::instance().postDomain(change);
    ASSERT_TRUE(waitUntil([&] { return dashboardRequests() == before + 1 && !view->store().isLoading(); }));
    // The condition never holds, so this simply lets 100 ms pass, in which a second, unwanted
    // request would show up.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(dashboardRequests(), before + 1);
}

TEST_F(OverviewViewTest, ALiveChangeRebuildsTheBoardOnceAndOnlyWhenWhatItShowsChanged)
{
    auto view = open();
    // A load announces its start, its answer and its end: count the boards built by each.
    int rebuilds = 0;
    // Becomes null when the old hero is deleted, so a new hero that happens to get the same
    // address is still counted as a rebuild.
    QPointer<QWidget> hero = view->hero();
    const auto countRebuilds = [&] {
        if (hero.isNull() || view->hero() != hero) {
            ++rebuilds;
            hero = view->hero();
        }
    };
    // Connected after the view exists, so the view has already reacted to the signal when the
    // count is taken.
    QObject::connect(&view->store(), &DashboardStore::changed, view.get(), countRebuilds);
    QObject::connect(&fixture.session(), &Session::accountsChanged, view.get(), countRebuilds);
    const auto anotherMembersChange = [&] {
        const int before = dashboardRequests();
        AppNotices::instance().postDomain(
            DomainBroadcast::changedHere(DomainEventType::EventCreated, QStringLiteral("g1")));
        // Waits for the whole reload, so a rebuild at the end of a load is counted as well as one
        // at its answer.
        ASSERT_TRUE(waitUntil([&] { return dashboardRequests() == before + 1 && !view->store().isLoading(); }));
    };

    anotherMembersChange();
    EXPECT_EQ(rebuilds, 0) << "the same figures came back";

    QByteArray changed = kHomeDashboard;
    // One figure differs, and the three signals of this load must still lead to a single new
    // board.
    changed.replace(R"("spendingThisWeek": 86.4)", R"("spendingThisWeek": 90.6)");
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, changed);
    anotherMembersChange();
    EXPECT_EQ(rebuilds, 1);

    // The group's accounts come back with new balances, which the board does not show.
    fixture.service.routes["GET /groups/g1/transactionAccounts"] = json(200,
        R"([{"id":"a1","name":"Cash","currencyId":"c1","lifetimeBalance":12.5},)"
        R"({"id":"a2","name":"Card","currencyId":"c1","lifetimeBalance":-40},)"
        R"({"id":"a3","name":"Old","currencyId":"c1","archived":true}])");
    awaitVoid(fixture.session().loadGroupContext());
    // Shows that the new balances have really arrived; otherwise an unchanged count would say
    // nothing.
    ASSERT_EQ(fixture.session().accounts().first().lifetimeBalance, 12.5);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(OverviewViewTest, FailedFirstLoadOffersTryAgain)
{
    fixture.service.routes["GET /users/u1/dashboard"] = json(500, R"({"error":"x","message":"Overview is down"})");
    // Not shown yet: the load begins without the view being on screen.
    OverviewView view(fixture.env());
    ASSERT_TRUE(waitUntil([&] { return view.state() == OverviewView::State::Failed; }));
    ASSERT_TRUE(view.failurePanel());
    EXPECT_EQ(view.failurePanel()->content().label, "Couldn't load the overview");
    EXPECT_EQ(view.failurePanel()->content().description, "Overview is down");
    // The route is repaired before the click, since the new request goes out from there.
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, kHomeDashboard);
    auto* retry = view.failurePanel()->findChild<QPushButton*>(QStringLiteral("placardAction"));
    ASSERT_TRUE(retry);
    view.show();
    EXPECT_TRUE(pennafor::testing::isProminent(retry)) << "Try Again";
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return view.state() == OverviewView::State::Populated; }));

    // A later failure keeps the dashboard on screen.
    fixture.service.routes["GET /users/u1/dashboard"] = json(500, R"({"error":"x","message":"down"})");
    AppNotices::instance().postDomain(DomainBroadcast::resync());
    // Waits for the error in the store, because the view's state does not change and so cannot
    // announce the failed reload.
    ASSERT_TRUE(waitUntil([&] { return view.store().error().has_value(); }));
    EXPECT_EQ(view.state(), OverviewView::State::Populated);
}

TEST_F(OverviewViewTest, AFreshGroupOffersBothWaysIn)
{
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, kFreshDashboard);
    OverviewView view(fixture.env());
    ASSERT_TRUE(waitUntil([&] { return view.state() == OverviewView::State::FreshStart; }));
    auto* events = view.freshStartPanel()->findChild<QPushButton*>(QStringLiteral("goToEvents"));
    auto* setUp = view.freshStartPanel()->findChild<QPushButton*>(QStringLiteral("setUpInventory"));
    ASSERT_TRUE(events && setUp);
    // isHidden rather than isVisible: the view has not been shown yet, so no child is visible, but
    // a button that was hidden on purpose would already say so.
    EXPECT_FALSE(events->isHidden());
    view.show();
    EXPECT_TRUE(pennafor::testing::isProminent(events)) << "Go to Events";
    // Both buttons lead away through the navigator, while the panel stays; that is why the second
    // can be clicked after the first.
    setUp->click();
    EXPECT_EQ(fixture.navigator.section(), AppSection::Inventory);
    events->click();
    EXPECT_EQ(fixture.navigator.section(), AppSection::Events);
}

TEST_F(ObserverOverviewTest, AnObserverSeesOnlyTheSetUpButton)
{
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, kFreshDashboard);
    OverviewView view(fixture.env());
    ASSERT_TRUE(waitUntil([&] { return view.state() == OverviewView::State::FreshStart; }));
    // For an observer the button still exists and is merely hidden, so it can be found and asked
    // without a check for null.
    EXPECT_TRUE(view.freshStartPanel()->findChild<QPushButton*>(QStringLiteral("goToEvents"))->isHidden());
}

TEST_F(OverviewViewTest, AHostileGroupNameShowsAsTypedInTheSubtitle)
{
    for (const QString& hostile : kHostileTexts) {
        // dump() adds the quotes and escapes the name, so quotes, backslashes or line breaks in it
        // leave the dashboard valid JSON.
        const QByteArray named
            = QByteArray(R"("groupName": )") + QByteArray::fromStdString(nlohmann::json(hostile.toStdString()).dump());
        fixture.service.routes["GET /users/u1/dashboard"]
            = json(200, QByteArray(kHomeDashboard).replace(R"("groupName": "Home")", named));
        // A new view for each name, so the subtitle comes from a first load and not from a reload.
        auto view = open();
        ASSERT_EQ(view->subtitle(), hostile);
        expectShownAsTyped(*view->toolbar(), hostile, "overview subtitle");
    }
}

TEST(OverviewParts, TheBannersBorderedButtonsKeepThePointerOfEveryBorderedButton)
{
    InvitationDTO invitation;
    invitation.id = QStringLiteral("i1");
    invitation.groupName = QStringLiteral("Trip");
    // The callback for answers does nothing, as no button is clicked here.
    InvitationsBanner banner({ invitation }, [](const InvitationDTO&, bool, bool) {});
    ASSERT_EQ(banner.items().size(), 1);
    // items() builds its list anew: the item is copied out of it, not referred into it.
    const InvitationsBanner::Item item = banner.items().first();
    for (const QPushButton* button : { item.decline, item.block }) {
        SCOPED_TRACE(button->text().toStdString());
        // Qt sets this attribute when a widget is given a cursor of its own, so its absence means
        // that the pointer is inherited.
        EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor)) << "the window's own pointer, no pointing hand";
    }
}

TEST(OverviewParts, HostileGroupAndMemberNamesShowAsTyped)
{
    for (const QString& hostile : kHostileTexts) {
        InvitationDTO invitation;
        invitation.id = QStringLiteral("i1");
        invitation.groupName = hostile;
        UserDTO inviter;
        inviter.name = hostile;
        // The same name serves as group and as inviter, so both places in the sentence are tried
        // at once.
        invitation.invitedByUser = inviter;
        InvitationsBanner banner({ invitation }, [](const InvitationDTO&, bool, bool) {});
        banner.resize(900, 60);
        for (QPushButton* button : banner.findChildren<QPushButton*>()) {
            EXPECT_TRUE(pennafor::testing::isSmallControl(button));
            // Accept is the one button that is also checked for the prominent look; the small size
            // is asked of each button in the banner.
            if (button->text() == QLatin1String("Accept")) {
                EXPECT_TRUE(pennafor::testing::isProminent(button)) << "Accept";
            }
        }
        expectShownAsTyped(banner, hostile, "invitations banner");
        // A name must not make the banner grow without limit, for instance through line breaks of
        // its own.
        EXPECT_LT(banner.sizeHint().height(), 120) << hostile.toStdString();

        GroupUserDTO member;
        member.id = QStringLiteral("m1");
        member.userId = QStringLiteral("u1");
        member.role = QStringLiteral("contributor");
        member.user.name = hostile;
        MembersRow row({ member });
        ASSERT_EQ(row.circles().size(), 1);
        // The expected text is put together from the isolated name and the role, so any change to
        // the name inside the tooltip shows up here.
        EXPECT_EQ(
            shownToolTip(row.circles()[0]->toolTip()), TextRules::isolated(hostile) + QStringLiteral(" · contributor"));
    }
}
