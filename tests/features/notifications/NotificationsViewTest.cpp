/*
 * Drives a real NotificationsView with clicks, keys, scrolling and accessibility actions, and
 * compares what it shows with what its collaborators recorded. The view is fed from two sides:
 * notices and the unread count come through NotificationsStore from a fake service whose replies
 * are lambdas, while invitations travel over a loopback HTTP server into InvitationsStore. A test
 * sets the replies first, then shows the view, because showing is what starts the first load. Most
 * outcomes arrive asynchronously, so tests wait for a state to hold before checking it. Setting
 * the fake service's hold flag keeps a page on its way until release(), which makes the loading
 * state itself observable.
 */
#include "features/Notifications/NotificationsView.h"
#include "NotificationFakes.h"
#include "SignedInSession.h"
#include "core/ColorContrast.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/KitStyle.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "features/Notifications/NotificationsModel.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/SystemNotifier.h"
#include "shell/ProfilePopover.h"
#include "support/AwaitTask.h"
#include "support/BusySpinnerCheck.h"
#include "support/MemberTexts.h"
#include "support/Navigator.h"
#include "support/PointerOnto.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/SearchModel.h"
#include "support/SmallControl.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::awaitVoid;
using pennafor::test::waitUntil;

namespace {

// Refuses to open any address, so no sign-in page can come up during a test. AuthService is built
// with a pointer to one.
class NoBrowser : public WebAuthSession {
public:
    bool open(const QUrl&) override { return false; }
};

// Wraps a status and a body for the loopback server. The body goes out as given and is not
// checked, so a caller that wants valid JSON has to write valid JSON.
CannedReply json(int status, const QByteArray& body)
{
    CannedReply r;
    r.status = status;
    r.body = body;
    return r;
}

// Times are counted back from the moment of the call, in UTC, so an age such as "5 minutes ago"
// holds whatever day the tests run. ago(90), for instance, is 5400 seconds back.
QString ago(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes).toString(Qt::ISODate);
}

// Five notices, newest first, whose positions the tests rely on: row 0 opens Events, row 1 is the
// one that gets dismissed, row 2 opens Inventory, row 3 is already dismissed and row 4 opens
// nothing. Changing the order or the action codes changes what those tests click on.
QList<NotificationDTO> sampleRows()
{
    const auto make = [](const char* id, qint64 action, int minutes, const char* payload) {
        NotificationDTO n = notice(QString::fromLatin1(id), action, ago(minutes), QString::fromUtf8(payload));
        // The subject's id differs from the notice's own, "s-a" against "a", so a test can tell
        // which of the two a change or a focus was matched by.
        n.subjectEntityId = QStringLiteral("s-") + QString::fromLatin1(id);
        return n;
    };
    QList<NotificationDTO> rows {
        make("a", 100, 5,
            R"({"actorName":"Ben Kovac","subject":"Groceries","amount":-42.5,"currency":"EUR","dailyTotal":61.2,"dailyTotalCurrency":"EUR","forDate":"2026-12-10"})"),
        make("b", 501, 90, R"({"limitName":"Food","currentSpending":512,"amountLimit":500,"currency":"EUR"})"),
        make("c", 200, 60 * 5, R"({"actorName":"Clara Ruiz","tagName":"Holidays"})"),
        make("d", 404, 60 * 30, R"({"actorName":"Clara Ruiz","groupName":"Home","role":"contributor"})"),
        make("e", 602, 60 * 50, "{}"),
    };
    // Row "d" is loaded as dismissed. It still takes a place in the list, but is drawn dimmed and
    // has no Dismiss button.
    rows[3].isDismissed = true;
    return rows;
}

// Owns everything the view touches, made anew for each test. Members are destroyed in reverse
// order of declaration, so an object handed to another, such as the service and the notifier given
// to the store, has to be declared before it.
class NotificationsViewTest : public ::testing::Test {
protected:
    // The order matters: the in-memory keychain goes in before the tokens are written, so they
    // land there, and the server is read for its base address before the client that talks to it
    // is made. InvitationsStore and Session then build on that client.
    void SetUp() override
    {
        initDesignResources();
        Keychain::setStore(&keychain);
        Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
        // The expiry is stored as seconds since the epoch, one hour ahead of now, so the access
        // token stays current for the length of a test.
        Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
        // The body is read from the fixture at each request, so a test changes the next refresh by
        // assigning pendingInvitations. Any other path, including the answer to an invitation,
        // gets an empty 204 and leaves that text alone: a declined invitation comes back with the
        // next refresh unless the test removes it.
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path() == "/invitations/pending")
                return json(200, pendingInvitations);
            return json(204, "");
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        invitations = std::make_unique<InvitationsStore>(*api);
        appSession = std::make_unique<Session>(*api, auth, *invitations);
        shell.signInAs(QStringLiteral("u1"));
        notifier.setSession(&shell);
        notifier.setIsAppActive([] { return true; });
        // Looks at rows when a page is asked for, so a test can edit rows up to the moment of
        // loading. Pages after the first are empty.
        service.pageReply = [this](qint64 index) { return index == 0 ? rows : QList<NotificationDTO>(); };
        service.countReply = [] { return qint64(0); };
    }
    // The keychain points at a member of this fixture, so it has to let go before that member is
    // destroyed.
    void TearDown() override { Keychain::setStore(nullptr); }

    // Lends the fixture's objects to a view as plain pointers. It needs SetUp to have run, since
    // appSession is null until then, and a view built from it must be gone before the fixture is.
    ShellEnvironment env()
    {
        ShellEnvironment e;
        e.session = &shell;
        e.navigator = &navigator;
        e.notifications = &store;
        e.search = &search;
        e.appSession = appSession.get();
        return e;
    }
    /// The view, shown and settled after its first load.
    std::unique_ptr<NotificationsView> showView()
    {
        auto view = std::make_unique<NotificationsView>(env());
        view->resize(720, 520);
        view->show();
        // The invitations reply comes over a socket: wait for it, not a time.
        EXPECT_TRUE(waitUntil([&] {
            // An empty reply leaves nothing to see in the invitations store, so there the recorded
            // request has to do as the sign. With any other reply the wait goes on until the
            // invitations have been read into pending().
            return !store.isLoading() && server.to("/invitations/pending").size() > 0
                && (pendingInvitations == "[]" || !invitations->pending().isEmpty());
        }));
        // Runs the event loop a little longer, so layouts and other work queued by the last reply
        // are done before the test looks.
        QTest::qWait(20);
        return view;
    }
    /// The page laid out after a change of rows: the list as tall as they
    /// are, and the page's bar spanning the page.
    static bool laidOut(NotificationsView& view)
    {
        QScrollArea* scroll = view.scrollArea();
        // Both halves are needed, as the list can have its new height before the scroll bar has
        // its new range. Content of 900 in a viewport of 500 calls for a maximum of 400; content
        // shorter than the viewport calls for 0, hence the max.
        return view.list()->height() == view.list()->sizeHint().height()
            && scroll->verticalScrollBar()->maximum()
            == std::max(0, scroll->widget()->height() - scroll->viewport()->height());
    }
    QPoint rowPoint(NotificationsView& view, int row, bool onDismiss = false)
    {
        // The rectangle is in the coordinates of the list's viewport, so clicks on the result must
        // be sent to that viewport and not to the list or the page. With onDismiss the point is
        // where the button would be, even on a dismissed row that draws none.
        const QRect rect = view.list()->visualRect(view.model()->index(row, 0));
        return onDismiss ? NotificationRowDelegate::dismissRect(rect).center() : rect.center();
    }

    MemoryKeychainStore keychain;
    NoBrowser browser;
    AuthService auth { &browser };
    LoopbackServer server;
    // The raw reply for pending invitations. showView compares it with "[]" as text, so having
    // none must be spelled exactly like that, without spaces.
    QByteArray pendingInvitations = "[]";
    std::unique_ptr<APIClient> api;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> appSession;
    SignedInSession shell;
    Navigator navigator;
    SearchModel search;
    FakeCenter center;
    SystemNotifier notifier { &center, &navigator };
    FakeNotificationsService service;
    NotificationsStore store { service, &notifier };
    QList<NotificationDTO> rows = sampleRows();
};

// An invitation alone does not count as content here: with no notices loaded the placeholder shows
// and there is nothing to clear.
TEST_F(NotificationsViewTest, PlaceholderWhenEmptyEvenWithInvitations)
{
    rows.clear();
    pendingInvitations
        = R"([{"id":"i1","groupId":"g","groupName":"Trip","inviteeEmail":"a@b","role":"observer","status":"pending","createdOn":"x"}])";
    auto view = showView();
    EXPECT_TRUE(view->showsPlaceholder());
    EXPECT_FALSE(view->clearAllButton()->isEnabled());
    EXPECT_EQ(view->subtitle(), QString());
    // Calls are logged as "page:index:size", so this is the first page, counted from 0, at 30 rows
    // a page. It must also come before any other call to the service.
    EXPECT_EQ(service.calls.first(), QStringLiteral("page:0:30"));
}

// Stops a reload half way, looks at the emptied list with its progress row, then lets the page in
// and compares the result with a model built from scratch. The stacked widget's signal is watched
// throughout, because a short flip to the placeholder and back would leave no trace in the final
// state.
TEST_F(NotificationsViewTest, ANoticesReloadEmptiesTheListAtOnceWithoutTheScreenFlippingAndEndsAsAFreshLoad)
{
    auto view = showView();
    ASSERT_EQ(view->model()->rowCount(), 5);
    ASSERT_FALSE(view->showsPlaceholder());
    auto* pages = view->findChild<QStackedWidget*>();
    ASSERT_TRUE(pages);
    QSignalSpy flips(pages, &QStackedWidget::currentChanged);
    int emptied = 0;
    // Counts the change signals sent while the store holds no notices, so the later signal for the
    // arrived page adds nothing. The view is the context object: the connection ends with it,
    // whereas the store outlives this test's local variables.
    QObject::connect(&store, &ShellNotifications::notificationsChanged, view.get(),
        [&] { emptied += store.notifications().isEmpty() ? 1 : 0; });

    // A newer notification came: the first page loads again, held on the way.
    QList<NotificationDTO> newer = sampleRows();
    newer.prepend(notice(QStringLiteral("z"), 400, ago(0),
        QStringLiteral(R"({"actorName":"Dora Lind","groupName":"Bulk 1","role":"observer"})")));
    service.pageReply = [&](qint64 index) { return index == 0 ? newer : QList<NotificationDTO>(); };
    // The count answers; the page waits.
    service.countReply = [this] {
        // Holding from inside the count's reply lets the count itself through and stops the page
        // request that follows it. Set any earlier, the hold could catch the count as well.
        service.hold = true;
        return qint64(1);
    };
    // The event carries nothing but its type; the new notice reaches the list through the reload
    // this starts. The reload begins asynchronously, hence the wait for isLoading.
    store.apply({ DomainEventType::Notification, {}, {}, {}, {} });
    ASSERT_TRUE(waitUntil([&] { return store.isLoading(); }));
    QApplication::processEvents();
    // Emptied at once, told as it is, while the page stays up with its progress row.
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(view->model()->rowCount(), 0);
    EXPECT_FALSE(view->showsPlaceholder());
    EXPECT_TRUE(view->progressRow()->isVisible());
    service.release();
    // Five sample rows and the new one on top make six.
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading() && view->model()->rowCount() == 6; }));
    QApplication::processEvents();
    EXPECT_EQ(flips.count(), 0) << "the page never flipped to the placeholder and back";
    EXPECT_FALSE(view->progressRow()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return laidOut(*view); }));

    // As a fresh load of the same page shows it.
    NotificationsModel fresh(&store);
    ASSERT_EQ(fresh.rowCount(), view->model()->rowCount());
    for (int row = 0; row < fresh.rowCount(); ++row) {
        for (const int role :
            { int(Qt::DisplayRole), int(NotificationsModel::IdRole), int(NotificationsModel::DimmedRole) })
            EXPECT_EQ(view->model()->index(row).data(role), fresh.index(row).data(role)) << row << " " << role;
    }
}

TEST_F(NotificationsViewTest, ProgressIndicatorsAreSmallSpinners)
{
    expectSpinners({
        { "the progress row while a page loads",
            [&](const SpinnerCheck& check) {
                // Held before the view exists, so the first page cannot arrive and take the
                // progress row away before the check has seen it.
                service.hold = true;
                NotificationsView view(env());
                view.resize(720, 520);
                view.show();
                QApplication::processEvents();
                check(view.progressRow());
                service.release();
            } },
    });
}

TEST_F(NotificationsViewTest, WhileLoadingTheListShowsInvitationsAndProgress)
{
    pendingInvitations
        = R"([{"id":"i1","groupId":"g","groupName":"Trip","inviteeEmail":"a@b","role":"observer","status":"pending","createdOn":"x"}])";
    // Fetched before the view is made, so the invitations are already in their store at the first
    // layout and the one thing still under way is the held page.
    awaitVoid(invitations->refresh());
    service.hold = true;
    NotificationsView view(env());
    view.resize(720, 520);
    view.show();
    QApplication::processEvents();
    EXPECT_FALSE(view.showsPlaceholder());
    EXPECT_TRUE(view.progressRow()->isVisible());
    EXPECT_TRUE(view.invitationsBlock()->isVisible());
    auto* from = view.invitationsBlock()->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively);
    ASSERT_TRUE(from);
    QStringList texts;
    for (QLabel* label : view.invitationsBlock()->findChildren<QLabel*>())
        texts << label->text();
    // The invitation's JSON names no inviting user, so the line falls back to "someone".
    EXPECT_TRUE(texts.contains(QStringLiteral("from someone · as observer"))) << texts.join('|').toStdString();
    service.release();
}

TEST_F(NotificationsViewTest, RowsSubtitleMarkSeenAndDimming)
{
    service.countReply = [] { return qint64(3); };
    // The count is read ahead of the view, so there are unread notices for the showing to mark as
    // seen.
    awaitVoid(store.refreshCount());
    auto view = showView();
    // In fatal mode the tester ends the run at the first broken rule of the model interface,
    // including any broken by the live changes further down.
    QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(view->model()->rowCount(), 5);
    // The payload's -42.5 is shown without its sign and with two decimals, and 61.2 as 61.20. The
    // double braces mark the words that came from members; isolating() turns them into the marks
    // used on screen.
    EXPECT_EQ(view->model()->index(0).data().toString(),
        isolating(QStringLiteral("{{Ben Kovac}} added event “{{Groceries}}” 42.50 EUR, spent today 61.20 EUR")));
    EXPECT_EQ(view->model()->index(0).data(NotificationsModel::TimeRole).toString(), QStringLiteral("5 minutes ago"));
    // Showing the list reports the notice at the top, the newest one, as seen.
    EXPECT_TRUE(service.calls.contains(QStringLiteral("markSeen:a")));
    EXPECT_TRUE(view->clearAllButton()->isEnabled());

    // Notices seen elsewhere clear the unread subtitle without a new count being fetched by the
    // test. The count of 1 read next brings it back, in the singular case.
    store.apply({ DomainEventType::NotificationSeen, {}, {}, {}, {} });
    EXPECT_EQ(view->subtitle(), QString());
    service.countReply = [] { return qint64(1); };
    awaitVoid(store.refreshCount());
    EXPECT_EQ(view->subtitle(), QStringLiteral("1 unread"));

    EXPECT_TRUE(view->model()->index(3).data(NotificationsModel::DimmedRole).toBool());
    EXPECT_FALSE(view->model()->index(1).data(NotificationsModel::DimmedRole).toBool());
    // This event names the notice by its own id. The row is dimmed where it stands and keeps its
    // index, which is why row 1 can be asked again.
    store.apply({ DomainEventType::NotificationSynced, {}, QStringLiteral("b"), {}, {} });
    EXPECT_TRUE(view->model()->index(1).data(NotificationsModel::DimmedRole).toBool());
}

TEST_F(NotificationsViewTest, ClickingOpensAndDismissDismisses)
{
    auto view = showView();
    QWidget* viewport = view->list()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*view, 0));
    EXPECT_EQ(navigator.section(), AppSection::Events);
    // The focus joins the notice's subject id with the forDate of its payload, so Events can go to
    // that entry on that day.
    EXPECT_EQ(navigator.pendingFocus(), (Navigator::EventFocus { "s-a", "2026-12-10" }));

    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*view, 2));
    EXPECT_EQ(navigator.section(), AppSection::Inventory);

    // Set to a section no row here leads to, so that finding it unchanged shows the click opened
    // nothing.
    navigator.setSection(AppSection::Overview);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*view, 4));
    EXPECT_EQ(navigator.section(), AppSection::Overview) << "a code without a place opens nothing";

    // A dismissed row has no button: a click there opens it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*view, 3, true));
    EXPECT_FALSE(service.calls.contains(QStringLiteral("dismiss:d")));

    // Put back first, so a dismissing click that also opened the row would show as a change of
    // section.
    navigator.setSection(AppSection::Notifications);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(*view, 1, true));
    ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 4; }));
    EXPECT_TRUE(service.calls.contains(QStringLiteral("dismiss:b")));
    EXPECT_EQ(navigator.section(), AppSection::Notifications) << "dismissing does not open";
}

// The button is painted by the delegate and is no widget of its own, so its states can be read off
// the drawn pixels alone. One pixel is followed through resting, hovered and pressed.
TEST_F(NotificationsViewTest, ARowsDismissButtonTakesTheBorderlessWashUnderThePointerAndWhilePressed)
{
    auto view = showView();
    ASSERT_TRUE(readyForPointer(view.get()));
    QWidget* viewport = view->list()->viewport();
    const QRect row = view->list()->visualRect(view->model()->index(1, 0));
    const QRect button = NotificationRowDelegate::dismissRect(row);
    // A corner of the button, clear of its symbol.
    const QPoint corner = button.topLeft() + QPoint(2, button.height() / 2);
    const auto at = [&] { return viewport->grab().toImage().pixelColor(corner); };
    // The pointer rests on the same row first, so whatever the row itself does under the pointer
    // is already part of the resting colour and the next difference comes from the button.
    pointerOnto(viewport, row.center());
    const QColor resting = at();

    pointerOnto(viewport, button.center());
    ASSERT_TRUE(waitUntil([&] { return at() != resting; })) << "the pointer's wash";
    const QColor hovered = at();
    QTest::mousePress(viewport, Qt::LeftButton, {}, button.center());
    ASSERT_TRUE(waitUntil([&] { return at() != hovered; })) << "the press's stronger wash";
    // Strength is measured as contrast with the resting colour, which serves a wash that darkens
    // as well as one that lightens.
    EXPECT_GT(ColorContrast::ratio(at(), resting), ColorContrast::ratio(hovered, resting));
    // Released inside the button, the press counts as a click and dismisses row "b".
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, button.center());
    ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 4; }));
    EXPECT_TRUE(service.calls.contains(QStringLiteral("dismiss:b")));
}

// Walks one list through the keyboard and the accessibility tree in turn. Later steps depend on
// the rows that earlier ones removed: "b" goes first, then "a", then "e", which leaves "c" and
// "d".
TEST_F(NotificationsViewTest, TheKeyboardOpensARowWithReturnAndReadersFindItsDismissButton)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    auto view = showView();
    view->activateWindow();
    QListView* list = view->list();
    EXPECT_EQ(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // As after a Tab: the row the keyboard is on shows it.
    view->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    list->setFocus(Qt::TabFocusReason);
    // Arriving by Tab makes the first row current, so two presses of Down end on row 2.
    ASSERT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 2);
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QApplication::processEvents();
        EXPECT_TRUE(
            view->grab().save(shots.dir().filePath(QStringLiteral("notifications-focused-") + suffix + ".png")));
    }
    // The loop ends in the dark appearance; the remaining steps run in the light one.
    Screenshots::use(Appearance::Light);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(navigator.section(), AppSection::Inventory) << "Return opens the row as a click does";

    // Assistive technology: a list of rows named by their sentence and age; a
    // live row holds its Dismiss button, a dismissed one none.
    QAccessibleInterface* rowsRead = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(rowsRead);
    EXPECT_EQ(rowsRead->role(), QAccessible::List);
    ASSERT_EQ(rowsRead->childCount(), 5);
    // The accessible focus has to follow the current index, or a reader would stay silent as the
    // arrows move through the rows.
    EXPECT_EQ(rowsRead->focusChild(), rowsRead->child(2));
    QAccessibleInterface* first = rowsRead->child(0);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    // The sentence as drawn, without the marks that set the member's words apart on screen.
    EXPECT_TRUE(first->text(QAccessible::Name)
                    .startsWith(QStringLiteral("Ben Kovac added event “Groceries” 42.50 EUR, spent today 61.20 EUR")));
    EXPECT_TRUE(
        first->text(QAccessible::Name).endsWith(view->model()->index(0).data(NotificationsModel::TimeRole).toString()));
    EXPECT_EQ(first->text(QAccessible::Description), "Open");
    EXPECT_EQ(rowsRead->child(3)->childCount(), 0) << "a dismissed row has no Dismiss";
    ASSERT_EQ(rowsRead->child(1)->childCount(), 1);
    QAccessibleInterface* dismiss = rowsRead->child(1)->child(0);
    EXPECT_EQ(dismiss->role(), QAccessible::Button);
    EXPECT_EQ(dismiss->text(QAccessible::Name), "Dismiss");
    EXPECT_EQ(dismiss->parent(), rowsRead->child(1));
    // The button's area must lie within its row's, so that a reader looking up a point on screen
    // finds the button by way of the row.
    EXPECT_TRUE(rowsRead->child(1)->rect().contains(dismiss->rect()));
    ASSERT_TRUE(dismiss->actionInterface());
    ASSERT_TRUE(dismiss->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press action takes the same path as a click on the button: the row goes, and the section
    // set here must stay as it is.
    navigator.setSection(AppSection::Notifications);
    dismiss->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 4; }));
    EXPECT_TRUE(service.calls.contains(QStringLiteral("dismiss:b")));
    EXPECT_EQ(navigator.section(), AppSection::Notifications) << "dismissing does not open";

    // A row's own press action opens it.
    rowsRead->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(navigator.section(), AppSection::Events);

    // From the keyboard, Delete presses the current row's Dismiss; a dismissed row has none.
    navigator.setSection(AppSection::Notifications);
    list->setFocus(Qt::TabFocusReason);
    // Removing "b" moved the rows below it up by one, so the dimmed row is looked up by its role
    // instead of assuming index 3.
    int dimmed = -1;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row).data(NotificationsModel::DimmedRole).toBool())
            dimmed = row;
    }
    ASSERT_GE(dimmed, 0);
    list->setCurrentIndex(view->model()->index(dimmed));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(service.calls.contains(QStringLiteral("dismiss:d")));
    list->setCurrentIndex(view->model()->index(0));
    // Ids are noted before the removal, because indexes shift with it: once "a" is gone, "c" moves
    // from row 1 to row 0 and should be the current row.
    const QString next = view->model()->index(1).data(NotificationsModel::IdRole).toString();
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 3; }));
    EXPECT_TRUE(service.calls.contains(QStringLiteral("dismiss:a")));
    EXPECT_EQ(navigator.section(), AppSection::Notifications) << "dismissing does not open";
    // The keyboard goes on to the next row, which readers are told of.
    EXPECT_EQ(list->currentIndex().data(NotificationsModel::IdRole).toString(), next);
    EXPECT_EQ(rowsRead->focusChild(), rowsRead->child(0));
    EXPECT_TRUE(
        rowsRead->child(0)->text(QAccessible::Name).startsWith(spokenText(view->model()->index(0).data().toString())));
    // At the end, it goes back to the row before.
    const int last = view->model()->rowCount() - 1;
    list->setCurrentIndex(view->model()->index(last));
    // With "c", "d" and "e" left, deleting "e" has no next row to go to, so "d" is expected to
    // become current.
    const QString before = view->model()->index(last - 1).data(NotificationsModel::IdRole).toString();
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 2; }));
    EXPECT_EQ(list->currentIndex().data(NotificationsModel::IdRole).toString(), before);
}

// Works on the model without a view. After each kind of live change the model that lived through
// it is compared with one just built from the same store, so a missed or misplaced signal shows up
// as a difference in the text of the rows.
TEST_F(NotificationsViewTest, LiveChangesLeaveTheRowsAsAFreshLoadShowsThem)
{
    // Loaded before the model exists, so its first filling is not counted by the spies below.
    awaitVoid(store.loadFirstPage());
    NotificationsModel model(&store);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Flattens each row to its id, sentence and dimmed state, so order and content are compared in
    // one step and a failure prints readable lines.
    const auto shown = [](const QAbstractItemModel& rows) {
        QStringList out;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QModelIndex at = rows.index(row, 0);
            out << at.data(NotificationsModel::IdRole).toString() + u' ' + at.data().toString() + u' '
                    + at.data(NotificationsModel::DimmedRole).toString();
        }
        return out;
    };
    const auto asFresh = [&] {
        NotificationsModel fresh(&store);
        return shown(model) == shown(fresh);
    };
    ASSERT_EQ(model.rowCount(), 5);

    // Dismissed here: one removed row.
    awaitVoid(store.dismiss(rows[1]));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(asFresh()) << shown(model).join(u'\n').toStdString();
    // The last one, retracted with its event.
    store.apply({ DomainEventType::NotificationRetracted, {}, QStringLiteral("s-e"), {}, {} });
    EXPECT_EQ(removed.count(), 2);
    EXPECT_TRUE(asFresh()) << shown(model).join(u'\n').toStdString();
    // Dismissed on another device: the row stays, dimmed.
    store.apply({ DomainEventType::NotificationSynced, {}, QStringLiteral("a"), {}, {} });
    EXPECT_TRUE(asFresh()) << shown(model).join(u'\n').toStdString();
    // A reload with a new notification on top and one gone meanwhile.
    rows = { notice(QStringLiteral("z"), 200, ago(1), R"({"actorName":"Ben Kovac","tagName":"Fuel"})"), rows[0],
        rows[3] };
    // The model goes from "a", "c", "d" to "z", "a", "d". Rows that stay keep their order, so one
    // removal and one insertion are enough and no reset is needed, which would cost a view its
    // selection and scroll position.
    awaitVoid(store.loadFirstPage());
    EXPECT_TRUE(asFresh()) << shown(model).join(u'\n').toStdString();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(resets.count(), 0) << "no change of order here";
}

TEST_F(NotificationsViewTest, ClearAllAndTheAlert)
{
    auto view = showView();
    // The first attempt fails on purpose: the rows must stay as they were and the alert must carry
    // the service's message as its details.
    service.dismissAllFails = true;
    view->clearAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return view->alert() != nullptr && view->alert()->isVisible(); }));
    EXPECT_EQ(view->alert()->windowTitle(), QStringLiteral("Something went wrong"));
    EXPECT_EQ(view->alert()->text(), QStringLiteral("Something went wrong"));
    EXPECT_EQ(view->alert()->informativeText(), QStringLiteral("Server down"));
    EXPECT_EQ(view->model()->rowCount(), 5);
    // Closing the alert clears the store's error as well, so the same failure is not left standing
    // for the next attempt.
    view->alert()->buttons().first()->click();
    ASSERT_TRUE(waitUntil([&] { return !store.error(); }));

    service.dismissAllFails = false;
    view->clearAllButton()->click();
    ASSERT_TRUE(waitUntil([&] { return view->showsPlaceholder(); }));
    EXPECT_FALSE(view->clearAllButton()->isEnabled());
}

// Two full pages and a short one, 30 + 30 + 4 = 64 rows. Scrolling down must fetch them one after
// another, and the short page must end the fetching.
TEST_F(NotificationsViewTest, PagesLoadAsTheLastRowComesIntoView)
{
    service.pageReply = [](qint64 index) {
        return index < 2 ? notices(30, QStringLiteral("p%1-").arg(index)) : notices(4, QStringLiteral("p2-"));
    };
    auto view = showView();
    EXPECT_EQ(view->model()->rowCount(), 30);
    EXPECT_EQ(service.calls.count(QStringLiteral("page:1:30")), 0) << "the last row is not in view yet";
    // The page scrolls; the list inside it is as tall as its rows.
    QScrollBar* page = view->scrollArea()->verticalScrollBar();
    const auto toBottom = [page] { page->setValue(page->maximum()); };
    toBottom();
    ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 60 && !store.isLoading(); }));
    // New rows push the bottom further down, and the bar's range follows a little later with the
    // layout. Scrolling to the current maximum at each poll makes sure the last row does come into
    // view.
    ASSERT_TRUE(waitUntil([&] {
        toBottom();
        return view->model()->rowCount() == 64;
    }));
    // Leaves the bottom and returns, which would ask for a further page if the store had not taken
    // the 4 rows out of 30 as the end.
    page->setValue(0);
    QTest::qWait(30);
    toBottom();
    QTest::qWait(30);
    EXPECT_EQ(service.calls.count(QStringLiteral("page:3:30")), 0) << "nothing after the final page";
}

// The last row can come into view without any scrolling, when the window grows or the content
// above it shrinks. Each case starts with that row just below the viewport, makes room and expects
// the second page to be asked for once.
TEST_F(NotificationsViewTest, PagesLoadWhenRoomOpensUnderTheRowsWithoutScrolling)
{
    pendingInvitations = R"([{"id":"i1","groupId":"g","groupName":"Trip","inviteeEmail":"a@b","role":"observer",)"
                         R"("status":"pending","createdOn":"x"},)"
                         R"({"id":"i2","groupId":"h","groupName":"Flat","inviteeEmail":"a@b","role":"observer",)"
                         R"("status":"pending","createdOn":"x"}])";
    service.pageReply = [](qint64 index) {
        return index == 0 ? notices(30, QStringLiteral("p0-")) : notices(4, QStringLiteral("p1-"));
    };
    // Answers an invitation by its real button, found through the object name "invitation-" plus
    // the id. A failed assertion leaves this lambda but not the test that called it.
    const auto decline = [](NotificationsView& view, const char* id) {
        auto* row = view.invitationsBlock()->findChild<QWidget*>(QStringLiteral("invitation-") + QLatin1String(id));
        ASSERT_TRUE(row);
        QTest::mouseClick(row->findChild<QPushButton*>(QStringLiteral("decline")), Qt::LeftButton);
    };
    // The window just short of the last row by `shortBy` points; with 60,
    // the page still scrolls once both invitations are gone.
    const struct {
        const char* what;
        int shortBy;
        std::function<void(NotificationsView&)> makeRoom;
    } cases[] = {
        { "the window grows", 10, [](NotificationsView& view) { view.resize(view.width(), view.height() + 60); } },
        { "an invitation is answered", 10, [&](NotificationsView& view) { decline(view, "i1"); } },
        { "the last invitations are answered", 10,
            [&](NotificationsView& view) {
                decline(view, "i1");
                decline(view, "i2");
            } },
        { "the last invitations are answered, the rows still longer than the window", 60,
            [&](NotificationsView& view) {
                decline(view, "i1");
                decline(view, "i2");
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = showView();
        // Both invitations again, laid out: the previous case's answer
        // reloads them over a socket.
        QWidget* block = view->invitationsBlock();
        // The first page must be back at 30 rows and the layout at rest, because the window is
        // sized from these positions next. A block still growing would move the last row after it
        // was measured.
        ASSERT_TRUE(waitUntil([&] {
            return invitations->pending().size() == 2 && block->isVisible()
                && block->height() == block->sizeHint().height() && view->model()->rowCount() == 30 && laidOut(*view);
        }));
        QWidget* viewport = view->scrollArea()->viewport();
        const QRect last = view->list()->visualRect(view->model()->index(29, 0));
        // The row's position is given within the list's viewport, so it is mapped to the page's
        // viewport, the one that decides what is visible.
        const int lastTop = view->list()->viewport()->mapTo(viewport, last.topLeft()).y();
        // Changing the view's height changes the viewport's by the same amount. With the last row
        // at 2000, shortBy 10 and a viewport of 400, the view grows by 1590 and the viewport ends
        // at 1990, ten points above the row.
        view->resize(view->width(), view->height() + (lastTop - c.shortBy) - viewport->height());
        EXPECT_TRUE(waitUntil([&] { return viewport->height() == lastTop - c.shortBy; }));
        ASSERT_EQ(viewport->height(), lastTop - c.shortBy);
        ASSERT_EQ(view->scrollArea()->verticalScrollBar()->value(), 0);
        // Forgets the calls of this showing and of earlier cases, so the counts below start from
        // zero in each case.
        service.calls.clear();
        QTest::qWait(30);
        ASSERT_EQ(service.calls.count(QStringLiteral("page:1:30")), 0) << "the last row is not in view yet";

        // Growing by 60 with the row 10 points away, for example, brings its top 50 points into
        // the viewport. Answered invitations do the same by moving the rows up.
        c.makeRoom(*view);
        EXPECT_TRUE(waitUntil([&] { return service.calls.count(QStringLiteral("page:1:30")) == 1; }));
        EXPECT_EQ(view->scrollArea()->verticalScrollBar()->value(), 0) << "nothing scrolled";
        // The store is shared by all the cases, so a load still under way would run into the next
        // one.
        ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));
    }
}

TEST_F(NotificationsViewTest, TheInvitationsScrollWithTheRows)
{
    pendingInvitations
        = R"([{"id":"i1","groupId":"g","groupName":"Trip","inviteeEmail":"a@b","role":"observer","status":"pending","createdOn":"x"}])";
    service.pageReply = [](qint64 index) { return index == 0 ? notices(30, QStringLiteral("n")) : notices(0, {}); };
    auto view = showView();
    ASSERT_TRUE(waitUntil([&] { return view->invitationsBlock()->isVisible() && laidOut(*view); }));
    QWidget* viewport = view->scrollArea()->viewport();
    QScrollBar* page = view->scrollArea()->verticalScrollBar();
    EXPECT_FALSE(view->list()->verticalScrollBar()->isVisible()) << "one scroll bar, the page's";
    for (const char* answer : { "accept", "decline", "block" })
        EXPECT_TRUE(pennafor::testing::isSmallControl(
            view->invitationsBlock()->findChild<QPushButton*>(QString::fromLatin1(answer))))
            << answer;
    EXPECT_TRUE(pennafor::testing::isProminent(view->invitationsBlock()->findChild<QPushButton*>("accept")))
        << "accept";
    EXPECT_EQ(view->list()->verticalScrollBar()->maximum(), 0) << "the list never scrolls on its own";
    // The scroll bar clamps its value to its maximum, so the page needs more than 200 to move for
    // the exact shift checked below.
    ASSERT_GT(page->maximum(), 200);
    // Above the rows at the top of the page, and moving with them.
    const auto top = [viewport](QWidget* w) { return w->mapTo(viewport, QPoint(0, 0)).y(); };
    const int block = top(view->invitationsBlock());
    const int rows = top(view->list());
    EXPECT_EQ(block, 0);
    EXPECT_GE(rows, block + view->invitationsBlock()->height());
    // Both parts must move by the full 200. A block fixed above the list would stay at 0, and a
    // list scrolling by itself would move alone.
    page->setValue(200);
    QApplication::processEvents();
    EXPECT_EQ(top(view->invitationsBlock()), block - 200);
    EXPECT_EQ(top(view->list()), rows - 200);
}

namespace {

// Builds the reply from pairs of id and group name. Both are inserted without escaping, so they
// must hold no quotes or backslashes. An empty list gives "[]", the spelling showView looks for.
QByteArray pendingJson(const QList<std::pair<const char*, const char*>>& invitations)
{
    QByteArray out = "[";
    for (const auto& [id, group] : invitations) {
        // The text holds more than its opening bracket once an entry has been written, so the
        // comma goes before each entry but the first.
        out += (out.size() > 1 ? "," : "") + QByteArray(R"({"id":")") + id + R"(","groupId":"g","groupName":")" + group
            + R"(","inviteeEmail":"a@b","role":"observer","status":"pending","createdOn":"x"})";
    }
    return out + "]";
}

} // namespace

// Compares widget addresses before and after a change. A row rebuilt without need would look the
// same, but would lose its keyboard focus or a press in progress.
TEST_F(NotificationsViewTest, AChangeOfInvitationsTouchesOnlyTheRowsThatChanged)
{
    pendingInvitations = pendingJson({ { "i1", "Trip" }, { "i2", "Flat" }, { "i3", "Club" }, { "i4", "Band" } });
    auto view = showView();
    ASSERT_TRUE(waitUntil([&] { return view->invitationRowOf(QStringLiteral("i4")); }));
    QHash<QString, QWidget*> before;
    for (const char* id : { "i1", "i2", "i3", "i4" })
        before.insert(QLatin1String(id), view->invitationRowOf(QLatin1String(id)));
    const auto shownIDs = [&] {
        // The rows top to bottom, as the block lays them out.
        QList<std::pair<int, QString>> rows;
        for (QWidget* row : view->invitationsBlock()->findChildren<QWidget*>()) {
            // Rows are told from their own inner widgets by the name's prefix, whose 11 characters
            // mid() cuts off to leave the id. Hidden rows are left out, as one may be on its way
            // to deletion.
            if (row->objectName().startsWith(QStringLiteral("invitation-")) && row->isVisible())
                rows.append({ row->y(), row->objectName().mid(11) });
        }
        // Pairs sort by their first part, so this is the order from top to bottom.
        std::sort(rows.begin(), rows.end());
        QStringList ids;
        for (const auto& row : rows)
            ids << row.second;
        return ids;
    };

    // Declining one removes exactly its row; every other row is the same widget.
    QPointer<QWidget> answered = before.value(QStringLiteral("i2"));
    QTest::mouseClick(answered->findChild<QPushButton*>(QStringLiteral("decline")), Qt::LeftButton);
    // The QPointer turns null when the widget is destroyed, so this waits for the row to be really
    // gone and not just hidden.
    ASSERT_TRUE(waitUntil([&] { return invitations->pending().size() == 3 && !answered; }));
    EXPECT_EQ(server.to("/invitations/i2/respond").size(), 1);
    for (const char* id : { "i1", "i3", "i4" })
        EXPECT_EQ(view->invitationRowOf(QLatin1String(id)), before.value(QLatin1String(id))) << id;
    EXPECT_EQ(view->invitationRowOf(QStringLiteral("i2")), nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return shownIDs() == QStringList({ "i1", "i3", "i4" });
    })) << shownIDs().join(u',').toStdString();

    // A refresh with one renamed group and one new invitation: those two rows are built, the rest stay.
    pendingInvitations = pendingJson({ { "i5", "Choir" }, { "i1", "Trip" }, { "i3", "Club house" }, { "i4", "Band" } });
    awaitVoid(invitations->refresh());
    EXPECT_EQ(view->invitationRowOf(QStringLiteral("i1")), before.value(QStringLiteral("i1")));
    EXPECT_EQ(view->invitationRowOf(QStringLiteral("i4")), before.value(QStringLiteral("i4")));
    // A changed group name needs a new row even though the id is the same, so the id alone cannot
    // decide whether a row is kept.
    EXPECT_NE(view->invitationRowOf(QStringLiteral("i3")), before.value(QStringLiteral("i3")));
    ASSERT_TRUE(view->invitationRowOf(QStringLiteral("i5")));
    ASSERT_TRUE(waitUntil([&] {
        return shownIDs() == QStringList({ "i5", "i1", "i3", "i4" });
    })) << shownIDs().join(u',').toStdString();
    QStringList renamed;
    for (QLabel* label : view->invitationRowOf(QStringLiteral("i3"))->findChildren<QLabel*>())
        renamed << label->text();
    EXPECT_TRUE(renamed.contains(QStringLiteral("Club house"))) << renamed.join(u'|').toStdString();

    // The last ones answered elsewhere: no rows and no block.
    pendingInvitations = "[]";
    // With nothing pending the block itself hides, so no empty space is left above the notices.
    awaitVoid(invitations->refresh());
    EXPECT_FALSE(view->invitationsBlock()->isVisible());
    for (const char* id : { "i1", "i3", "i4", "i5" })
        EXPECT_EQ(view->invitationRowOf(QLatin1String(id)), nullptr) << id;
}

// The shell keeps one view and shows it again. That must look like a new screen, yet reuse the
// line breaks already worked out, and a showing that has ended must not act any more when its page
// arrives late.
TEST_F(NotificationsViewTest, ShownAgainItStartsAsANewScreenAndBreaksNoSentenceTwice)
{
    pendingInvitations = pendingJson({ { "i1", "Trip" }, { "i2", "Flat" }, { "i3", "Club" } });
    service.pageReply = [](qint64 index) {
        QList<NotificationDTO> page = notices(index == 0 ? 30 : 0);
        // Gives each row a different sentence, "Bakery 1" with -1, "Bakery 2" with -2 and so on,
        // so the delegate cannot share one result between rows and has at least 30 to break.
        for (int k = 0; k < page.size(); ++k)
            page[k].payload = QStringLiteral(R"({"actorName":"Ben","subject":"Bakery %1","amount":-%1})").arg(k + 1);
        return page;
    };
    auto view = showView();
    ASSERT_TRUE(waitUntil([&] { return view->invitationRowOf(QStringLiteral("i3")) && laidOut(*view); }));
    auto* delegate = qobject_cast<NotificationRowDelegate*>(view->list()->itemDelegate());
    ASSERT_TRUE(delegate);
    const int broken = delegate->sentencesBroken();
    EXPECT_GE(broken, 30);
    QScrollBar* page = view->scrollArea()->verticalScrollBar();
    ASSERT_GT(page->maximum(), 200);
    // Leaves the page scrolled down and a row current, so that both can be seen to start over.
    page->setValue(page->maximum());
    view->list()->setCurrentIndex(view->model()->index(20, 0));

    // Put aside while another section shows, then shown again as the shell does.
    const auto shownAgain = [&] {
        // This sequence stands for what the shell does: hidden before it is told it went away, and
        // told it is back before it is shown.
        view->hide();
        view->wentAway();
        view->cameBack();
        view->show();
    };
    shownAgain();
    ASSERT_TRUE(waitUntil([&] {
        // Marking as seen is the last step of a showing, after the page has loaded, so a second
        // mark tells that the second showing is complete.
        return service.calls.count(QStringLiteral("markSeen:n0")) == 2 && view->model()->rowCount() == 30
            && laidOut(*view);
    }));
    EXPECT_EQ(service.calls.count(QStringLiteral("page:0:30")), 2) << "each showing reloads the first page";
    EXPECT_EQ(page->value(), 0) << "at the top, as a new screen";
    EXPECT_FALSE(view->list()->currentIndex().isValid());
    EXPECT_EQ(delegate->sentencesBroken(), broken) << "the same sentences at the same width are broken once";

    // A showing that is over stops at its next step: it marks nothing seen.
    service.hold = true;
    shownAgain();
    // The third showing has asked for its page and is now waiting for it, the point at which it is
    // then ended.
    ASSERT_TRUE(waitUntil([&] { return service.calls.count(QStringLiteral("page:0:30")) == 3; }));
    view->hide();
    view->wentAway();
    service.release();
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));
    // The page's arrival runs the showing on to its end in the same turn; one more turn for anything it queued.
    test::nextTurn();
    // The count stays at two although three showings were started: the one put aside while it
    // waited must not report notices nobody saw.
    EXPECT_EQ(service.calls.count(QStringLiteral("markSeen:n0")), 2);
}

TEST_F(NotificationsViewTest, OnFirstOpenTheRowsFitTheListWithNoSidewaysScrolling)
{
    // A page that needs the vertical bar: the rows then lay out in the narrower viewport.
    service.pageReply = [](qint64 index) { return index == 0 ? notices(30, QStringLiteral("n")) : notices(0, {}); };
    // Each width is tried with a new view, built here directly because showView uses one fixed
    // size.
    for (const QSize& size : { QSize(1120, 700), QSize(900, 640), QSize(480, 520) }) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        auto view = std::make_unique<NotificationsView>(env());
        view->resize(size);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return !store.isLoading() && view->model()->rowCount() == 30; }));
        QTest::qWait(150);
        QListView* list = view->list();
        ASSERT_TRUE(view->scrollArea()->verticalScrollBar()->isVisible());
        EXPECT_FALSE(view->scrollArea()->horizontalScrollBar()->isVisible());
        EXPECT_LE(list->width(), view->scrollArea()->viewport()->width());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QRect rect = list->visualRect(view->model()->index(row, 0));
            // QRect::right() is the last column inside the rectangle, so a row that fills a
            // viewport 700 wide ends at 699.
            EXPECT_LE(rect.right(), list->viewport()->width() - 1) << "row " << row;
        }
        // Empties the store for the next size. With the old 30 rows still in it, the wait above
        // could pass before the new view had loaded anything.
        store.reset();
    }
}

TEST_F(NotificationsViewTest, ProfilePopoverBadgeReadsTheStore)
{
    service.countReply = [] { return qint64(150); };
    // The count goes into the store before the popover exists; 150 is past what the badge spells
    // out and becomes "99+".
    awaitVoid(store.refreshCount());
    ProfilePopover popover(env());
    popover.show();
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));
    EXPECT_EQ(popover.badge()->text(), QStringLiteral("99+"));
}

// Saves the filled, narrow and empty page in both appearances. Apart from the row heights it
// checks just that the files could be written; the pictures are for people to look at.
TEST_F(NotificationsViewTest, ScreenshotsInLightAndDark)
{
    BrandFonts::registerFonts();
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette original = QApplication::palette();
    KitStyle::install();
    pendingInvitations
        = R"([{"id":"i1","groupId":"g","groupName":"Summer trip","invitedByUser":{"id":"u3","name":"Clara Ruiz","email":"c@x"},"inviteeEmail":"a@b","role":"contributor","status":"pending","createdOn":"x"}])";
    service.countReply = [] { return qint64(2); };
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        // The previous pass ended by clearing the rows for its empty picture, so they are made
        // again.
        rows = sampleRows();
        service.markSeenFails = true;
        {
            auto view = showView();
            EXPECT_TRUE(view->grab().toImage().save(dir.filePath(QStringLiteral("notifications-") + suffix + ".png")));
            // Narrow: long sentences wrap to two lines and the rows grow.
            view->resize(460, 520);
            QTest::qWait(20);
            // At a width of 460 the event sentence with its amounts needs a second line while the
            // short one in row 2 does not. The difference in height shows that rows are measured
            // again for the new width.
            EXPECT_GT(view->list()->visualRect(view->model()->index(0)).height(),
                view->list()->visualRect(view->model()->index(2)).height());
            EXPECT_TRUE(
                view->grab().toImage().save(dir.filePath(QStringLiteral("notifications-narrow-") + suffix + ".png")));
        }
        // The invitation is still pending, so the next view shows the placeholder for having no
        // notices. The block above has already destroyed the first view.
        rows.clear();
        {
            auto view = showView();
            EXPECT_TRUE(
                view->grab().toImage().save(dir.filePath(QStringLiteral("notifications-empty-") + suffix + ".png")));
        }
    }
    QApplication::setPalette(original);
}

} // namespace
