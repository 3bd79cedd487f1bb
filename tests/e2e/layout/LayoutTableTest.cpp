// Every screen of the main window and the editor sheets, with the demo data,
// at the smallest window, the default one and a large one, in light and dark:
// no cut text, no overlaps, no stray horizontal scroll bars, readable text.
// The pictures land under <build>/tests/screenshots as <screen>-<size>-<appearance>.png.

#include "LayoutChecks.h"

#include "support/FloatingScrollBarStyle.h"
#include "support/Screenshots.h"
#include "support/ScrollMotion.h"
#include "support/SegmentClicks.h"
#include "support/e2e/SignedIn.h"

#include "core/charts/ChartsPeriod.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/TopEventGroups.h"
#include "core/events/EventsStore.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/models/AccountTagRequests.h"
#include "design/charts/ChartCard.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
#include "design/charts/ValueAxis.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/PlainButton.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/records/TagView.h"
#include "design/theme/CutText.h"
#include "design/theme/FigureFit.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/TopEventGroupRow.h"
#include "features/Converter/ConverterView.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TagCombinationsBanner.h"
#include "features/EventEditor/TagField.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Events/EventInspector.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/Events/FilterMenu.h"
#include "features/Events/FilterOptionToggle.h"
#include "features/Events/FilterPillsRow.h"
#include "features/Events/InspectorSheets.h"
#include "features/Groups/GroupsView.h"
#include "features/Info/ItemInfoSheet.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/Overview/AccountsCard.h"
#include "features/Overview/BudgetsCard.h"
#include "features/Overview/OverviewView.h"
#include "features/Overview/RecentCard.h"
#include "features/Overview/TagsCard.h"
#include "features/ReceiptScan/ReceiptSummaryView.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/UniversalSuggestions.h"
#include "features/Settings/SettingsView.h"
#include "shell/MenuCommands.h"
#include "shell/ProfilePopover.h"
#include "shell/RootView.h"
#include "shell/SessionBridge.h"
#include "shell/SessionTagIcons.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"
#include "support/WindowSearchField.h"

#include <QAbstractButton>
#include <QCategoryAxis>
#include <QChartView>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QUuid>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <tuple>

namespace pennafor {
namespace {

using testing::clickSegment;
using testing::LayoutChecks;
using testing::Screenshots;

// One named window size. The name goes into the picture file names and the failure traces, so it
// must be fit for a file name and differ from the others in its list, or a later picture
// overwrites an earlier one.
struct WindowSize {
    const char* name;
    QSize size;
};

// The order from narrow to wide is relied on: cutFiguresAcrossWidths sweeps from the first width
// to the last, and other tests take first() as the smallest window and at(1) as the default one.
const QList<WindowSize> kSizes { { "min", QSize(860, 520) }, { "default", QSize(1120, 700) },
    { "large", QSize(1600, 1000) } };

/// What `checks` finds wrong in `top` once its layout has settled, which takes a
/// few passes of the event loop (more on a busy machine): empty when nothing is
/// wrong, else what still was when the wait ran out.
QStringList settledFaults(const LayoutChecks& checks, QWidget* top)
{
    // Declared outside the polled lambda so that the last reading is still there when the wait
    // runs out. The wait's own result is dropped, since an empty list already says that it
    // succeeded.
    QStringList faults;
    (void)QTest::qWaitFor(
        [&] {
            // Each poll runs the whole inspection again, which itself processes pending events and
            // takes a new picture of the widget. A fault seen in an unfinished layout is thus
            // replaced by the next reading, not added to it.
            faults = checks.faults(top);
            return faults.isEmpty();
        },
        test::kWaitLimitMs);
    return faults;
}

/// The real inspector column and calendar, as the app installs them, while it lives.
class AppsInspector {
public:
    // The installed sheets are one setting shared by the whole process. The initialiser list reads
    // them before the body installs anything, so m_before holds what stood there earlier. Session
    // and navigator are borrowed and must outlive this object.
    AppsInspector(Session& session, Navigator* navigator)
        : m_before(EventsSheets::installed())
    {
        // The inspector and calendar go into a copy. m_before stays as it was, for the destructor
        // to put back.
        EventsSheets sheets = m_before;
        installInspectorAndCalendar(sheets, session, navigator);
        EventsSheets::install(sheets);
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests in the same process
    // don't meet sheets made for this test's session and navigator.
    ~AppsInspector() { EventsSheets::install(m_before); }
    // A copy would restore the earlier sheets at the end of its own life, while the first object's
    // user still counts on the app's.
    AppsInspector(const AppsInspector&) = delete;
    AppsInspector& operator=(const AppsInspector&) = delete;

private:
    // What was installed before this object. With two of them nested, the inner one puts back the
    // outer one's sheets, so they must end in the reverse order of their making.
    EventsSheets m_before;
};

/// Anna signed in with the demo "Household" active, the whole main window around her.
class LayoutTable : public e2e::ServiceTest {
protected:
    // Builds the signed-in world in the order its parts need: service, endpoints, sign-in page,
    // auth, session, then the adapters a window reads through. Returning early from SetUp doesn't
    // by itself keep gtest from running the test body, which is why the tests ask stopped() again
    // at their start.
    void SetUp() override
    {
        ServiceTest::SetUp();
        if (stopped())
            return;
        ASSERT_TRUE(shots.prepare());
        const Json seed = e2e::seedJson();
        // Written before the session is built and restored further down. The tests post their
        // budgets, tags and events to whatever group activeGroupID() then names, and count on its
        // demo data being there.
        QSettings().setValue(QStringLiteral("pennafor2.lastGroupID"), e2e::householdID(seed));
        APIClient& api = APIClient::shared();
        // The client is shared by the whole process, so it is pointed at this test's service
        // before anything below signs in or loads through it.
        api.setEndpoints(APIClient::Endpoints { service.origin(), tokenEndpoint(), Config::OIDC::clientID() });
        page = std::make_unique<e2e::HttpSignInPage>(QStringLiteral("anna@pennafor.test"), e2e::demoPassword(seed));
        // The page and the auth service need each other: the service is built with the page's
        // pointer, then the page is given the service with attach(). Both must be done before
        // signIn() is started below.
        auth = std::make_unique<AuthService>(page.get());
        page->attach(auth.get());
        invitations = std::make_unique<InvitationsStore>(api);
        session = std::make_unique<Session>(api, *auth, *invitations);
        // The tokens of the finished sign-in are stored first and the session restored afterwards,
        // so the session comes up from stored tokens as at an app start. With the two steps
        // swapped there would be nothing to restore from.
        e2e::storeTokens(e2e::finish(auth->signIn()));
        e2e::finish(e2e::restored(*session));
        ASSERT_EQ(session->state(), Session::State::SignedIn);
        // Being signed in doesn't mean that the group's data has come. The tests call first() on
        // accounts() and tags(), which is not allowed on an empty list, so the lists are waited
        // for here, and a timeout stops the test before its body runs.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !session->accounts().isEmpty() && !session->tags().isEmpty() && !session->members().isEmpty();
            },
            test::kWaitLimitMs));
        bridge = std::make_unique<SessionBridge>(*session);
        feed = std::make_unique<SessionFeedAdapter>(*session);
        // The environment gets plain pointers and owns nothing. The objects behind them belong to
        // the fixture and live until TearDown, after the windows that a test holds as local
        // variables are gone.
        env.session = bridge.get();
        env.navigator = &navigator;
        env.notifications = &notifications;
        env.search = &search;
        env.appSession = session.get();
        env.feedSession = feed.get();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the feed and the bridge refer to the session,
        // the session to the auth service and the invitations, and the auth service to the page.
        // The base class comes last, after the objects that talk to its service.
        feed.reset();
        bridge.reset();
        session.reset();
        invitations.reset();
        auth.reset();
        page.reset();
        ServiceTest::TearDown();
    }

    /// Checks `top` at every size in both appearances, after `settle` has let it load,
    /// and saves its pictures as `<screen>-<size>-<appearance>.png`; `arrange` readies
    /// it at each size once it has been resized (a scroll to what the pictures show).
    void checkEverywhere(const QString& screen, QWidget* top, const std::function<void(QWidget*)>& arrange,
        const LayoutChecks& checks, const std::function<void(const WindowSize&)>& extra = {},
        const QList<WindowSize>& sizes = kSizes)
    {
        // For each size the order is resize, wait, arrange, then per appearance switch, wait,
        // check, extra and picture. The arrangement is made once per size and has to survive the
        // switch from light to dark, since it isn't repeated between the two.
        for (const WindowSize& size : sizes) {
            // A child widget, or a window whose minimum and maximum size are equal, keeps its own
            // size. It is still checked once per entry of the list, so a fixed sheet gets its
            // pictures under all the size names with the same measures.
            if (top->isWindow() && top->minimumSize() != top->maximumSize())
                top->resize(size.size);
            // Gives the resize time to reach the layouts before arrange measures or scrolls. A
            // scroll position worked out from the old height would be off.
            QTest::qWait(60);
            arrange(top);
            for (Appearance appearance : testing::kLightAndDark) {
                // Switches the appearance of the whole application, not of this widget alone, and
                // returns the word that ends the file name.
                const QString suffix = Screenshots::use(appearance);
                QTest::qWait(60);
                // The trace names screen, size and appearance in every failure reported until the
                // end of this round, those raised inside extra included.
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(screen, QLatin1String(size.name), suffix).toStdString());
                // Polled until clean or timed out. The check is an EXPECT, so a faulty screen
                // still gets its picture below and the remaining sizes still run.
                const QStringList faults = settledFaults(checks, top);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
                // Runs in both appearances, after the fault check has let the layout settle and
                // before the picture, so a change made by extra would show in the picture. An
                // ASSERT inside it leaves just the callback, not the test.
                if (extra)
                    extra(size);
                top->grab().save(
                    shots.dir().filePath(QStringLiteral("%1-%2-%3.png").arg(screen, QLatin1String(size.name), suffix)));
            }
        }
        // The appearance outlives this call, so it is put back for whatever the test measures or
        // saves next.
        Screenshots::use(Appearance::Light);
    }

    /// `widget` as it stands, as `<stem>-light.png` and `<stem>-dark.png`; back in light after.
    void saveLightAndDark(QWidget* widget, const QString& stem)
    {
        // Doesn't resize or check anything: the caller must have settled the widget already.
        // Waiting 60 ms after the switch lets the new colours be painted before the grab.
        for (Appearance appearance : testing::kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            QTest::qWait(60);
            EXPECT_TRUE(widget->grab().save(shots.dir().filePath(QStringLiteral("%1-%2.png").arg(stem, suffix))));
        }
        Screenshots::use(Appearance::Light);
        // Lets the repaint in light go through, so a caller that measures right afterwards doesn't
        // do it in the middle of the switch.
        QTest::qWait(30);
    }

    // Where the pictures go. prepare() must have succeeded before dir() is used, which SetUp
    // asserts.
    Screenshots shots;
    std::unique_ptr<e2e::HttpSignInPage> page;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    // The one session of a test. The tests hand it by reference to editors, tag icons and sheets,
    // so none of those may still be in use when TearDown resets it.
    std::unique_ptr<Session> session;
    // Built after the sign-in is done and reset before the session it was made from; the same
    // holds for the feed below.
    std::unique_ptr<SessionBridge> bridge;
    std::unique_ptr<SessionFeedAdapter> feed;
    NoNotifications notifications;
    // Held by value, like the search model and the notifications. Since gtest makes a new fixture
    // object for each test, a section or an insight page opened in one test doesn't carry over to
    // the next.
    Navigator navigator;
    SearchModel search;
    // Filled at the end of SetUp. A window must not be built from it earlier, as its pointers come
    // from objects made there step by step.
    ShellEnvironment env;
};

/// The main window as the app builds it at its default size: the menu bar over
/// the root view with its sidebar.
struct AppWindow {
    // Members are initialised in the order they are declared, so the window exists when the menus
    // take its address. The root view starts without a parent.
    explicit AppWindow(const ShellEnvironment& env)
        : root(new RootView(env))
        , menus(&window, env)
    {
        // From here the window owns the root view and deletes it. That is why root is a plain
        // pointer that nobody else may delete.
        window.setCentralWidget(root);
        window.resize(1120, 700);
        window.show();
    }

    // Declared first and thus destroyed last: the menus, which hold the window's address, go
    // before it.
    QMainWindow window;
    RootView* root;
    MenuCommands menus;
};

/// The events table may scroll sideways: its columns need more than the window can give.
bool isEventsTableBar(const QScrollBar* bar)
{
    // A scroll bar isn't a direct child of its scroll area, since Qt puts it into a small
    // container widget. The search therefore climbs through all the ancestors and doesn't stop at
    // the parent.
    for (const QWidget* p = bar->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const EventsTable*>(p))
            return true;
    }
    // No events table above it: LayoutChecks then reports a horizontal bar as a fault.
    return false;
}

/// The first `count` rows a card's scroll area holds, looking through a lone row that holds rows of its own.
QList<QWidget*> firstRows(QWidget* content, int count)
{
    // Works on the content widget of a scroll area, not on the area itself. Without a layout there
    // are no rows to tell apart and the result is empty, so a caller that loops over it checks
    // nothing.
    QLayout* layout = content->layout();
    if (!layout)
        return {};
    // A lone item with a layout of its own is taken for a wrapper. With one wrapper holding five
    // rows and a count of 2, the result is the wrapper's first two rows. A single row that has a
    // layout is looked through in the same way, and its parts are returned in its place.
    if (layout->count() == 1) {
        if (QWidget* only = layout->itemAt(0)->widget(); only && only->layout())
            return firstRows(only, count);
    }
    QList<QWidget*> rows;
    for (int i = 0; i < layout->count() && rows.size() < count; ++i) {
        // Spacers and nested layouts have no widget and are passed over without using up the
        // count. isHidden() is true just for a widget hidden itself, so rows count even while one
        // of their parents isn't shown.
        if (QWidget* row = layout->itemAt(i)->widget(); row && !row->isHidden())
            rows << row;
    }
    return rows;
}

/// Lets a screen's requests land: until nothing shows progress.
void settle(QWidget* top)
{
    // The first pause gives the requests time to start and their spinners time to show. Without it
    // the wait below could find no spinner yet and end at once, before anything has loaded.
    QTest::qWait(300);
    // An EXPECT, so a screen that is still loading is reported but the caller goes on and shows
    // what the checks make of it. The spinners are searched again at each poll, because loading
    // can add or remove some.
    EXPECT_TRUE(QTest::qWaitFor(
        [top] {
            for (BusySpinner* spinner : top->findChildren<BusySpinner*>()) {
                if (spinner->isVisible())
                    return false;
            }
            return true;
        },
        test::kWaitLimitMs))
        << "still loading";
    // The spinner goes when the data is there. This pause leaves time for the rows made from it to
    // be laid out and painted.
    QTest::qWait(200);
}

/// Opens `menu`'s panel and waits until its window is on screen, then runs the
/// layouts it asked for while opening: what is measured next is what shows.
Popover* openedPopup(FilterMenu* menu)
{
    // The popup may not exist before this call, so it is asked for again at each poll below and
    // not kept from before the opening.
    menu->openPopup();
    const bool shown = QTest::qWaitFor(
        [menu] {
            Popover* popup = menu->popup();
            // isVisible() turns true as soon as show() is called, whereas being exposed is
            // reported by the platform's window system once the window is really on screen. Both
            // are needed before measuring or grabbing it.
            return popup && popup->isVisible() && popup->windowHandle() && popup->windowHandle()->isExposed();
        },
        test::kWaitLimitMs);
    // Callers compare the result with nullptr before using it, so a panel that doesn't open ends
    // the test with a clear failure.
    if (!shown)
        return nullptr;
    // Delivers just the queued layout requests, for all widgets, and leaves other events in the
    // queue. The panel is thus laid out in full without the event loop running on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return menu->popup();
}

/// Resizes the window `top` and waits until it has its new size, its layouts run.
bool resizedTo(QWidget* top, QSize size)
{
    // Returns false when the size isn't reached. A window whose minimum width is 900 and which is
    // asked for 860 stays at 900, so the wait runs its full time and the caller's ASSERT fails.
    top->resize(size);
    const bool resized = QTest::qWaitFor([top, size] { return top->size() == size; }, test::kWaitLimitMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return resized;
}

/// The events screen of `app`, its rows loaded.
EventsView* openedEvents(Navigator& navigator, AppWindow& app)
{
    // The screen is fetched after the settling, since the section change decides what
    // detailScreen() gives. The cast yields nullptr if another screen is up, so callers assert on
    // the result.
    navigator.setSection(AppSection::Events);
    settle(app.root);
    return qobject_cast<EventsView*>(app.root->detailScreen());
}

/// Figures on tiles (the charts' and Overview's figure tiles, the inspector's
/// history) drawn narrower than their text.
QStringList cutFigures(QWidget* screen)
{
    // Takes one reading without waiting, so the caller must have let the layout settle. A figure
    // counts as cut when the text it shows differs from its full text; one drawn whole in a
    // smaller font is accepted.
    QStringList cut;
    for (AmountButton* figure : screen->findChildren<AmountButton*>()) {
        // A figure is on a tile when its parent is a StatTile, or when its grandparent is the
        // eventOverview widget. Widgets found below the screen have a parent, so the first step up
        // is not null. Other figures are left out of this test.
        const bool onTile = qobject_cast<StatTile*>(figure->parentWidget())
            || figure->parentWidget()->parentWidget() == screen->findChild<QWidget*>(QStringLiteral("eventOverview"));
        if (!figure->isVisible() || !onTile)
            continue;
        // A figure shrinks to its least size before it is cut.
        if (figure->shownText() != figure->text())
            cut << QStringLiteral("%1 (shows %2 at %3)")
                       .arg(figure->text(), figure->shownText())
                       .arg(Typography::pixelSize(figure->shownFont()));
    }
    return cut;
}

/// Sweeps the window across its widths, `step` apart, and reports the figures cut at each.
QStringList cutFiguresAcrossWidths(QMainWindow& window, QWidget* screen, int step)
{
    QStringList cut;
    // Remembered so that the sweep leaves the window as it found it. Callers go on to the next
    // period or picture without resizing again.
    const QSize before = window.size();
    // The bounds are the smallest and the large window, 860 and 1600. With a step of 7 that makes
    // 106 widths, the last being 860 + 105 * 7 = 1595, so the upper bound itself is tried just
    // when the step divides the 740 between them.
    for (int width = kSizes.first().size.width(); width <= kSizes.last().size.width(); width += step) {
        // The height stays as it was. A figure that turns out cut is thus due to the width alone.
        window.resize(width, before.height());
        QTest::qWait(20);
        for (const QString& figure : cutFigures(screen))
            cut << QStringLiteral("%1 at %2").arg(figure).arg(width);
    }
    window.resize(before);
    QTest::qWait(20);
    return cut;
}

// One window passes through the sections in turn, as in use. checkEverywhere leaves it at the
// large size, so from the second section on a screen is first loaded large and then shrunk to the
// smallest window.
TEST_F(LayoutTable, EverySectionAtEverySizeInBothAppearances)
{
    if (stopped())
        return;
    AppWindow app(env);
    RootView& root = *app.root;
    LayoutChecks checks;
    checks.allowedHorizontal = isEventsTableBar;
    const QList<AppSection> sections { AppSection::Overview, AppSection::Events, AppSection::Charts,
        AppSection::Inventory, AppSection::Limits, AppSection::Notifications };
    for (AppSection section : sections) {
        navigator.setSection(section);
        // The section's data has to be in before the first check: an empty screen has little that
        // could be cut and would pass without saying much.
        settle(&root);
        const QString screen = AppSections::rawValue(section);
        checkEverywhere(
            screen, &app.window, [](QWidget*) {}, checks,
            [&](const WindowSize& size) {
                if (section == AppSection::Limits) {
                    // A budget card's info line wraps after its dates, never before a "·".
                    const auto cards = root.detailScreen()->findChildren<LimitCard*>();
                    // Without any card the loop below would check nothing and pass, so the demo
                    // budgets are required to be there.
                    EXPECT_FALSE(cards.isEmpty());
                    for (LimitCard* card : cards) {
                        const QStringList lines = card->infoLines();
                        SCOPED_TRACE(lines.join(u'|').toStdString());
                        for (const QString& line : lines)
                            EXPECT_FALSE(line.startsWith(QChar(0x00B7)));
                        if (lines.size() > 1) {
                            // Once the line has to wrap, the break must come right after the
                            // dates, so the first line equals them exactly. A card with room for
                            // all its information has one line and isn't held to this.
                            EXPECT_EQ(lines.first(), card->datesText());
                        }
                    }
                }
                // Leaves the callback for the other sections and for the smallest window, where
                // the board is allowed to scroll. What follows is run at 1120 and 1600 wide.
                if (section != AppSection::Overview || size.size.width() < 1120)
                    return;
                // From the default size on, the board fits the window and each card
                // shows its first rows and its footer whole.
                auto* board = root.detailScreen()->findChild<QScrollArea*>(QStringLiteral("overviewBoardArea"));
                ASSERT_NE(board, nullptr);
                // A scroll bar whose maximum is 0 has nothing to scroll: the content is no taller
                // than the viewport.
                EXPECT_EQ(board->verticalScrollBar()->maximum(), 0) << "the Overview scrolls as a whole";
                for (ChartCard* card : board->findChildren<ChartCard*>()) {
                    auto* area = card->findChild<QScrollArea*>();
                    // Cards without a scroll area, or with an empty one, have no rows that a
                    // viewport could cut.
                    if (!card->isVisible() || !area || !area->widget())
                        continue;
                    const QList<QWidget*> rows = firstRows(area->widget(), 2);
                    for (QWidget* row : rows) {
                        EXPECT_TRUE(LayoutChecks::wholeInViewport(row))
                            << "a first row of " << card->title().toStdString() << " is cut";
                    }
                    for (QAbstractButton* button : area->widget()->findChildren<QAbstractButton*>()) {
                        // The footer is searched in the scrolled content by its text, so a card
                        // without a "Show all" passes here with nothing checked.
                        if (button->isVisible() && button->text() == QLatin1String("Show all")) {
                            EXPECT_TRUE(LayoutChecks::wholeInViewport(button)) << "\"Show all\" is cut";
                        }
                    }
                }
            });
    }
}

// Long names are put in through the service and not set on the widgets, so they pass through the
// same loading and layout as real ones. The three cards must then still be equally wide, and the
// figures above them whole.
TEST_F(LayoutTable, OverviewsColumnsShareTheWidthWhateverTheNamesInThem)
{
    if (stopped())
        return;
    // A long budget name, account name and recent subject, as a user may type them.
    APIClient& api = APIClient::shared();
    // The group is an optional value, read without a check because SetUp has waited for the data
    // of an active group.
    const QString group = *session->activeGroupID();
    const TransactionAccountDTO account = session->accounts().first();
    const QDate today = QDate::currentDate();
    // A monthly budget of the whole group. Start and end are both the first of the current month,
    // and the empty account and tag lists leave it without a restriction to particular ones.
    const Json budget { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
        { "groupId", group.toStdString() }, { "name", "Trial budget with a rather long name" }, { "amountLimit", 400 },
        { "triggerPercentage", 80 },
        { "startDate", QDate(today.year(), today.month(), 1).toString(Qt::ISODate).toStdString() },
        { "endDate", QDate(today.year(), today.month(), 1).toString(Qt::ISODate).toStdString() }, { "scope", "group" },
        { "type", "monthly" }, { "transactionAccountIds", Json::array() }, { "tagIds", Json::array() } };
    e2e::finish(api.post<APIClient::Empty>(QStringLiteral("/groups/%1/limits").arg(group), budget));
    // The request replaces the account's record, so the fields that should stay, id, group and
    // description, are sent along with the new name.
    Json renamed { { "id", account.id.toStdString() }, { "groupId", group.toStdString() },
        { "name", "Everyday spending at the bank round the corner" },
        { "description", account.description.toStdString() } };
    // An account may have no currency of its own. The key is then left out of the request, as
    // there is no value to send.
    if (account.currencyId)
        renamed["currencyId"] = account.currencyId->toStdString();
    e2e::finish(api.sendPublic<APIClient::Empty, Json>(
        QStringLiteral("/groups/%1/transactionAccounts").arg(group), QByteArrayLiteral("PUT"), renamed));
    // Dated today, so that it stands among the most recent events and its long subject reaches the
    // recent card.
    const Json event { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
        { "groupId", group.toStdString() }, { "transactionAccountId", account.id.toStdString() },
        { "forDate", today.toString(Qt::ISODate).toStdString() },
        { "subject", "Weekly market stall with the long awning by the river" }, { "amount", -12.5 }, { "notes", "" },
        { "isHidden", false }, { "tags", Json::array() } };
    e2e::finish(api.post<APIClient::Empty>(QStringLiteral("/transactions"), event));
    // The session loaded its accounts in SetUp and still has the old name, so its group context is
    // loaded again. The coroutine takes the session as a parameter and captures nothing: captures
    // live in the lambda object, not in the coroutine's own frame.
    e2e::finish([](Session& s) -> QCoro::Task<bool> {
        co_await s.loadGroupContext();
        co_return true;
    }(*session));

    // Built after the reload, so the first layout already has the long names in it.
    AppWindow app(env);
    navigator.setSection(AppSection::Overview);
    settle(app.root);
    auto* overview = qobject_cast<OverviewView*>(app.root->detailScreen());
    ASSERT_NE(overview, nullptr);
    for (const WindowSize& size : kSizes) {
        if (size.size.width() < 1120)
            continue; // the narrowest window puts the last column under the others
        SCOPED_TRACE(size.name);
        app.window.resize(size.size);
        settle(app.root);
        // The cards are asked for again at each size and checked for null before their widths are
        // read.
        ASSERT_TRUE(overview->budgetsCard() && overview->tagsCard() && overview->recentCard());
        const int budgets = overview->budgetsCard()->width();
        const int tags = overview->tagsCard()->width();
        const int recent = overview->recentCard()->width();
        // One pixel of difference is allowed because widths are whole numbers: 1000 shared by
        // three columns gives 333, 333 and 334.
        EXPECT_LE(std::abs(budgets - tags), 1) << budgets << " beside " << tags;
        EXPECT_LE(std::abs(recent - tags), 1) << recent << " beside " << tags;
        saveLightAndDark(&app.window, QStringLiteral("overview-long-names-%1").arg(QLatin1String(size.name)));
    }
    // The figures strip over the board, from the narrowest window to the large one.
    const QStringList cut = cutFiguresAcrossWidths(app.window, overview, 7);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

// Filters by one tag through the menu as a user would, checks the screen and then the open menu at
// each size, and at the end takes the filter away to see the toolbar return to its first state.
TEST_F(LayoutTable, TheEventsScreenWithATagFilterAndTheTagMenu)
{
    if (stopped())
        return;
    SessionTagIcons tagIcons(*session); // as the app has them
    RootView root(env);
    root.resize(1120, 700);
    root.show();
    navigator.setSection(AppSection::Events);
    settle(&root);
    auto* events = qobject_cast<EventsView*>(root.detailScreen());
    ASSERT_NE(events, nullptr);
    FilterMenu* tags = events->tagsMenu();
    // Read before any filter at 1120 wide. The last check of this test compares with it, and must
    // first bring the window back to this width, as the labels depend on the room.
    const bool labelledBefore = tags->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;

    // A tag checked in the tag menu, as a user filters.
    ASSERT_NE(openedPopup(tags), nullptr);
    const auto options = tags->popup()->findChildren<FilterOptionToggle*>();
    ASSERT_FALSE(options.isEmpty());
    // Clicking an option changes the store's filter as in use. The popup is closed afterwards so
    // that it doesn't lie open while the screen behind it is checked.
    options.first()->click();
    tags->popup()->close();
    settle(&root);
    // Proof that the click took effect. Without a filter there would be no pill, and the checks of
    // the pills row would fail for a less clear reason.
    ASSERT_TRUE(events->store().hasFilters());

    LayoutChecks checks;
    checks.allowedHorizontal = isEventsTableBar;
    checkEverywhere(
        QStringLiteral("events-filtered"), &root, [](QWidget*) {}, checks,
        [&](const WindowSize& size) {
            // The pills show whole at their own height above the table.
            auto* row = qobject_cast<FilterPillsRow*>(events->pillsRow());
            ASSERT_NE(row, nullptr);
            ASSERT_TRUE(row->isVisible());
            const auto pills = row->findChildren<FilterPill*>();
            // One tag was checked, so there must be exactly one pill. A second one would mean that
            // a filter was left over or shown twice.
            ASSERT_EQ(pills.size(), 1);
            EXPECT_EQ(pills.first()->height(), pills.first()->sizeHint().height());
            // wholeInViewport looks for the nearest scroll area above the pill and answers true if
            // there is none, so this holds for a row with or without scrolling.
            EXPECT_TRUE(LayoutChecks::wholeInViewport(pills.first()));
            EXPECT_GE(row->height(), pills.first()->height());
            // A wide window keeps the toolbar's labels with the filter on.
            if (size.size.width() >= 1600) {
                EXPECT_EQ(tags->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            }
        });

    // The tag menu at every size: every row whole, each tag's name where the others' start.
    for (const WindowSize& size : kSizes) {
        ASSERT_TRUE(resizedTo(&root, size.size));
        for (Appearance appearance : testing::kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(size.name), suffix).toStdString());
            // Opened anew for each appearance and closed at the end of the round, so that it is
            // placed for the current window size and built with the current colours.
            QFrame* popup = openedPopup(tags);
            ASSERT_NE(popup, nullptr);
            const QStringList faults = settledFaults(checks, popup);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            // Collects where each tag's name begins, in the popup's coordinates. A set keeps equal
            // values once, so names in line leave exactly one entry.
            QSet<int> nameLefts;
            bool iconless = false;
            for (FilterOptionToggle* option : popup->findChildren<FilterOptionToggle*>()) {
                TagView* chip = option->tagView();
                ASSERT_NE(chip, nullptr);
                iconless = iconless || !chip->icon();
                // With an icon, the name starts optionIconRoom() to the right of the chip's left
                // side; without one, at that side itself. With a room of 18, a chip with an icon
                // at 20 and one without at 38 both give 38, so the names are in line although the
                // chips are not.
                const qreal inChip = chip->icon() ? TagView::optionIconRoom() : 0;
                nameLefts.insert(chip->mapTo(popup, QPoint(0, 0)).x() + int(inChip));
            }
            // Together with the check after it, this makes sure that tags of both kinds are in the
            // menu. With one kind alone the names would line up in any case.
            EXPECT_TRUE(iconless) << "the demo has a tag without an icon";
            const auto chips = popup->findChildren<TagView*>();
            EXPECT_TRUE(std::any_of(chips.cbegin(), chips.cend(), [](const TagView* chip) { return chip->icon(); }))
                << "the demo's tags have icons";
            EXPECT_EQ(nameLefts.size(), 1) << "tag names start at different places";
            popup->grab().save(shots.dir().filePath(
                QStringLiteral("events-tag-menu-%1-%2.png").arg(QLatin1String(size.name), suffix)));
            popup->close();
        }
    }
    Screenshots::use(Appearance::Light);

    // The filter gone, the toolbar is as it was before it.
    events->store().clearFilters();
    // The menu loop ended at the large size. The toolbar is compared at the width at which
    // labelledBefore was read, after the screen has loaded its unfiltered rows.
    settle(&root);
    ASSERT_TRUE(resizedTo(&root, QSize(1120, 700)));
    EXPECT_EQ(tags->toolButtonStyle() == Qt::ToolButtonTextBesideIcon, labelledBefore);
}

/// The smallest window, the default one and a wide one.
const QList<WindowSize> kSmallestDefaultAndWide { { "min", QSize(860, 520) }, { "default", QSize(1120, 700) },
    { "wide", QSize(1580, 940) } };

// For several window widths, measures the sidebar, makes a toolbar button appear and go again, and
// measures after each step. The sidebar must keep its width to the pixel both times.
TEST_F(LayoutTable, TheSidebarKeepsItsWidthAsTheEventsToolbarGainsButtons)
{
    if (stopped())
        return;
    SessionTagIcons tagIcons(*session); // as the app has them
    // Made before the window, so the sheets are installed when the events screen is built, and
    // destroyed after it, since locals go in reverse order.
    const AppsInspector inspectorAsTheAppHasIt(*session, &navigator);
    AppWindow app(env);
    EventsView* events = openedEvents(navigator, app);
    ASSERT_NE(events, nullptr);
    EventsStore& store = events->store();
    QWidget* sidebar = app.root->findChild<QWidget*>(QStringLiteral("sidebarColumn"));
    // Both buttons are found by object name from the start. A hidden widget is still a child, so
    // they are there before a filter or a jump shows them.
    auto* clear = events->findChild<QToolButton*>(QStringLiteral("clearFilters"));
    auto* back = events->findChild<QToolButton*>(QStringLiteral("returnToNewest"));
    ASSERT_TRUE(sidebar && clear && back);
    // front() on an empty container is undefined behaviour, and the day to jump to is derived from
    // the newest section below.
    ASSERT_FALSE(store.sections().empty());
    // A day among the older events, to jump to: newer ones then wait above it.
    const QString olderDay
        = QDate::fromString(store.sections().front().day, Qt::ISODate).addDays(-40).toString(Qt::ISODate);
    QWidget* bar = events->toolbar();
    // True when each visible button directly in the bar ends inside it and has at least its hinted
    // width. right() is the last pixel: in a bar 500 wide, a button 40 wide at 460 ends at 499 and
    // fits, while at 461 it ends at 500 and doesn't.
    const auto barFits = [&] {
        for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->isVisible()
                && (QRect(button->mapTo(bar, QPoint(0, 0)), button->size()).right() >= bar->width()
                    || button->width() < button->sizeHint().width()))
                return false;
        }
        return true;
    };
    // One way in which the toolbar gains a button: how to bring it about, how to undo it and which
    // button tells that it has happened. remove must restore the state before add, because the
    // next gain starts from there.
    struct Gain {
        const char* what;
        QToolButton* button;
        std::function<void()> add;
        std::function<void()> remove;
    };
    // The lambdas hold references to the test's locals, so the list may not outlive this scope.
    // After a jump it is the screen's refresh that brings back the newest events and with them
    // hides the button.
    const Gain gains[] = {
        { "a tag filter", clear, [&] { store.setTagFilter({ session->tags().first().id }); },
            [&] { store.clearFilters(); } },
        { "a jump back", back, [&] { test::awaitVoid(store.jump(olderDay)); }, [&] { events->refresh(); } },
    };
    for (const int width : { 860, 1000, 1120, 1280, 1580 }) {
        app.window.resize(width, 700);
        settle(app.root);
        // The toolbar may need several passes after a resize. Taking the sidebar's width earlier
        // could record a passing value and make the comparisons below fail or pass by chance.
        ASSERT_TRUE(QTest::qWaitFor(barFits, test::kWaitLimitMs));
        // The sidebar's width without any extra button. It is taken again for each window width,
        // as the sidebar isn't required to be the same at all of them.
        const int wide = sidebar->width();
        for (const Gain& gain : gains) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 wide").arg(QLatin1String(gain.what)).arg(width).toStdString());
            gain.add();
            settle(app.root);
            // Waits for both the new button and a bar that fits it. The button alone could be
            // visible while the bar is still being laid out around it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return gain.button->isVisible() && barFits(); }, test::kWaitLimitMs));
            EXPECT_EQ(sidebar->width(), wide) << "the sidebar gave way to the toolbar";
            gain.remove();
            settle(app.root);
            // Hidden again and laid out: just then is the toolbar back in the state that the next
            // gain counts on.
            ASSERT_TRUE(QTest::qWaitFor([&] { return gain.button->isHidden() && barFits(); }, test::kWaitLimitMs));
            EXPECT_EQ(sidebar->width(), wide);
        }
    }

    // Both buttons at once, one event in the inspector: at the smallest window, the default and a wide one.
    store.setTagFilter({ session->tags().first().id });
    settle(app.root);
    test::awaitVoid(store.jump(olderDay));
    settle(app.root);
    ASSERT_TRUE(clear->isVisible() || clear->isVisibleTo(bar));
    ASSERT_TRUE(back->isVisibleTo(bar));
    // The row after the first one. If it isn't an event there is nothing to select, and the screen
    // is checked with the inspector as it stands.
    const EventsStore::TableRow first = store.tableRow(1);
    if (first.kind == EventsStore::TableRow::Kind::Event) {
        events->setSelection({ store.eventAt(first.slot).id });
        settle(app.root);
    }
    LayoutChecks checks;
    checks.allowedHorizontal = isEventsTableBar;
    checkEverywhere(
        QStringLiteral("events-toolbar-gained"), &app.window, [](QWidget*) {}, checks,
        [&](const WindowSize&) { EXPECT_TRUE(barFits()); }, kSmallestDefaultAndWide);
}

// Takes the two line charts of the Charts screen in turn, scrolls each into view and checks its
// axis labels along with the usual faults. A year is chosen and a tag selected first, since the
// second chart belongs to the tag's drill-down.
TEST_F(LayoutTable, TheLineChartsValueAxesFromTheSmallestToAWideWindow)
{
    if (stopped())
        return;
    AppWindow app(env);
    navigator.setSection(AppSection::Charts);
    settle(app.root);
    auto* charts = qobject_cast<ChartsView*>(app.root->detailScreen());
    ASSERT_NE(charts, nullptr);
    // clickSegment tells whether the segment was there to be clicked, so a renamed period stops
    // the test here and doesn't let it go on with the wrong one.
    ASSERT_TRUE(clickSegment(charts->commandBar()->periodPicker(), ChartsPeriod::title(ChartsPeriod::Preset::Year)));
    settle(app.root);
    // The breakdown is asserted to have entries because first() is called on it in the next step.
    ASSERT_TRUE(charts->store().overview() && !charts->store().overview()->tagBreakdown.isEmpty());
    charts->selectTag(charts->store().overview()->tagBreakdown.first().tagId);
    settle(app.root);
    LayoutChecks checks;
    // A year's heat map scrolls sideways within its card.
    checks.allowedHorizontal = [](const QScrollBar* bar) {
        // Looks for the heat map's scroller by object name among all the ancestors, as the bar is
        // not its direct child. Horizontal bars elsewhere on the screen remain faults.
        for (const QWidget* p = bar->parentWidget(); p; p = p->parentWidget()) {
            if (p->objectName() == QLatin1String("heatmapScroller"))
                return true;
        }
        return false;
    };
    // The cumulative balance, then the tag's daily line below it, each in view.
    // The line in the tag's drill-down, or the other one.
    const auto lineOf = [charts](bool inDrilldown) -> BalanceLineChart* {
        auto* drilldown = charts->findChild<QWidget*>(QStringLiteral("tagDrilldown"));
        for (BalanceLineChart* line : charts->findChildren<BalanceLineChart*>()) {
            // Without a drill-down the left side is false for every line: asked for the other line
            // this gives the first one found, asked for the drill-down's line it gives nullptr.
            // The search is made anew at each call, so no pointer to a replaced chart is kept.
            if ((drilldown && drilldown->isAncestorOf(line)) == inDrilldown)
                return line;
        }
        return nullptr;
    };
    for (const auto& [name, anchor, section] :
        { std::tuple { "charts-cumulative", ChartsCommandBar::Anchor::Cashflow, false },
            std::tuple { "charts-daily-line", ChartsCommandBar::Anchor::Categories, true } }) {
        // Anchor and section are copied into the callbacks under their own names, since before
        // C++20 a lambda could not capture a structured binding directly.
        checkEverywhere(
            QString::fromLatin1(name), &app.window,
            [&, anchor = anchor, section = section](QWidget*) {
                // The jump is an animation. It must have stopped before the bar is moved by hand
                // below, or its next step would overwrite that position.
                charts->jumpTo(anchor);
                ASSERT_NE(charts->scrollMotion(), nullptr);
                EXPECT_TRUE(
                    QTest::qWaitFor([charts] { return charts->scrollMotion()->state() == QAbstractAnimation::Stopped; },
                        test::kWaitLimitMs));
                BalanceLineChart* line = lineOf(section);
                ASSERT_TRUE(line);
                // On to the line's foot, as a user's scroll would (ending the jump).
                QScrollArea* area = charts->scrollArea();
                // The bottom of the chart in the coordinates of the scrolled content, which are
                // the ones the bar's value is counted in.
                const int foot = line->mapTo(area->widget(), QPoint(0, line->height())).y();
                QScrollBar* bar = area->verticalScrollBar();
                // Brings the chart's foot 12 pixels above the viewport's bottom but doesn't scroll
                // back up. With the foot at 900 and a viewport of 600 the target is 312; a bar
                // already at 400 stays there.
                bar->setSliderPosition(std::max(bar->value(), foot + 12 - area->viewport()->height()));
                // Sets the bar's value from the slider position and emits actionTriggered, as a
                // drag does. A plain setValue wouldn't emit that signal.
                bar->triggerAction(QAbstractSlider::SliderMove);
            },
            checks,
            [&, section = section](const WindowSize&) {
                // The value axis reads as the bars' do: round ticks in their
                // own unit, no long raw figure.
                BalanceLineChart* line = lineOf(section);
                ASSERT_TRUE(line);
                const auto axes = line->findChild<QChartView*>()->chart()->axes(Qt::Vertical);
                ASSERT_EQ(axes.size(), 1);
                // A category axis has its labels as given texts, each tied to an end value, so
                // text and value can be compared below. Another kind of axis gives nullptr here
                // and stops the callback.
                auto* axis = qobject_cast<QCategoryAxis*>(axes.first());
                ASSERT_TRUE(axis);
                const QStringList texts = axis->categoriesLabels();
                EXPECT_GE(texts.size(), 2);
                for (const QString& text : texts) {
                    // Each label must be what tickText makes of the value it stands at, which ties
                    // the text to its place on the axis and to the common way of writing ticks.
                    EXPECT_EQ(text, ValueAxis::tickText(axis->endValue(text)));
                    // Five characters leave room for a shortened figure. A raw one such as 125000
                    // has six and fails.
                    EXPECT_LE(text.size(), 5) << text.toStdString();
                }
            },
            kSmallestDefaultAndWide);
    }
}

/// A figure tile's title cut short at the window's default size.
QStringList cutTileTitles(QWidget* screen)
{
    // Stricter than LayoutChecks, which lets a label shrink to its minimum size hint if it elides
    // on purpose. Here a title narrower than its full hint counts as cut, elided or not.
    QStringList cut;
    for (StatTile* tile : screen->findChildren<StatTile*>()) {
        if (!tile->isVisible())
            continue;
        for (QLabel* label : tile->findChildren<QLabel*>()) {
            // The title is told from the tile's other labels by its text, which the tile shows in
            // capitals, hence the comparison with the upper-case form of its data.
            if (label->text() == tile->data().label.toUpper() && label->sizeHint().width() > label->width())
                cut << QStringLiteral("%1 (%2 of %3)")
                           .arg(label->text())
                           .arg(label->width())
                           .arg(label->sizeHint().width());
        }
    }
    return cut;
}

TEST_F(LayoutTable, ChartsInEveryPeriodWithADrilldownAndTheInsightPages)
{
    if (stopped())
        return;
    AppWindow app(env);
    navigator.setSection(AppSection::Charts);
    settle(app.root);
    auto* charts = qobject_cast<ChartsView*>(app.root->detailScreen());
    ASSERT_NE(charts, nullptr);
    // allowedHorizontal stays at its default, which accepts no bar: in this test every horizontal
    // scroll bar that shows is a fault.
    LayoutChecks checks;

    // Every period at the default size: the figures' titles show whole.
    for (const auto preset : ChartsPeriod::allPresets) {
        if (preset == ChartsPeriod::Preset::Custom)
            continue;
        SCOPED_TRACE(ChartsPeriod::rawValue(preset).toStdString());
        ASSERT_TRUE(clickSegment(charts->commandBar()->periodPicker(), ChartsPeriod::title(preset)));
        settle(app.root);
        // Compares the picker's own value with the period asked for, so that the figures below are
        // known to belong to it.
        EXPECT_EQ(charts->commandBar()->periodPicker()->value().toString(), ChartsPeriod::rawValue(preset));
        const QStringList cut = cutTileTitles(charts);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
        saveLightAndDark(&app.window, QStringLiteral("charts-period-%1-default").arg(ChartsPeriod::rawValue(preset)));
        // From the narrowest window to the large one, the tiles' figures show whole.
        const QStringList cutFigures = cutFiguresAcrossWidths(app.window, charts, 7);
        EXPECT_TRUE(cutFigures.isEmpty()) << cutFigures.join(u'\n').toStdString();
    }

    // The command bar at every size: the refresh indicator, "Jump to" and
    // "Export" at the row's trailing edge, the period label whole; one row from
    // the width its controls need side by side.
    ChartsCommandBar* bar = charts->commandBar();
    auto* exporting = bar->findChild<QWidget*>(QStringLiteral("exportMenu"));
    auto* periodLabel = bar->findChild<PlainButton*>(QStringLiteral("periodLabel"));
    ASSERT_TRUE(exporting && periodLabel);
    // The narrowest window at which the bar needs one row, worked out from its current items.
    // Starting one spacing short makes up for the one added after the last item: items of 100, 80
    // and 60 with a spacing of 8 and margins of 14 give 28 - 8 + 108 + 88 + 68 = 284.
    const auto oneRowWindow = [&] {
        QLayout* flow = bar->layout();
        int oneRow = flow->contentsMargins().left() + flow->contentsMargins().right() - flow->spacing();
        for (int i = 0; i < flow->count(); ++i) {
            // Items that are empty, such as hidden widgets, take no room in the row and get no
            // spacing either.
            if (!flow->itemAt(i)->isEmpty())
                oneRow += flow->itemAt(i)->sizeHint().width() + flow->spacing();
        }
        // Turns the bar's width into a window's by adding what the window needs beside the bar.
        // With a window of 1120, a bar of 880 and a row of 700 the result is 940.
        return oneRow + app.window.width() - bar->width();
    };
    // right() is the last pixel covered. With a trailing margin of 14 in a bar 880 wide it must be
    // 865, which is why the comparisons subtract a further 1.
    const auto exportingRight = [&] { return QRect(exporting->mapTo(bar, QPoint(0, 0)), exporting->size()).right(); };
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        app.window.resize(size.size);
        // The bar settles over a few passes of the event loop.
        (void)QTest::qWaitFor(
            [&] {
                // A window doesn't get narrower than its minimum width, so the larger of the two
                // values is waited for. The height test works both ways: one row of 42 where there
                // is room for it, and more than that where there isn't.
                return app.window.width() == std::max(size.size.width(), app.window.minimumWidth())
                    && (bar->height() == 42) == (app.window.width() >= oneRowWindow())
                    && exportingRight() == bar->width() - 14 - 1
                    && periodLabel->shownText() == charts->choices().period().label();
            },
            test::kWaitLimitMs);
        std::cout << "The Charts command bar is one row from a window " << oneRowWindow() << " wide (" << size.name
                  << ": " << app.window.width() << ")\n";
        // The same conditions as in the wait, stated one by one, so that after a timeout the
        // failure shows which of them didn't hold. The threshold is worked out anew each time from
        // the current hints.
        EXPECT_EQ(bar->height() == 42, app.window.width() >= oneRowWindow());
        EXPECT_EQ(exportingRight(), bar->width() - 14 - 1);
        EXPECT_EQ(periodLabel->shownText(), charts->choices().period().label());
    }
    app.window.resize(1120, 700);

    // The month's first tag drilled into, scrolled to as a click on it does.
    ASSERT_TRUE(clickSegment(charts->commandBar()->periodPicker(), ChartsPeriod::title(ChartsPeriod::Preset::Month)));
    settle(app.root);
    ASSERT_TRUE(charts->store().overview() && !charts->store().overview()->tagBreakdown.isEmpty());
    charts->selectTag(charts->store().overview()->tagBreakdown.first().tagId);
    settle(app.root);
    // Asserted before the sizes are gone through: without the drill-down, the pictures and checks
    // below would be of the plain charts.
    ASSERT_NE(charts->findChild<QWidget*>(QStringLiteral("tagDrilldown")), nullptr);
    // The jump eases over a while: the checks and the pictures wait for its end.
    checkEverywhere(
        QStringLiteral("charts-drilldown"), &app.window,
        [charts](QWidget*) {
            // Repeated at each size, since a resize changes the heights above the section and with
            // them the position to scroll to.
            charts->jumpTo(ChartsCommandBar::Anchor::Categories);
            ASSERT_NE(charts->scrollMotion(), nullptr);
            EXPECT_TRUE(
                QTest::qWaitFor([charts] { return charts->scrollMotion()->state() == QAbstractAnimation::Stopped; },
                    test::kWaitLimitMs));
        },
        checks);

    // A tag's and an account's own pages.
    navigator.openTagInsights(charts->store().overview()->tagBreakdown.first().tagId);
    settle(app.root);
    // The navigator's request must have led to a page. Otherwise the screen behind it would be
    // checked and saved under the page's name.
    ASSERT_NE(app.root->insightPage(), nullptr);
    checkEverywhere(
        QStringLiteral("insights-tag"), &app.window, [](QWidget*) {}, checks);
    navigator.openAccountInsights(session->accounts().first().id);
    settle(app.root);
    checkEverywhere(
        QStringLiteral("insights-account"), &app.window, [](QWidget*) {}, checks);
}

// Compares pictures of the window with and without the suggestions, pixel by pixel. Most of the
// steps below serve to make two grabs comparable: the window has to be at rest, and between the
// pair nothing but the panel may change.
TEST_F(LayoutTable, TheSearchSuggestionsHangUnderTheFieldWithTheWindowInViewAroundThem)
{
    if (stopped())
        return;
    // The search gets its session and group before the root view is built, so the field is ready
    // to search when the first key arrives.
    search.setSession(bridge.get());
    search.configure(session->activeGroupID(), true);
    UniversalSuggestions::install([this] { return env; });
    RootView root(env);
    root.show();
    navigator.setSection(AppSection::Events);
    settle(&root);
    auto* field = root.findChild<WindowSearchField*>();
    ASSERT_NE(field, nullptr);
    root.activateWindow();
    // Keyboard focus goes to a widget in the active window. Without this wait setFocus() might not
    // take effect and the suggestions might stay away.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root, test::kWaitLimitMs));
    for (const WindowSize& size : kSizes) {
        root.resize(size.size);
        QTest::qWait(60);
        for (Appearance appearance : testing::kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(size.name), suffix).toStdString());
            field->setFocus();
            // Removes what the previous round typed. Typing the same letters again is then a
            // change of the text, which brings the suggestions back.
            field->clear();
            // The window at rest before the suggestions come: the clear button
            // faded out, the last round's suggestions hidden, and the new size laid
            // out (two pictures in a row alike).
            QImage before;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // In the first round the panel may not exist yet, so a null result counts as
                    // not shown.
                    const auto* shown = root.findChild<SuggestionsPanel*>(QStringLiteral("suggestionsPanel"));
                    if (!testing::lineEditsSettled(&root) || (shown && shown->isVisible()))
                        return false;
                    // Each poll compares with the picture of the poll before. The first one is
                    // compared with an empty image and can't match, so at least two equal pictures
                    // are needed to go on.
                    const QImage again = root.grab().toImage();
                    const bool still = again == before;
                    before = again;
                    return still;
                },
                test::kWaitLimitMs));
            QTest::keyClicks(field, QStringLiteral("gr"));
            auto* panel = root.findChild<SuggestionsPanel*>(QStringLiteral("suggestionsPanel"));
            ASSERT_NE(panel, nullptr);
            // Waiting for more than 100 pixels of height passes over a panel that is already
            // visible but doesn't have its rows yet. Its geometry and the picture are taken from
            // the filled state.
            ASSERT_TRUE(
                QTest::qWaitFor([panel] { return panel->isVisible() && panel->height() > 100; }, test::kWaitLimitMs));
            // The field's clear button fades in with the first character.
            EXPECT_TRUE(QTest::qWaitFor([&root] { return testing::lineEditsSettled(&root); }, test::kWaitLimitMs));
            const QImage shot = root.grab().toImage();
            shot.save(shots.dir().filePath(
                QStringLiteral("search-suggestions-%1-%2.png").arg(QLatin1String(size.name), suffix)));
            // The panel hangs 4 below the field, 8 in from each side of the window.
            const QRect panelRect = panel->geometry();
            const QRect fieldRect(field->mapTo(&root, QPoint(0, 0)), field->size());
            // bottom() is the field's last row of pixels, so one is added to get below it and 4
            // more for the gap. A field at 10 that is 28 high has its bottom at 37, and the panel
            // starts at 42.
            EXPECT_EQ(panelRect.top(), fieldRect.bottom() + 1 + 4);
            EXPECT_EQ(panelRect.left(), 8);
            // At a window width of 860 this is 844. The lower bound of 460 takes effect just in
            // windows narrower than 476.
            EXPECT_EQ(panelRect.width(), std::max(root.width() - 16, 460));
            // Under it, past the soft shadow it casts, the window shows down to its
            // bottom as it does without the panel: nothing is blanked. The picture
            // without it is taken at once, the event loop standing still in between,
            // so what a late reply (a photo, say) changes meanwhile is not held against it.
            panel->hide();
            // grab() paints the window directly, without going through the event loop. Hiding,
            // grabbing and showing again follow one another with no reply or timer handled in
            // between.
            const QImage without = root.grab().toImage();
            panel->show();
            const QPoint inShadow(panelRect.center().x(), panelRect.bottom() + 3);
            EXPECT_NE(shot.pixel(inShadow), without.pixel(inShadow)) << "a shadow under the panel";
            // The first row below the reach of the shadow, from which the two pictures have to
            // agree.
            const int pastShadow = panelRect.bottom() + 1 + Popover::kShadow;
            int differ = 0;
            for (int y = pastShadow; y < root.height(); ++y)
                for (int x = 0; x < root.width(); ++x)
                    differ += shot.pixel(x, y) != without.pixel(x, y);
            EXPECT_EQ(differ, 0) << "the window changed under the suggestions";
            // The sidebar's rows are there beside the panel, under its shadow, not one blank colour.
            QSet<QRgb> colours;
            for (int y = panelRect.top(); y <= panelRect.bottom(); ++y)
                for (int x = 0; x < panelRect.left(); ++x)
                    colours.insert(shot.pixel(x, y));
            EXPECT_GT(colours.size(), 1) << "the sidebar is blanked beside the suggestions";
            // The next round begins by waiting for the panel to be gone, so it is put away here.
            field->hideSuggestions();
        }
        Screenshots::use(Appearance::Light);
    }
}

// Goes through the editor's states one after the other: as opened, with the details in view, with
// floating scroll bars, and with tag results open. Each state builds on the one before, so the
// steps can't be reordered freely.
TEST_F(LayoutTable, TheEventEditorWithItsDetailsAndTagResults)
{
    if (stopped())
        return;
    QWidget host;
    host.resize(1120, 700);
    host.show();
    // The host is the parent, so a test that ends early at an ASSERT doesn't leak the editor.
    auto* editor = new EventEditorView(*session,
        EventEditorTarget::create(session->activeGroupID().value_or(QString()), session->accounts().first().id), {},
        &host);
    editor->show();
    settle(editor);
    for (QAbstractButton* button : editor->findChildren<QAbstractButton*>()) {
        // Clicks the visible button alone and stops there. A second click on a button of that text
        // could undo the first.
        if (button->text() == QLatin1String("More details") && button->isVisible()) {
            button->click();
            break;
        }
    }
    LayoutChecks checks;
    checkEverywhere(
        QStringLiteral("event-editor"), editor, [](QWidget*) {}, checks);
    // The details at the foot of the form, scrolled into view.
    for (QScrollArea* area : editor->findChildren<QScrollArea*>()) {
        // Every visible area is moved to its end. The empty arrange callback below leaves the
        // scroll position alone as the sizes change.
        if (area->isVisible())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    checkEverywhere(
        QStringLiteral("event-editor-details"), editor, [](QWidget*) {}, checks);

    // Styles whose scroll bars float over the content (transient, and wide here)
    // must still leave the form's right edge clear of the bar.
    testing::FloatingScrollBarStyle overlay;
    for (QScrollArea* area : editor->findChildren<QScrollArea*>()) {
        if (!area->isVisible() || !area->widget())
            continue;
        // A style set on a widget doesn't pass to its children, so the bar gets it separately.
        // Neither call takes ownership of the style, which therefore has to outlive its use here.
        area->setStyle(&overlay);
        area->verticalScrollBar()->setStyle(&overlay);
        QTest::qWait(60);
        // The new style can change the scroll range, so the area is moved to its end again before
        // the positions are read.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTest::qWait(30);
        // Bar and page are both mapped into the area's coordinates, otherwise their left and right
        // sides couldn't be compared.
        const QRect bar(area->verticalScrollBar()->mapTo(area, QPoint(0, 0)), area->verticalScrollBar()->size());
        const QRect page(area->widget()->mapTo(area, QPoint(0, 0)), area->widget()->size());
        ASSERT_TRUE(area->verticalScrollBar()->isVisible());
        // The page's last column must come before the bar's first one: with the bar starting at
        // 500, the page may reach 499.
        EXPECT_LE(page.right(), bar.left() - 1) << "the form runs under the scroll bar";
    }
    saveLightAndDark(editor, QStringLiteral("event-editor-details-overlay-scroll-bar"));

    // Three results, the create row and the kind picker, each whole.
    TagField* tags = editor->findChild<TagField*>();
    ASSERT_NE(tags, nullptr);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, test::kWaitLimitMs));
    tags->searchField()->setFocus();
    QTest::keyClicks(tags->searchField(), QStringLiteral("Rest"));
    ASSERT_TRUE(tags->resultsShown());
    // The results must hold several rows, or the check of the list would say little about how its
    // rows stand together.
    EXPECT_GE(tags->resultRows().size(), 3);
    // The list itself is the top here. Faults are looked for among the widgets inside it, and
    // clipping is followed no further up than to the list.
    const QStringList faults = settledFaults(checks, tags->resultsList());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    saveLightAndDark(editor, QStringLiteral("event-editor-tag-results"));
    // Deleted while the floating style still exists. Locals are destroyed in reverse order, so the
    // host, declared first, would delete the editor after the style that its scroll bars use is
    // gone.
    delete editor;
}

/// A sheet, and what to type into its tag field to open the results under it.
struct SheetCase {
    // Used for the trace and as the stem of the picture names, so it must differ from those of the
    // other tests.
    const char* screen;
    // Makes the sheet as a child of the given host and hands it to the caller, who deletes it.
    std::function<QWidget*(Session&, QWidget*)> make;
    // Has to match at least one of the demo's tags, as the test asks for a result row.
    const char* tagQuery;
};

TEST_F(LayoutTable, EverySheetAndItsTagResults)
{
    if (stopped())
        return;
    const QList<SheetCase> sheets {
        { "transfer-editor",
            [](Session& s, QWidget* host) -> QWidget* {
                return new TransferEditorView(
                    s, TransferEditorTarget::create(s.activeGroupID().value_or(QString())), std::nullopt, {}, host);
            },
            "Rest" },
        { "budget-editor",
            [](Session& s, QWidget* host) -> QWidget* {
                return new LimitEditor(LimitEditor::Target::create(), s, {}, host);
            },
            "Coff" },
    };
    LayoutChecks checks;
    for (const SheetCase& sheet : sheets) {
        SCOPED_TRACE(sheet.screen);
        // A new host for each sheet, so focus, size and leftovers of one don't reach the next.
        QWidget host;
        host.resize(1120, 700);
        host.show();
        QWidget* view = sheet.make(*session, &host);
        view->show();
        settle(view);
        checkEverywhere(
            QString::fromLatin1(sheet.screen), view, [](QWidget*) {}, checks);

        TagField* tags = view->findChild<TagField*>();
        ASSERT_NE(tags, nullptr);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view, test::kWaitLimitMs));
        tags->searchField()->setFocus();
        QTest::keyClicks(tags->searchField(), QString::fromLatin1(sheet.tagQuery));
        ASSERT_TRUE(tags->resultsShown());
        EXPECT_GE(tags->resultRows().size(), 1);
        const QStringList faults = settledFaults(checks, tags->resultsList());
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        saveLightAndDark(view, QStringLiteral("%1-tag-results").arg(sheet.screen));
        // Deleting a child takes it off its parent's list, so the host doesn't delete it a second
        // time at the end of the round.
        delete view;
    }
}

/// A host of a row of tag chips, how to make it with many long names, and the widths to try.
struct ChipHostCase {
    const char* screen;
    // Builds the host inside the given parent. A host that needs a session or tags known to it
    // uses the first argument; the others take the names as they are.
    std::function<QWidget*(Session&, const ShellEnvironment&, const QStringList& names, QWidget* parent)> make;
    QList<int> widths;
};

// Ten names of different lengths, too many for one line at the widths tried, so the hosts have to
// leave some out and count them.
const QStringList kLongTagNames { "Groceries and household", "Weekly shop", "Children's activities", "Family",
    "Holidays abroad", "Pets", "Garden", "Dining out", "Car", "Gifts" };

// Puts each host into a bare frame of a set width and lets LayoutChecks look for cut chips. Many
// tags in little room are what force the host to choose between showing a chip and counting it.
TEST_F(LayoutTable, EveryTagChipHostShowsWholeChipsAndCountsTheRest)
{
    if (stopped())
        return;
    QStringList tagIDs;
    for (const TagDTO& tag : session->tags())
        tagIDs << tag.id;
    // Kept out here because the banner refers to this model. The frame that holds the banner is
    // local to the loop below and is gone before the model is.
    std::unique_ptr<EventEditorModel> editor;
    const QList<ChipHostCase> hosts {
        { "top-event-group",
            [](Session&, const ShellEnvironment&, const QStringList& names, QWidget* parent) -> QWidget* {
                TopEventGroup group;
                group.id = "supermarket";
                group.eventIndexes = { 0, 1 };
                group.subject = "Supermarket";
                group.amount = group.totalBase = -84.2;
                group.currencyCode = "EUR";
                group.accountName = "Joint account";
                group.partnerName = "Ben";
                group.tagNames = names;
                return new TopEventGroupRow(group, "EUR", 0.4, false, {}, nullptr, parent);
            },
            { 340, 520 } },
        { "budget-card",
            [](Session&, const ShellEnvironment&, const QStringList& names, QWidget* parent) -> QWidget* {
                LimitDTO limit;
                limit.id = "l1";
                limit.name = "Household";
                limit.amountLimit = 400;
                limit.currentSpending = 120;
                limit.currentPercentage = 30;
                limit.triggerPercentage = 80;
                limit.type = "monthly";
                limit.scope = "group";
                limit.tagIds = names;
                LimitCard::Context context;
                context.currency = "EUR";
                // The budget carries the names in place of tag ids, and this lookup returns them
                // unchanged, so the card shows the long names without the session knowing such
                // tags.
                context.tagNames = [](const QStringList& ids) { return ids; };
                return new LimitCard(limit, context, parent);
            },
            { 260, 380 } },
        { "receipt-summary",
            [](Session&, const ShellEnvironment&, const QStringList& names, QWidget* parent) -> QWidget* {
                QJsonArray tags;
                for (const QString& name : names)
                    tags.append(QJsonObject { { "proposal", QJsonObject { { "name", name } } } });
                const QJsonObject candidate { { "candidateId", "a" },
                    { "subject", QJsonObject { { "text", "Groceries" } } },
                    { "amount", QJsonObject { { "value", -12.5 } } }, { "tags", tags } };
                const QJsonObject result { { "outcome", "ok" }, { "events", QJsonArray { candidate } } };
                // Written out as text and parsed again by the other JSON library, because the
                // result type is read from that one's values. The data thus passes through the
                // real reader and isn't set field by field.
                const QByteArray text = QJsonDocument(result).toJson();
                return new ReceiptSummaryView(ReceiptScanResultDTO::fromJson(Json::parse(text.toStdString())), {},
                    MeasurementSystem::metric, parent);
            },
            { 320, 520 } },
        { "tag-banner",
            [&editor, &tagIDs](Session& s, const ShellEnvironment&, const QStringList&, QWidget* parent) -> QWidget* {
                editor = std::make_unique<EventEditorModel>(
                    s, EventEditorTarget::create(s.activeGroupID().value_or(QString()), s.accounts().first().id));
                editor->seed();
                SubjectSuggestionDTO remembered;
                remembered.subject = "Supermarket";
                remembered.amount = -30;
                remembered.transactionAccountId = s.accounts().first().id;
                // The banner takes its tags from the session, so it gets all the ids known there
                // and not the made-up names.
                remembered.tagIds = tagIDs;
                // The suggestion has the same subject as the one entered next. It is put in place
                // first, so that it is there when the subject arrives.
                editor->setSuggestions({ remembered });
                editor->setSubject("Supermarket");
                return new TagCombinationsBanner(*editor, s, parent);
            },
            { 380, 440 } },
    };
    LayoutChecks checks;
    for (const ChipHostCase& host : hosts) {
        SCOPED_TRACE(host.screen);
        QWidget frame;
        auto* column = new QVBoxLayout(&frame);
        column->setContentsMargins(0, 0, 0, 0);
        QWidget* view = host.make(*session, env, kLongTagNames, &frame);
        // A scrolling host takes the frame's height; a row sits at its top.
        const bool scrolls = qobject_cast<QAbstractScrollArea*>(view) != nullptr;
        // A scrolling host is given the stretch and fills the frame. For another one the stretch
        // added after it takes up the rest, so the row isn't pulled taller than it wants to be.
        column->addWidget(view, scrolls ? 1 : 0);
        if (!scrolls)
            column->addStretch(1);
        frame.show();
        for (int width : host.widths) {
            // heightForWidth() is -1 when the layout's height doesn't depend on its width. The
            // lower bound of 360 covers that case as well as very low hosts.
            frame.resize(width, std::max(360, frame.heightForWidth(width)));
            const QString name = QStringLiteral("chips-%1-%2").arg(QLatin1String(host.screen)).arg(width);
            for (Appearance appearance : testing::kLightAndDark) {
                const QString suffix = Screenshots::use(appearance);
                QTest::qWait(60);
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(name, suffix).toStdString());
                ASSERT_TRUE(view->isVisible());
                // A host that cannot narrow to the room it is given pushes its card or sheet wider.
                EXPECT_EQ(frame.width(), width) << "the host needs more room than its place gives";
                const QStringList faults = settledFaults(checks, &frame);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
                frame.grab().save(shots.dir().filePath(QStringLiteral("%1-%2.png").arg(name, suffix)));
            }
        }
        Screenshots::use(Appearance::Light);
    }

    // The information sheet of an event, at its own size.
    InfoTarget target;
    target.kind = InfoTarget::Kind::Event;
    target.id = target.title = "Supermarket";
    // The same ten names as above, here in a sheet that is not resized by the test, so it must
    // cope with them at the size it opens in.
    target.tagNames = kLongTagNames;
    target.amount = -84.2;
    target.currencyCode = "EUR";
    ItemInfoSheet sheet(target, env);
    sheet.show();
    settle(&sheet);
    for (Appearance appearance : testing::kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QTest::qWait(60);
        const QStringList faults = settledFaults(checks, &sheet);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        sheet.grab().save(shots.dir().filePath(QStringLiteral("chips-info-sheet-%1.png").arg(suffix)));
    }
    Screenshots::use(Appearance::Light);
}

/// The rows of the events table in view whose Tags cell counts tags it left out, and
/// those whose first chip is narrowed to leave the count its room.
std::pair<int, int> countedAndNarrowed(EventsTable* table)
{
    // Reads the cells as the table lays them out for painting, not the widgets on screen, since
    // the rows are drawn and have no chip widgets.
    int counted = 0;
    int narrowed = 0;
    const int last = table->rowAt(table->viewport()->height() - 1);
    // rowAt() gives -1 where there is no row. At the top that becomes row 0; at the bottom it
    // means that the rows end above the viewport's foot, so the model's last row is taken. For an
    // empty model that is -1 and the loop doesn't run.
    for (int row = std::max(0, table->rowAt(0)); row <= (last < 0 ? table->model()->rowCount() - 1 : last); ++row) {
        const EventRowPainter::Cell cell = table->cell(table->model()->index(row, int(EventRowPainter::Column::Tags)));
        // The count stands last in a cell and begins with "+". A cell without pieces, or with all
        // its tags shown, is passed over.
        if (cell.pieces.isEmpty() || !cell.pieces.last().text.startsWith(u'+'))
            continue;
        ++counted;
        const EventRowPainter::Piece& first = cell.pieces.first();
        // Half a pixel is allowed for rounding. Of a chip that wants 84, one drawn 83.6 wide
        // counts as whole and one drawn 60 wide as narrowed.
        if (first.kind == EventRowPainter::Piece::Kind::Chip
            && first.rect.width() + 0.5 < TagView::chipSize(first.text, first.target).width())
            ++narrowed;
    }
    return { counted, narrowed };
}

// Two parts on one window: first the Tags column at its own and at a narrow width, then the
// inspector with its scroll bar in four combinations of style and width. The column is set back
// between them, so the first part doesn't affect the second.
TEST_F(LayoutTable, TheEventsTablesTagsAndTheInspectorAtTheDefaultSize)
{
    if (stopped())
        return;
    SessionTagIcons tagIcons(*session); // as the app has them
    const AppsInspector inspectorAsTheAppHasIt(*session, &navigator);
    AppWindow app(env);
    EventsView* events = openedEvents(navigator, app);
    ASSERT_NE(events, nullptr);
    EventsTable* table = events->table();
    LayoutChecks checks;
    checks.allowedHorizontal = isEventsTableBar;

    // Rows of two tags: the second is counted where it does not fit, and a narrower
    // column narrows the first chip, its name elided, rather than losing the count.
    const int tagsColumn = int(EventRowPainter::Column::Tags);
    // The width the table chose itself. It is the first width tried and the one restored
    // afterwards.
    const int wide = table->horizontalHeader()->sectionSize(tagsColumn);
    for (const int width : { wide, 84 }) {
        table->horizontalHeader()->resizeSection(tagsColumn, width);
        SCOPED_TRACE(width);
        // The cells lay out again at the column's new width.
        (void)QTest::qWaitFor(
            [&] {
                const auto [counted, narrowed] = countedAndNarrowed(table);
                // At its own width the column just has to leave a tag out and count it. At 84 a
                // chip must also have been narrowed, so the wait ends later there.
                return counted > 0 && (width == wide || narrowed > 0);
            },
            test::kWaitLimitMs);
        const auto [counted, narrowed] = countedAndNarrowed(table);
        EXPECT_GT(counted, 0) << "no row counts a tag it leaves out";
        if (width != wide) {
            EXPECT_GT(narrowed, 0) << "no first chip narrowed beside its count";
        }
        for (Appearance appearance : testing::kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            // This check covers the cells too: for an events table LayoutChecks compares the shown
            // chips and the count with the number of the event's tags.
            const QStringList faults = settledFaults(checks, events);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            app.window.grab().save(shots.dir().filePath(
                QStringLiteral("events-tags-%1-%2.png").arg(width == wide ? "default" : "narrow", suffix)));
        }
        Screenshots::use(Appearance::Light);
    }
    table->horizontalHeader()->resizeSection(tagsColumn, wide);

    // One event in the inspector: taller than its column, it scrolls, and no card
    // runs under the scroll bar, whether the bar takes its own room or floats.
    const EventsStore::TableRow first = events->store().tableRow(1);
    // Here the row must be an event, unlike in the toolbar test, because the rest of the test is
    // about what the inspector shows of it.
    ASSERT_EQ(first.kind, EventsStore::TableRow::Kind::Event);
    events->setSelection({ events->store().eventAt(first.slot).id });
    settle(app.root);
    auto* inspector = qobject_cast<EventInspector*>(events->inspectorColumn());
    ASSERT_NE(inspector, nullptr);
    ASSERT_NE(inspector->details(), nullptr);
    testing::FloatingScrollBarStyle overlay;
    auto* split = qobject_cast<QSplitter*>(inspector->parentWidget());
    ASSERT_NE(split, nullptr);
    // The panes' widths as the app set them. The last one is the inspector's; later rounds work
    // from these values and not from the changed ones.
    const QList<int> sizes = split->sizes();
    // The rounds with the app's own bar must come first: once the floating style is set in the
    // third round, nothing takes it off again.
    for (const auto& [style, column] :
        { std::pair<QStyle*, int> { nullptr, sizes.last() }, std::pair<QStyle*, int> { nullptr, 240 },
            std::pair<QStyle*, int> { &overlay, sizes.last() }, std::pair<QStyle*, int> { &overlay, 240 } }) {
        if (style) {
            inspector->setStyle(style);
            inspector->verticalScrollBar()->setStyle(style);
        }
        // What the inspector loses goes to the pane before it, so the sum stays the same. From 800
        // and 320, a column of 240 gives 880 and 240.
        split->setSizes({ sizes.first() + sizes.last() - column, column });
        QScrollBar* bar = inspector->verticalScrollBar();
        const auto cardsClearOfTheBar = [&] {
            const int barLeft = bar->mapTo(inspector, QPoint(0, 0)).x();
            for (QFrame* card : inspector->widget()->findChildren<QFrame*>()) {
                // Compares the card's last column of pixels with the bar's first one, both in the
                // inspector's coordinates. Touching is allowed, sharing a column isn't.
                if (card->isVisible() && card->parentWidget()
                    && card->mapTo(inspector, QPoint(card->width() - 1, 0)).x() >= barLeft)
                    return false;
            }
            return true;
        };
        // The column lays out again over a few passes of the event loop. The checks run
        // the event loop themselves, so they go first: what follows them is read from
        // the same state the assertions below see. A floating bar hides itself once it
        // has faded out, half a second after it last showed (sooner than a busy machine
        // gets here): it is shown as while scrolling, where it lies is the same.
        (void)QTest::qWaitFor(
            [&] {
                return checks.faults(inspector).isEmpty() && inspector->width() == column && bar->maximum() > 0
                    && (style || bar->isVisible()) && cardsClearOfTheBar();
            },
            test::kWaitLimitMs);
        ASSERT_EQ(inspector->width(), column);
        SCOPED_TRACE(
            QStringLiteral("%1 wide, %2").arg(column).arg(style ? "the bar floating" : "the app's bar").toStdString());
        // Where nothing scrolls no bar is needed, and cards clear of it would prove nothing.
        ASSERT_GT(bar->maximum(), 0) << "the single event fits its column: nothing to check";
        if (style)
            bar->show();
        ASSERT_TRUE(bar->isVisible());
        const int barLeft = bar->mapTo(inspector, QPoint(0, 0)).x();
        // Repeats the comparison of the wait card by card, so that a failure names the card that
        // lies under the bar.
        for (QFrame* card : inspector->widget()->findChildren<QFrame*>()) {
            if (!card->isVisible() || card->parentWidget() == nullptr)
                continue;
            const int right = card->mapTo(inspector, QPoint(card->width() - 1, 0)).x();
            EXPECT_LT(right, barLeft) << LayoutChecks::name(card).toStdString() << " runs under the scroll bar";
        }
        const QStringList faults = checks.faults(inspector);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        // Added to the general checks because a figure may shorten its own text to fit, which
        // leaves its widget uncut.
        const QStringList cut = cutFigures(inspector);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
        saveLightAndDark(
            &app.window, QStringLiteral("inspector-single-%1%2").arg(column).arg(style ? "-floating-bar" : ""));
    }
}

/// A window or popup, how to make it, and the sizes the app gives it (none: as it opens).
struct WindowCase {
    const char* screen;
    std::function<QWidget*(const ShellEnvironment&)> make;
    // Left empty for a window that is to be checked as it opens. The test then reads its size
    // after it has loaded.
    QList<QSize> sizes;
};

TEST_F(LayoutTable, EveryOtherWindowAtItsOwnSize)
{
    if (stopped())
        return;
    // Made before the windows and outside their loop, as the tray panel keeps working with it for
    // as long as it is open.
    MenuBarStore trayStore(APIClient::shared());
    const QList<WindowCase> windows {
        { "settings",
            [](const ShellEnvironment& e) -> QWidget* { return new SettingsView(e, APIClient::shared(), nullptr); } },
        { "groups", [](const ShellEnvironment& e) -> QWidget* { return new GroupsView(e); },
            { QSize(620, 480), QSize(680, 560) } },
        { "converter", [](const ShellEnvironment& e) -> QWidget* { return new ConverterView(e); } },
        { "search-sheet",
            [](const ShellEnvironment& e) -> QWidget* { return new GlobalSearchView(e, QSize(1120, 700)); } },
        { "profile-popover", [](const ShellEnvironment& e) -> QWidget* { return new ProfilePopover(e); } },
        { "tray-panel",
            [&trayStore](const ShellEnvironment& e) -> QWidget* {
                return new MenuBarPanel(e, trayStore, APIClient::shared());
            } },
    };
    LayoutChecks checks;
    for (const WindowCase& window : windows) {
        SCOPED_TRACE(window.screen);
        std::unique_ptr<QWidget> view(window.make(env));
        // The unique_ptr owns the view. If closing it deleted it as well, the pointer would later
        // delete it a second time.
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->show();
        settle(view.get());
        // Read after the settling, so a window that grows with its content is taken at its final
        // size.
        const QList<QSize> sizes = window.sizes.isEmpty() ? QList<QSize> { view->size() } : window.sizes;
        for (const QSize& size : sizes) {
            view->resize(size);
            // Named by size too, apart from the screen tests' own pictures.
            const QString name
                = QStringLiteral("%1-%2x%3").arg(QLatin1String(window.screen)).arg(size.width()).arg(size.height());
            for (Appearance appearance : testing::kLightAndDark) {
                const QString suffix = Screenshots::use(appearance);
                QTest::qWait(60);
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(name, suffix).toStdString());
                const QStringList faults = settledFaults(checks, view.get());
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
                view->grab().save(shots.dir().filePath(QStringLiteral("%1-%2.png").arg(name, suffix)));
            }
        }
        Screenshots::use(Appearance::Light);
    }
}

/// A figure as it is drawn: its whole text, what it shows of it and in which font.
struct DrawnFigure {
    // The widget that draws the figure. Its font() is the one it was given, while font below is
    // the one it ended up drawing with; comparing the two tells whether the figure was shrunk.
    QWidget* widget;
    QString whole;
    QString shown;
    QFont font;
    // The width in pixels that the text may take up inside its widget.
    int room;
};

/// The figures on `screen`: amounts, and the values and deltas of stat tiles.
QList<DrawnFigure> drawnFigures(QWidget* screen)
{
    QList<DrawnFigure> figures;
    for (AmountButton* amount : screen->findChildren<AmountButton*>()) {
        // Two pixels of the button's width aren't counted as room for the text. Figures hidden
        // within the screen are left out, wherever the screen itself has been scrolled to.
        if (amount->isVisibleTo(screen))
            figures.append({ amount, amount->text(), amount->shownText(), amount->shownFont(), amount->width() - 2 });
    }
    for (TokenLabel* label : screen->findChildren<TokenLabel*>()) {
        // Token labels also show subjects and other texts, so the two kinds that are figures are
        // picked out by object name.
        const bool figure = label->objectName() == u"tileValue" || label->objectName() == u"tileDelta";
        if (figure && label->isVisibleTo(screen))
            figures.append(
                { label, label->text(), label->shownText(), label->shownFont(), label->contentsRect().width() });
    }
    return figures;
}

/// Where `w` runs past a side of a widget it sits in, up to `top`: that widget, else nothing.
QWidget* sideOverrun(QWidget* w, QWidget* top)
{
    // Goes up from the nearest parent, so the innermost widget that is overrun is the one
    // returned. Top and bottom aren't compared, as content may lie above or below what its
    // viewport shows.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect inside(w->mapTo(p, QPoint(0, 0)), w->size());
        // right() is the last pixel, so in a parent 300 wide it may be at most 299.
        if (inside.left() < 0 || inside.right() > p->width() - 1)
            return p;
        // The top is compared before the loop stops at it, and nothing above it is looked at.
        if (p == top)
            break;
    }
    return nullptr;
}

/// What is wrong with the widths on `screen`: asking for more than the window
/// gives it, content wider than the viewport it scrolls in, figures drawn
/// wider than their room or past a side of their card.
QStringList figureWidthFaults(QWidget* screen)
{
    QStringList faults;
    // The minimum size hint is what the layout would insist on. If it exceeds the current width,
    // the screen pushes its window wider or is squeezed.
    if (screen->minimumSizeHint().width() > screen->width())
        faults << QStringLiteral("the screen asks for %1 of %2")
                      .arg(screen->minimumSizeHint().width())
                      .arg(screen->width());
    for (QScrollArea* area : screen->findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(screen) || !area->widget())
            continue;
        // Content wider than its viewport is a fault even where no scroll bar shows, because then
        // its right side can't be reached at all.
        if (area->widget()->width() > area->viewport()->width())
            faults << QStringLiteral("%1 lays out %2 in a viewport %3 wide")
                          .arg(LayoutChecks::name(area))
                          .arg(area->widget()->width())
                          .arg(area->viewport()->width());
        if (area->horizontalScrollBar()->isVisible())
            faults << QStringLiteral("%1 scrolls sideways").arg(LayoutChecks::name(area));
    }
    for (const DrawnFigure& figure : drawnFigures(screen)) {
        const QString what = QStringLiteral("\"%1\" (%2)").arg(figure.whole, LayoutChecks::name(figure.widget));
        // Measures the text in the font it was drawn with, so both ways of fitting, a smaller font
        // and a shortened text, are taken into account.
        if (FigureFit::width(figure.shown, figure.font) > figure.room)
            faults << QStringLiteral("%1 drawn %2 wide in %3")
                          .arg(what)
                          .arg(FigureFit::width(figure.shown, figure.font))
                          .arg(figure.room);
        if (QWidget* past = sideOverrun(figure.widget, screen))
            faults << QStringLiteral("%1 runs past %2").arg(what, LayoutChecks::name(past));
    }
    for (HBarRow* row : screen->findChildren<HBarRow*>()) {
        // The overrun is asked for just where the row is visible; for a hidden one the result is
        // nullptr and counts as no fault.
        if (QWidget* past = row->isVisibleTo(screen) ? sideOverrun(row, screen) : nullptr)
            faults << QStringLiteral("a bar row runs past %1").arg(LayoutChecks::name(past));
    }
    return faults;
}

// Puts figures of 15 digits before the decimal point on every kind of screen that shows amounts
// and checks widths alone. The counters at the end make sure that the figures really were too wide
// to be drawn as usual.
TEST_F(LayoutTable, FiguresNearTheServicesBoundNeverWidenAScreenBeyondItsWindow)
{
    if (stopped())
        return;
    // Spending and income each just below the service's bound of 10^15, today, on
    // a tag, and a budget whose limit is as large.
    APIClient& api = APIClient::shared();
    const QString group = *session->activeGroupID();
    const TransactionAccountDTO account = session->accounts().first();
    const QString tag = session->tags().first().id;
    const QDate today = QDate::currentDate();
    // At this magnitude neighbouring doubles are 0.125 apart, so the value held is
    // 999999999999999.875, still below 10^15. A few more digits would round up to the bound
    // itself.
    constexpr double huge = 999999999999999.88;
    // One outlay and one income of the same size. They cancel each other in a balance, while the
    // sums of spending and of income each stay huge.
    for (const auto& [subject, amount] : { std::pair<const char*, double> { "Huge outlay", -huge },
             std::pair<const char*, double> { "Huge windfall", huge } }) {
        const Json event { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
            { "groupId", group.toStdString() }, { "transactionAccountId", account.id.toStdString() },
            { "forDate", today.toString(Qt::ISODate).toStdString() }, { "subject", subject }, { "amount", amount },
            { "notes", "" }, { "isHidden", false }, { "tags", Json::array({ tag.toStdString() }) } };
        e2e::finish(api.post<APIClient::Empty>(QStringLiteral("/transactions"), event));
    }
    const QDate first(today.year(), today.month(), 1);
    const Json budget { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
        { "groupId", group.toStdString() }, { "name", "Everything" }, { "amountLimit", huge },
        { "triggerPercentage", 80 }, { "startDate", first.toString(Qt::ISODate).toStdString() },
        { "endDate", first.toString(Qt::ISODate).toStdString() }, { "scope", "group" }, { "type", "monthly" },
        { "transactionAccountIds", Json::array() }, { "tagIds", Json::array() } };
    e2e::finish(api.post<APIClient::Empty>(QStringLiteral("/groups/%1/limits").arg(group), budget));
    // Stored before the window is built, so that it is there when the Overview is made.
    QSettings().setValue(QStringLiteral("pennafor2.overviewRange.mode"), QStringLiteral("all"));

    const AppsInspector inspectorAsTheAppHasIt(*session, &navigator);
    AppWindow app(env);

    struct Screen {
        QString name;
        // Called once for each window size and thus more than once in a test. It must lead to the
        // same screen from wherever the previous one left the app.
        std::function<QWidget*()> open; ///< shows the screen and gives it
    };
    // Returns a function that opens the section when it is called. The section is copied into it,
    // since the parameter is gone by then; the window and the navigator are referred to and
    // outlive the list.
    const auto section = [&](AppSection s) {
        return [&, s]() -> QWidget* {
            navigator.setInsightPath({}); // out of an insight page opened before
            navigator.setSection(s);
            settle(app.root);
            return app.root->detailScreen();
        };
    };
    const auto overviewIn = [&](const QString& mode) {
        return [&, mode]() -> QWidget* {
            // section() gives back the opener, and the second pair of brackets runs it. The mode
            // is clicked after that, once the picker is there to be found.
            QWidget* screen = section(AppSection::Overview)();
            EXPECT_TRUE(clickSegment(screen->findChild<IconSegmentedPicker*>(QStringLiteral("overviewMode")), mode));
            settle(app.root);
            return screen;
        };
    };
    const QList<Screen> screens {
        { "overview-spending", overviewIn(QStringLiteral("Spending")) },
        { "overview-income", overviewIn(QStringLiteral("Income")) },
        { "overview-balance", overviewIn(QStringLiteral("Balance")) },
        { "charts", section(AppSection::Charts) },
        { "charts-drilldown",
            [&]() -> QWidget* {
                auto* charts = qobject_cast<ChartsView*>(section(AppSection::Charts)());
                if (charts->store().selectedTagID() != tag) // a second click closes it
                    charts->selectTag(tag);
                settle(app.root);
                return charts;
            } },
        { "insights-tag",
            [&]() -> QWidget* {
                navigator.openTagInsights(tag);
                settle(app.root);
                return app.root->insightPage();
            } },
        { "insights-account",
            [&]() -> QWidget* {
                navigator.openAccountInsights(account.id);
                settle(app.root);
                return app.root->insightPage();
            } },
        { "budgets", section(AppSection::Limits) },
        { "inspector",
            [&]() -> QWidget* {
                auto* events = qobject_cast<EventsView*>(section(AppSection::Events)());
                for (int row = 0; row < events->store().rowCount(); ++row) {
                    const EventsStore::TableRow kind = events->store().tableRow(row);
                    // The kind is tested first because a row that isn't an event has no slot that
                    // eventAt() could be asked for.
                    if (kind.kind == EventsStore::TableRow::Kind::Event
                        && events->store().eventAt(kind.slot).subject == u"Huge outlay") {
                        events->setSelection({ events->store().eventAt(kind.slot).id });
                        break;
                    }
                }
                settle(app.root);
                // The inspector column at its least width.
                auto* split = qobject_cast<QSplitter*>(events->inspectorColumn()->parentWidget());
                const QList<int> sizes = split->sizes();
                split->setSizes({ sizes.first() + sizes.last() - 240, 240 });
                settle(app.root);
                return events->inspectorColumn();
            } },
    };

    // Count the figures drawn in a smaller font and those shown shortened, over all screens and
    // sizes. Both must end above 0, or the test would have passed without trying the fitting.
    int shrunk = 0;
    int cut = 0;
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name.toStdString());
        for (const WindowSize& size : { kSizes.first(), kSizes.at(1) }) {
            SCOPED_TRACE(size.name);
            // Resized before the screen is opened, so it is loaded and laid out at this width.
            app.window.resize(size.size);
            QWidget* shown = screen.open();
            ASSERT_NE(shown, nullptr);
            QStringList faults;
            (void)QTest::qWaitFor(
                [&] {
                    faults = figureWidthFaults(shown);
                    return faults.isEmpty();
                },
                test::kWaitLimitMs);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            // The window must still be able to shrink to the smallest size. A figure that raised
            // its minimum width above 860 would be caught here even while the window is wider.
            EXPECT_LE(app.window.minimumSizeHint().width(), kSizes.first().size.width());
            // A subject listed by events keeps its first characters; the figure beside it gives way.
            for (QWidget* line : shown->findChildren<QWidget*>(QStringLiteral("eventGroup"))) {
                if (const auto* subject = line->findChild<TokenLabel*>(); subject && line->isVisibleTo(shown)) {
                    EXPECT_GE(subject->width(), CutText::leastWidth(subject->text(), subject->font()))
                        << subject->text().toStdString();
                }
            }
            for (const DrawnFigure& figure : drawnFigures(shown)) {
                // Compares the font drawn with the widget's own: a figure set in 20 pixels and
                // drawn in 14 adds 1.
                shrunk += Typography::pixelSize(figure.font) < Typography::pixelSize(figure.widget->font()) ? 1 : 0;
                cut += figure.shown != figure.whole ? 1 : 0;
            }
            saveLightAndDark(&app.window, QStringLiteral("huge-%1-%2").arg(screen.name, QLatin1String(size.name)));
            // The whole of a screen that scrolls, in pieces of a window's height, to look
            // at what lies below the window.
            if (auto* area = shown->findChild<QScrollArea*>(); area && area->widget()) {
                QWidget* content = area->widget();
                const int step = size.size.height();
                // Cuts the content into pieces of the window's height. Content 1300 high at a step
                // of 520 gives pieces starting at 0, 520 and 1040, the last one 260 high.
                for (int top = 0, piece = 1; top < content->height(); top += step, ++piece) {
                    for (Appearance appearance : testing::kLightAndDark) {
                        const QString suffix = Screenshots::use(appearance);
                        QTest::qWait(30);
                        // Grabbing the content widget and not the viewport paints the parts that
                        // are scrolled out of view too.
                        content->grab(QRect(0, top, content->width(), std::min(step, content->height() - top)))
                            .save(shots.dir().filePath(QStringLiteral("huge-%1-%2-whole-%3-%4.png")
                                                           .arg(screen.name, QLatin1String(size.name))
                                                           .arg(piece)
                                                           .arg(suffix)));
                    }
                }
                Screenshots::use(Appearance::Light);
            }
        }
    }
    EXPECT_GT(shrunk, 0) << "no figure had to shrink: the amounts are not large enough to try the fitting";
    EXPECT_GT(cut, 0) << "no figure had to be cut: the amounts are not large enough to try the fitting";
}

// Long names come in through the service and the group is loaded again before a window exists.
// Then the filter menus and the list by events are checked for names that are shortened and still
// leave their neighbours room.
TEST_F(LayoutTable, LongNamesAreCutInTheFilterMenusAndBesideTheChartsFigures)
{
    if (stopped())
        return;
    // A tag and an account of 60 characters, and a long subject beside a
    // figure just below the service's bound of 10^15.
    APIClient& api = APIClient::shared();
    const QString group = *session->activeGroupID();
    const TransactionAccountDTO account = session->accounts().first();
    const TagDTO tag = session->tags().first();
    const QString longTag = QStringLiteral("Banana bread & pastries from the bakery at the station halls");
    const QString longAccount = QStringLiteral("Joint household account for rent & bills at Birch Lane 12a-c");
    const QString longSubject = QStringLiteral("Weekly groceries, cleaning things and a treat for the cat");
    // Keep the names at 60 characters if the texts are edited, since the test is about names of
    // that length.
    ASSERT_EQ(longTag.size(), 60);
    ASSERT_EQ(longAccount.size(), 60);
    // Sent under the account's own id with its other fields unchanged, so the account is renamed
    // and no second one is made. The tag is treated in the same way next.
    e2e::finish(api.sendPublic<APIClient::Empty, Json>(QStringLiteral("/groups/%1/transactionAccounts").arg(group),
        QByteArrayLiteral("PUT"),
        SaveAccountRequest { account.id, group, account.currencyId, longAccount, account.description }.toJson()));
    e2e::finish(
        api.sendPublic<APIClient::Empty, Json>(QStringLiteral("/groups/%1/tags").arg(group), QByteArrayLiteral("PUT"),
            SaveTagRequest { tag.id, group, longTag, tag.icon, tag.isPriorityIcon, tag.kind }.toJson()));
    // Carries the renamed tag and an amount whose figure takes much room, so that subject and
    // figure compete for one line.
    const Json event { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() },
        { "groupId", group.toStdString() }, { "transactionAccountId", account.id.toStdString() },
        { "forDate", QDate::currentDate().toString(Qt::ISODate).toStdString() },
        { "subject", longSubject.toStdString() }, { "amount", -999999999999999.88 }, { "notes", "" },
        { "isHidden", false }, { "tags", Json::array({ tag.id.toStdString() }) } };
    e2e::finish(api.post<APIClient::Empty>(QStringLiteral("/transactions"), event));
    // The session still holds the names loaded in SetUp. Without this reload the menus would list
    // the short ones, and the checks for an ellipsis would have nothing to look at.
    e2e::finish([](Session& s) -> QCoro::Task<bool> {
        co_await s.loadGroupContext();
        co_return true;
    }(*session));

    SessionTagIcons tagIcons(*session); // as the app has them
    AppWindow app(env);
    const QList<WindowSize> sizes { kSizes.first(), { "wide", QSize(1580, 940) } };
    for (const WindowSize& size : sizes) {
        SCOPED_TRACE(size.name);
        app.window.resize(size.size);
        // Set at each size, because the round before ended on the charts.
        navigator.setSection(AppSection::Events);
        settle(app.root);
        auto* events = qobject_cast<EventsView*>(app.root->detailScreen());
        ASSERT_NE(events, nullptr);
        saveLightAndDark(&app.window, QStringLiteral("long-names-events-%1").arg(QLatin1String(size.name)));

        // Each filter menu opens on its first check box, its rows cut to the panel.
        const std::pair<const char*, FilterMenu*> menus[] = { { "accounts", events->accountsMenu() },
            { "tags", events->tagsMenu() }, { "people", events->peopleMenu() } };
        for (const auto& [name, menu] : menus) {
            SCOPED_TRACE(name);
            for (Appearance appearance : testing::kLightAndDark) {
                const QString suffix = Screenshots::use(appearance);
                Popover* popup = openedPopup(menu);
                ASSERT_NE(popup, nullptr);
                auto* scroll = popup->findChild<QScrollArea*>();
                ASSERT_NE(scroll, nullptr);
                EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
                // A hidden bar alone isn't enough, since the rows could still be laid out wider
                // than the viewport and be cut at its side.
                EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
                const auto options = popup->findChildren<FilterOptionToggle*>();
                ASSERT_FALSE(options.isEmpty());
                // The first option is in view right after opening, so the list starts at its top
                // and not scrolled to some later row.
                EXPECT_TRUE(LayoutChecks::wholeInViewport(options.first()));
                for (FilterOptionToggle* option : options) {
                    const QString shown
                        = option->tagView() ? option->tagView()->shownName() : shownButtonText(option->text());
                    // The accessible name holds the whole name while the drawn one is shortened,
                    // so it serves to recognise the two long entries. They must end in an
                    // ellipsis, which shows that the text was shortened and not cut off by its
                    // box.
                    if (option->accessibleName() == longTag || option->accessibleName() == longAccount) {
                        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                    }
                    // The point mapped lies one pixel past the option's last column, so it may be
                    // equal to the viewport's width but not larger.
                    EXPECT_LE(
                        option->mapTo(scroll->viewport(), QPoint(option->width(), 0)).x(), scroll->viewport()->width());
                }
                EXPECT_TRUE(popup->grab().save(shots.dir().filePath(
                    QStringLiteral("long-names-filter-%1-%2-%3.png").arg(name, size.name, suffix))));
                popup->close();
            }
        }
        Screenshots::use(Appearance::Light);

        // Charts "By events": the subject keeps its first characters beside the figure.
        navigator.setSection(AppSection::Charts);
        settle(app.root);
        auto* charts = qobject_cast<ChartsView*>(app.root->detailScreen());
        ASSERT_NE(charts, nullptr);
        auto* byEvents = charts->findChild<EventsSection*>();
        ASSERT_NE(byEvents, nullptr);
        bool found = false;
        for (QWidget* line : byEvents->findChildren<QWidget*>(QStringLiteral("eventGroup"))) {
            auto* subject = line->findChild<TokenLabel*>();
            ASSERT_NE(subject, nullptr);
            // Other events are listed as well. Just the long subject is measured, and found tells
            // at the end whether it was met at all.
            if (subject->text() != longSubject)
                continue;
            found = true;
            EXPECT_GE(subject->width(), CutText::leastWidth(longSubject, subject->font()));
            // More than two characters means at least two letters before an ellipsis: "We…" has
            // three and passes.
            EXPECT_GT(subject->shownText().size(), 2) << subject->shownText().toStdString();
            auto* amount = line->findChild<AmountButton*>();
            ASSERT_NE(amount, nullptr);
            // The figure begins to the right of the subject's last pixel, so the two share the
            // line without lying on each other.
            EXPECT_GT(amount->x(), subject->geometry().right());
            EXPECT_LE(amount->geometry().right(), line->width());
        }
        EXPECT_TRUE(found) << "the long subject is listed by events";
        // Scrolls the section into view for the picture of the window. The picture of the section
        // alone doesn't depend on it.
        charts->scrollArea()->ensureWidgetVisible(byEvents, 0, 0);
        settle(app.root);
        saveLightAndDark(&app.window, QStringLiteral("long-names-charts-%1").arg(QLatin1String(size.name)));
        saveLightAndDark(byEvents, QStringLiteral("long-names-charts-by-events-%1").arg(QLatin1String(size.name)));
    }
}

} // namespace
} // namespace pennafor
