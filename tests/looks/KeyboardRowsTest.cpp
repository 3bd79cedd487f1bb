// The rows the screens make buttons, reached and pressed from the keyboard:
// each takes focus, reads as a button named by what it shows, and Space does
// what a click does.

#include "../features/Charts/ChartsFakeSession.h"
#include "../features/Charts/ChartsFixtures.h"
#include "../features/search/SearchFixture.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/Keychain.h"
#include "core/events/CalendarStore.h"
#include "core/models/reports/CalendarDTO.h"
#include "design/charts/HBarRow.h"
#include "design/records/EventRowView.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/TagDrilldown.h"
#include "features/Charts/TopEventGroupRow.h"
#include "features/EventEditor/TagField.h"
#include "features/Events/CalendarGridView.h"
#include "features/Events/CalendarSheet.h"
#include "features/Overview/AccountsCard.h"
#include "features/Overview/BudgetsCard.h"
#include "features/Overview/RecentCard.h"
#include "features/Overview/TagsCard.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/SuggestionRowButton.h"
#include "support/AwaitTask.h"
#include "support/FakeFeedSession.h"
#include "support/PendingReplies.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// One row kind where its screen builds it.
struct Built {
    std::shared_ptr<QWidget> window; ///< shown; holds the row
    std::shared_ptr<void> keep; ///< whatever else the host needs while it lives
    // Polled until it gives a widget, so it may return null while the row is not yet built or
    // visible.
    std::function<QWidget*()> row; ///< the control that takes focus
    /// Its accessible interface; the row's own unless the row is a painted part.
    std::function<QAccessibleInterface*()> accessible;
    // Each text has to occur somewhere in the accessible name; order and any words between them
    // are not checked.
    QStringList shows; ///< texts the row shows, which its name reads
    // Asked once before the key, when it must be false, and then polled after it, so it must only
    // read state and never change it.
    std::function<bool()> pressed; ///< what a click does has happened

    // Members are destroyed in reverse order, which would leave the window until last, after
    // `keep` and the state captured by the functions. Resetting it first lets widgets holding raw
    // pointers, such as a feed session, go while those are still alive.
    ~Built() { window.reset(); } // before what the host needs
};

// Building is deferred to a function, so no widget exists while the table is initialised; the test
// makes each row in turn and drops it before the next.
struct RowCase {
    const char* kind;
    std::function<Built()> build;
};

TopEventDTO topEvent(const QString& id, const QString& subject, double amount)
{
    TopEventDTO e;
    e.id = id;
    e.subject = subject;
    e.amount = amount;
    e.baseAmount = amount;
    e.currencyCode = QStringLiteral("EUR");
    // The id completes the date, so it has to be a single digit: "1" gives 2025-01-01. Two events
    // with different ids therefore fall on different days.
    e.forDate = QStringLiteral("2025-01-0") + id;
    e.accountName = QStringLiteral("Wallet");
    return e;
}

/// A window holding `content`: at its own height at the top, or filling it (a whole screen).
std::shared_ptr<QWidget> windowOf(QWidget* content, QSize size = { 560, 420 }, bool fill = false)
{
    auto window = std::make_shared<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    // The window becomes the owner, which is why the cases can create their content with a bare
    // `new` and keep only a raw pointer to it.
    content->setParent(window.get());
    column->addWidget(content, fill ? 1 : 0);
    if (!fill)
        column->addStretch(1);
    window->resize(size);
    return window;
}

// Finds the first visible child of type T, with any object name when `name` is left null. A child
// counts as visible only once its window is shown, so this gives null before that; the cases wrap
// it in `row` to have it looked up late.
template <class T>
T* first(QWidget* host, const QString& name = {})
{
    for (T* found : host->findChildren<T*>(name)) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

/// The Charts screen over a service answering from the fixtures.
struct ChartsHost {
    ChartsHost()
    {
        // The store is a raw pointer to a member, so it has to be in place before the tokens are
        // written and taken out again in the destructor.
        Keychain::setStore(&keychain);
        Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
        // The expiry is kept as seconds since the epoch in text form, set an hour ahead so that
        // the token is still current during the test.
        Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
        // Every request gets status 200, with the fixture chosen by what follows "/reporting/" in
        // the path: a path ending in "/reporting/overview" asks for the fixture "overview". A path
        // without that part asks for an empty name.
        server.setHandler([](const RecordedRequest& r) {
            CannedReply out;
            out.status = 200;
            out.body = chartsFixture(QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1));
            return out;
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        t.session.setActiveGroupID(QString("g1"));
        ShellEnvironment env = t.env();
        env.feedSession = &feed;
        // Created without a parent; it gets its owner when the case passes it to `windowOf`.
        view = new ChartsView(env, nullptr, api.get());
        // The period is pinned to mid January 2025, so the screen does not depend on the day the
        // test runs.
        view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2025, 1, 15), QTime(12, 0))));
        // Blocks until the first load has ended and no refresh is running, so cases can read the
        // store as soon as the host exists. A timeout is recorded as a failure but the constructor
        // still completes.
        EXPECT_TRUE(test::waitUntil([&] { return !view->store().firstLoad() && !view->store().refreshing(); }));
    }
    // Runs before the members are destroyed, so the keychain never points at a store that is gone.
    ~ChartsHost() { Keychain::setStore(nullptr); }

    EventsSection* events() const { return view->findChild<EventsSection*>(); }

    // Order matters here: members go in reverse, so the client is destroyed before the server it
    // talks to, and the keychain store goes last.
    MemoryKeychainStore keychain;
    LoopbackServer server;
    std::unique_ptr<APIClient> api;
    ChartsTestEnv t;
    FakeFeedSession feed;
    ChartsView* view = nullptr; ///< owned by the window
};

/// The full search sheet showing the results of "lunch".
struct SearchHost : SearchEnv {
    SearchHost()
    {
        EventDTO lunch = searchEvent(QStringLiteral("e1"), QStringLiteral("Lunch at Rosa's"));
        // The answer is registered before the text is typed, under the same group and query that
        // the view will ask for.
        service.pages[FakeSearchService::key(QStringLiteral("g1"), QStringLiteral("lunch"), 0)] = { lunch };
        view = new GlobalSearchView(env(), QSize(860, 520), nullptr, source);
        window = windowOf(view, { 860, 520 }, true);
        window->show();
        QApplication::processEvents();
        view->field()->setText(QStringLiteral("lunch"));
        // Moves the fixture's clock on by the model's pause, so the search for the typed text is
        // due without any real waiting.
        features.clock.advance(SearchModel::kPause);
    }
    GlobalSearchView* view = nullptr;
    // Shared with `Built`, so resetting it there does not destroy it while this host lives. Being
    // declared last, it still goes before the `SearchEnv` base that its view was built from.
    std::shared_ptr<QWidget> window;
};

// Most cases follow one pattern: the screen's callback writes an id into a shared string, and
// `pressed` compares that string with the expected id. It starts empty, so `pressed` is false
// until the row acts, and `keep` holds it for as long as the widget may call back.
const RowCase kRows[] = {
    { "Overview: a top tag",
        [] {
            auto opened = std::make_shared<QString>();
            auto* card = new TagsCard({ TagSpendingDTO { "t1", "Groceries", -40 } }, "EUR", {},
                [opened](const QString& id) { *opened = id; });
            Built b { windowOf(card), opened, [card] { return first<HBarRow>(card, "tagBar"); } };
            b.shows = { "Groceries", Format::amount(-40, QStringLiteral("EUR")) };
            b.pressed = [opened] { return *opened == "t1"; };
            return b;
        } },
    { "Overview: a budget",
        [] {
            auto opened = std::make_shared<QString>();
            BudgetSummaryDTO budget;
            budget.id = "b1";
            budget.name = "Groceries";
            budget.amountLimit = 300;
            // Spending, limit and percentage have to agree, since all three are expected in the
            // name: 150 of 300 is 50%.
            budget.currentSpending = 150;
            budget.currentPercentage = 50;
            auto* card = new BudgetsCard({ budget }, "EUR", QDateTime(QDate(2025, 1, 15), QTime(12, 0)),
                [opened](const QString& id) { *opened = id; });
            Built b { windowOf(card), opened, [card] { return first<BudgetRow>(card, "budgetRow"); } };
            b.shows = { "Groceries", "50%", "150.00", "300.00" };
            b.pressed = [opened] { return *opened == "b1"; };
            return b;
        } },
    { "Overview: an account",
        [] {
            auto opened = std::make_shared<QString>();
            AccountSummaryDTO account;
            account.id = "a1";
            account.name = "Joint checking";
            account.currencyCode = "EUR";
            account.spending = -42.5;
            auto* card = new AccountsCard(
                { account }, DashboardMode::Out, false, [opened](const QString& id) { *opened = id; });
            Built b { windowOf(card), opened, [card] { return first<AccountRowButton>(card, "accountRow"); } };
            // The spending is -42.5 but only "42.50" is looked for, so the check does not depend
            // on how the sign is written.
            b.shows = { "Joint checking", "42.50" };
            b.pressed = [opened] { return *opened == "a1"; };
            return b;
        } },
    { "Overview: a top event",
        [] {
            auto feed = std::make_shared<FakeFeedSession>();
            auto opened = std::make_shared<QString>();
            auto* card = new TopEventsCard({ topEvent("1", "Rent", -900) }, "EUR", {}, feed.get(),
                [opened](const QString& id, const QString& day) { *opened = id + " " + day; });
            // The card has only a raw pointer to the feed, so the feed must be kept along with the
            // string; the pair puts both behind the single `keep` pointer.
            Built b { windowOf(card), std::make_shared<std::pair<decltype(feed), decltype(opened)>>(feed, opened),
                [card] { return first<EventRowView>(card); } };
            b.shows = { "Rent", "900.00" };
            // Checks the day as well as the id: `topEvent` turned id "1" into 2025-01-01, and the
            // callback joins the two with a space.
            b.pressed = [opened] { return *opened == "1 2025-01-01"; };
            return b;
        } },
    { "Overview: a group of top events",
        [] {
            auto feed = std::make_shared<FakeFeedSession>();
            // Two events with the same subject and account make one group: 3 and 4 add up to the
            // 7.00 expected below, with "×2" for the count. The open callback is empty because
            // pressing a group expands it instead of opening an event.
            auto* card = new TopEventsCard(
                { topEvent("1", "Coffee", -3), topEvent("2", "Coffee", -4) }, "EUR", {}, feed.get(), {});
            Built b { windowOf(card), feed, [card] { return first<TopEventGroupRow>(card); } };
            b.shows = { "Coffee", "×2", "Wallet", "7.00" };
            // Its events open under it, and the keyboard stays on it.
            b.pressed = [card] {
                // Looked up again on each call instead of captured, so the check holds for
                // whichever group row is on the card after the press.
                auto* group = first<TopEventGroupRow>(card);
                return group && group->isExpanded() && group->hasFocus()
                    && card->findChildren<EventRowView*>().size() == 2;
            };
            return b;
        } },
    { "Overview: a recent event",
        [] {
            auto feed = std::make_shared<FakeFeedSession>();
            auto opened = std::make_shared<QString>();
            RecentEventDTO e;
            e.id = "r1";
            e.subject = "Bakery";
            e.accountName = "Wallet";
            e.currencyCode = "EUR";
            e.amount = -6.4;
            e.forDate = "2025-02-03";
            auto* card = new RecentCard({ e }, "EUR", feed.get(),
                [opened](const QString& id, const QString& day) { *opened = id + " " + day; });
            Built b { windowOf(card), std::make_shared<std::pair<decltype(feed), decltype(opened)>>(feed, opened),
                [card] { return first<EventRowView>(card, "recentRow"); } };
            b.shows = { Format::eventDayLabel(e.forDate), "Bakery", "Wallet", "6.40" };
            b.pressed = [opened] { return *opened == "r1 2025-02-03"; };
            return b;
        } },
    { "Charts: a bar of spending by tag",
        [] {
            auto picked = std::make_shared<QString>();
            OverviewReportDTO report;
            report.baseCurrencyCode = "EUR";
            report.total = 100;
            // With a total of 100 the amounts and the percentages are the same numbers, 60 and 40.
            // The case presses the second tag, so a callback that always reported the first one
            // would be noticed.
            report.tagBreakdown = { { "t1", "Travel", 60, 60 }, { "t2", "Food", 40, 40 } };
            CategoriesSection::Inputs inputs;
            inputs.overview = report;
            auto* section = new CategoriesSection(inputs, [picked](const QString& id) { *picked = id; }, {}, {});
            Built b { windowOf(section), picked, [section] { return first<HBarRow>(section, "category-t2"); } };
            b.shows = { "Food", Format::amount(40, QStringLiteral("EUR")), "40%" };
            b.pressed = [picked] { return *picked == "t2"; };
            return b;
        } },
    { "Charts: a row of the tag donut's legend",
        [] {
            auto picked = std::make_shared<QString>();
            OverviewReportDTO report;
            report.baseCurrencyCode = "EUR";
            report.total = 100;
            report.tagBreakdown = { { "t1", "Travel", 60, 60 }, { "t2", "Food", 40, 40 } };
            CategoriesSection::Inputs inputs;
            inputs.overview = report;
            // The same report as in the bar case, but in this mode the control named "category-t1"
            // is looked up as a plain button, not as an `HBarRow`.
            inputs.mode = CategoriesSection::Mode::Donut;
            auto* section = new CategoriesSection(inputs, [picked](const QString& id) { *picked = id; }, {}, {});
            Built b { windowOf(section), picked, [section] { return first<QAbstractButton>(section, "category-t1"); } };
            b.shows = { "Travel", "60%" };
            b.pressed = [picked] { return *picked == "t1"; };
            return b;
        } },
    { "Charts: a group of events by subject",
        [] {
            auto host = std::make_shared<ChartsHost>();
            Built b { windowOf(host->view, { 1100, 800 }, true), host, [host] {
                         // Group lines share one object name, so the wanted one is told apart by
                         // the start of its accessible name.
                         for (QAbstractButton* line : host->events()->findChildren<QAbstractButton*>("eventGroup")) {
                             if (line->accessibleName().startsWith("FreshMart"))
                                 return static_cast<QWidget*>(line);
                         }
                         // The cast gives both returns the same type, which a lambda without a
                         // declared return type needs.
                         return static_cast<QWidget*>(nullptr);
                     } };
            b.shows = { "FreshMart" };
            b.pressed = [host] { return host->events()->isExpanded("FreshMart"); };
            return b;
        } },
    { "Charts: an event of an open group",
        [] {
            auto host = std::make_shared<ChartsHost>();
            // Opens the group before the window exists. This relies on the host having finished
            // loading, and on the first group in the fixture being FreshMart.
            host->events()->toggle(host->view->store().eventGroups()->items[0]);
            // The group's events arrive separately from the list of groups, so the row cannot be
            // looked for until they are in.
            EXPECT_TRUE(test::waitUntil([&] { return host->events()->items().contains("FreshMart"); }));
            Built b { windowOf(host->view, { 1100, 800 }, true), host,
                [host] { return first<EventRowView>(host->events()); } };
            b.shows = { "FreshMart", "63.50" };
            b.pressed = [host] {
                // Opening an event here goes through the navigator and not a callback, so the
                // press is seen as a pending focus carrying the event's id and date.
                const auto& focus = host->t.navigator.pendingFocus();
                return focus && focus->eventID == "e1" && focus->forDate == "2025-01-04";
            };
            return b;
        } },
    { "Insight page: a top transaction of the tag",
        [] {
            auto opened = std::make_shared<QString>();
            TagsReportDTO report;
            report.tagId = "t1";
            report.tagName = "Holidays";
            report.baseCurrencyCode = "EUR";
            report.eventCount = 1;
            report.topTransactions = { { "x1", "Ferry", "2025-01-09", -120 } };
            TagDrilldown::Actions actions;
            actions.openEvent = [opened](const QString& id, const QString& day) { *opened = id + " " + day; };
            auto* drilldown = new TagDrilldown(
                { report, std::nullopt, false, {}, "2025-01-01", "2025-01-31", nullptr, nullptr }, actions);
            Built b { windowOf(drilldown, { 720, 900 }), opened,
                [drilldown] { return first<QAbstractButton>(drilldown, "topTransaction"); } };
            b.shows = { "Ferry", Format::eventDayLabel("2025-01-09"), "120.00" };
            b.pressed = [opened] { return *opened == "x1 2025-01-09"; };
            return b;
        } },
    { "Full search: an event",
        [] {
            auto host = std::make_shared<SearchHost>();
            Built b { host->window, host, [host] {
                         for (auto* row : host->view->findChildren<SuggestionRowButton*>()) {
                             // The sheet may hold other suggestion buttons; the one wanted
                             // contains an event row. The button is returned, not the event row
                             // inside it, because the button takes the focus.
                             if (row->isVisible() && row->findChild<EventRowView*>())
                                 return static_cast<QWidget*>(row);
                         }
                         return static_cast<QWidget*>(nullptr);
                     } };
            b.shows = { "Lunch at Rosa's", "5.00" };
            b.pressed = [host] {
                const auto& focus = host->navigator().pendingFocus();
                return focus && focus->eventID == "e1";
            };
            return b;
        } },
    { "Calendar: a day",
        [] {
            struct Days {
                PendingReplies<CalendarDTO> replies;
                QStringList picked;
            };
            auto days = std::make_shared<Days>();
            // The store gets a fixed current time, 20 March 2024, so the calendar shows the same
            // month whenever the test runs.
            auto* store = new CalendarStore(QStringLiteral("g1"), QStringLiteral("2024-03-15"), days->replies.fetch(),
                [] { return QDateTime(QDate(2024, 3, 20), QTime(12, 0)); });
            // Picking runs at once rather than after its press animation.
            auto now = [](std::chrono::milliseconds, QObject*, std::function<void()> action) { action(); };
            // The sheet is a window of its own, so it goes into `Built` directly and is not
            // wrapped by `windowOf`.
            auto sheet = std::shared_ptr<QWidget>(new CalendarSheet(
                store, [days](const QString& day) { days->picked << day; }, [] {}, nullptr, now));
            sheet->show();
            CalendarDTO march;
            march.view = "month";
            march.year = 2024;
            march.month = 3;
            march.baseCurrencyCode = "EUR";
            CalendarCellDTO day;
            day.key = "2024-03-01";
            day.balance = -42.5;
            day.count = 2;
            march.cells = { day };
            // Answers the first request the store made, so this can only come after the store and
            // sheet have been set up and have asked.
            days->replies.answer(0, march);
            auto* grid = sheet->findChild<CalendarGridView*>();
            // The days are painted, not widgets, so the grid itself takes the focus and the key.
            Built b { sheet, days, [grid] { return grid; } };
            // The focused day is found through the grid's own interface. It depends on where the
            // keyboard is, so the test asks for it only after giving the grid focus.
            b.accessible = [grid] {
                QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(grid);
                return cells ? cells->focusChild() : nullptr;
            };
            b.shows = { "1", "42.50" };
            // Comparing the whole list also catches a day that is picked twice.
            b.pressed = [days] { return days->picked == QStringList { "2024-03-01" }; };
            return b;
        } },
    { "Tag field: a selected tag",
        [] {
            TagDTO food;
            food.id = "t1";
            food.name = "Food";
            TagDTO fuel;
            fuel.id = "t2";
            fuel.name = "Fuel";
            auto* field = new TagField({ food, fuel }, { "t1", "t2" });
            // `value(0)` gives null for an empty list where `first()` would not be allowed, so the
            // test can keep polling. Nothing extra is kept, as the window owns the field and the
            // state is read from it.
            Built b { windowOf(field), {}, [field] { return field->selectedChips().value(0); } };
            b.shows = { "Food" };
            // Removed, and the keyboard moves on to the chip that took its place.
            b.pressed = [field] {
                // The size is checked before `first()` is called, because `first()` needs a list
                // that is not empty.
                return field->selected() == QSet<QString> { "t2" } && field->selectedChips().size() == 1
                    && field->selectedChips().first()->hasFocus();
            };
            return b;
        } },
    { "Tag field: a tag under Browse all tags",
        [] {
            TagDTO food;
            food.id = "t1";
            food.name = "Food";
            TagDTO fuel;
            fuel.id = "t2";
            fuel.name = "Fuel";
            TagDTO rent;
            rent.id = "t3";
            rent.name = "Rent";
            // Rent is already selected, which leaves Food and Fuel to browse. Adding Food must
            // leave exactly one chip there, Fuel, and the selection t1 and t3.
            auto* field = new TagField({ food, fuel, rent }, { "t3" });
            Built b { windowOf(field), {}, [field] { return field->browseChips().value(0); } };
            b.shows = { "Food" };
            // Added, and the keyboard moves on to the chip that took its place.
            b.pressed = [field] {
                return field->selected() == QSet<QString> { "t1", "t3" } && field->browseChips().size() == 1
                    && field->browseChips().first()->hasFocus();
            };
            return b;
        } },
};

/// "Overview: a top tag" -> "overview-a-top-tag".
QString slug(const char* kind)
{
    QString out;
    for (const QChar c : QString::fromUtf8(kind).toLower())
        out += c.isLetterOrNumber() ? c : QLatin1Char('-');
    // Splitting and joining collapses runs of hyphens: the colon and space in "Overview: a" first
    // become two, and the empty part between them is dropped.
    return out.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
}

// One test walks the whole table. A failed EXPECT lets the walk go on, while a failed ASSERT ends
// it and leaves the later rows untested, so ASSERT is kept for what the next steps dereference or
// depend on.
TEST(KeyboardRows, EveryRowTakesFocusReadsAsAButtonNamedByWhatItShowsAndSpacePressesIt)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.kind);
        // Lives for one pass of the loop, so each row's window and host are gone before the next
        // is built.
        Built b = c.build();
        b.window->show();
        // A widget reports having focus only when its window is the active one, so this has to
        // come before the focus checks.
        b.window->activateWindow();
        QApplication::processEvents();
        QWidget* row = nullptr;
        // The lambda stores the widget it finds, so once the wait succeeds `row` is set and can be
        // used below.
        ASSERT_TRUE(test::waitUntil([&] { return (row = b.row()) != nullptr; }));

        // Focus policies are bit sets; masking accepts a policy such as `StrongFocus`, which
        // includes Tab along with other ways in.
        EXPECT_EQ(row->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << "Tab reaches it";
        // As after a Tab: the ring shows; the row in view, in both appearances.
        row->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        row->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(row->hasFocus());
        // Goes all the way up, since a scroll area may sit inside another and each has to bring
        // the row into view.
        for (QWidget* w = row->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w))
                area->ensureWidgetVisible(row);
        }
        for (int i = 0; i < 5; ++i) // the rows built near the new view lay out
            QApplication::processEvents();
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            QApplication::processEvents();
            row->window()->grab().save(
                shots.dir().filePath(QStringLiteral("focused-%1-%2.png").arg(slug(c.kind), suffix)));
        }
        // Puts the appearance back, so the remaining checks and the next row start from Light.
        Screenshots::use(Appearance::Light);

        // Must follow `setFocus`, because the calendar's day is reached as the focused child of
        // its grid.
        QAccessibleInterface* accessible = b.accessible ? b.accessible() : QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        const QString name = accessible->text(QAccessible::Name);
        for (const QString& text : std::as_const(b.shows))
            EXPECT_TRUE(name.contains(text)) << name.toStdString() << " lacks " << text.toStdString();
        ASSERT_TRUE(accessible->actionInterface());
        EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        // Guards the check after the key: if this were already true, the wait below would pass
        // without Space having done anything.
        EXPECT_FALSE(b.pressed());
        QTest::keyClick(row, Qt::Key_Space);
        // Polled instead of checked once, as the effect may come only after a press animation or
        // further events.
        EXPECT_TRUE(test::waitUntil(b.pressed)) << "Space does what a click does";
    }
}

} // namespace
