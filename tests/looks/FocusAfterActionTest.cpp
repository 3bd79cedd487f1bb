// Where the keyboard is after an action taken from it, on the screens as the
// app composes them: still in the same window, on a named control a user can
// see — the control pressed, or the one standing in its place when the view
// rebuilt itself, or the one that opened a sheet once the sheet has closed.

#include "core/AppNotices.h"
#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/charts/ChartsStore.h"
#include "core/events/EventsStore.h"
#include "core/overview/DashboardStore.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/charts/HBarRow.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/CurrencyPickerButton.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/ProminentButton.h"
#include "design/records/StagedThumb.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Budgets/LimitsView.h"
#include "features/Charts/AccountInsightsPage.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsCommandBar.h"
#include "features/Charts/ChartsFixtures.h"
#include "features/Charts/ChartsView.h"
#include "features/Converter/ConverterView.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/EventPhotosRow.h"
#include "features/Events/CalendarGridView.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/Events/FilterMenu.h"
#include "features/Events/FilterPillsRow.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/GroupsView.h"
#include "features/Groups/InviteSheet.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/InventoryView.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/Notifications/NotificationsModel.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Overview/InvitationsBanner.h"
#include "features/Overview/OverviewView.h"
#include "features/ReceiptScan/ReceiptEventSection.h"
#include "features/ReceiptScan/ReceiptPhotosStep.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Settings/AccountPane.h"
#include "features/Setup/FreshSetupPage.h"
#include "features/Setup/GettingStartedPage.h"
#include "features/Setup/SetupModel.h"
#include "features/Setup/SetupView.h"
#include "features/overview/OverviewFixture.h"
#include "looks/BackToTheTable.h"
#include "looks/HeardFocusEvents.h"
#include "looks/HeldWork.h"
#include "looks/KeyboardContextMenus.h"
#include "shell/AppSheets.h"
#include "shell/LaunchGate.h"
#include "shell/LoginView.h"
#include "shell/RootView.h"
#include "shell/TermsView.h"
#include "support/AwaitTask.h"
#include "support/FakeEventsServer.h"
#include "support/FeatureEnv.h"
#include "support/ReleasedLastToFirst.h"
#include "support/ReplyGate.h"
#include "support/ScrollMotion.h"
#include "support/StubShellSession.h"

#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// One action: the window it happens in, the control the keyboard is on
/// before it, the keys, when it has had its effect, and where the keyboard
/// belongs after it.
struct ActionScene {
    // The runner asserts this before anything else, then shows and activates it and hides it when
    // the case is over. An opener that builds its screen through a helper gets it set there, and
    // later steps of the opener may replace it, as the sign-out from a File menu does with its
    // main window.
    QWidget* window = nullptr;
    // Polled until it gives a control, so null means "not ready yet". It is asked again while the
    // keyboard is being placed, since a reload can replace the control in between. Some cases use
    // it to walk the screen to the state they need, so it has to bear being called many times.
    std::function<QWidget*()> start;
    // Called once, with the control that holds the keyboard. A failed ASSERT inside it leaves just
    // this function, not the test: the runner still goes on to wait for `done`, which then reports
    // the case as well.
    std::function<void(QWidget* start)> act;
    // Polled after `act`, before the landing is judged. It has to tell the new state from the old
    // one: a screen that looks settled both before and after the press needs something more, such
    // as a changed key or figure, or the landing would be judged too early.
    std::function<bool()> done;
    /// The object name of the control the keyboard is on after; empty: any named control.
    QString landsOn;
    /// The control the keyboard is on after, where no object name tells it.
    std::function<QWidget*()> landsOnControl;
    /// Whether the keyboard is on the right item inside that control (a list's current row), where it has items.
    std::function<bool()> landsOnItem;
    /// The window the keyboard is in after, where the action opens one (a pop-up); by default `window`.
    std::function<QWidget*()> windowAfter;
    /// How many times a screen reader may hear the focus move during the action; any number when negative.
    int mostFocusEvents = -1;
    /// How many times it may hear the keyboard land on a control of the
    /// window after (sheets and menus opened on the way aside); any number
    /// when negative.
    int mostLandings = -1;
    /// The keyboard passes through `window` on its way to `windowAfter`
    /// unheard: no landing on a control of `window` is heard.
    bool unheardOnTheWay = false;
    // Being the last member it is destroyed first, and the runner declares its FeatureEnv before
    // the scene, so views go while the session and the routes they use are still there. Within the
    // list, an object is added after the ones it depends on.
    ReleasedLastToFirst keep; ///< released last to first, before the members above
};

// Declared ahead of its body because HeardFocus puts a control into words at the moment the
// keyboard lands on it; by the time a test reports, that control may have been deleted.
QString described(const QWidget* widget);

/// The focus events a screen reader hears: one for every move of the
/// keyboard, to a control or off every control (Qt tells a lifted focus as an
/// event of the control it leaves), but for those made quietly (a control on
/// its way out, a window coming back where a keeper places the keyboard anew).
class HeardFocus {
public:
    // Counting starts with construction, so a test builds this after the keyboard has been put on
    // its starting control; otherwise that first move would count against the limit. The listener
    // does nothing with the events it is given: its presence is what matters.
    HeardFocus()
    {
        // Whether a move is hushed tells only where someone listens.
        Announcement::setListener([](QAccessibleEvent*) {});
        // A move off every control is counted but leaves no landing. The keyboard going from a
        // picker to nowhere and then to a button is two moves heard and one landing, whereas a
        // direct hand-over is one of each; the limits on focus events tell these two apart.
        QObject::connect(qApp, &QApplication::focusChanged, &m_context, [this](QWidget*, QWidget* now) {
            if (!(now ? Announcement::heardOn(now) : Announcement::heard()))
                return;
            ++m_heard;
            if (now)
                m_landedOn.append({ now->window(), described(now) });
        });
    }
    // Clears the listener for the whole program rather than putting back an earlier one, so two of
    // these must not be alive at once: the first to go would leave the other without a listener.
    ~HeardFocus() { Announcement::setListener(nullptr); }
    // Not copied, because the connection holds the address of this very object, and a copy going
    // out of scope would take the listener away from the original.
    HeardFocus(const HeardFocus&) = delete;
    HeardFocus& operator=(const HeardFocus&) = delete;
    int heard() const { return m_heard; }
    /// Every control the keyboard was heard landing on, as described then.
    std::string landings() const
    {
        QStringList out;
        for (const auto& landing : m_landedOn)
            out << landing.second;
        return out.join(QStringLiteral("; ")).toStdString();
    }
    /// The controls of `window` the keyboard was heard landing on, in order,
    /// as they were described then (some are gone by now).
    QStringList landedIn(const QWidget* window) const
    {
        // The stored window is compared by address and never followed, since it may have been
        // deleted after the landing. That is also why the control is kept as words and not as a
        // pointer.
        QStringList out;
        for (const auto& [in, what] : m_landedOn) {
            if (in == window)
                out << what;
        }
        return out;
    }

private:
    // The receiver of the connection. When it is destroyed Qt drops the connection, so the lambda
    // cannot be called with a `this` that is gone.
    QObject m_context;
    int m_heard = 0;
    QList<std::pair<const QWidget*, QString>> m_landedOn;
};

// The name goes into the trace of a failure. `open` is called with a new environment whose common
// routes are already set, before the window is shown; it builds the screen and fills the scene,
// and may override any of those routes.
struct ActionCase {
    const char* name;
    std::function<void(FeatureEnv&, ActionScene&)> open;
};

// Hands a raw pointer to the scene, which deletes it. The shared pointer is made as one to T, so
// T's own destructor runs even though the list holds objects of many types. The object should have
// no other owner that outlives the scene; a widget with a parent is fine as long as it is released
// before that parent.
template <typename T>
T* kept(ActionScene& scene, T* object)
{
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

// Gives the first match that is visible and enabled, or null. A widget counts as visible when its
// ancestors are shown too, so a start built on this keeps waiting through loading states and
// disabled buttons. Without a name, children of any name match.
template <class T>
T* shown(QWidget* host, const QString& name = {})
{
    for (T* found : host->findChildren<T*>(name)) {
        if (found->isVisible() && found->isEnabled())
            return found;
    }
    return nullptr;
}

/// A visible top-level window of class T.
template <class T>
T* openWindow()
{
    // Sheets and message boxes count as top-level widgets even when they have a parent. One that
    // has closed but waits for its deletion is hidden and so not found, which lets
    // `!openWindow<T>()` mean "closed" in the cases below.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Gives a line such as: QPushButton#signOut "Sign Out" in the class of its window. Failure
// messages use it, but some tests also compare these texts for equality, so it has to give the
// same words for the same control in the same state. Null gives "nowhere".
QString described(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nowhere");
    QString out = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        out += u'#' + widget->objectName();
    // The accessibility lookup takes a non-const object; only the name is read from it here. A
    // control without an interface simply gets no quoted name.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget)))
        out += QStringLiteral(" \"") + accessible->text(QAccessible::Name) + u'"';
    if (!widget->isVisible())
        out += QStringLiteral(" (hidden)");
    return out + QStringLiteral(" in ") + QString::fromLatin1(widget->window()->metaObject()->className());
}

/// What the bus told of focus since it was listened to, one line each.
QString heardOnTheBus()
{
    QStringList told;
    // The control is described as it is now, while the name is the one recorded with the event. An
    // object deleted since, or one that is no widget, comes out as "nowhere", so an event from a
    // picker that has gone still shows up as an extra line.
    for (const HeardFocusEvents::Heard& h : HeardFocusEvents::heard())
        told << described(qobject_cast<QWidget*>(h.object.data())) + QStringLiteral(" reading \"") + h.name + u'"';
    return told.join(QStringLiteral("; "));
}

// Six events, e0 to e5, newest first, one a day: e0 on 2026-11-20 for -3.5 down to e5 on
// 2026-11-15 for -8.5. Other cases lean on these dates: e3 falls on 20 - 3 = 17 November, and the
// calendar picks the 19th and the 16th, the days of e1 and e4.
QByteArray eventsPage()
{
    QByteArray items;
    for (int i = 0; i < 6; ++i) {
        // A comma goes before each item but the first. Each `arg` fills the lowest marker left, in
        // all its places, so the number goes into both the id and the subject, and the day into
        // both dates.
        items += (i ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u1","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"2026-11-%2","createdOn":"2026-11-%2T09:00:00Z","subject":"Bakery %1",)"
                             R"("amount":-%3,"tags":["t1"]})")
                  .arg(i)
                  .arg(20 - i)
                  .arg(3.5 + i)
                  .toUtf8();
    }
    return R"({"page":0,"size":50,"items":[)" + items + "]}";
}

/// The routes the screens below read.
void answerTheScreens(FeatureEnv& env)
{
    // Routes are looked up by method and path, and the tests replace entries while a screen is up:
    // what is set before a key press is what the screen gets when it reads again afterwards. The
    // count of 6 agrees with the six events of the page.
    auto& routes = env.service.routes;
    routes["GET /users/u1/dashboard"] = json(200, kHomeDashboard);
    routes["GET /groups/g1/transactions/count"] = json(200, "6");
    routes["GET /groups/g1/transactions/paged"] = json(200, eventsPage());
    // Each report is answered with the fixture of its own name, "events/grouped" included, so the
    // charts settle with content instead of an error.
    for (const char* report :
        { "overview", "flow", "patterns", "partners", "income", "currencies", "tags", "events/grouped" })
        routes[QByteArray("GET /groups/g1/reporting/") + report]
            = json(200, chartsFixture(QString::fromLatin1(report), 42));
    routes["GET /groups/g1/calendar"] = json(200,
        R"({"view":"month","year":2026,"month":11,"baseCurrencyCode":"EUR",)"
        R"("cells":[{"key":"2026-11-03","income":0,"outgo":42.5,"balance":-42.5,"count":2}]})");
    // Two predictions, so that dismissing one leaves another card for the keyboard to go to.
    routes["GET /groups/g1/transactions/predictions/today"] = json(200,
        R"({"eligibility":{"eligible":true,"totalEvents":80},"predictions":[)"
        R"({"subject":"Coffee","expectedAmount":-3.5,"patternType":"daily","sampleEventId":"p1"},)"
        R"({"subject":"Rent","expectedAmount":-900,"patternType":"monthly","sampleEventId":"p2"}]})");
    routes["PUT /users/u1/preferences"] = json(200, "");
    routes["GET /groups/g1/invitations"] = json(200, "[]");
}

void withPredictions(FeatureEnv& env)
{
    // Changes the session's preferences directly, without a request. It is called before the main
    // window is built, so the cards are there from the start; the case that presses "Enable
    // Predictions" leaves it out, since it needs the button that offers them.
    env.service.session->notePreferencesStored([](UserPreferencesDTO& p) { p.predictionsEnabled = true; });
}

/// The main window on one section; the events' sheets as the app installs them.
RootView* mainWindowOn(FeatureEnv& env, ActionScene& scene, AppSection section)
{
    // The installed sheets are shared by the whole program, so a copy is taken before they are
    // replaced and put back when the scene ends. Without this a later test would run with this
    // case's sheets, bound to a session that no longer exists.
    auto original = std::make_shared<EventsSheets>(EventsSheets::installed());
    installAppSheets(env.session(), {});
    // An entry with no object, kept for its deleter alone: a shared pointer made with a deleter
    // runs it even for null. It is added before the window and so runs after the window is gone.
    scene.keep.emplace_back(static_cast<void*>(nullptr), [original](void*) { EventsSheets::install(*original); });
    auto* root = kept(scene, new RootView(env.env()));
    root->resize(1200, 800);
    // The section is chosen after the window exists and before it is shown, so the window comes up
    // on the right screen and the case's first look finds it there or on its way.
    env.navigator.setSection(section);
    scene.window = root;
    return root;
}

ChartsView* chartsOf(QWidget* window)
{
    // Null as long as the window has no Charts screen, which chartsSettled reads as "not settled".
    return window->findChild<ChartsView*>();
}

// True once no report and no tag is loading and the canvas shows its sections. The charts are
// rebuilt when data arrives, so a control found earlier could be replaced just after getting the
// keyboard, and the case would measure that and not its own action.
bool chartsSettled(QWidget* window)
{
    ChartsView* charts = chartsOf(window);
    return charts && !charts->store().refreshing() && !charts->store().tagLoading()
        && charts->canvasState() == ChartsView::Canvas::Sections;
}

/// The donut legend's rows on the Charts screen of `window`, top to bottom.
QList<QWidget*> legendRows(QWidget* window)
{
    QList<QWidget*> rows;
    // The bars of the other mode have names of the same form, "category-" and a tag, so the rows
    // count just while the donut itself is visible. Anything else gives an empty list.
    const auto* donut = window->findChild<QWidget*>(QStringLiteral("categoriesDonut"));
    if (!donut || !donut->isVisible())
        return rows;
    for (QWidget* row : window->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^category-")))) {
        if (row->isVisible())
            rows << row;
    }
    // The search gives the rows in the order of the object tree. The cases ask which row stands
    // first on the screen, so they are put in order by their height on it.
    std::sort(rows.begin(), rows.end(),
        [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return rows;
}

/// Opens a sheet from the keyboard and closes it with Escape.
void openAndEscape(QWidget* start, std::function<QWidget*()> sheet)
{
    // The press has to return while the sheet is open, so this suits sheets that open without a
    // loop of their own. A failed wait leaves this helper alone; the case then fails on its `done`
    // or on the landing.
    QTest::keyClick(start, Qt::Key_Space);
    QWidget* open = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (open = sheet()) != nullptr; }));
    open->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == open; }));
    // The key goes to whatever holds the keyboard, as a real one would, and to the sheet itself
    // when none of its controls has it yet.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : open, Qt::Key_Escape);
}

/// Waits for a message box, gives it the keyboard and presses its button `title` with Space.
void pressInBox(const QString& title)
{
    // Any visible message box will do, so a case has to make sure that the one it means is the one
    // open. The box must have been opened without blocking, or the code that calls this would
    // never be reached.
    QMessageBox* box = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (box = openWindow<QMessageBox>()) != nullptr; }));
    box->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == box; }));
    // The text has to match in full, including an ampersand if the button has one. When no button
    // matches, the failure is recorded and the box stays open.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
            // Leaves the loop at once: the press may close the box and take its buttons with it,
            // so none of them is touched afterwards.
            return;
        }
    }
    ADD_FAILURE() << "the box has no " << title.toStdString();
}

/// Three notifications (or `rows`), and a Clear All the service refuses.
class RefusedClearAll : public NotificationsService {
public:
    explicit RefusedClearAll(int rows = 3)
        : m_rows(rows)
    { }
    QCoro::Task<qint64> count() override { co_return m_rows; }
    // Everything is on the first page, with ids n0, n1 and so on, and later pages are empty, so a
    // list that asks for more comes to an end. The rows are made anew at each reading: a dismissed
    // notification is not forgotten and comes back when the list is read again.
    QCoro::Task<QList<NotificationDTO>> page(qint64 pageIndex, qint64) override
    {
        QList<NotificationDTO> rows;
        for (int i = 0; i < (pageIndex == 0 ? m_rows : 0); ++i) {
            NotificationDTO n;
            n.id = QStringLiteral("n%1").arg(i);
            n.action = 100;
            rows.append(n);
        }
        co_return rows;
    }
    QCoro::Task<> markSeen(QString) override { co_return; }
    QCoro::Task<> dismiss(QString) override { co_return; }
    QCoro::Task<> dismissAll() override
    {
        // This await does not wait, but it makes the function a coroutine. The error is then kept
        // in the task and thrown where the task is awaited, as a failed request's would be; in a
        // plain function it would be thrown at the call itself.
        co_await std::suspend_never {};
        throw APIError(500, std::nullopt, QStringLiteral("Server down"));
    }

private:
    int m_rows;
};

/// A receipt photo in `dir`.
QString receiptPhoto(const QTemporaryDir& dir, const QString& name = QStringLiteral("receipt.jpg"))
{
    // A plain white JPEG is enough, as the reading of it is answered by the fake service. Photos
    // in one directory need different names or they overwrite each other, and the directory
    // deletes its files when it goes, so callers keep it in the scene ahead of the sheet.
    QImage photo(300, 500, QImage::Format_RGB32);
    photo.fill(Qt::white);
    const QString path = dir.filePath(name);
    photo.save(path, "JPEG");
    return path;
}

/// Shows `window` and waits until it is the active one.
bool broughtUp(QWidget* window)
{
    window->show();
    window->activateWindow();
    // False when the window has not become active by the time the wait gives up, so callers assert
    // the result before sending keys.
    return test::waitUntil([window] { return QApplication::activeWindow() == window; });
}

/// A photo of a row of photos removed with Delete from the keyboard: the
/// keyboard goes straight to the photo standing in its place, else to the
/// add button, read once.
void photoRemovedWithDelete(
    ActionScene& scene, std::function<QWidget*()> photo, std::function<bool()> removed, const QString& landsOn)
{
    // The callers supply what differs between the two kinds of photo rows. The limit of one focus
    // event is the point of these cases: going off the deleted photo first and then onto the next
    // would be two.
    scene.start = std::move(photo);
    scene.act = [](QWidget* thumb) { QTest::keyClick(thumb, Qt::Key_Delete); };
    scene.done = std::move(removed);
    scene.landsOn = landsOn;
    scene.mostFocusEvents = 1;
}

/// A receipt sheet on its photos step with `count` photos; the keyboard on
/// photo `removed` (1-based), which Delete removes.
void receiptPhotoRemoved(FeatureEnv& env, ActionScene& scene, int count, int removed, const QString& landsOn)
{
    // The directory is kept before the sheet, so the files outlive the sheet that refers to them.
    auto* dir = kept(scene, new QTemporaryDir);
    auto* sheet = kept(scene,
        new ReceiptScanSheet(
            env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {}));
    QList<QUrl> photos;
    for (int i = 1; i <= count; ++i)
        photos << QUrl::fromLocalFile(receiptPhoto(*dir, QStringLiteral("receipt-%1.jpg").arg(i)));
    sheet->flow()->addPhotos(photos);
    scene.window = sheet;
    ReceiptPhotosStep* step = sheet->photosStep();
    photoRemovedWithDelete(
        scene,
        [step, count, removed]() -> QWidget* {
            // Null until every photo has its thumbnail, so Delete is not pressed on a row still
            // filling up. With three photos and the second removed, the keyboard starts on
            // thumb(1), two remain afterwards, and the photo that was third now bears the name
            // receipt-thumb-2, where the keyboard belongs.
            return step->thumbCount() == count ? step->thumb(removed - 1) : nullptr;
        },
        [step, count] { return step->thumbCount() == count - 1; }, landsOn);
}

/// The event editor over an event with `stored` photos and `staged` photos
/// picked since; the keyboard on photo `removed` (1-based), which Delete removes.
void editorPhotoRemoved(
    FeatureEnv& env, ActionScene& scene, int stored, int staged, int removed, const QString& landsOn)
{
    // With stored photos the editor opens on this event; with none it opens on a new one, so the
    // picked photos stand alone. With three stored and the second removed, p2 goes and the
    // keyboard belongs on photo-p3, the one that moves up into its place.
    EventDTO event = makeEvent(QStringLiteral("e1"), QStringLiteral("2026-11-20"), QStringLiteral("09:00:00"), -3.5,
        QStringLiteral("a1"), QStringLiteral("u1"));
    event.groupId = QStringLiteral("g1");
    event.tags = { QStringLiteral("t1") };
    QList<AttachmentDTO> photos;
    for (int i = 1; i <= stored; ++i)
        photos.append({ QStringLiteral("p%1").arg(i), QStringLiteral("/att/p%1").arg(i) });
    event.attachments = photos;
    auto* editor = kept(scene,
        new EventEditorView(env.session(),
            stored ? EventEditorTarget::edit(event)
                   : EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")),
            {}));
    auto* dir = kept(scene, new QTemporaryDir);
    for (int i = 1; i <= staged; ++i)
        editor->model().addPhotoFile(receiptPhoto(*dir, QStringLiteral("photo-%1.jpg").arg(i)));
    scene.window = editor;
    const int count = stored + staged;
    EventPhotosRow* row = editor->photosRow();
    photoRemovedWithDelete(
        scene,
        [row, count, removed]() -> QWidget* {
            const QList<StagedThumb*> thumbs = row->thumbs();
            // The size is compared first, because `at` may not be asked for a place the list does
            // not have yet. The photo must also be visible, since a hidden one cannot take the
            // keyboard.
            return thumbs.size() == count && thumbs.at(removed - 1)->isVisible() ? thumbs.at(removed - 1) : nullptr;
        },
        [row, count] { return row->thumbs().size() == count - 1; }, landsOn);
}

/// The notifications screen with a store of its own over `rows` notifications,
/// `width` wide and `height` high, as the scene's window.
NotificationsView* notificationsScreen(FeatureEnv& env, ActionScene& scene, int width, int rows = 3, int height = 520)
{
    // Service, store and view are kept in the order in which each needs the one before, so they
    // are released the other way round. The shell environment is a copy, and giving it this store
    // leaves the test's own environment as it was.
    auto* service = kept(scene, new RefusedClearAll(rows));
    auto* store = kept(scene, new NotificationsStore(*service, nullptr));
    ShellEnvironment shell = env.env();
    shell.notifications = store;
    auto* view = kept(scene, new NotificationsView(shell));
    view->resize(width, height);
    scene.window = view;
    return view;
}

/// The notifications screen over three notifications, the keyboard on row
/// `row`, which Delete dismisses: the keyboard stays in the list, on the
/// notification `next`, which is announced.
std::function<void(FeatureEnv&, ActionScene&)> notificationDismissed(int row, const QString& next)
{
    return [row, next](FeatureEnv& env, ActionScene& scene) {
        NotificationsView* view = notificationsScreen(env, scene, 720);
        // Asked repeatedly, so it sets the current row just when it is a different one; setting it
        // each time would be more than the keyboard's way into the list calls for. Null until the
        // three notifications are in and the list is visible.
        scene.start = [view, row]() -> QWidget* {
            if (view->model()->rowCount() != 3 || !view->list()->isVisible())
                return nullptr;
            if (view->list()->currentIndex().row() != row)
                view->list()->setCurrentIndex(view->model()->index(row, 0));
            return view->list();
        };
        scene.act = [](QWidget* list) { QTest::keyClick(list, Qt::Key_Delete); };
        scene.done = [view] { return view->model()->rowCount() == 2; };
        scene.landsOn = QStringLiteral("notificationsList");
        // Compared by id, as the row number tells nothing: with n0, n1 and n2, dismissing row 1
        // leaves row 1 current, now holding n2. Dismissing the last, row 2, leaves none after it,
        // so n1 before it is expected.
        scene.landsOnItem
            = [view, next] { return view->list()->currentIndex().data(NotificationsModel::IdRole).toString() == next; };
    };
}

QByteArray oneBudget(int amountLimit = 100)
{
    // The amount is the one thing that differs between two readings. The id stays "A", so the card
    // built for the changed budget has the same name, limit-A, as the one it replaces.
    return R"([{"id":"A","createdByUserId":"u1","name":"Food","amountLimit":)" + QByteArray::number(amountLimit)
        + R"(,"triggerPercentage":80,)"
          R"("type":"monthly","scope":"group","periodStart":"2026-03-01","periodEnd":"2026-03-31",)"
          R"("currentSpending":10,"currentPercentage":10,"isTriggered":false}])";
}

/// The Budgets screen with one budget, "Food" (card "limit-A"), which the
/// keyboard starts on; a reload of the list brings it back with a limit of 150.
LimitsView* budgetCardScene(FeatureEnv& env, ActionScene& scene)
{
    // Set before the window is built, since the Budgets screen reads its list on coming up. The
    // caller adds the action: it has to change this route to the limit of 150 before the list is
    // read again.
    env.service.routes["GET /groups/g1/limits"] = json(200, oneBudget());
    QWidget* window = mainWindowOn(env, scene, AppSection::Limits);
    auto* budgets = window->findChild<LimitsView*>();
    scene.start = [window]() -> QWidget* {
        auto* budgets = window->findChild<LimitsView*>();
        return budgets && budgets->limits().size() == 1 ? budgets->card(QStringLiteral("A")) : nullptr;
    };
    // The old card and the new one have the same name, so the landing alone could not show that a
    // reload took place. The limit of 150 can come just from the second reading, and the editor,
    // where one was used, has to be closed as well.
    scene.done = [budgets] {
        return !openWindow<LimitEditor>() && budgets->limits().size() == 1
            && budgets->limits().first().amountLimit == 150;
    };
    scene.landsOn = QStringLiteral("limit-A");
    return budgets;
}

/// Another member's change on the Overview: the dashboard comes back with new
/// figures and the board under the keyboard is built anew.
void overviewRebuiltByALiveChange(FeatureEnv& env, ActionScene& scene, QWidget* window)
{
    // Shared by the action, which notes the hero before the change, and by `done`, which looks for
    // another one. As a QPointer it turns null when the old hero is deleted, so a new one at the
    // same address is not taken for the old.
    auto hero = std::make_shared<QPointer<QWidget>>();
    scene.act = [&env, window, hero](QWidget*) {
        *hero = window->findChild<OverviewView*>()->hero();
        QByteArray changed = kHomeDashboard;
        // The week's spending goes from 86.4 to 90.6. The replacement works on the exact text of
        // the fixture and does nothing when that text is not found, so a change to the fixture's
        // figure or its spacing has to be made here too.
        changed.replace(R"("spendingThisWeek": 86.4)", R"("spendingThisWeek": 90.6)");
        env.service.routes["GET /users/u1/dashboard"] = json(200, changed);
        // The new answer is in place before the change is announced, because the announcement is
        // what makes the Overview read its dashboard again.
        AppNotices::instance().postDomain(
            DomainBroadcast::changedHere(DomainEventType::EventCreated, QStringLiteral("g1")));
    };
    scene.done = [window, hero] {
        auto* view = window->findChild<OverviewView*>();
        return view->hero() && view->hero() != hero->data() && view->hero()->isVisible() && !view->store().isLoading();
    };
}

/// What the reading service answers for a receipt: one event read, or none.
QByteArray readingWith(bool anEvent)
{
    // The outcome is "ok" in both cases and just the list of events differs, so the sheet reaches
    // its summary either way. With an event the keyboard belongs on the button that goes on to the
    // review, without one on Close.
    const QByteArray events = anEvent
        ? R"([{"candidateId":"c1","subject":{"text":"Flat white","isExisting":false,"confidence":"high",)"
          R"("needsReview":false},"tags":[],"amount":{"value":-4.5,"printed":-4.5,"confidence":"high",)"
          R"("needsReview":false}}])"
        : "[]";
    return R"({"scanId":"s9","outcome":"ok","receipt":{"merchant":{"value":"Blue Bean Cafe","confidence":"high",)"
           R"("needsReview":false},"currency":{"code":"EUR","confidence":"high","needsReview":false}},"events":)"
        + events + R"(,"warnings":[]})";
}

/// A receipt sheet holding one photo, whose reading the service answers with `reading`.
ReceiptScanSheet* receiptSheetWithAPhoto(FeatureEnv& env, ActionScene& scene, const QByteArray& reading)
{
    // The photo is added before the sheet is shown, so the sheet comes up ready to send. The
    // scene's window is set here too; the caller adds the rest of the scene.
    env.service.routes["POST /receipt-scans"] = json(200, reading);
    auto* dir = kept(scene, new QTemporaryDir);
    auto* sheet = kept(scene,
        new ReceiptScanSheet(
            env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {}));
    sheet->flow()->addPhotos({ QUrl::fromLocalFile(receiptPhoto(*dir)) });
    scene.window = sheet;
    return sheet;
}

/// Opens the calendar with Space on its toolbar button, moves it to the month
/// of `day` and picks that day from the keyboard.
void pickInCalendar(QWidget* calendarButton, const QString& day)
{
    // Ends with the sheet closed, so a case can pick one day after another with the same button.
    // Whether the keyboard has come back to the button is left for the caller to wait for.
    QTest::keyClick(calendarButton, Qt::Key_Space);
    CalendarGridView* grid = calendarOnDay(day);
    ASSERT_TRUE(grid);
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([] { return !openWindow<CalendarSheet>(); }));
}

/// A session whose sign-in runs until it is cancelled, and whose state and
/// terms the test sets, as the launch gate reads them.
class SigningIn : public StubShellSession {
public:
    // The gate starts signed in with the terms accepted, that is, on the main window. Cases that
    // begin at the sign-in set the signed-out state before they build the gate.
    State state() const override { return m_state; }
    bool isAuthenticating() const override { return m_running; }
    bool termsAccepted() const override { return m_terms; }
    QCoro::Task<> signIn(std::optional<Config::IdentityProvider>) override
    {
        // The task itself ends at once, but the session goes on saying that it is authenticating
        // until it is cancelled or made to succeed. A test can therefore look at the signing-in
        // state for as long as it needs.
        setRunning(true);
        co_return;
    }
    void cancelSignIn() override { setRunning(false); }
    QCoro::Task<> signOut() override
    {
        setState(State::SignedOut);
        co_return;
    }
    /// Signs in at once, to a user who has yet to accept the terms.
    void finishSignIn()
    {
        // The terms are set before the signals, as the gate reads them when it hears of the new
        // state. The running sign-in ends first here, so the sign-in screen gets its buttons back
        // before it is replaced.
        m_terms = false;
        setRunning(false);
        setState(State::SignedIn);
    }
    /// The running sign-in succeeds as the session's does: signed in, then no
    /// longer signing in; the user has yet to accept the terms.
    void succeed()
    {
        // The state changes while the sign-in still counts as running, so the gate replaces the
        // sign-in screen while its Cancel button is showing and holds the keyboard. Swapping the
        // two calls would give the other order, that of finishSignIn, and lose the situation the
        // case is about.
        m_terms = false;
        setState(State::SignedIn);
        setRunning(false);
    }
    void setState(State state)
    {
        // Stored before the signal, so whoever listens and asks for the state gets the new one.
        m_state = state;
        Q_EMIT stateChanged();
    }

private:
    void setRunning(bool running)
    {
        m_running = running;
        Q_EMIT isAuthenticatingChanged();
    }
    State m_state = State::SignedIn;
    bool m_running = false;
    bool m_terms = true;
};

/// The launch gate over `session`, with the real sign-in and terms screens and
/// a stand-in for the main window that only signs out.
LaunchGate* gateOver(FeatureEnv& env, ActionScene& scene, SigningIn* session)
{
    // A copy of the environment with the test's session in it. The caller keeps the session before
    // calling this, so the gate is released first. A caller that puts the gate into a bigger
    // window sets the scene's window again afterwards.
    ShellEnvironment shell = env.env();
    shell.session = session;
    auto* gate = kept(scene, new LaunchGate(shell, {}));
    // The gate takes its screens from here, each made with the parent it gives. Every screen but
    // the sign-in and the terms falls through to a bare widget with one button, which the cases
    // find by the name signOut.
    gate->setScreenFactory([session](LaunchGate::Screen screen, QWidget* parent) -> QWidget* {
        switch (screen) {
        case LaunchGate::Screen::Login:
            return new LoginView(session, parent);
        case LaunchGate::Screen::Terms:
            return new TermsView(session, parent);
        default:
            break;
        }
        auto* root = new QWidget(parent);
        auto* signOut = new QPushButton(QStringLiteral("Sign Out"), root);
        signOut->setObjectName(QStringLiteral("signOut"));
        // A QCoro task starts running when it is called and this one never waits, so the session
        // is already signed out when the click returns, and the returned task need not be held.
        QObject::connect(signOut, &QPushButton::clicked, session, [session] { session->signOut(); });
        return root;
    });
    gate->resize(600, 560);
    scene.window = gate;
    return gate;
}

/// A toolbar menu opened with Space: notes the item it starts on, and closes it again.
void openMenuWithSpace(QToolButton* button, std::shared_ptr<QString> active)
{
    QMenu* menu = button->menu();
    // The menu runs its own loop: read it from there.
    QTimer::singleShot(0, menu, [menu, active] {
        *active = menu->activeAction() ? menu->activeAction()->text() : QStringLiteral("none");
        menu->close();
    });
    QTest::keyClick(button, Qt::Key_Space);
    // The offscreen platform keeps a closed pop-up as the active window; the
    // desktop gives the window its keyboard back.
    button->window()->activateWindow();
}

/// The keyboard is in `page`'s content (not in its toolbar).
QWidget* focusInContentOf(SectionFrame* page)
{
    // Gives the focused control itself when it lies in the page but outside its toolbar, and null
    // otherwise. The runner compares the focused control with what this returns, so the comparison
    // holds exactly when the keyboard is in the content, whichever control that is.
    QWidget* focus = QApplication::focusWidget();
    return page && focus && page->isAncestorOf(focus) && !page->toolbar()->isAncestorOf(focus) ? focus : nullptr;
}

/// The invitations' buttons of one screen: the banner's on the Overview, the rows' on Notifications.
using InvitationButtons = std::function<QList<QPushButton*>(QWidget* window, const QString& name)>;

QList<QPushButton*> bannerButtons(QWidget* window, const QString& name)
{
    // Empty while there is no Overview or no banner, so a start that waits for a certain number of
    // buttons simply keeps waiting.
    auto* view = window->findChild<OverviewView*>();
    InvitationsBanner* banner = view ? view->invitationsBanner() : nullptr;
    QList<QPushButton*> buttons;
    for (const auto& item : banner ? banner->items() : QList<InvitationsBanner::Item>()) {
        // Any name other than accept and decline gives the block button. The names are also the
        // object names that the cases expect the keyboard to land on.
        QPushButton* button = name == QLatin1String("accept") ? item.accept
            : name == QLatin1String("decline")                ? item.decline
                                                              : item.block;
        if (button->isVisible())
            buttons << button;
    }
    return buttons;
}

QList<QPushButton*> rowButtons(QWidget* window, const QString& name)
{
    auto* view = qobject_cast<NotificationsView*>(window);
    QList<QPushButton*> buttons;
    // Invitations are looked up by id, from i1 to i3, so the screen may have three at most for
    // these cases. The fixed order puts invitation n at index n - 1, as long as the earlier ones
    // are still there.
    for (const char* id : { "i1", "i2", "i3" }) {
        QWidget* row = view ? view->invitationRowOf(id) : nullptr;
        auto* button = row ? row->findChild<QPushButton*>(name) : nullptr;
        if (button && button->isVisible())
            buttons << button;
    }
    return buttons;
}

/// Invitations 1 to `count` pending; the keyboard on the `name` button of
/// invitation `answered`, pressed with Space; the service takes the answer.
/// The keyboard lands on the same button of the invitation after it (before
/// it, at the end), or, with none left, on `afterTheLast`.
void invitationAnswered(FeatureEnv& env, ActionScene& scene, InvitationButtons buttons, int count, int answered,
    const QString& name, std::function<QWidget*()> afterTheLast)
{
    // The invitations that stay, for the answer the service gives after the press. With three
    // pending and the second answered these are 1 and 3.
    QList<int> left;
    for (int n = 1; n <= count; ++n) {
        if (n != answered)
            left << n;
    }
    env.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(count));
    env.service.routes[QStringLiteral("POST /invitations/i%1/respond").arg(answered).toUtf8()] = json(204, "");
    // Taken from the scene now, so the main window or the notifications screen has to be made
    // before this is called.
    QWidget* window = scene.window;
    // Null until all the pending invitations show this button; counting from 1, invitation 2 is at
    // index 1.
    scene.start = [window, buttons, count, answered, name]() -> QWidget* {
        const QList<QPushButton*> shown = buttons(window, name);
        return shown.size() == count ? shown.at(answered - 1) : nullptr;
    };
    // The list without the answered invitation is set before the key press. Set later, a quick
    // second reading could bring the answered invitation back and the count in `done` would not be
    // reached.
    scene.act = [&env, left](QWidget* button) {
        // What the service lists from now on.
        env.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(left));
        QTest::keyClick(button, Qt::Key_Space);
    };
    // Judged by the session's own list, not by the widgets, so it holds as soon as the answer is
    // taken. The landing, which is polled, gives the screen time to follow.
    scene.done = [&env, count] { return env.session().invitations().pending().size() == count - 1; };
    if (count == 1) {
        scene.landsOnControl = std::move(afterTheLast);
    } else {
        // Three pending and the second answered: index 1 among those left, which is invitation 3.
        // Three pending and the third answered: 3 - 2 = 1 again, now invitation 2, the one before
        // it. Two pending and the first answered: index 0, invitation 2.
        const int next = answered < count ? answered - 1 : answered - 2; // its index among those left
        scene.landsOnControl = [window, buttons, name, next]() -> QWidget* {
            const QList<QPushButton*> shown = buttons(window, name);
            return next < shown.size() ? shown.at(next) : nullptr;
        };
    }
    // With none left the keyboard goes to a control of another kind, so no name is asked for and
    // the control given by the caller decides alone.
    scene.landsOn = count == 1 ? QString() : name;
    // Straight there, heard once.
    scene.mostFocusEvents = 1;
}

/// The notifications screen as the app has it: three notifications under the invitations.
NotificationsView* notificationsWithInvitations(FeatureEnv& env, ActionScene& scene)
{
    return notificationsScreen(env, scene, 900);
}

/// The keyboard is on the screen `root` shows: where the screen takes it.
QWidget* focusOnScreenOf(RootView* root)
{
    // Gives the focused control if it lies in the visible screen, else null. A case that uses it
    // asks just that the keyboard is somewhere in the new screen; the sidebar or a screen on its
    // way out does not count.
    QWidget* focus = QApplication::focusWidget();
    QWidget* screen = root->detailScreen();
    return focus && screen && screen->isVisible() && screen->isAncestorOf(focus) ? focus : nullptr;
}

/// The main window on `from`, the keyboard on the control `start` finds
/// there; the section shortcut to `to` (what Ctrl+2 to Ctrl+7 run) moves the
/// keyboard once, straight into the new screen, which `shows` tells is up.
std::function<void(FeatureEnv&, ActionScene&)> sectionSwitched(
    AppSection from, std::function<QWidget*(RootView*)> start, AppSection to, std::function<bool(RootView*)> shows)
{
    // The returned function outlives this call, so everything is captured by copy. The budgets'
    // route is set for every such case because the common routes do not answer it, and it is
    // needed when either end is the Budgets screen.
    return [=](FeatureEnv& env, ActionScene& scene) {
        env.service.routes["GET /groups/g1/limits"] = json(200, oneBudget());
        RootView* root = mainWindowOn(env, scene, from);
        scene.start = [root, start] { return start(root); };
        // Sets the section through the navigator instead of sending the key, so no press reaches
        // the control that has the keyboard. What is tried is the change of screen, not the
        // shortcut.
        scene.act = [&env, to](QWidget*) { env.navigator.setSection(to); };
        scene.done = [root, shows] { return shows(root) && root->detailScreen()->isVisible(); };
        scene.landsOnControl = [root] { return focusOnScreenOf(root); };
        // One event for the whole switch. Taking the old screen away before the new one has the
        // keyboard would be heard as a move off every control, and a second one into the new
        // screen.
        scene.mostFocusEvents = 1;
    };
}

const std::vector<ActionCase>& actionCases()
{
    // Built once, on first use, and holding functions alone. Widgets and state shared between the
    // steps of a case are made inside `open`, so nothing passes from one case to another or from
    // one run to the next.
    static const std::vector<ActionCase> cases {
        { "Charts: a bar pressed with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                scene.start
                    = [window] { return chartsSettled(window) ? shown<HBarRow>(window, "category-t1") : nullptr; };
                scene.act = [](QWidget* bar) { QTest::keyClick(bar, Qt::Key_Space); };
                // Picking the tag starts a load of its own, so the charts have to settle again as
                // well. Without that the keyboard could be judged on the old bar while its section
                // is still to be built anew.
                scene.done = [window] {
                    return chartsSettled(window) && chartsOf(window)->store().selectedTagID() == QStringLiteral("t1");
                };
                scene.landsOn = QStringLiteral("category-t1");
            } },
        { "Charts: the View picker moved with Right",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                scene.start = [window] {
                    return chartsSettled(window) ? shown<IconSegmentedPicker>(window, "categoriesMode") : nullptr;
                };
                scene.act = [](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Right); };
                // Right moves the picker from the bars to the donut, and the visible donut proves
                // that the section was rebuilt. The picker built with it has the same name, so the
                // landing is asked by name and not by the control that was pressed.
                scene.done = [window] { return shown<QWidget>(window, "categoriesDonut") != nullptr; };
                scene.landsOn = QStringLiteral("categoriesMode");
            } },
        { "Charts: the period changed with Right",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                // The key of the charts' load before the press. Straight after the press the
                // charts may still look settled with the old period, so `done` asks for both:
                // settled, and under a different key.
                auto before = std::make_shared<QString>();
                scene.start = [window] {
                    return chartsSettled(window) ? shown<IconSegmentedPicker>(window, "periodPicker") : nullptr;
                };
                scene.act = [window, before](QWidget* picker) {
                    *before = chartsOf(window)->taskKey();
                    QTest::keyClick(picker, Qt::Key_Right);
                };
                scene.done
                    = [window, before] { return chartsSettled(window) && chartsOf(window)->taskKey() != *before; };
                scene.landsOn = QStringLiteral("periodPicker");
            } },
        { "Charts: a row of the donut's legend, the period stepped back",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                // Remembers that the picker has been moved. The start is asked again and again
                // while the donut is being built, and each further Right would move the picker
                // once more.
                auto toDonut = std::make_shared<bool>(false);
                scene.start = [window, toDonut]() -> QWidget* {
                    if (!chartsSettled(window))
                        return nullptr;
                    if (!shown<QWidget>(window, "categoriesDonut")) {
                        auto* modes = shown<IconSegmentedPicker>(window, "categoriesMode");
                        // The picker is checked before the flag is exchanged, so the one press is
                        // not used up while the picker is still out of sight. The exchange sets
                        // the flag and tells whether it was set before.
                        if (modes && !std::exchange(*toDonut, true))
                            QTest::keyClick(modes, Qt::Key_Right);
                        return nullptr;
                    }
                    // Groceries, the tag spent most on.
                    return legendRows(window).value(0);
                };
                scene.act = [&env, window](QWidget*) {
                    // The month before, Rent came first and Groceries second.
                    QByteArray earlier = chartsFixture(QStringLiteral("overview"), 42);
                    // A swap by way of a placeholder: Groceries becomes "@", Rent becomes
                    // Groceries, "@" becomes Rent. Done in two steps the second replacement would
                    // also catch the result of the first. The amounts stay where they are, so Rent
                    // takes the first place. The text must hold no other "@".
                    earlier.replace(R"("tagId":"t0","tagName":"Groceries")", "@")
                        .replace(R"("tagId":"t1","tagName":"Rent")", R"("tagId":"t0","tagName":"Groceries")")
                        .replace("@", R"("tagId":"t1","tagName":"Rent")");
                    env.service.routes["GET /groups/g1/reporting/overview"] = json(200, earlier);
                    // Clicked: the step button takes no keyboard.
                    for (QToolButton* step : window->findChildren<QToolButton*>()) {
                        // The button is found by its tooltip. A click from code does not move the
                        // keyboard, so it stays on the legend's row while the period changes.
                        if (step->isVisible() && step->toolTip() == QLatin1String("Earlier"))
                            step->click();
                    }
                };
                // Rent in the first row shows that the earlier month has been drawn. The keyboard
                // then belongs to the same tag and not to the same place, which is why the name of
                // the second row is expected.
                scene.done = [window] {
                    const QList<QWidget*> rows = legendRows(window);
                    return chartsSettled(window) && !rows.isEmpty()
                        && rows.first()->objectName() == QLatin1String("category-t1");
                };
                // The keyboard stays on Groceries, now the second row.
                scene.landsOn = QStringLiteral("category-t0");
            } },
        { "Overview: the board rebuilt by a live change",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Overview);
                // Fills in the action and `done`; the start and the landing are left to the case,
                // so that the same change can be tried with the keyboard on different controls.
                overviewRebuiltByALiveChange(env, scene, window);
                scene.start = [window] { return shown<HBarRow>(window, "tagBar"); };
                scene.landsOn = QStringLiteral("tagBar");
                // Heard once, on the bar standing in its place.
                scene.mostFocusEvents = 1;
            } },
        { "Overview: a live change while the keyboard is on an invitation's Decline",
            [](FeatureEnv& env, ActionScene& scene) {
                env.service.routes["GET /invitations/pending"] = json(200, kPendingInvitation);
                QWidget* window = mainWindowOn(env, scene, AppSection::Overview);
                overviewRebuiltByALiveChange(env, scene, window);
                // Holds the very button the keyboard was on. The landing compares with this object
                // and not with a name, so a banner rebuilt with a like button would fail; a
                // deleted one reads as null, which no focused control equals.
                auto decline = std::make_shared<QPointer<QWidget>>();
                scene.start = [window, decline] {
                    auto* view = window->findChild<OverviewView*>();
                    InvitationsBanner* banner = view ? view->invitationsBanner() : nullptr;
                    // All three are checked since the banner comes up when the invitations have
                    // been read, which may be later than the board.
                    if (!banner || banner->items().isEmpty() || !banner->items().first().decline->isVisible())
                        return static_cast<QWidget*>(nullptr);
                    *decline = banner->items().first().decline;
                    return decline->data();
                };
                scene.landsOnControl = [decline] { return decline->data(); };
                // The banner stays as it is above the rebuilt board: the keyboard never moves.
                scene.mostFocusEvents = 0;
            } },
        { "Overview: the first of two invitations declined with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                mainWindowOn(env, scene, AppSection::Overview);
                // No control is given for the time after the last invitation, because with two
                // pending one is left and the helper looks for its button.
                invitationAnswered(env, scene, bannerButtons, 2, 1, QStringLiteral("decline"), nullptr);
            } },
        { "Overview: the last of two invitations blocked with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                mainWindowOn(env, scene, AppSection::Overview);
                invitationAnswered(env, scene, bannerButtons, 2, 2, QStringLiteral("block"), nullptr);
            } },
        { "Overview: the only invitation declined with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Overview);
                // The banner goes: the board's first control, the measure picker under it.
                invitationAnswered(env, scene, bannerButtons, 1, 1, QStringLiteral("decline"),
                    [window] { return window->findChild<OverviewView*>()->modePicker(); });
            } },
        { "Notifications: the second of three invitations blocked with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                notificationsWithInvitations(env, scene);
                invitationAnswered(env, scene, rowButtons, 3, 2, QStringLiteral("block"), nullptr);
            } },
        { "Notifications: the last of three invitations declined with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                notificationsWithInvitations(env, scene);
                invitationAnswered(env, scene, rowButtons, 3, 3, QStringLiteral("decline"), nullptr);
            } },
        { "Notifications: the only invitation declined with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                NotificationsView* view = notificationsWithInvitations(env, scene);
                // The block goes: the list of notifications under it.
                invitationAnswered(env, scene, rowButtons, 1, 1, QStringLiteral("decline"),
                    [view]() -> QWidget* { return view->list(); });
            } },
        { "Overview: the only invitation accepted from the banner, its group opened",
            [](FeatureEnv& env, ActionScene& scene) {
                // Just invitation 2 is pending; accepting it opens group g2, which is how `done`
                // knows that the group was switched.
                env.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(QList<int> { 2 }));
                env.service.routes["POST /invitations/i2/respond"] = json(204, "");
                RootView* root = mainWindowOn(env, scene, AppSection::Overview);
                scene.start = [root]() -> QWidget* {
                    const QList<QPushButton*> accept = bannerButtons(root, QStringLiteral("accept"));
                    return accept.size() == 1 ? accept.first() : nullptr;
                };
                scene.act = [&env](QWidget* accept) {
                    env.service.routes["GET /invitations/pending"] = json(200, "[]");
                    QTest::keyClick(accept, Qt::Key_Space);
                };
                // Three things have to come together: the new group is active, its dashboard has
                // been read and the banner is gone. Before that the Overview may still be about to
                // rebuild the controls the keyboard could land on.
                scene.done = [&env, root] {
                    auto* view = root->findChild<OverviewView*>();
                    return env.session().activeGroupID() == QLatin1String("g2") && !view->store().isLoading()
                        && !view->invitationsBanner();
                };
                // Straight to where the group's overview takes the keyboard, heard once.
                scene.landsOnControl = [root] { return focusOnScreenOf(root); };
                scene.mostFocusEvents = 1;
            } },
        { "Notifications: the only invitation accepted with Space, a row far down current",
            [](FeatureEnv& env, ActionScene& scene) {
                // A short window over many notifications, the last visited far down the list.
                NotificationsView* view = notificationsScreen(env, scene, 900, 14, 360);
                invitationAnswered(env, scene, rowButtons, 1, 1, QStringLiteral("accept"),
                    [view]() -> QWidget* { return view->list(); });
                // The helper has already set a start, which waits for the Accept button. It is
                // wrapped, so the list is first put on its far row and the button is then looked
                // for as before.
                const auto button = scene.start;
                scene.start = [view, button]() -> QWidget* {
                    QListView* list = view->list();
                    if (list->model()->rowCount() != 14)
                        return nullptr;
                    // Row 12 of 14, counted from 0, well below what a window 360 high can show. It
                    // is set once, as this runs on every poll.
                    if (list->currentIndex().row() != 12)
                        list->setCurrentIndex(list->model()->index(12, 0));
                    return button();
                };
                // The row the list goes on from stands in its view.
                scene.landsOnItem = [view] {
                    QListView* list = view->list();
                    // The row's rectangle is in the coordinates of the list's viewport and the
                    // visible part in those of the surrounding scroll area. Both are brought to
                    // the view's coordinates before they are compared, and `contains` asks for the
                    // whole row to be in sight. An invalid rectangle does not count.
                    const QRect row = list->visualRect(list->currentIndex());
                    const QRect shown(list->viewport()->mapTo(view, row.topLeft()), row.size());
                    const QWidget* page
                        = view->findChild<QScrollArea*>(QStringLiteral("notificationsScroll"))->viewport();
                    return list->currentIndex().row() == 12 && row.isValid()
                        && QRect(page->mapTo(view, QPoint(0, 0)), page->size()).contains(shown);
                };
            } },
        { "Events: a prediction dismissed with ×",
            [](FeatureEnv& env, ActionScene& scene) {
                // Has to come before the window is made, so that the cards are part of the Events
                // screen when it is first filled.
                withPredictions(env);
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                scene.start = [window] {
                    return window->findChildren<QWidget*>("predictionCard").size() == 2
                        ? shown<QToolButton>(window, "dismissPrediction")
                        : nullptr;
                };
                scene.act = [](QWidget* dismiss) { QTest::keyClick(dismiss, Qt::Key_Space); };
                // Counts visible cards, because the dismissed one may be hidden before it is
                // deleted. The remaining card's button has the same name as the one pressed, so
                // the name is enough for the landing.
                scene.done = [window] {
                    int cards = 0;
                    for (QWidget* card : window->findChildren<QWidget*>("predictionCard"))
                        cards += card->isVisible() ? 1 : 0;
                    return cards == 1;
                };
                scene.landsOn = QStringLiteral("dismissPrediction");
            } },
        { "Events: \"Enable Predictions\"",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                scene.start = [window] { return shown<QPushButton>(window, "enablePredictions"); };
                scene.act = [](QWidget* enable) { QTest::keyClick(enable, Qt::Key_Space); };
                // No landing is named: the button goes away with the offer, and any visible
                // control with an accessible name in the window will do.
                scene.done = [window] { return shown<QWidget>(window, "predictionCard") != nullptr; };
            } },
        { "Events: two calendar days picked, one after the other",
            [](FeatureEnv& env, ActionScene& scene) {
                env.service.routes["GET /groups/g1/transactions/page-index-by-date"] = json(200, "0");
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                auto* events = window->findChild<EventsView*>();
                // Both days have an event on the page, e1 and e4. Picking two in a row shows that
                // the keyboard's return works again after it has worked once, and that the second
                // pick replaces the first.
                const QStringList days { QStringLiteral("2026-11-19"), QStringLiteral("2026-11-16") };
                scene.start = [window] { return shown<QToolButton>(window, "calendar"); };
                scene.act = [days](QWidget* calendar) {
                    for (const QString& day : days) {
                        pickInCalendar(calendar, day);
                        // The next pick starts with a Space on this button, so the keyboard has to
                        // be back on it first.
                        ASSERT_TRUE(test::waitUntil([calendar] { return calendar->hasFocus(); }));
                    }
                };
                // The table goes on from the day picked last: its header is the current row.
                scene.done = [events, window, day = days.last()] {
                    auto* table = window->findChild<EventsTable*>();
                    const auto row = events->store().tableRowIndexOfDay(day);
                    return !openWindow<CalendarSheet>() && row && table->currentIndex().row() == *row
                        && !table->selectionModel()->hasSelection();
                };
                scene.landsOn = QStringLiteral("calendar");
            } },
        { "Events: a filter menu opened with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                scene.start = [window] {
                    auto* tags = shown<FilterMenu>(window, "tagsFilter");
                    return tags && tags->isEnabled() ? tags : nullptr;
                };
                scene.act = [](QWidget* tags) { QTest::keyClick(tags, Qt::Key_Space); };
                scene.done = [window] {
                    QFrame* popup = window->findChild<FilterMenu*>("tagsFilter")->popup();
                    return popup && popup->isVisible();
                };
                // The pop-up is a window of its own. The runner accepts it when it is the active
                // pop-up, even if the platform still names another window as the active one.
                scene.windowAfter = [window] { return window->findChild<FilterMenu*>("tagsFilter")->popup(); };
            } },
        { "Events: the event editor closed with Escape",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                scene.start = [window] { return shown<QToolButton>(window, "newEventMenu"); };
                scene.act = [](QWidget* start) { openAndEscape(start, [] { return openWindow<EventEditorView>(); }); };
                scene.done = [] { return !openWindow<EventEditorView>(); };
                scene.landsOn = QStringLiteral("newEventMenu");
            } },
        { "Events: the event editor's changes discarded",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                scene.start = [window] { return shown<QToolButton>(window, "newEventMenu"); };
                scene.act = [](QWidget* start) {
                    QTest::keyClick(start, Qt::Key_Space);
                    EventEditorView* editor = nullptr;
                    ASSERT_TRUE(test::waitUntil([&] { return (editor = openWindow<EventEditorView>()) != nullptr; }));
                    editor->activateWindow();
                    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == editor; }));
                    // Text in the subject makes the editor differ from how it was opened, so that
                    // Escape asks before closing. Without it the editor would close at once, as in
                    // the case before, and there would be no box to answer.
                    QTest::keyClicks(editor->subjectField(), QStringLiteral("Bakery"));
                    QTest::keyClick(editor->subjectField(), Qt::Key_Escape);
                    pressInBox(QStringLiteral("Discard"));
                };
                // Both windows have to be gone. With the box closed and the editor still up, the
                // keyboard could be seen on its way through the editor.
                scene.done = [] { return !openWindow<EventEditorView>() && !openWindow<QMessageBox>(); };
                scene.landsOn = QStringLiteral("newEventMenu");
            } },
        { "Main window: the search sheet closed with Escape",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                scene.start = [window] {
                    return chartsSettled(window) ? shown<IconSegmentedPicker>(window, "periodPicker") : nullptr;
                };
                scene.act = [&env](QWidget*) {
                    env.navigator.setSearchPresented(true);
                    GlobalSearchView* sheet = nullptr;
                    ASSERT_TRUE(test::waitUntil([&] { return (sheet = openWindow<GlobalSearchView>()) != nullptr; }));
                    sheet->activateWindow();
                    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                };
                scene.done = [] { return !openWindow<GlobalSearchView>(); };
                scene.landsOn = QStringLiteral("periodPicker");
            } },
        { "Group Management: the invite sheet closed with Escape",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* groups = kept(scene, new GroupsView(env.env()));
                groups->resize(680, 560);
                scene.window = groups;
                scene.start = [groups] { return groups->inviteButton(); };
                scene.act = [](QWidget* start) { openAndEscape(start, [] { return openWindow<InviteSheet>(); }); };
                scene.done = [] { return !openWindow<InviteSheet>(); };
                scene.landsOn = QStringLiteral("inviteButton");
            } },
        { "Group Management: the question to remove a member answered Cancel",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* groups = kept(scene, new GroupsView(env.env()));
                groups->resize(680, 560);
                scene.window = groups;
                scene.start = [groups] { return groups->removeButton(QStringLiteral("m2")); };
                scene.act = [](QWidget* remove) {
                    QTest::keyClick(remove, Qt::Key_Space);
                    pressInBox(QStringLiteral("Cancel"));
                };
                scene.done = [] { return !openWindow<QMessageBox>(); };
                scene.landsOn = QStringLiteral("removeMember");
            } },
        { "Events: the last filter pill removed",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                auto* events = window->findChild<EventsView*>();
                // The filter is set before the window is shown, so the list comes up filtered with
                // a single pill. Removing it hides the whole row, which leaves no pill to go to
                // and sends the keyboard to the table.
                events->store().setTagFilter({ QStringLiteral("t1") });
                scene.start = [events] {
                    return events->store().visibleCount() > 0 ? shown<FilterPill>(events, "pill") : nullptr;
                };
                scene.act = [](QWidget* pill) { QTest::keyClick(pill, Qt::Key_Space); };
                scene.done = [events] { return !events->pillsRow()->isVisible(); };
                scene.landsOn = QStringLiteral("eventsTable");
            } },
        { "Budgets: the budget editor closed with Escape",
            [](FeatureEnv& env, ActionScene& scene) {
                env.service.routes["GET /groups/g1/limits"] = json(200, oneBudget());
                QWidget* window = mainWindowOn(env, scene, AppSection::Limits);
                scene.start = [window] {
                    auto* budgets = window->findChild<LimitsView*>();
                    // The button is taken once the budget is in and the button enabled; a list
                    // that arrives later could rebuild the screen under the open editor.
                    return budgets && budgets->limits().size() == 1 && budgets->newBudgetButton()->isEnabled()
                        ? budgets->newBudgetButton()
                        : nullptr;
                };
                scene.act = [](QWidget* start) { openAndEscape(start, [] { return openWindow<LimitEditor>(); }); };
                scene.done = [] { return !openWindow<LimitEditor>(); };
                scene.landsOnControl = [window] { return window->findChild<LimitsView*>()->newBudgetButton(); };
            } },
        { "Budgets: a budget's edit saved from its card's menu",
            [](FeatureEnv& env, ActionScene& scene) {
                budgetCardScene(env, scene);
                scene.act = [&env](QWidget* card) {
                    // Shift+F10 is the keyboard's way to a context menu, so the card itself keeps
                    // the keyboard until the menu opens.
                    QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier);
                    QMenu* menu = nullptr;
                    ASSERT_TRUE(test::waitUntil(
                        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
                    QTest::keyClick(menu, Qt::Key_Return); // "Edit…", its first item
                    LimitEditor* editor = nullptr;
                    ASSERT_TRUE(test::waitUntil([&] { return (editor = openWindow<LimitEditor>()) != nullptr; }));
                    // Both answers are put in place while the editor is open and before its button
                    // is pressed: the save is taken, and the list read after it has the limit of
                    // 150 that `done` waits for.
                    env.service.routes["PUT /groups/g1/limits"] = json(204, "");
                    env.service.routes["GET /groups/g1/limits"] = json(200, oneBudget(150));
                    editor->amountField()->setText(QStringLiteral("150"));
                    QTest::keyClick(editor->primaryButton(), Qt::Key_Space);
                };
                // Once, on the budget's new card: the editor gives the keyboard
                // back to the old one quietly, as the list is on its way back.
                scene.mostLandings = 1;
            } },
        { "Budgets: the list reloaded with the keyboard on a changed budget's card",
            [](FeatureEnv& env, ActionScene& scene) {
                LimitsView* budgets = budgetCardScene(env, scene);
                // Loads the list directly, with no editor involved, so the one event allowed is
                // the move from the old card to the new one.
                scene.act = [&env, budgets](QWidget*) {
                    env.service.routes["GET /groups/g1/limits"] = json(200, oneBudget(150));
                    budgets->load();
                };
                // Straight from the old card to its budget's new one.
                scene.mostFocusEvents = 1;
            } },
        { "Accounts & Tags: the account editor closed with Escape",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Inventory);
                scene.start = [window] {
                    auto* inventory = window->findChild<InventoryView*>();
                    QToolButton* add = inventory ? inventory->addAccountButton() : nullptr;
                    return add && add->isVisible() && add->isEnabled() ? add : nullptr;
                };
                scene.act = [](QWidget* start) { openAndEscape(start, [] { return openWindow<AccountEditor>(); }); };
                scene.done = [] { return !openWindow<AccountEditor>(); };
                scene.landsOnControl = [window] { return window->findChild<InventoryView*>()->addAccountButton(); };
            } },
        { "Notifications: the alert after a failed Clear All answered OK",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* service = kept(scene, new RefusedClearAll);
                auto* store = kept(scene, new NotificationsStore(*service, nullptr));
                ShellEnvironment shell = env.env();
                shell.notifications = store;
                auto* view = kept(scene, new NotificationsView(shell));
                view->resize(720, 520);
                scene.window = view;
                scene.start = [view] {
                    return view->model()->rowCount() == 3 && view->clearAllButton()->isEnabled()
                        ? view->clearAllButton()
                        : nullptr;
                };
                scene.act = [](QWidget* clearAll) {
                    QTest::keyClick(clearAll, Qt::Key_Space);
                    pressInBox(QStringLiteral("OK"));
                };
                // The box being closed is not enough: the store must have let go of its error too,
                // since a failure still held could bring the alert up again.
                scene.done = [store] { return !openWindow<QMessageBox>() && !store->error(); };
                scene.landsOn = QStringLiteral("clearAll");
            } },
        { "Notifications: a notification dismissed with Delete", notificationDismissed(1, QStringLiteral("n2")) },
        { "Notifications: the last notification dismissed with Delete",
            notificationDismissed(2, QStringLiteral("n1")) },
        { "Settings: the account deletion question answered Cancel",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* pane = kept(scene, new AccountPane(env.session(), APIClient::shared()));
                pane->resize(520, 480);
                scene.window = pane;
                scene.start = [pane] { return shown<QPushButton>(pane, "deleteAccount"); };
                scene.act = [](QWidget* remove) {
                    QTest::keyClick(remove, Qt::Key_Space);
                    pressInBox(QStringLiteral("Cancel"));
                };
                scene.done = [] { return !openWindow<QMessageBox>(); };
                scene.landsOn = QStringLiteral("deleteAccount");
            } },
        { "Receipt scan: the failure's alert answered Got it",
            [](FeatureEnv& env, ActionScene& scene) {
                // A refusal with an error code in its body, so the sheet stays on its photos and
                // shows the failure in an alert.
                env.service.routes["POST /receipt-scans"]
                    = json(422, R"([{"errorCode":"receipt_unreadable","errorMessage":"Cannot read this"}])");
                auto* dir = kept(scene, new QTemporaryDir);
                QImage photo(300, 500, QImage::Format_RGB32);
                photo.fill(Qt::white);
                const QString path = dir->filePath(QStringLiteral("receipt.jpg"));
                photo.save(path, "JPEG");
                auto* sheet = kept(scene,
                    new ReceiptScanSheet(
                        env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {}));
                sheet->flow()->addPhotos({ QUrl::fromLocalFile(path) });
                scene.window = sheet;
                scene.start = [sheet] { return shown<QPushButton>(sheet, "receipt-send"); };
                scene.act = [sheet](QWidget* send) {
                    QTest::keyClick(send, Qt::Key_Space);
                    // Waits for the sheet's own alert before the helper looks for a message box,
                    // so that the box it answers is this one.
                    ASSERT_TRUE(test::waitUntil([sheet] { return sheet->alertBox() != nullptr; }));
                    pressInBox(QStringLiteral("Got it"));
                };
                scene.done = [sheet] { return !sheet->alertBox() && !sheet->flow()->alert(); };
                // The step's first control: its photo.
                scene.landsOn = QStringLiteral("receipt-thumb-1");
            } },
        { "Receipt scan: a photo picked in the file chooser",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* dir = kept(scene, new QTemporaryDir);
                auto* sheet = kept(scene,
                    new ReceiptScanSheet(
                        env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {}));
                scene.window = sheet;
                scene.start = [sheet] { return sheet->photosStep()->addButton(); };
                scene.act = [sheet, dir](QWidget* add) {
                    QTest::keyClick(add, Qt::Key_Space);
                    QFileDialog* chooser = nullptr;
                    // The chooser exists before it is shown, so both are waited for. Keys sent to
                    // it earlier would be lost.
                    ASSERT_TRUE(
                        test::waitUntil([&] { return (chooser = sheet->fileDialog()) && chooser->isVisible(); }));
                    chooser->activateWindow();
                    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == chooser; }));
                    // Typed into the chooser's name field and taken with Return, as from the keyboard.
                    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_TRUE(name);
                    // The name field is looked up by the object name used inside Qt's own file
                    // dialog; a dialog drawn by the platform has no such child, and the assertion
                    // above would stop the case. The path is set whole and Return accepts it.
                    name->setText(receiptPhoto(*dir));
                    QTest::keyClick(name, Qt::Key_Return);
                };
                scene.done = [sheet] { return !sheet->fileDialog() && sheet->photosStep()->thumbCount() == 1; };
                scene.landsOn = QStringLiteral("receipt-add-photos");
            } },
        { "Receipt scan: the second of three photos removed with Delete",
            [](FeatureEnv& env, ActionScene& scene) {
                // Three photos, the second removed: the third moves up and is now the second.
                receiptPhotoRemoved(env, scene, 3, 2, QStringLiteral("receipt-thumb-2"));
            } },
        { "Receipt scan: the last of two photos removed with Delete",
            [](FeatureEnv& env, ActionScene& scene) {
                // No photo stands after the removed one, and the keyboard goes on to the button
                // that adds photos, not back to the first.
                receiptPhotoRemoved(env, scene, 2, 2, QStringLiteral("receipt-add-photos"));
            } },
        { "Event editor: the second of three kept photos removed with Delete",
            [](FeatureEnv& env, ActionScene& scene) {
                editorPhotoRemoved(env, scene, 3, 0, 2, QStringLiteral("photo-p3"));
            } },
        { "Event editor: the last of three kept photos removed with Delete",
            [](FeatureEnv& env, ActionScene& scene) {
                editorPhotoRemoved(env, scene, 3, 0, 3, QStringLiteral("addPhoto"));
            } },
        { "Event editor: the first of two picked photos removed with Delete",
            [](FeatureEnv& env, ActionScene& scene) {
                editorPhotoRemoved(env, scene, 0, 2, 1, QStringLiteral("staged-photo-1"));
            } },
        { "Main window: Export Data from the menu bar closed with Escape",
            [](FeatureEnv& env, ActionScene& scene) {
                FocusKeeper::followMenuBars(); // as the main window does
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                // Owned by the window. It is made here because a RootView on its own brings no
                // menu bar, and the case needs one to take the keyboard away from the picker.
                auto* bar = new QMenuBar(window);
                bar->addMenu(QStringLiteral("File"));
                bar->show();
                scene.start = [window] {
                    return chartsSettled(window) ? shown<IconSegmentedPicker>(window, "periodPicker") : nullptr;
                };
                scene.act = [&env, bar](QWidget*) {
                    // The keyboard opens a menu: the bar takes it, and its command opens the sheet.
                    bar->setFocus(Qt::MenuBarFocusReason);
                    ASSERT_TRUE(test::waitUntil([bar] { return bar->hasFocus(); }));
                    env.navigator.setExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Data));
                    DataExportSheet* sheet = nullptr;
                    ASSERT_TRUE(test::waitUntil([&] { return (sheet = openWindow<DataExportSheet>()) != nullptr; }));
                    sheet->activateWindow();
                    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
                };
                scene.done = [] { return !openWindow<DataExportSheet>(); };
                scene.landsOn = QStringLiteral("periodPicker");
            } },
        { "Main window: Export Data chosen from the File menu with the keyboard",
            [](FeatureEnv& env, ActionScene& scene) {
                FocusKeeper::followMenuBars(); // as the main window does
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                auto* bar = new QMenuBar(window);
                QMenu* file = bar->addMenu(QStringLiteral("&File"));
                file->addAction(QStringLiteral("Export Data…"), window, [&env] {
                    env.navigator.setExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Data));
                });
                bar->show();
                scene.start = [window] {
                    return chartsSettled(window) ? shown<IconSegmentedPicker>(window, "periodPicker") : nullptr;
                };
                scene.act = [bar, file](QWidget*) {
                    // Alt+F is the mnemonic set by the ampersand in the menu's title. Return then
                    // runs the menu's item, so the whole way into the sheet is walked by key.
                    QTest::keyClick(bar->window(), Qt::Key_F, Qt::AltModifier);
                    ASSERT_TRUE(test::waitUntil([file] { return file->isVisible(); }));
                    QTest::keyClick(file, Qt::Key_Return);
                    ASSERT_TRUE(test::waitUntil([] { return openWindow<DataExportSheet>() != nullptr; }));
                    // The desktop gives the sheet the keyboard.
                    ASSERT_TRUE(bringToFront(openWindow<DataExportSheet>()));
                };
                scene.done = [] { return openWindow<DataExportSheet>() != nullptr; };
                scene.windowAfter = [] { return openWindow<DataExportSheet>(); };
                // The way back from the menu to the period picker, on the way
                // into the sheet, is not heard: into the bar, off the window
                // as the sheet comes up, and onto the sheet's first control.
                scene.mostFocusEvents = 3;
                // The sheet is still open when the case ends. This entry is added last and so runs
                // first, closing it while the window and the session it belongs to are there.
                scene.keep.emplace_back(static_cast<void*>(nullptr), [](void*) {
                    if (DataExportSheet* sheet = openWindow<DataExportSheet>())
                        sheet->reject();
                });
            } },
        { "Events: the receipt scanning terms agreed to, on into the scan",
            [](FeatureEnv& env, ActionScene& scene) {
                // The user has yet to accept the terms, so asking for a scan brings up the terms
                // first. The answer changes to accepted just before the button is pressed, for the
                // reading that follows.
                env.service.routes["GET /receipt-scans/availability"]
                    = json(200, R"({"state":"enabled","termsAccepted":false,"termsVersion":3})");
                env.service.routes["POST /receipt-scans/terms-accept"] = json(204, "");
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                scene.start = [window] { return shown<QToolButton>(window, "newEventMenu"); };
                scene.act = [&env, window](QWidget*) {
                    // What "Scan Receipt…" runs.
                    window->findChild<EventsView*>()->scanReceipt();
                    QPushButton* agree = nullptr;
                    ASSERT_TRUE(test::waitUntil([&] {
                        agree = window->findChild<QPushButton*>(QStringLiteral("receipt-terms-agree"));
                        return agree && agree->isVisible();
                    }));
                    ASSERT_TRUE(bringToFront(agree->window()));
                    env.service.routes["GET /receipt-scans/availability"]
                        = json(200, R"({"state":"enabled","termsAccepted":true,"termsVersion":3})");
                    // The terms go once agreed to, deleted as they close.
                    const QPointer<QPushButton> agreed(agree);
                    QTest::keyClick(agree, Qt::Key_Space);
                    ASSERT_TRUE(test::waitUntil([agreed] { return !agreed || !agreed->isVisible(); }));
                    // The scan comes up a moment after the terms have gone.
                    env.clock.advance(std::chrono::milliseconds(400));
                    ASSERT_TRUE(test::waitUntil([] { return openWindow<ReceiptScanSheet>() != nullptr; }));
                    ASSERT_TRUE(bringToFront(openWindow<ReceiptScanSheet>()));
                };
                scene.done = [] { return openWindow<ReceiptScanSheet>() != nullptr; };
                scene.windowAfter = [] { return openWindow<ReceiptScanSheet>(); };
                // Between the two sheets the keyboard may pass through the main window, but a
                // landing on one of its controls must not be heard. The runner checks this after
                // letting queued events run.
                scene.unheardOnTheWay = true;
                scene.keep.emplace_back(static_cast<void*>(nullptr), [](void*) {
                    if (ReceiptScanSheet* sheet = openWindow<ReceiptScanSheet>())
                        sheet->hide();
                });
            } },
        { "Main window: the converter opened",
            [](FeatureEnv& env, ActionScene& scene) {
                env.answerEuroAndPound();
                env.session().notePreferencesStored([](UserPreferencesDTO& p) {
                    p.preferredCurrencies = { QStringLiteral("EUR"), QStringLiteral("GBP") };
                });
                QWidget* window = mainWindowOn(env, scene, AppSection::Events);
                auto converter = std::make_shared<QPointer<ConverterView>>();
                // Deletes the converter if the action got as far as making one; deleting null does
                // nothing. Added after the main window, it runs before that window goes.
                scene.keep.emplace_back(static_cast<void*>(nullptr), [converter](void*) { delete converter->data(); });
                scene.start = [window] { return shown<QToolButton>(window, "newEventMenu"); };
                scene.act = [&env, converter](QWidget*) {
                    // Opened as the app opens its windows: shown and brought forward.
                    *converter = new ConverterView(env.env());
                    (*converter)->show();
                    (*converter)->activateWindow();
                };
                // The fields are built once the currencies are known, so the window being up is
                // not enough. The landing then asks for the euro field itself, the first of the
                // two preferred currencies.
                scene.done = [converter] {
                    return *converter && (*converter)->field(QStringLiteral("EUR"))
                        && (*converter)->field(QStringLiteral("EUR"))->isVisible();
                };
                scene.windowAfter = [converter] { return converter->data(); };
                scene.landsOnControl = [converter] { return (*converter)->field(QStringLiteral("EUR")); };
            } },
        { "Menu bar panel: the editor of a preset closed with Escape",
            [](FeatureEnv& env, ActionScene& scene) {
                // Two presets, so that the second row can be the one opened: coming back to the
                // first would then show up as a wrong landing.
                env.service.routes["GET /groups/g1/subjectSuggestions"] = json(200,
                    R"([{"subject":"Coffee","amount":-3.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":5},)"
                    R"({"subject":"Tea","amount":-2.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":4}])");
                auto* store = kept(scene, new MenuBarStore(APIClient::shared()));
                auto* panel = kept(scene, new MenuBarPanel(env.env(), *store, APIClient::shared()));
                scene.window = panel;
                // Waits until the loading is over and the suggestions are in. The rows are drawn
                // from them, and a row taken earlier could be replaced before the key reaches it.
                scene.start = [panel, store] {
                    return !store->isLoading() && store->suggestionsLoaded() && panel->presetRows().size() == 2
                        ? panel->presetRows().last()
                        : nullptr;
                };
                scene.act = [panel](QWidget* start) {
                    QTest::keyClick(start, Qt::Key_Space);
                    ASSERT_TRUE(test::waitUntil([panel] { return panel->editor() && panel->editor()->isVisible(); }));
                    QTest::keyClick(panel->editor()->subjectField(), Qt::Key_Escape);
                };
                scene.done = [panel] { return !panel->editor(); };
                // The rows were drawn anew meanwhile: the one in its place.
                scene.landsOnControl = [panel] { return panel->presetRows().last(); };
            } },
        { "Receipt scan: Send pressed, and the reading arrives",
            [](FeatureEnv& env, ActionScene& scene) {
                ReceiptScanSheet* sheet = receiptSheetWithAPhoto(env, scene, readingWith(true));
                scene.start = [sheet] { return shown<QPushButton>(sheet, "receipt-send"); };
                scene.act = [](QWidget* send) { QTest::keyClick(send, Qt::Key_Space); };
                scene.done = [sheet] { return sheet->pageName() == QLatin1String("summary"); };
                scene.landsOn = QStringLiteral("receipt-review-next");
            } },
        { "Receipt scan: Send pressed, and nothing could be read",
            [](FeatureEnv& env, ActionScene& scene) {
                ReceiptScanSheet* sheet = receiptSheetWithAPhoto(env, scene, readingWith(false));
                scene.start = [sheet] { return shown<QPushButton>(sheet, "receipt-send"); };
                scene.act = [](QWidget* send) { QTest::keyClick(send, Qt::Key_Space); };
                scene.done = [sheet] { return sheet->pageName() == QLatin1String("summary"); };
                scene.landsOn = QStringLiteral("receipt-close");
            } },
        { "Receipt scan: Review events pressed",
            [](FeatureEnv& env, ActionScene& scene) {
                ReceiptScanSheet* sheet = receiptSheetWithAPhoto(env, scene, readingWith(true));
                // Drives the sheet forward while it is being polled: as long as the photos are
                // showing it presses the bar's default button, which sends them. After that it
                // waits for the summary's button, whose press is the action under test.
                scene.start = [sheet] {
                    if (sheet->pageName() == QLatin1String("photos"))
                        sheet->bottomBar()->defaultButton()->click();
                    return shown<QPushButton>(sheet, "receipt-review-next");
                };
                scene.act = [](QWidget* review) { QTest::keyClick(review, Qt::Key_Space); };
                scene.done = [sheet] { return sheet->pageName() == QLatin1String("review"); };
                // The review's own first field, not the photo beside it nor the bar below.
                scene.landsOnControl = [sheet] {
                    QWidget* focus = QApplication::focusWidget();
                    return focus && sheet->reviewForm() && sheet->reviewForm()->isAncestorOf(focus) ? focus : nullptr;
                };
            } },
        { "Sign-in: \"Sign in with email\" pressed",
            [](FeatureEnv&, ActionScene& scene) {
                auto* session = kept(scene, new SigningIn);
                auto* view = kept(scene, new LoginView(session));
                scene.window = view;
                scene.start = [view] { return view->emailButton(); };
                scene.act = [](QWidget* email) { QTest::keyClick(email, Qt::Key_Space); };
                scene.done = [session] { return session->isAuthenticating(); };
                scene.landsOn = QStringLiteral("cancelSignInButton");
            } },
        { "Sign-in: Cancel pressed while signing in",
            [](FeatureEnv&, ActionScene& scene) {
                auto* session = kept(scene, new SigningIn);
                auto* view = kept(scene, new LoginView(session));
                scene.window = view;
                // Pressed before the window is shown, so the sign-in is already running when the
                // screen comes up and Cancel is there to take the keyboard.
                view->emailButton()->click();
                scene.start = [view] { return view->cancelButton()->isVisible() ? view->cancelButton() : nullptr; };
                scene.act = [](QWidget* cancel) { QTest::keyClick(cancel, Qt::Key_Space); };
                scene.done = [session] { return !session->isAuthenticating(); };
                scene.landsOn = QStringLiteral("emailButton");
            } },
        { "Launch: signed out, the sign-in screen comes up",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* session = kept(scene, new SigningIn);
                LaunchGate* gate = gateOver(env, scene, session);
                scene.start = [gate] { return gate->findChild<QPushButton*>(QStringLiteral("signOut")); };
                scene.act = [](QWidget* signOut) { QTest::keyClick(signOut, Qt::Key_Space); };
                scene.done = [gate] { return gate->screen() == LaunchGate::Screen::Login; };
                // Its default action, straight from the control on its way out.
                scene.landsOn = QStringLiteral("appleButton");
                scene.mostFocusEvents = 1;
            } },
        { "Launch: Sign Out from the File menu, the keyboard in the menu bar",
            [](FeatureEnv& env, ActionScene& scene) {
                FocusKeeper::followMenuBars(); // as the main window does
                auto* session = kept(scene, new SigningIn);
                auto* window = kept(scene, new QMainWindow);
                LaunchGate* gate = gateOver(env, scene, session);
                // The window becomes the gate's parent although the scene holds both. The gate was
                // kept later and so is deleted first, which takes it out of the window's children
                // and leaves nothing to delete twice.
                window->setCentralWidget(gate);
                window->menuBar()->addMenu(QStringLiteral("File"));
                window->resize(600, 600);
                // Replaces the gate as the window to be shown and judged; the gate is now a part
                // of it.
                scene.window = window;
                scene.start = [gate] { return gate->findChild<QPushButton*>(QStringLiteral("signOut")); };
                scene.act = [window, session](QWidget*) {
                    // The keyboard opens the menu bar, whose command signs out.
                    QMenuBar* bar = window->menuBar();
                    bar->setFocus(Qt::MenuBarFocusReason);
                    ASSERT_TRUE(test::waitUntil([bar] { return bar->hasFocus(); }));
                    // Called while the bar has the keyboard. The control that had it before, on
                    // the main screen, is about to go, so the way back from the bar has nothing to
                    // return to and the sign-in screen has to take over.
                    session->signOut();
                };
                scene.done = [gate] { return gate->screen() == LaunchGate::Screen::Login; };
                scene.landsOn = QStringLiteral("appleButton");
                // Into the menu bar, then straight to the sign-in's default action.
                scene.mostFocusEvents = 2;
            } },
        { "Launch: a sign-in succeeds while the keyboard is on Cancel",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* session = kept(scene, new SigningIn);
                // Before the gate is built, so it opens on the sign-in screen.
                session->setState(ShellSession::State::SignedOut);
                LaunchGate* gate = gateOver(env, scene, session);
                scene.start = [gate, session]() -> QWidget* {
                    auto* login = qobject_cast<LoginView*>(gate->currentWidget());
                    if (!login)
                        return nullptr;
                    // Presses the button just while no sign-in is running; repeated polls then
                    // wait for Cancel to show without starting another.
                    if (!session->isAuthenticating())
                        login->appleButton()->click();
                    return login->cancelButton()->isVisible() ? login->cancelButton() : nullptr;
                };
                scene.act = [session](QWidget*) { session->succeed(); };
                scene.done = [gate] { return gate->screen() == LaunchGate::Screen::Terms; };
                // Straight to the terms' first control: Cancel, on its way out, never is left focused alone.
                scene.landsOn = QStringLiteral("privacySwitch");
                scene.mostFocusEvents = 1;
            } },
        { "Launch: signed in, the terms come up",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* session = kept(scene, new SigningIn);
                session->setState(ShellSession::State::SignedOut);
                LaunchGate* gate = gateOver(env, scene, session);
                scene.start = [gate] { return gate->findChild<QPushButton*>(QStringLiteral("appleButton")); };
                scene.act = [session](QWidget* apple) {
                    QTest::keyClick(apple, Qt::Key_Space);
                    // In this order the sign-in ends and the buttons are back before the gate
                    // moves on, unlike the case above, where Cancel is still up.
                    session->finishSignIn();
                };
                scene.done = [gate] { return gate->screen() == LaunchGate::Screen::Terms; };
                scene.landsOn = QStringLiteral("privacySwitch");
            } },
        { "Group Management: Rename… opened",
            [](FeatureEnv& env, ActionScene& scene) {
                auto* groups = kept(scene, new GroupsView(env.env()));
                groups->resize(680, 560);
                scene.window = groups;
                scene.start = [groups] { return groups->renameButton(); };
                scene.act = [](QWidget* rename) { QTest::keyClick(rename, Qt::Key_Space); };
                // Brings the sheet forward while waiting, as the desktop would, and is true once
                // it is the active window. The landing can then ask the sheet for its field
                // without checking that it exists.
                scene.done = [] {
                    auto* sheet = openWindow<RenameSheet>();
                    if (sheet && QApplication::activeWindow() != sheet)
                        sheet->activateWindow();
                    return sheet && QApplication::activeWindow() == sheet;
                };
                scene.windowAfter = [] { return openWindow<RenameSheet>(); };
                scene.landsOnControl = [] { return openWindow<RenameSheet>()->nameField(); };
            } },
        { "Invite: sent to someone not yet registered",
            [](FeatureEnv& env, ActionScene& scene) {
                env.service.routes["POST /groups/g1/invitations"] = json(200,
                    R"({"id":"i9","groupId":"g1","inviteeEmail":"dora@example.com","role":"contributor",)"
                    R"("status":"pending","inviteeRegistered":false})");
                auto* sheet = kept(scene, new InviteSheet(env.session(), [] {}));
                // Filled in before the sheet is shown, so that Send has an address to work with.
                // The answer says the invitee is not registered, which brings the sheet to its
                // second page, index 1.
                sheet->emailField()->setText(QStringLiteral("dora@example.com"));
                scene.window = sheet;
                scene.start = [sheet] { return sheet->sendButton(); };
                scene.act = [](QWidget* send) { QTest::keyClick(send, Qt::Key_Space); };
                // Return still presses Done.
                scene.done = [sheet] { return sheet->page() == 1 && sheet->doneButton()->isDefault(); };
                // The nudge's first control.
                scene.landsOnControl = [sheet] { return sheet->copyButton(); };
            } },
        { "Charts: Jump to opened with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                auto active = std::make_shared<QString>();
                scene.start
                    = [window] { return chartsSettled(window) ? shown<QToolButton>(window, "jumpTo") : nullptr; };
                // The button's type is known from the start above, so the cast is unchecked. The
                // helper closes the menu again, and the case ends in the main window.
                scene.act = [active](QWidget* jump) { openMenuWithSpace(static_cast<QToolButton*>(jump), active); };
                // It opened on its first item, and closed again.
                scene.done = [window, active] {
                    // The menu is closed and the noted text is that of its first entry. The text
                    // starts out empty, so this cannot hold before the menu has been looked at.
                    auto* jump = window->findChild<QToolButton*>(QStringLiteral("jumpTo"));
                    return !jump->menu()->isVisible() && *active == jump->menu()->actions().value(0)->text();
                };
                scene.landsOn = QStringLiteral("jumpTo");
            } },
        { "Charts: Export opened with Space",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                auto active = std::make_shared<QString>();
                scene.start
                    = [window] { return chartsSettled(window) ? shown<QToolButton>(window, "exportMenu") : nullptr; };
                scene.act
                    = [active](QWidget* exporting) { openMenuWithSpace(static_cast<QToolButton*>(exporting), active); };
                scene.done = [window, active] {
                    auto* exporting = window->findChild<QToolButton*>(QStringLiteral("exportMenu"));
                    return !exporting->menu()->isVisible() && *active == exporting->menu()->actions().value(0)->text();
                };
                scene.landsOn = QStringLiteral("exportMenu");
            } },
        { "Overview: an account row opens its insights",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Overview);
                scene.start = [window] { return shown<QWidget>(window, "accountRow"); };
                scene.act = [](QWidget* row) { QTest::keyClick(row, Qt::Key_Space); };
                scene.done = [window] {
                    auto* page = window->findChild<AccountInsightsPage*>();
                    return page && page->isVisible();
                };
                scene.landsOnControl = [window] { return focusInContentOf(window->findChild<AccountInsightsPage*>()); };
            } },
        { "Charts: Back from the full view a tag's drill-down opened",
            [](FeatureEnv& env, ActionScene& scene) {
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                // Polled through two stages: first the bar is pressed to open the tag's
                // drill-down, once, since the press selects the tag; then it waits for the button
                // that leads to the full view. That button is where Back has to return to.
                scene.start = [window]() -> QWidget* {
                    if (!chartsSettled(window))
                        return nullptr;
                    // The tag's drill-down, opened from its bar.
                    if (!chartsOf(window)->store().selectedTagID()) {
                        if (HBarRow* bar = shown<HBarRow>(window, "category-t1"))
                            QTest::keyClick(bar, Qt::Key_Space);
                        return nullptr;
                    }
                    return shown<QPushButton>(window, "openFullView");
                };
                scene.act = [window](QWidget* full) {
                    QTest::keyClick(full, Qt::Key_Space);
                    QPushButton* back = nullptr;
                    ASSERT_TRUE(
                        test::waitUntil([&] { return (back = shown<QPushButton>(window, "insightBack")) != nullptr; }));
                    // Opened, the page has the keyboard.
                    ASSERT_TRUE(test::waitUntil([&] {
                        return QApplication::focusWidget() && back->window() == window
                            && !chartsOf(window)->isVisible();
                    }));
                    back->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(back, Qt::Key_Space);
                };
                scene.done = [window] { return chartsOf(window)->isVisible(); };
                scene.landsOn = QStringLiteral("openFullView");
            } },
        { "Search Everywhere: an event result opened",
            [](FeatureEnv& env, ActionScene& scene) {
                // The events list asks on which page e3 is, and page 0 is the one that has it.
                env.service.routes["GET /groups/g1/transactions/e3/page-index"] = json(200, "0");
                QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
                scene.start = [window] {
                    return chartsSettled(window) ? shown<IconSegmentedPicker>(window, "periodPicker") : nullptr;
                };
                scene.act = [&env](QWidget*) {
                    env.navigator.setSearchPresented(true);
                    GlobalSearchView* sheet = nullptr;
                    ASSERT_TRUE(test::waitUntil([&] { return (sheet = openWindow<GlobalSearchView>()) != nullptr; }));
                    sheet->activateWindow();
                    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
                    // What an event result does when it is opened.
                    env.navigator.openEvent(QStringLiteral("e3"), QStringLiteral("2026-11-17"));
                };
                scene.done = [window] {
                    auto* events = window->findChild<EventsView*>();
                    // No events screen and an event not yet loaded both come out as an empty
                    // optional, so the table is asked just when there is a row to compare with.
                    const auto row = events ? events->store().tableRowIndex(QStringLiteral("e3")) : std::nullopt;
                    return !openWindow<GlobalSearchView>() && row
                        && window->findChild<EventsTable*>()->currentIndex().row() == *row;
                };
                scene.landsOn = QStringLiteral("eventsTable");
                // Straight to the row, not first back to the picker the sheet was opened from.
                scene.mostLandings = 1;
            } },
        { "Main window: Ctrl+3 from the events table",
            sectionSwitched(
                AppSection::Events,
                [](RootView* root) -> QWidget* {
                    auto* events = root->findChild<EventsView*>();
                    return events && events->store().visibleCount() > 0 ? shown<EventsTable>(root, "eventsTable")
                                                                        : nullptr;
                },
                AppSection::Charts, [](RootView* root) { return qobject_cast<ChartsView*>(root->detailScreen()); }) },
        { "Main window: Ctrl+5 from a bar of the charts",
            sectionSwitched(
                AppSection::Charts,
                [](RootView* root) { return chartsSettled(root) ? shown<HBarRow>(root, "category-t1") : nullptr; },
                AppSection::Limits, [](RootView* root) { return qobject_cast<LimitsView*>(root->detailScreen()); }) },
        { "Main window: Ctrl+7 from a budget card, to the notifications kept while away",
            sectionSwitched(
                AppSection::Limits, [](RootView* root) { return shown<QWidget>(root, "limit-A"); },
                AppSection::Notifications,
                [](RootView* root) { return qobject_cast<NotificationsView*>(root->detailScreen()); }) },
        { "Main window: Ctrl+2 from the overview",
            sectionSwitched(
                AppSection::Overview, [](RootView* root) { return shown<QWidget>(root, "accountRow"); },
                AppSection::Events, [](RootView* root) { return qobject_cast<EventsView*>(root->detailScreen()); }) },
    };
    return cases;
}

} // namespace

TEST(FocusAfterAction, TheKeyboardStaysInItsWindowOnANamedControlInSight)
{
    // Each case gets its own environment and scene. An ASSERT ends the whole test at that case, as
    // there is nothing useful to check without a window or a start, while the EXPECTs on the
    // landing let the remaining cases run.
    for (const ActionCase& c : actionCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        answerTheScreens(env);
        ActionScene scene;
        c.open(env, scene);
        ASSERT_TRUE(scene.window);
        scene.window->show();
        scene.window->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == scene.window; }));
        QWidget* start = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (start = scene.start()) != nullptr; }));
        // Qt sets this on a window when the focus is moved by key. Set here, the window behaves as
        // for a keyboard user from the start, although the test places the focus itself.
        scene.window->setAttribute(Qt::WA_KeyboardFocusChange);
        // The control may be drawn anew meanwhile (a reload): the one standing now.
        ASSERT_TRUE(test::waitUntil([&] {
            // Looks the control up again on each turn and gives it the keyboard if it has none. A
            // rebuild between finding and focusing therefore costs one more turn, and `start` ends
            // as a control that is alive and focused.
            start = scene.start();
            if (start && !start->hasFocus())
                start->setFocus(Qt::TabFocusReason);
            return start && start->hasFocus();
        })) << "the keyboard is on "
            << described(QApplication::focusWidget()).toStdString();

        // Made after the keyboard is in place, so placing it is not counted, and just for cases
        // that set a limit. It is declared after the scene and goes first, so taking the windows
        // apart is not heard.
        std::optional<HeardFocus> heardFocus;
        if (scene.mostFocusEvents >= 0 || scene.mostLandings >= 0 || scene.unheardOnTheWay)
            heardFocus.emplace();
        scene.act(start);
        ASSERT_TRUE(test::waitUntil(scene.done));
        // All conditions have to hold at the same moment: the right window is active or is the
        // open pop-up, the focused control is in it, visible and with a name that is not blank,
        // and it is the one the scene asks for, down to the item where one is given.
        const auto landed = [&] {
            QWidget* focus = QApplication::focusWidget();
            QAccessibleInterface* accessible = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
            // Asked on each turn, as a window opened by the action may come up or be replaced
            // while this is polled.
            QWidget* window = scene.windowAfter ? scene.windowAfter() : scene.window;
            const bool active = QApplication::activeWindow() == window || QApplication::activePopupWidget() == window;
            return active && focus && focus->window() == window && focus->isVisible() && accessible
                && !accessible->text(QAccessible::Name).trimmed().isEmpty()
                && (scene.landsOn.isEmpty() || focus->objectName() == scene.landsOn)
                && (!scene.landsOnControl || focus == scene.landsOnControl())
                && (!scene.landsOnItem || scene.landsOnItem());
        };
        // Polled because the keyboard may be placed by a queued call after `done` holds. On
        // failure the message says where the keyboard is and where it should have been.
        EXPECT_TRUE(test::waitUntil(landed))
            << "the keyboard is on " << described(QApplication::focusWidget()).toStdString()
            << (scene.landsOn.isEmpty() ? "" : ", not on #") << scene.landsOn.toStdString()
            << (scene.landsOnControl ? ", not on " + described(scene.landsOnControl()).toStdString() : "");
        if (heardFocus && scene.mostFocusEvents >= 0) {
            EXPECT_LE(heardFocus->heard(), scene.mostFocusEvents)
                << "focus events a screen reader heard: " << heardFocus->landings();
        }
        if (heardFocus && scene.mostLandings >= 0) {
            // Counts landings in the final window alone. For the budget's edit the menu and the
            // editor take the keyboard on the way and are left out, while the card it comes back
            // to may be heard once.
            QWidget* window = scene.windowAfter ? scene.windowAfter() : scene.window;
            // What the end set off has run.
            for (int turn = 0; turn < 4; ++turn)
                QApplication::processEvents();
            const QStringList landings = heardFocus->landedIn(window);
            EXPECT_LE(landings.size(), scene.mostLandings)
                << "the keyboard was heard landing on " << landings.join(QStringLiteral("; ")).toStdString();
        }
        if (heardFocus && scene.unheardOnTheWay) {
            for (int turn = 0; turn < 4; ++turn)
                QApplication::processEvents();
            // The queue is run first, so a landing set off late is caught too. Landings in the new
            // window are expected and are not looked at here.
            const QStringList landings = heardFocus->landedIn(scene.window);
            EXPECT_TRUE(landings.isEmpty()) << "on its way, the keyboard was heard landing on "
                                            << landings.join(QStringLiteral("; ")).toStdString();
        }
        // Hidden before the scene is released, so the window is out of the way while its parts are
        // taken down and the next case starts without another active window.
        scene.window->hide();
    }
}

TEST(FocusAfterAction, ASegmentPickedFromTheKeyboardIsHeardOnceOnThePickerThatHoldsIt)
{
    // Right on a segmented picker: the picked segment is heard once, as the
    // picker holding the keyboard at the end has it, also where the pick
    // builds the picker's section anew (the View picker's Bars to Donut):
    // nothing is heard of the picker that goes.
    struct Case {
        const char* name;
        const char* picker;
        std::function<bool(QWidget* window)> done;
    };
    // The two differ in what the pick does to the picker: the first replaces it together with its
    // section, the second keeps the section and reloads the data. What is heard has to be the
    // same.
    const Case cases[] = {
        { "the View picker, its section built anew", "categoriesMode",
            [](QWidget* window) { return shown<QWidget>(window, "categoriesDonut") != nullptr; } },
        { "the period picker", "periodPicker",
            [](QWidget* window) {
                auto* picker = shown<IconSegmentedPicker>(window, "periodPicker");
                return picker && picker->selectedIndex() == 1 && chartsSettled(window);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        answerTheScreens(env);
        ActionScene scene;
        QWidget* window = mainWindowOn(env, scene, AppSection::Charts);
        ASSERT_TRUE(broughtUp(window));
        IconSegmentedPicker* picker = nullptr;
        // Waits for a settled screen with the picker on its first segment, so that one Right lands
        // on the second, whose title is read below.
        ASSERT_TRUE(test::waitUntil([&] {
            picker = chartsSettled(window) ? shown<IconSegmentedPicker>(window, c.picker) : nullptr;
            return picker && picker->selectedIndex() == 0;
        }));
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        picker->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return picker->hasFocus(); }));
        // Lets the events of placing the keyboard run out before listening starts; they would
        // otherwise be taken for part of the pick.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();

        HeardFocusEvents heard;
        // Read before the press, because the picker may have been replaced afterwards and the
        // pointer would then lead nowhere.
        const QString picked = picker->segments().at(1).title;
        QTest::keyClick(picker, Qt::Key_Right);
        ASSERT_TRUE(test::waitUntil([&] { return c.done(window); }));
        auto* holder = qobject_cast<IconSegmentedPicker*>(QApplication::focusWidget());
        // Looked up again on each turn, as the focused picker may be a new object. It also waits
        // for something to have been heard, since the event can come after the focus itself.
        ASSERT_TRUE(test::waitUntil([&] {
            holder = qobject_cast<IconSegmentedPicker*>(QApplication::focusWidget());
            return holder && holder->objectName() == QLatin1String(c.picker) && !HeardFocusEvents::heard().isEmpty();
        }));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(holder->isVisible());
        const QString once = described(holder) + QStringLiteral(" reading \"") + picked + u'"';
        // Compares the whole record with one line. A second reading, or one from the picker that
        // went, would add a part after a semicolon, and a wrong name would differ in the quoted
        // text.
        EXPECT_EQ(heardOnTheBus().toStdString(), once.toStdString());
        scene.window->hide();
    }
}

TEST(FocusAfterAction, DiscardingAnEditorsChangesGivesTheKeyboardBackOnceWithoutTouchingTheEditor)
{
    // The editor goes with its alert: no field of it takes the keyboard on
    // the way, and the keyboard comes back once, to the control that opened it.
    FeatureEnv env;
    answerTheScreens(env);
    ActionScene scene;
    QWidget* window = mainWindowOn(env, scene, AppSection::Events);
    ASSERT_TRUE(broughtUp(window));
    QWidget* opener = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (opener = shown<QToolButton>(window, "newEventMenu")) != nullptr; }));
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Space);
    // The editor is deleted in the course of this test; the QPointer turns null then, which is
    // what the last wait looks for.
    QPointer<EventEditorView> editor;
    ASSERT_TRUE(test::waitUntil([&] { return (editor = openWindow<EventEditorView>()) != nullptr; }));
    editor->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == editor; }));
    QTest::keyClicks(editor->subjectField(), QStringLiteral("Bakery"));
    QTest::keyClick(editor->subjectField(), Qt::Key_Escape);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (box = openWindow<QMessageBox>()) != nullptr; }));
    box->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == box; }));
    QAbstractButton* discard = nullptr;
    // Keeps the last match and goes through all the buttons. The assertion after it stops the test
    // if the box has no such button.
    for (QAbstractButton* button : box->buttons())
        discard = button->text() == QLatin1String("Discard") ? button : discard;
    ASSERT_TRUE(discard);
    discard->setFocus(Qt::TabFocusReason);

    // Recording starts with the keyboard already on Discard, so the list begins with the first
    // move the press causes. Moves to no control are left out: here it matters which controls get
    // the keyboard.
    QStringList moves;
    QObject context;
    QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget*, QWidget* now) {
        if (now)
            moves << described(now);
    });
    // As the box goes, the window manager hands the keyboard back to the
    // window under it before anything queued meanwhile has run.
    QObject::connect(box, &QDialog::finished, &context, [&] {
        // Makes the worst order happen on purpose: if the editor is still visible when its box
        // ends, it becomes the active window again, and a field of it could take the keyboard. An
        // editor that has gone along with its box is not touched.
        if (editor && editor->isVisible())
            QApplication::setActiveWindow(editor);
    });
    QTest::keyClick(discard, Qt::Key_Space);
    // The editor has to be deleted, not just hidden, so nothing of it is left that could take the
    // keyboard in the turns that follow.
    ASSERT_TRUE(test::waitUntil([&] { return !editor && QApplication::focusWidget() == opener; }));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // One move, straight to the button that opened the editor. Compared as text, so a failure
    // lists every control visited on the way.
    EXPECT_EQ(moves.join(QStringLiteral("; ")).toStdString(), described(opener).toStdString())
        << "moves of the keyboard";
}

TEST(FocusAfterAction, ASheetOpenedFromTheTableGivesTheKeyboardBackOnceOnTheRowItsAnswerMadeCurrent)
{
    // The keyboard in the table, a first day picked in the calendar (Ctrl+J),
    // then a second sheet: when it closes the keyboard comes back to the
    // table once, and goes on from the row its answer made current (or, when
    // the jump fails or finds no row, from where it was).
    for (const BackToTheTable& way : backToTheTable()) {
        SCOPED_TRACE(way.name);
        FeatureEnv env;
        answerTheScreens(env);
        // Declared after the environment and so released before it; what the first pick needs is
        // kept here for the whole turn.
        std::vector<std::shared_ptr<void>> keep;
        EventsView* events = eventsAfterAFirstPick(env, keep);
        ASSERT_TRUE(events);
        EventsTable* table = events->table();
        // Where the table was current after the first pick. The ways whose jump fails or finds
        // nothing are expected to come back to this row.
        const int before = table->currentIndex().row();

        // Each move of the keyboard onto a control once the sheet is done with
        // (the closing sheet taking the keyboard off its own is none).
        std::vector<QWidget*> moves;
        QObject context;
        // The way calls back once its sheet has been dealt with, and the counting starts then. The
        // opening of the sheet and the keys pressed in it are therefore not among the moves.
        way.act(env, events, [&] {
            QObject::connect(qApp, &QApplication::focusChanged, &context, [&moves](QWidget*, QWidget* now) {
                if (now)
                    moves.push_back(now);
            });
        });
        ASSERT_TRUE(test::waitUntil([&] { return pickSettled(events); }));
        QApplication::processEvents();

        // Each way works out its own row, from the store or from the earlier one. An empty answer
        // means that no row can be expected, and the test stops instead of comparing with nothing.
        const std::optional<int> row = way.landsOn(events, before);
        ASSERT_TRUE(row);
        EXPECT_EQ(table->currentIndex().row(), *row);
        // Exactly one entry, the table. Returning first to another control, or twice to the table,
        // makes the list longer; the pointers are compared and not followed.
        EXPECT_EQ(moves, std::vector<QWidget*> { table }) << "moves of the keyboard";
        EXPECT_EQ(QApplication::focusWidget(), table);
    }
}

TEST(FocusAfterAction, AContextMenuAskedForFromTheKeyboardOpensAtItsRowOnItsFirstItem)
{
    forEveryKeyboardMenu([](KeyboardMenuScene& scene, QWidget* holder, QMenu* menu) {
        // The place on the screen of the row or card the keyboard is on; the menu has to open by
        // it, since the mouse pointer may be anywhere.
        const QRect anchor = scene.anchor();
        EXPECT_TRUE(openedAt(menu, anchor))
            << "the menu stands at " << menu->x() << "," << menu->y() << ", the row or card at " << anchor.x() << ","
            << anchor.y() << " " << anchor.width() << "x" << anchor.height();
        if (scene.firstItem.isEmpty()) {
            // Every item disabled: it opens all the same, with none active.
            EXPECT_FALSE(menu->actions().isEmpty());
            EXPECT_FALSE(firstEnabledItem(menu));
            EXPECT_FALSE(menu->activeAction());
        } else {
            ASSERT_TRUE(menu->activeAction());
            EXPECT_EQ(menu->activeAction()->text(), scene.firstItem);
            // The active item is checked against the expected text and also against the first
            // enabled one, so a disabled item at the top is rightly passed over.
            EXPECT_EQ(menu->activeAction(), firstEnabledItem(menu));
            // As one opened with the mouse: a submenu it starts on stays closed until Right opens it.
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), menu);
            if (QMenu* submenu = menu->activeAction()->menu()) {
                EXPECT_FALSE(submenu->isVisible());
            }
        }

        // Escape closes it, and the keyboard is where it was, on the same row.
        auto* table = qobject_cast<QAbstractItemView*>(holder);
        // Noted before the menu closes. A persistent look is not needed, as the rows do not change
        // in between; a holder that is no item view, such as a card, has no row to compare.
        const QModelIndex row = table ? table->currentIndex() : QModelIndex();
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([] { return !QApplication::activePopupWidget(); }));
        // The offscreen platform keeps a closed pop-up as the active window; the desktop gives the window back.
        scene.window->activateWindow();
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == holder; }));
        if (table) {
            EXPECT_EQ(table->currentIndex(), row);
        }
    });
}

TEST(FocusAfterAction, TheKeysFollowAnEventsMenuIntoMoveToAccountAndBack)
{
    // The first of the shared menu cases is the one for an event in the table. The environment
    // takes its role from the case, since the role decides what the menu offers.
    const KeyboardMenuCase& events = keyboardMenuCases().front();
    FeatureEnv env(QString::fromLatin1(events.role));
    KeyboardMenuScene scene;
    QWidget* holder = keyboardOnMenuHolder(events, env, scene);
    ASSERT_TRUE(holder);
    QMenu* menu = menuFromTheKeyboard(holder, MenuKey::ShiftF10);
    ASSERT_TRUE(menu);
    auto* move = menu->findChild<QMenu*>(QStringLiteral("moveToAccount"));
    ASSERT_TRUE(move && !move->actions().isEmpty());
    // Down to "Move to Account", as a keyboard user goes.
    for (int i = 0; i < 20 && menu->activeAction() != move->menuAction(); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), move->menuAction());

    // Right opens it on its first account, and the keys go on there.
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == move; }));
    EXPECT_EQ(move->activeAction(), move->actions().first());
    // With a single account Down has nowhere to go, so the step is left out. Where it is taken,
    // the outer menu has to stay on "Move to Account" while the inner one moves.
    if (move->actions().size() > 1) {
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        EXPECT_EQ(move->activeAction(), move->actions().at(1));
        EXPECT_EQ(menu->activeAction(), move->menuAction());
    }
    // Escape closes it alone; the keys are back on "Move to Account".
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    // The inner menu closes alone: the outer one is the active pop-up again, on the item the keys
    // came from.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activePopupWidget() == menu; }));
    EXPECT_EQ(menu->activeAction(), move->menuAction());
    menu->close();
    scene.window->hide();
}

TEST(FocusAfterAction, AContextMenuOpenedWithTheMouseOpensAtThePointerOnNoItem)
{
    for (const KeyboardMenuCase& c : keyboardMenuCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env(QString::fromLatin1(c.role));
        KeyboardMenuScene scene;
        QWidget* holder = keyboardOnMenuHolder(c, env, scene);
        ASSERT_TRUE(holder);
        // A secondary click in the middle of the row or card, where the mouse hands it over.
        auto* area = qobject_cast<QAbstractScrollArea*>(holder);
        // A scroll area gets its mouse events through its viewport, a card directly. The event is
        // sent to the one the mouse would reach.
        QWidget* clicked = area ? area->viewport() : holder;
        const QPoint global = scene.anchor().center();
        // Carries the same point twice, in the widget's coordinates and in the screen's, as a real
        // event does. Its reason is the mouse, which is what tells this opening from one by key.
        QContextMenuEvent click(QContextMenuEvent::Mouse, clicked->mapFromGlobal(global), global);
        QApplication::sendEvent(clicked, &click);
        QMenu* menu = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        // At the pointer, unless the screen's edge pushes it in.
        EXPECT_EQ(menu->y(), global.y());
        // The left edge is at the pointer, or the menu was moved left so far that its right edge
        // lies on the screen's. The height is compared exactly, so the row must be high enough on
        // the screen for the menu to fit below it.
        EXPECT_TRUE(menu->x() == global.x() || menu->geometry().right() == menu->screen()->geometry().right());
        EXPECT_FALSE(menu->activeAction());
        menu->close();
        scene.window->hide();
    }
}

namespace {

/// Work a pressed button starts and holds open: the keyboard waits on the
/// screen's busy holder, never on another control, and once the work is
/// `done` lands on `landsOnControl`.
struct HeldScene : ActionScene {
    /// The button that starts the work, once it can.
    std::function<QPushButton*()> button;
    /// Where the keyboard waits, and what it reads meanwhile.
    std::function<QWidget*()> holder;
    QString holderReads;
    /// Controls the Parts keep usable meanwhile (Decline beside Accept).
    std::function<QList<QWidget*>()> stayEnabled;
    /// Lets the work end.
    std::function<void()> end;
};

struct HeldCase {
    const char* name;
    std::function<void(FeatureEnv&, HeldScene&)> open;
};

/// A signed-in user yet to accept the terms, whose acceptance waits until
/// the test opens its gate, and then is taken or refused.
class AcceptingTerms : public SigningIn {
public:
    // Signs in at once with the terms open. Whether they are accepted is then answered by this
    // class's own flag, since termsAccepted is overridden here and the base's value is not asked.
    AcceptingTerms() { finishSignIn(); }
    bool termsAccepted() const override { return m_accepted; }
    QCoro::Task<> acceptTerms() override
    {
        // The request hangs here until the test opens the gate. If the answer is a refusal the
        // task ends with nothing changed and no signal, so the terms stay up; otherwise the flag
        // is set before the signal that makes the gate read it.
        co_await qCoro(&gate, &ReplyGate::opened);
        if (takes) {
            m_accepted = true;
            Q_EMIT termsAcceptedChanged();
        }
    }
    ReplyGate gate;
    bool takes = false;

private:
    bool m_accepted = false;
};

/// The terms screen with both switches on.
std::function<void(FeatureEnv&, HeldScene&)> termsHeld(bool taken)
{
    return [taken](FeatureEnv& env, HeldScene& scene) {
        auto* session = kept(scene, new AcceptingTerms);
        session->takes = taken;
        LaunchGate* gate = gateOver(env, scene, session);
        // Null when the gate shows another screen, so it serves both to find the terms and to
        // notice that they are not up.
        const auto terms = [gate] { return qobject_cast<TermsView*>(gate->currentWidget()); };
        scene.button = [terms]() -> QPushButton* {
            TermsView* view = terms();
            if (!view)
                return nullptr;
            // Both switches have to be on for the button to be usable. They are set on each poll,
            // which changes nothing once they are on.
            view->privacySwitch()->setChecked(true);
            view->termsSwitch()->setChecked(true);
            return view->acceptButton();
        };
        // Remembers the first terms screen seen. When the terms are taken the gate moves on and no
        // longer shows it, yet the test still asks for its holder; the QPointer turns null when it
        // is deleted.
        auto view = std::make_shared<QPointer<TermsView>>();
        scene.holder = [terms, view]() -> QWidget* {
            if (!*view)
                *view = terms();
            return *view ? (*view)->busyHolder()->holder() : nullptr;
        };
        scene.holderReads = QStringLiteral("One moment…");
        // Uses the remembered screen without a check, which holds because the test asks for the
        // holder first.
        scene.stayEnabled = [view]() -> QList<QWidget*> { return { (*view)->declineButton() }; };
        scene.end = [session] { session->gate.open(); };
        if (taken) {
            // The gate moves on: the next screen's first control.
            scene.done = [gate] { return gate->screen() == LaunchGate::Screen::Root; };
            scene.landsOnControl = [gate] { return gate->findChild<QPushButton*>(QStringLiteral("signOut")); };
        } else {
            // The screen as it was: back on the button that was pressed.
            scene.done = [view] { return *view && !(*view)->isWorking(); };
            scene.landsOnControl = [view]() -> QWidget* { return (*view)->acceptButton(); };
        }
    };
}

/// The first-run set-up of a user without a group, whose group request the
/// service holds, then makes or refuses.
std::function<void(FeatureEnv&, HeldScene&)> setupHeld(bool created)
{
    return [created](FeatureEnv& env, HeldScene& scene) {
        // Kept before the view, so the request that waits on it does not lose it while the view is
        // still there.
        auto hold = std::make_shared<ReplyHold>();
        scene.keep.push_back(hold);
        holdTheFirstGroup(env, hold, created);
        auto* view = kept(scene, new SetupView(env.session(), APIClient::shared()));
        view->resize(560, 720);
        scene.window = view;
        // The start-up task tells its end once the pending invitations are in.
        auto started = std::make_shared<bool>(false);
        // The view is still starting when it is first shown and could change its page. The flag is
        // set at the first change told after the invitations were asked for, and stays set from
        // then on; just then may the button be pressed.
        QObject::connect(view->model(), &SetupModel::changed, view,
            [&env, started] { *started = *started || env.service.count("GET /invitations/pending") > 0; });
        scene.button = [view, started]() -> QPushButton* {
            // The page stays the first-run form.
            ProminentButton* start = view->freshPage()->startButton();
            return *started && view->currentPage() == view->freshPage() && start->isEnabled() ? start : nullptr;
        };
        // Here the page itself is the holder, with no separate widget around the fields, so the
        // keyboard waits on the form as a whole.
        scene.holder = [view]() -> QWidget* { return view->freshPage(); };
        scene.holderReads = QStringLiteral("Setting up…");
        scene.stayEnabled = [] { return QList<QWidget*> {}; };
        scene.end = [&env, hold, created] { releaseTheFirstGroup(env, *hold, created); };
        scene.done = [view] { return !view->model()->isWorking(); };
        if (created) {
            // The set-up moves on to its last page, which puts the keyboard on its button.
            scene.landsOnControl = [view]() -> QWidget* { return view->gettingStartedPage()->startButton(); };
        } else {
            // The form as it was, with the failure under it: back on the button, which stays below it.
            scene.landsOnControl = [view]() -> QWidget* { return view->freshPage()->startButton(); };
        }
    };
}

/// A sheet whose primary button's request (`route`) the service holds, then
/// refuses: the keyboard waits on the holder around the sheet's first
/// control, `first`, read as `reads`, and comes back to the button.
template <typename Sheet>
std::function<void(FeatureEnv&, HeldScene&)> sheetHeld(std::function<Sheet*(FeatureEnv&)> make,
    std::function<QPushButton*(Sheet*)> button, std::function<QWidget*(Sheet*)> first, QByteArray route, QString reads)
{
    // Everything is captured by copy, as the function is called long after this one has returned.
    // The reply is put in its route before the sheet is made.
    return [=](FeatureEnv& env, HeldScene& scene) {
        auto hold = std::make_shared<ReplyHold>();
        scene.keep.push_back(hold);
        CannedReply refused = json(400, R"({"message":"Not now."})");
        // Holds back the refusal until the test releases it, which gives time to look at the sheet
        // with its request running.
        refused.hold = hold;
        env.service.routes[route] = refused;
        Sheet* sheet = kept(scene, make(env));
        scene.window = sheet;
        scene.button = [sheet, button] { return button(sheet); };
        scene.holder = [sheet, first]() -> QWidget* {
            // Looked up from the first control each time, because it is asked for after the press.
            // Null when nothing is around that control, and the test then stops.
            BusyHolder* busy = BusyHolder::around(first(sheet));
            return busy ? busy->holder() : nullptr;
        };
        scene.holderReads = reads;
        scene.stayEnabled = [] { return QList<QWidget*> {}; };
        scene.end = [hold] { hold->release(); };
        // The button is disabled for as long as the request runs, so being enabled again marks the
        // end. It means something just after the press, which is when the test asks.
        scene.done = [sheet, button] { return button(sheet)->isEnabled(); };
        scene.landsOnControl = [sheet, button]() -> QWidget* { return button(sheet); };
    };
}

const std::vector<HeldCase>& heldCases()
{
    static const std::vector<HeldCase> cases {
        { "Terms: Accept & Continue, refused", termsHeld(false) },
        { "Terms: Accept & Continue, taken", termsHeld(true) },
        { "Set-up: Start Tracking, refused", setupHeld(false) },
        { "Set-up: Start Tracking, the group made", setupHeld(true) },
        { "Invite: Send Invitation, refused",
            sheetHeld<InviteSheet>(
                [](FeatureEnv& env) {
                    auto* sheet = new InviteSheet(env.session(), [] {});
                    // The field is filled so that the button can be pressed and sends its request;
                    // the other sheets here get their fields for the same reason.
                    sheet->emailField()->setText(QStringLiteral("dora@example.com"));
                    return sheet;
                },
                [](InviteSheet* sheet) { return sheet->sendButton(); },
                [](InviteSheet* sheet) -> QWidget* { return sheet->emailField(); }, "POST /groups/g1/invitations",
                QStringLiteral("Sending the invitation…")) },
        { "New Group: Create, refused",
            sheetHeld<CreateGroupSheet>(
                [](FeatureEnv& env) {
                    auto* sheet = new CreateGroupSheet(env.session());
                    sheet->nameField()->setText(QStringLiteral("Trip"));
                    return sheet;
                },
                [](CreateGroupSheet* sheet) { return sheet->createButton(); },
                [](CreateGroupSheet* sheet) -> QWidget* { return sheet->nameField(); }, "POST /groups",
                QStringLiteral("Creating the group…")) },
        { "New Budget: Add, refused",
            sheetHeld<LimitEditor>(
                [](FeatureEnv& env) {
                    auto* sheet = new LimitEditor(LimitEditor::Target::create(), env.session(), [] {});
                    sheet->nameField()->setText(QStringLiteral("Food"));
                    sheet->amountField()->setText(QStringLiteral("100"));
                    return sheet;
                },
                [](LimitEditor* sheet) { return sheet->primaryButton(); },
                [](LimitEditor* sheet) -> QWidget* { return sheet->nameField(); }, "POST /groups/g1/limits",
                QStringLiteral("Saving the budget…")) },
    };
    return cases;
}

} // namespace

TEST(FocusAfterAction, WhileAPressedButtonsRequestRunsTheKeyboardWaitsOnANamedHolderNeverOnAnotherControl)
{
    for (const HeldCase& c : heldCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        HeldScene scene;
        c.open(env, scene);
        ASSERT_TRUE(scene.window);
        ASSERT_TRUE(bringToFront(scene.window));
        QPushButton* button = keyboardOn(scene.button);
        ASSERT_TRUE(button) << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
        scene.window->setAttribute(Qt::WA_KeyboardFocusChange);

        // Every control the keyboard is given from the press on.
        QList<QPointer<QWidget>> visited;
        QObject context;
        QObject::connect(qApp, &QApplication::focusChanged, &context, [&visited](QWidget*, QWidget* now) {
            if (now)
                visited << now;
        });
        QTest::keyClick(button, Qt::Key_Space);
        // Asked for after the press, when the holder is in use. It is watched through a QPointer
        // because the screen it belongs to may be gone once the work has succeeded.
        const QPointer<QWidget> holder = scene.holder();
        ASSERT_TRUE(holder);
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == holder.data(); }))
            << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
        // The button waits, disabled, as before; what stays usable does.
        EXPECT_FALSE(button->isEnabled());
        for (QWidget* usable : scene.stayEnabled())
            EXPECT_TRUE(usable->isEnabled()) << described(usable).toStdString();
        // A screen reader hears the holder, by the words of the work, as the focused element.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(holder);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), scene.holderReads);
        EXPECT_TRUE(accessible->state().focused);
        // Space is sent to the holder, which must do nothing with it: no second request and no
        // move of the keyboard, which the list checked below would show.
        QTest::keyClick(holder, Qt::Key_Space); // a second Space sets nothing off
        // A copy taken while the work still runs. The list itself goes on growing with the moves
        // after the end, which are judged separately.
        const QList<QPointer<QWidget>> whileHeld = visited;

        // Every move of the keyboard from the end of the work on, and the holder's words as it lets go.
        HeardFocus moves;
        QString readWhenLeft;
        // Reads the holder's name at the instant the keyboard leaves it, and just the first time.
        // If the words were cleared before the hand-over, a screen reader would be left on a
        // nameless control, and the text here would be empty.
        QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget* old, QWidget*) {
            if (old && old == holder.data() && readWhenLeft.isEmpty())
                readWhenLeft = holder->accessibleName();
        });
        scene.end();
        ASSERT_TRUE(test::waitUntil(scene.done));
        EXPECT_TRUE(test::waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus == scene.landsOnControl() && focus->isVisible();
        })) << "the keyboard is on "
            << described(QApplication::focusWidget()).toStdString() << ", not on "
            << described(scene.landsOnControl()).toStdString();
        // One hand-over, straight to the control that takes the keyboard: the
        // holder letting go is never left focused on its own, and keeps its
        // words while it has the keyboard.
        QApplication::processEvents();
        // Exactly one. Letting the keyboard go and then placing it would be two, and none would
        // mean that it never left the holder.
        EXPECT_EQ(moves.heard(), 1) << "moves of the keyboard after the work";
        EXPECT_EQ(readWhenLeft, scene.holderReads);
        for (const QPointer<QWidget>& w : whileHeld)
            EXPECT_EQ(w.data(), holder.data())
                << "while the request ran, the keyboard went to " << described(w).toStdString();
        // Given back, the holder reads as nothing again.
        if (holder) {
            // The clearing of the name may come a moment after the hand-over, so it is waited for.
            // The holder can be deleted while waiting, hence the check inside as well.
            EXPECT_TRUE(test::waitUntil([&] { return holder && holder->accessibleName().isEmpty(); }));
        }
        scene.window->hide();
    }
}

namespace {

/// A receipt read as two events, each with its subject, amount and tag, in euros.
const char* kTwoEventReading = R"({"scanId":"s9","outcome":"ok",
  "receipt":{"merchant":{"value":"Blue Bean Cafe","confidence":"high","needsReview":false},
    "currency":{"code":"EUR","confidence":"high","needsReview":false}},
  "events":[
    {"candidateId":"c1","subject":{"text":"Flat white","isExisting":false,"confidence":"high","needsReview":false},
     "tags":[{"tagId":"t1"}],"amount":{"value":-4.5,"printed":-4.5,"confidence":"high","needsReview":false}},
    {"candidateId":"c2","subject":{"text":"Croissant","isExisting":false,"confidence":"high","needsReview":false},
     "tags":[{"tagId":"t1"}],"amount":{"value":-3.25,"printed":-3.25,"confidence":"high","needsReview":false}}],
  "warnings":[]})";

/// A Save the draft's problems refuse: what is wrong, the field at fault and
/// how it describes the problem, and whether the save shows an event.
struct RefusedSave {
    const char* name;
    // Applied to a draft that is complete by then, so the one thing it breaks is the one thing the
    // save can object to.
    std::function<void(ReceiptDraft&)> fault;
    // Asked for after the save, as the form may draw its fields anew when the draft changes.
    std::function<QWidget*(ReceiptReviewForm*)> field;
    QString reads;
    // True where the field belongs to an event, whose section the save then scrolls to. For a
    // field of the header the view has to move just far enough to show it, and the test starts it
    // from another position.
    bool showsTheEvent = false;
};

QWidget* namedField(ReceiptReviewForm* form, const char* name)
{
    // Null when the form has no such field at the moment; the test asserts the field before using
    // it.
    return form->findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

TEST(FocusAfterAction, ARefusedReceiptSaveTakesTheKeyboardToTheFieldAtFaultWhichSaysWhyAndIsInSight)
{
    const RefusedSave cases[] {
        { "the amount charged on a receipt in another currency",
            [](ReceiptDraft& d) { d.receiptCurrency = QStringLiteral("USD"); },
            [](ReceiptReviewForm* form) { return namedField(form, "receipt-edit-charged-amount"); },
            QStringLiteral("Enter what Cash was charged.") },
        { "no account",
            [](ReceiptDraft& d) {
                // The account is taken from the draft and from each of its events, since an event
                // holds one of its own and would otherwise still have somewhere to go.
                d.accountId.reset();
                for (DraftEvent& e : d.events)
                    e.accountId.reset();
            },
            [](ReceiptReviewForm* form) { return namedField(form, "receipt-edit-account"); },
            QStringLiteral("Pick the account these events go to.") },
        { "no receipt currency", [](ReceiptDraft& d) { d.receiptCurrency.reset(); },
            [](ReceiptReviewForm* form) -> QWidget* {
                return namedField(form, "receipt-edit-currency")->findChild<CurrencyPickerButton*>();
            },
            QStringLiteral("Pick the currency the receipt is in.") },
        { "the second event without a subject", [](ReceiptDraft& d) { d.events[1].subject.clear(); },
            [](ReceiptReviewForm* form) -> QWidget* { return form->eventSection(1)->subjectField(); },
            QStringLiteral("Give this event a subject."), true },
    };
    for (const RefusedSave& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        ActionScene scene;
        ReceiptScanSheet* sheet = receiptSheetWithAPhoto(env, scene, kTwoEventReading);
        ASSERT_TRUE(bringToFront(sheet));
        // The bar has one default button whose meaning follows the page: the first click sends the
        // photo, the second, on the summary, opens the review.
        sheet->bottomBar()->defaultButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheet->pageName() == QLatin1String("summary"); }));
        sheet->bottomBar()->defaultButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheet->reviewForm() && sheet->reviewForm()->isVisible(); }));
        ReceiptReviewForm* form = sheet->reviewForm();
        // On the account in euros, every event complete; then the fault.
        sheet->flow()->editDraft([&c](ReceiptDraft& d) {
            d.accountId = QStringLiteral("a1");
            d.receiptCurrency = QStringLiteral("EUR");
            c.fault(d);
        });
        ASSERT_EQ(form->eventSectionCount(), 2);
        QScrollBar* bar = form->verticalScrollBar();
        // The form must be able to scroll well over a screen edge, here by more than 200 pixels,
        // or every field would be in sight anyway and the checks below would prove nothing.
        ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 200; })) << "the review fits without scrolling";
        // The view away from the header: a problem there is not scrolled to.
        // Half way down, clear of the range's ends, which the save's own
        // changes to the form's height could move.
        if (!c.showsTheEvent)
            bar->setValue(bar->maximum() / 2);
        const int before = bar->value();

        // The bar is drawn anew for the changed draft: its Save as it stands then.
        QPushButton* save = keyboardOn<QPushButton>([sheet] { return sheet->bottomBar()->defaultButton(); });
        ASSERT_TRUE(save) << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
        QTest::keyClick(save, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return sheet->flow()->attempted(); }));
        QWidget* field = c.field(form);
        ASSERT_TRUE(field);
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field; }))
            << "the keyboard is on " << described(QApplication::focusWidget()).toStdString();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        ASSERT_TRUE(accessible);
        // The problem is told in the description, which a screen reader adds to the field's own
        // name, so the user hears which field it is and what is wrong with it.
        EXPECT_EQ(accessible->text(QAccessible::Description), c.reads);
        EXPECT_TRUE(accessible->state().focused);

        // The view shows what the save chose to show, and stays there: the
        // event's section at the top; for a field of the header, to which the
        // save scrolls nothing, the view moved just enough to show the field.
        const auto inView = [&] {
            // Brings the field's rectangle into the coordinates of the visible part and asks for
            // all of it to lie inside; a field half cut off does not count.
            const QRect shown(field->mapTo(form->viewport(), QPoint(0, 0)), field->size());
            return form->viewport()->rect().contains(shown);
        };
        const auto settled = [&] {
            // A value read while the scrolling is still under way could match by chance, so the
            // motion has to have stopped first.
            if (form->scrollMotion()->state() != QAbstractAnimation::Stopped)
                return false;
            if (!c.showsTheEvent)
                return inView();
            // Where the section starts within the form's whole content. The bar cannot go beyond
            // its range: with a section at 900 and a maximum of 600 the right value is 600, and
            // the section then stands below the top edge.
            const int top = form->eventSection(1)->mapTo(form->widget(), QPoint(0, 0)).y();
            return bar->value() == std::clamp(top, bar->minimum(), bar->maximum());
        };
        EXPECT_TRUE(test::waitUntil(settled)) << "scrolled to " << bar->value() << " from " << before;
        // The position is read, the queue is run, and it must be the same. A second scroll set off
        // by the move of the keyboard would show here.
        const int shows = bar->value();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), shows);
        EXPECT_TRUE(inView()) << "the field is out of sight";
        EXPECT_EQ(QApplication::focusWidget(), field);
        sheet->hide();
    }
}

TEST(FocusAfterAction, BackOnNotificationsTabIntoTheListMakesItsFirstRowCurrentAndReadsIt)
{
    FeatureEnv env;
    answerTheScreens(env);
    ActionScene scene;
    auto* service = kept(scene, new RefusedClearAll);
    auto* store = kept(scene, new NotificationsStore(*service, nullptr));
    ShellEnvironment shell = env.env();
    shell.notifications = store;
    auto* root = kept(scene, new RootView(shell));
    root->resize(1200, 800);
    env.navigator.setSection(AppSection::Notifications);
    ASSERT_TRUE(bringToFront(root));
    root->setAttribute(Qt::WA_KeyboardFocusChange);
    // Two rounds on one window: the first visit, and a return after the list was used and left. In
    // both the list has to begin without a current row.
    for (const bool back : { false, true }) {
        SCOPED_TRACE(back ? "back from the Overview" : "the first visit");
        if (back) {
            env.navigator.setSection(AppSection::Overview);
            // Waits for the Overview to exist before going back, so that the notifications have
            // really been left and the return is a visit of its own.
            ASSERT_TRUE(test::waitUntil([&] { return root->findChild<OverviewView*>(); }));
            env.navigator.setSection(AppSection::Notifications);
        }
        NotificationsView* view = nullptr;
        // Three rows are right for the second round too: the service takes the dismissal without
        // forgetting the notification, so the reading on return brings it back. Waiting for three
        // also makes sure that this reading has arrived.
        ASSERT_TRUE(test::waitUntil([&] {
            view = root->findChild<NotificationsView*>();
            return view && view->isVisible() && view->list()->isVisible() && view->model()->rowCount() == 3
                && !store->isLoading();
        }));
        // No row is current before the keyboard comes in. Otherwise the row read afterwards could
        // be one left over from the earlier visit.
        EXPECT_FALSE(view->list()->currentIndex().isValid());
        HeardFocusEvents heard;
        // Tab comes into the list.
        view->list()->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(test::waitUntil([&] { return view->list()->hasFocus(); }));
        EXPECT_EQ(view->list()->currentIndex().row(), 0);
        QApplication::processEvents();
        // The bus tells of the list's first row, as the focused element.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
        ASSERT_TRUE(list);
        // Asks the list for its focused child, as assistive software does. It must be the first
        // row, with a name to read.
        QAccessibleInterface* focused = list->focusChild();
        ASSERT_TRUE(focused);
        EXPECT_EQ(list->indexOfChild(focused), 0);
        const QString firstRow = focused->text(QAccessible::Name);
        EXPECT_FALSE(firstRow.isEmpty());
        const auto& told = HeardFocusEvents::heard();
        // The row has to be among the events told, not the single one, as the list may be
        // announced as well when it gets the keyboard.
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const auto& h) { return h.name == firstRow; }))
            << heardOnTheBus().toStdString();
        // Still no row selected: the list selects none.
        EXPECT_FALSE(view->list()->selectionModel()->hasSelection());
        if (!back) {
            // The keyboard moves down the list and dismisses a notification, as a user does before leaving.
            QTest::keyClick(view->list(), Qt::Key_Down);
            // Leaves the list with a current row and one notification fewer, so that the return
            // has something to carry over by mistake.
            QTest::keyClick(view->list(), Qt::Key_Delete);
            ASSERT_TRUE(test::waitUntil([&] { return view->model()->rowCount() == 2; }));
        }
        // Takes the keyboard off the list, so that in the next round giving it to the list is a
        // real move with its own events.
        root->setFocus(Qt::OtherFocusReason);
    }
}
