/*
 * Checks which menu items are enabled, what they are called, which keys they have and what they
 * run. A MenuFixture puts MenuCommands on a main window. Tests then change the session state or
 * publish an EventsActions for the window's screen through the shared FocusedValues, and look the
 * items up by name. The session state opens the general items, while the event items also need
 * published actions. The last tests check that building menus reads no drawings and that the menus
 * stay still while their window is destroyed.
 */
#include "shell/MenuCommands.h"
#include "TestEnv.h"
#include "design/kit/ShownTextMenu.h"
#include "design/symbols/Symbols.h"
#include "support/FocusedValues.h"
#include "support/MemberTexts.h"
#include "support/WaitLimit.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// The environment is declared before the window and so destroyed after it, along with the menu
// commands the window owns.
struct MenuFixture {
    TestEnv t;
    QMainWindow window;
    MenuCommands* commands = nullptr;
    // The central widget plays the Events screen: actions are published in its name.
    QWidget* screen = nullptr;
    // Names of the handlers that ran, in order, which shows both that an item acted and that it
    // reached the right handler.
    QStringList ran;
    QList<QUrl> urls;

    MenuFixture()
    {
        window.setCentralWidget(new QWidget);
        screen = window.centralWidget();
        commands = new MenuCommands(&window, t.env(), &window);
        // Links are collected here instead of being opened in a browser.
        commands->setUrlOpener([this](const QUrl& url) { urls << url; });
    }
    // action() gives null for an unknown name, as the "go.groups" check shows, so only names of
    // existing items may be passed here.
    bool enabled(const char* name) { return commands->action(QString::fromLatin1(name))->isEnabled(); }
    // A disabled action ignores trigger(), so an entry in `ran` also proves that the item was
    // enabled.
    void trigger(const char* name) { commands->action(QString::fromLatin1(name))->trigger(); }

    // Builds what an Events screen would publish for a selection of the given size. With 0
    // selected there is no edit, duplicate or delete handler, with 1 there are all three, with 3
    // only delete. A handler left empty is how an item is told that it has nothing to act on.
    EventsActions actions(int selection, bool filters = false)
    {
        EventsActions a;
        // Returns a handler that logs the given name. The name is kept as a bare pointer, which
        // holds because string literals are passed.
        auto record = [this](const char* name) { return [this, name] { ran << QString::fromLatin1(name); }; };
        a.newEvent = record("newEvent");
        a.newTransfer = record("newTransfer");
        a.refresh = record("refresh");
        a.jumpToDate = record("jumpToDate");
        a.toggleInspector = record("toggleInspector");
        a.selectionCount = selection;
        if (selection == 1) {
            a.editSelected = record("edit");
            a.duplicateSelected = record("duplicate");
        }
        if (selection >= 1)
            a.deleteSelected = record("delete");
        if (filters)
            a.clearFilters = record("clearFilters");
        return a;
    }
};

// Items that need a signed-in session and nothing more.
const char* const kSignedInItems[] = { "newEvent", "search", "searchEverywhere", "export", "export.data", "go.overview",
    "go.notifications", "groupManagement", "converter", "contactSupport" };
// Items that stay disabled, even when signed in, until an Events screen publishes its actions.
const char* const kEventsItems[] = { "newTransfer", "calendar", "refresh", "toggleInspector", "scanReceipt",
    "editEvent", "duplicateEvent", "clearFilters", "deleteEvents" };

TEST(MenuCommands, SignedOutAndLoadingOnlyAboutAndHelp)
{
    for (ShellSession::State state : { ShellSession::State::Loading, ShellSession::State::SignedOut }) {
        // A new fixture for each state, so that nothing carries over from the one before.
        MenuFixture f;
        f.t.session.setState(state);
        for (const char* name : kSignedInItems)
            EXPECT_FALSE(f.enabled(name)) << name;
        for (const char* name : kEventsItems)
            EXPECT_FALSE(f.enabled(name)) << name;
        for (const char* name : { "about", "help.web", "help.iOS", "help.android", "quit", "settings" })
            EXPECT_TRUE(f.enabled(name)) << name;
        // Sign Out is hidden, not just disabled, while nobody is signed in.
        EXPECT_FALSE(f.commands->action(QStringLiteral("signOut"))->isVisible());
    }
}

TEST(MenuCommands, SignedInWithoutEventsScreen)
{
    MenuFixture f;
    f.t.session.setLoadError(QStringLiteral("offline")); // the rule looks at the state only
    f.t.session.setState(ShellSession::State::SignedIn);
    for (const char* name : kSignedInItems)
        EXPECT_TRUE(f.enabled(name)) << name;
    for (const char* name : kEventsItems)
        EXPECT_FALSE(f.enabled(name)) << name;
    // No address is known yet, so the title has no brackets.
    EXPECT_EQ(f.commands->action(QStringLiteral("signOut"))->text(), QStringLiteral("Sign Out"));
    f.t.session.setUser(makeUser(QStringLiteral("u"), QStringLiteral("Ada"), QStringLiteral("ada@example.com")));
    // The item draws the address isolated from its words, and is read without the marks.
    QAction* signOut = f.commands->action(QStringLiteral("signOut"));
    // The double braces mark the part that isolating() is to wrap; they are not in the text the
    // item shows.
    EXPECT_EQ(ShownTextMenu::shownText(signOut), isolating(QStringLiteral("Sign Out ({{ada@example.com}})")));
    EXPECT_EQ(signOut->text(), QStringLiteral("Sign Out (ada@example.com)"));
    EXPECT_TRUE(signOut->isVisible());
    // An address may hold "&": the item shows it rather than taking it as a shortcut mark.
    f.t.session.setUser(makeUser(QStringLiteral("u"), QStringLiteral("Ada"), QStringLiteral("a&b@example.com")));
    // In a menu title a single "&" marks the next letter as a shortcut, and "&&" stands for the
    // character itself.
    EXPECT_EQ(ShownTextMenu::shownText(signOut), isolating(QStringLiteral("Sign Out ({{a&&b@example.com}})")));
    EXPECT_EQ(signOut->text(), QStringLiteral("Sign Out (a&&b@example.com)"));

    // New Event first only selects the Events section.
    f.trigger("newEvent");
    // No actions are published yet, so there is no handler to run and the command only moves from
    // the starting section to Events.
    EXPECT_EQ(f.t.navigator.section(), AppSection::Events);
    EXPECT_TRUE(f.ran.isEmpty());
    // With actions published, the same command runs the screen's handler instead.
    FocusedValues::instance().publishEventsActions(f.screen, f.actions(0));
    f.trigger("newEvent");
    EXPECT_EQ(f.ran, QStringList { "newEvent" });

    f.trigger("signOut");
    EXPECT_TRUE(f.t.session.calls.contains(QStringLiteral("signOut")));
}

TEST(MenuCommands, EnablementAndTitlesFollowTheSelection)
{
    MenuFixture f;
    f.t.session.setState(ShellSession::State::SignedIn);
    FocusedValues::instance().publishEventsActions(f.screen, f.actions(0));
    // These four have handlers whatever is selected, so an empty selection leaves them enabled.
    for (const char* name : { "newTransfer", "calendar", "refresh", "toggleInspector" })
        EXPECT_TRUE(f.enabled(name)) << name;
    // Signed in and with a screen published, an item is still disabled if its own handler is
    // empty; actions() sets none for "scanReceipt" at any selection.
    for (const char* name : { "editEvent", "duplicateEvent", "deleteEvents", "clearFilters", "scanReceipt" })
        EXPECT_FALSE(f.enabled(name)) << name;
    EXPECT_EQ(f.commands->action(QStringLiteral("deleteEvents"))->text(), QStringLiteral("Delete Event…"));

    // A second publish for the same screen replaces the first. With three selected the title gives
    // the number, and edit and duplicate, which take one event, are disabled.
    FocusedValues::instance().publishEventsActions(f.screen, f.actions(3, true));
    EXPECT_EQ(f.commands->action(QStringLiteral("deleteEvents"))->text(), QStringLiteral("Delete 3 Events…"));
    EXPECT_TRUE(f.enabled("deleteEvents"));
    EXPECT_TRUE(f.enabled("clearFilters"));
    EXPECT_FALSE(f.enabled("editEvent"));
    EXPECT_FALSE(f.enabled("duplicateEvent"));

    FocusedValues::instance().publishEventsActions(f.screen, f.actions(1));
    // One selected event gives the same title as none, so the number appears only for several.
    EXPECT_EQ(f.commands->action(QStringLiteral("deleteEvents"))->text(), QStringLiteral("Delete Event…"));
    f.trigger("editEvent");
    f.trigger("duplicateEvent");
    f.trigger("deleteEvents");
    f.trigger("refresh");
    f.trigger("toggleInspector");
    EXPECT_EQ(f.ran, (QStringList { "edit", "duplicate", "delete", "refresh", "toggleInspector" }));

    // Publishing nothing withdraws the screen's actions, and the event items go back to disabled
    // although the session is still signed in.
    FocusedValues::instance().publishEventsActions(f.screen, std::nullopt);
    EXPECT_FALSE(f.enabled("newTransfer"));
}

TEST(MenuCommands, GoMenuShortcutsAndRouting)
{
    MenuFixture f;
    f.t.session.setState(ShellSession::State::SignedIn);
    // The digits match the sections' own shortcut keys, with 6 taken by the group management item.
    const std::pair<const char*, const char*> go[] = { { "go.overview", "Ctrl+1" }, { "go.events", "Ctrl+2" },
        { "go.charts", "Ctrl+3" }, { "go.inventory", "Ctrl+4" }, { "go.limits", "Ctrl+5" },
        { "groupManagement", "Ctrl+6" }, { "go.notifications", "Ctrl+7" } };
    for (const auto& [name, key] : go)
        EXPECT_EQ(f.commands->action(QString::fromLatin1(name))->shortcut(), QKeySequence(QString::fromLatin1(key)));
    // The Groups section has no Go item of its own; "groupManagement" stands in its place and
    // opens a window through a hook.
    EXPECT_EQ(f.commands->action(QStringLiteral("go.groups")), nullptr);
    f.trigger("go.notifications");
    EXPECT_EQ(f.t.navigator.section(), AppSection::Notifications);

    int groupWindow = 0, converter = 0, focus = 0;
    f.trigger("groupManagement"); // no hook yet: nothing
    f.t.navigator.setOpenGroupWindow([&] { ++groupWindow; });
    f.t.navigator.setOpenConverterWindow([&] { ++converter; });
    f.t.navigator.setFocusWindowSearch([&] { ++focus; });
    f.trigger("groupManagement");
    f.trigger("converter");
    f.trigger("search");
    // The group window count is 1, not 2: the trigger made before the hook was set is not kept for
    // later.
    EXPECT_EQ(std::tuple(groupWindow, converter, focus), std::tuple(1, 1, 1));
    f.trigger("searchEverywhere");
    EXPECT_TRUE(f.t.navigator.searchPresented());
    f.trigger("contactSupport");
    EXPECT_TRUE(f.t.navigator.supportPresented());
    f.trigger("export.insights");
    // The sheet is optional and is read without a check, so the export command must have set it by
    // now.
    EXPECT_EQ(f.t.navigator.exportSheet()->identity(), QStringLiteral("insights"));
    f.trigger("help.web");
    f.trigger("help.iOS");
    f.trigger("help.android");
    // The addresses must come in the order of the three triggers, which ties each help item to its
    // own page.
    EXPECT_EQ(f.urls, (QList<QUrl> { Config::Web::site(), Config::Web::iOS(), Config::Web::android() }));

    const std::pair<const char*, const char*> keys[] = { { "newEvent", "Ctrl+N" }, { "newTransfer", "Ctrl+Shift+N" },
        { "search", "Ctrl+F" }, { "searchEverywhere", "Ctrl+K" }, { "calendar", "Ctrl+J" }, { "refresh", "Ctrl+R" },
        { "duplicateEvent", "Ctrl+D" }, { "clearFilters", "Ctrl+Shift+K" }, { "converter", "Ctrl+Shift+C" },
        { "toggleInspector", "Ctrl+Alt+I" }, { "quit", "Ctrl+Q" } };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(f.commands->action(QString::fromLatin1(name))->shortcut(), QKeySequence(QString::fromLatin1(key)))
            << name;
}

TEST(MenuCommands, ReturnAndDeleteActOnlyInTheEventsTable)
{
    MenuFixture f;
    f.t.session.setState(ShellSession::State::SignedIn);
    auto* layout = new QVBoxLayout(f.screen);
    auto* table = new QWidget(f.screen);
    table->setFocusPolicy(Qt::StrongFocus);
    auto* field = new QLineEdit(f.screen);
    layout->addWidget(table);
    layout->addWidget(field);
    // The third argument names the widget in which Return and Delete act on the selection; the
    // line edit sits on the same screen but outside it.
    FocusedValues::instance().publishEventsActions(f.screen, f.actions(1), table);
    f.window.show();
    f.window.activateWindow();
    // Key presses reach the menu shortcuts only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window, test::kWaitLimitMs));

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Delete);
    // One event is selected and both handlers are set, so shortcuts that held for the whole window
    // would have logged "edit" and "delete" here.
    EXPECT_TRUE(f.ran.isEmpty());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(f.ran, (QStringList { "edit", "delete" }));
}

} // namespace

namespace {

/// A main window that notes when its own destructor has run.
class TornWindow : public QMainWindow {
public:
    // The flag belongs to the caller and must outlive the window, as the destructor writes to it.
    explicit TornWindow(bool& tornDown)
        : m_tornDown(tornDown)
    { }
    // This body runs before the QMainWindow part and the child widgets are destroyed, so a true
    // flag means that the rest of the teardown is under way.
    ~TornWindow() override { m_tornDown = true; }

private:
    bool& m_tornDown;
};

TEST(MenuCommands, BuildingTheMenusReadsNoSymbolDrawing)
{
    // The menus only ask which icons exist; drawings are read when a menu is painted.
    const int before = Symbols::drawingsRead();
    MenuFixture f;
    f.t.session.setState(ShellSession::State::SignedIn);
    EXPECT_FALSE(f.commands->action(QStringLiteral("newEvent"))->icon().isNull());
    // The counter covers the whole process and earlier tests may have raised it, so it is compared
    // with the value taken before, not with zero.
    EXPECT_EQ(Symbols::drawingsRead(), before);
}

TEST(MenuCommands, StopListeningBeforeTheWindowsMembersGo)
{
    // Declared outside the window's lifetime, so the session and navigator still exist while the
    // window is torn down.
    TestEnv t;
    t.session.setState(ShellSession::State::SignedIn);
    bool tornDown = false;
    // Made with new so that the test decides when it is destroyed and can look at the counters
    // afterwards.
    auto* window = new TornWindow(tornDown);
    auto* screen = new QWidget;
    window->setCentralWidget(screen);
    auto* commands = new MenuCommands(window, t.env(), window);
    EventsActions actions;
    actions.selectionCount = 1;
    actions.deleteSelected = [] {};
    // The actions belong to `screen`, so they end with it, in the middle of the window's
    // destruction.
    FocusedValues::instance().publishEventsActions(screen, actions);
    // The item has to start enabled: losing the actions would then disable it and emit changed(),
    // so a late update cannot go unseen.
    ASSERT_TRUE(commands->action(QStringLiteral("deleteEvents"))->isEnabled());

    // The screen goes with the window's children, after the main window part is gone:
    // nothing may recompute the menus on that half-destroyed window.
    int changesInTeardown = 0;
    // Only changes made after the window's own destructor body are counted; updates before that
    // point are harmless and are let through.
    QObject::connect(commands->action(QStringLiteral("deleteEvents")), &QAction::changed, [&] {
        if (tornDown)
            ++changesInTeardown;
    });
    delete window;
    EXPECT_TRUE(tornDown);
    EXPECT_EQ(changesInTeardown, 0);
}

} // namespace
