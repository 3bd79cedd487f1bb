// The main window walked with Tab and Shift+Tab end to end: Anna's Events
// screen in the root view, with the app's inspector, against the stand-in
// service.

#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/events/SessionFeedAdapter.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/Events/InspectorSheets.h"
#include "shell/RootView.h"
#include "shell/SessionBridge.h"
#include "shell/Sidebar.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using WindowKeyboardEndToEnd = e2e::SignedInTest;

// Sends the key to whichever widget has focus now and returns the one that has it afterwards, so
// repeated calls walk on from stop to stop. Some widget must already hold focus, which is why the
// test sets it by hand before each walk.
QWidget* press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    return QApplication::focusWidget();
}

TEST_F(WindowKeyboardEndToEnd, TabAndShiftTabCrossSidebarToolbarTableAndInspectorInTheOrderShown)
{
    if (stopped())
        return;
    // The app's inspector column, as the app installs it.
    Navigator navigator;
    // The installed sheets are shared beyond this test, so a copy of the earlier set is kept and
    // the inspector is added to a second copy.
    const EventsSheets before = EventsSheets::installed();
    EventsSheets sheets = before;
    installInspectorAndCalendar(sheets, *session, &navigator);
    EventsSheets::install(sheets);
    // Used as a scope guard: `this` merely gives the pointer a non-null value so that the deleter
    // runs, and the deleter frees nothing. It puts the earlier sheets back even when an ASSERT
    // returns from the middle of the test.
    const std::unique_ptr<void, std::function<void(void*)>> restore(
        this, [before](void*) { EventsSheets::install(before); });

    SessionBridge bridge(*session);
    SessionFeedAdapter feed(*session);
    SearchModel search;
    NoNotifications notifications;
    ShellEnvironment env;
    // The environment borrows plain pointers to the locals above. They are declared before the
    // window and so are destroyed after it, which keeps them valid for as long as the root view
    // lives.
    env.session = &bridge;
    env.navigator = &navigator;
    env.notifications = &notifications;
    env.search = &search;
    env.appSession = session.get();
    env.feedSession = &feed;
    APIClient* client = api.get();
    env.eventsSource = [client] { return std::make_unique<APIPageSource>(*client); };
    // The section is chosen before the root view is built; the cast below then requires its detail
    // screen to be the Events screen.
    navigator.setSection(AppSection::Events);
    QMainWindow window;
    auto* root = new RootView(env);
    window.setCentralWidget(root);
    window.resize(1120, 700);
    window.show();
    window.activateWindow();
    // Key presses go to the application's focus widget, so the window has to be active before the
    // first one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* events = qobject_cast<EventsView*>(root->detailScreen());
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->content() == EventsView::Content::Table; }, test::kWaitLimitMs));

    // An event selected with the arrows, so the inspector holds its details.
    events->table()->setFocus(Qt::TabFocusReason);
    // Down is pressed until a row is selected, four times at the most, so a table that never
    // selects ends in the assertion below instead of an endless loop.
    for (int i = 0; i < 4 && !events->table()->selectionModel()->hasSelection(); ++i)
        press(Qt::Key_Down);
    ASSERT_TRUE(events->table()->selectionModel()->hasSelection());
    // Counts the visible widgets in the inspector that Tab can reach. The policy is tested as a
    // bit mask, so StrongFocus and WheelFocus, which include the Tab bit, count too. A count above
    // zero is the sign that the details have arrived.
    auto inspectorStops = [&] {
        int count = 0;
        for (QWidget* w : events->inspectorColumn()->findChildren<QWidget*>())
            count += w->isVisible() && (w->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspectorStops() > 0; }, test::kWaitLimitMs));

    // Where each control stands: sidebar, toolbar, content, inspector.
    QWidget* sidebarColumn = root->sidebar()->parentWidget();
    // Toolbar and inspector are asked before the events view as a whole, or their controls could
    // be taken for content. A widget outside all four parts gives -1; since the walk starts in the
    // sidebar with 0, such a stop breaks the ascending order checked below.
    auto region = [&](QWidget* w) {
        if (sidebarColumn->isAncestorOf(w))
            return 0;
        if (events->toolbar()->isAncestorOf(w))
            return 1;
        if (events->inspectorColumn()->isAncestorOf(w))
            return 3;
        return events->isAncestorOf(w) ? 2 : -1;
    };

    // From the sidebar all the way round: each part once, in the order the window shows them.
    QWidget* sidebar = root->sidebar();
    sidebar->setFocus(Qt::TabFocusReason);
    QList<QWidget*> forward { sidebar };
    // The limit ends the walk if focus gets caught somewhere and never comes back to the sidebar.
    for (int i = 0; i < 200; ++i) {
        QWidget* next = press(Qt::Key_Tab);
        if (next == sidebar)
            break;
        forward << next;
    }
    // This also fixes the starting point for the Shift+Tab walk further down.
    ASSERT_EQ(QApplication::focusWidget(), sidebar) << "Tab comes back round to the sidebar";
    QList<int> regions;
    QStringList names;
    for (QWidget* w : std::as_const(forward)) {
        regions << region(w);
        names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    SCOPED_TRACE(names.join(QLatin1Char(' ')).toStdString());
    // Equal neighbours are fine, going back is not: 0 0 1 2 2 3 passes, while 0 1 2 1 fails
    // because the walk returns to the toolbar.
    EXPECT_TRUE(std::is_sorted(regions.begin(), regions.end()));
    for (int part : { 0, 1, 2, 3 })
        EXPECT_TRUE(regions.contains(part)) << "part " << part;
    EXPECT_TRUE(forward.contains(events->table()));
    EXPECT_EQ(forward.count(events->table()), 1) << "the table is one stop";
    // The toolbar from left to right.
    int lastX = -1;
    for (QWidget* w : std::as_const(forward)) {
        if (region(w) != 1)
            continue;
        // Positions are mapped to the window, because x values relative to different parents could
        // not be compared. Starting from -1 lets a control at x = 0 pass.
        const int x = w->mapTo(&window, QPoint()).x();
        EXPECT_GT(x, lastX) << w->objectName().toStdString();
        lastX = x;
    }

    // Shift+Tab: the same stops, backwards.
    QList<QWidget*> backward;
    // Prepending turns the reverse walk round: stops met as C, B, A are stored as A, B, C and can
    // be compared directly with the forward list.
    for (int i = 0; i < 200; ++i) {
        QWidget* next = press(Qt::Key_Backtab);
        if (next == sidebar)
            break;
        backward.prepend(next);
    }
    // The backward loop breaks on the sidebar without storing it, so it has to leave the forward
    // list as well.
    forward.removeFirst();
    EXPECT_EQ(backward, forward);
}

} // namespace
} // namespace pennafor
