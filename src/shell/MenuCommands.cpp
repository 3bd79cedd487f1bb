/*
 * Builds a window's menu bar and keeps its entries in step with the session and the events screen.
 * Entries act through the navigator, through the actions the events screen publishes in
 * FocusedValues, or through callbacks held here, among other routes. add() files each action under
 * a name, and refresh() finds it by that name to enable, show or retitle it when the session or
 * the published actions change. scopeShortcuts() then moves the Return and Delete entries to the
 * widget whose keys they may take. All named entries must exist before the first refresh(), which
 * uses nearly all of them without a test.
 */
#include "shell/MenuCommands.h"

#include "core/TextRules.h"
#include "core/api/Config.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/ShownTextMenu.h"
#include "design/symbols/Symbols.h"
#include "design/theme/TypedText.h"
#include "shell/AboutPanel.h"
#include "shell/SignOutOnTheWay.h"
#include "support/FocusedValues.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace pennafor {

MenuCommands::MenuCommands(QMainWindow* window, const ShellEnvironment& env, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_env(env)
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , m_quit([] { QApplication::quit(); })
{
    QMenuBar* bar = window->menuBar();
    Navigator* navigator = env.navigator;
    // The callbacks below capture this guarded pointer, so once the navigator is destroyed they do
    // nothing.
    QPointer<Navigator> nav(navigator);
    // Asked at each use, not once when the menus are built: the events screen comes and goes while
    // the menus stay. Without a window the answer is empty.
    auto events = [this]() -> std::optional<EventsActions> {
        return m_window ? FocusedValues::instance().eventsActions(m_window) : std::nullopt;
    };
    // Takes the navigator's getter, not the hook itself, so a hook set or replaced after the menus
    // are built is the one that runs. An unset hook is passed over.
    auto callHook = [nav](const Navigator::Hook& (Navigator::*hook)() const) {
        return [nav, hook] {
            if (nav && (nav->*hook)())
                (nav->*hook)()();
        };
    };

    // File.
    QMenu* file = new ShownTextMenu(tr("&File"), bar);
    // File is a ShownTextMenu because its Sign Out entry is drawn with a text other than its
    // action's own. The bar owns the menu as its parent, since addMenu() with a ready menu takes
    // no ownership.
    bar->addMenu(file);
    m_menus.insert(QStringLiteral("file"), file);
    // Goes by way of sectionSwitch(), so the entry can be used from any section. A published set
    // may lack this action; the conditional then does nothing, and the same holds for the other
    // entries built this way.
    add(file, QStringLiteral("newEvent"), tr("New Event"), QStringLiteral("plus.circle"), QKeySequence(tr("Ctrl+N")),
        [this] { sectionSwitch([](const EventsActions& a) { a.newEvent ? a.newEvent() : void(); }); });
    add(file, QStringLiteral("newTransfer"), tr("New Transfer"), QStringLiteral("arrow.left.arrow.right"),
        QKeySequence(tr("Ctrl+Shift+N")),
        [this] { sectionSwitch([](const EventsActions& a) { a.newTransfer ? a.newTransfer() : void(); }); });
    add(file, QStringLiteral("scanReceipt"), tr("Scan Receipt…"), QStringLiteral("doc.text.viewfinder"), {},
        [this] { sectionSwitch([](const EventsActions& a) { a.scanReceipt ? a.scanReceipt() : void(); }); });
    file->addSeparator();
    add(file, QStringLiteral("search"), tr("Search"), QStringLiteral("magnifyingglass"), QKeySequence(tr("Ctrl+F")),
        callHook(&Navigator::focusWindowSearch));
    add(file, QStringLiteral("searchEverywhere"), tr("Search Everywhere…"), QStringLiteral("sparkle.magnifyingglass"),
        QKeySequence(tr("Ctrl+K")), [nav] {
            if (nav)
                nav->setSearchPresented(true);
        });
    add(file, QStringLiteral("calendar"), tr("Calendar…"), QStringLiteral("calendar"), QKeySequence(tr("Ctrl+J")),
        [this] { sectionSwitch([](const EventsActions& a) { a.jumpToDate ? a.jumpToDate() : void(); }); });
    file->addSeparator();
    QMenu* exportMenu = file->addMenu(Symbols::icon(QStringLiteral("square.and.arrow.up")), tr("Export"));
    exportMenu->menuAction()->setObjectName(QStringLiteral("export"));
    // A submenu is greyed through its menu action. Filing that under a name lets refresh() switch
    // the whole submenu like any single entry.
    m_actions.insert(QStringLiteral("export"), exportMenu->menuAction());
    m_menus.insert(QStringLiteral("export"), exportMenu);
    auto exportAs = [nav](Navigator::ExportSheet::Kind kind) {
        return [nav, kind] {
            if (nav)
                nav->setExportSheet(Navigator::ExportSheet::of(kind));
        };
    };
    add(exportMenu, QStringLiteral("export.events"), tr("Events Report (PDF)…"), QStringLiteral("doc.text"), {},
        exportAs(Navigator::ExportSheet::Kind::Events));
    add(exportMenu, QStringLiteral("export.insights"), tr("Insights Report (PDF)…"), QStringLiteral("chart.pie"), {},
        exportAs(Navigator::ExportSheet::Kind::Insights));
    exportMenu->addSeparator();
    add(exportMenu, QStringLiteral("export.data"), tr("All Data…"), QStringLiteral("shippingbox"), {},
        exportAs(Navigator::ExportSheet::Kind::Data));
    file->addSeparator();
    add(file, QStringLiteral("refresh"), tr("Refresh"), QStringLiteral("arrow.clockwise"), QKeySequence(tr("Ctrl+R")),
        [events] {
            // The result is kept in a local, so the test and the call see the same set. The test
            // is needed although refresh() greys the entry, because the set is read afresh at the
            // click and may have changed or gone.
            if (auto a = events(); a && a->refresh)
                a->refresh();
        });
    // Linux keeps the application items in File: Settings, Sign Out, Quit.
    file->addSeparator();
    QAction* settings = add(file, QStringLiteral("settings"), tr("Settings…"), QStringLiteral("gearshape"),
        QKeySequence(tr("Ctrl+,")), [this] {
            if (m_env.openSettings)
                m_env.openSettings();
        });
    // Menu roles have an effect on macOS only, where Qt moves such entries to the application
    // menu; elsewhere the entry stays where it was added.
    settings->setMenuRole(QAction::PreferencesRole);
    add(file, QStringLiteral("signOut"), tr("Sign Out"), {}, {}, [this] {
        // The menu gives the keyboard back to the control it was on: unheard.
        signOutFrom(m_window ? m_window->focusWidget() : nullptr, m_env.session);
    });
    file->addSeparator();
    QAction* quit = add(file, QStringLiteral("quit"), tr("Quit"), {}, QKeySequence(tr("Ctrl+Q")), [this] { m_quit(); });
    quit->setMenuRole(QAction::QuitRole);

    // Events.
    QMenu* eventsMenu = bar->addMenu(tr("&Events"));
    m_menus.insert(QStringLiteral("events"), eventsMenu);
    // Return without a modifier would by default be taken anywhere in the window. The shortcut
    // context set below and the widget chosen by scopeShortcuts() narrow it, and Delete likewise.
    add(eventsMenu, QStringLiteral("editEvent"), tr("Edit Event…"), QStringLiteral("pencil"),
        QKeySequence(Qt::Key_Return), [events] {
            if (auto a = events(); a && a->editSelected)
                a->editSelected();
        });
    add(eventsMenu, QStringLiteral("duplicateEvent"), tr("Duplicate Event"), QStringLiteral("plus.square.on.square"),
        QKeySequence(tr("Ctrl+D")), [events] {
            if (auto a = events(); a && a->duplicateSelected)
                a->duplicateSelected();
        });
    eventsMenu->addSeparator();
    add(eventsMenu, QStringLiteral("clearFilters"), tr("Clear Filters"), QStringLiteral("xmark.circle.fill"),
        QKeySequence(tr("Ctrl+Shift+K")), [events] {
            if (auto a = events(); a && a->clearFilters)
                a->clearFilters();
        });
    eventsMenu->addSeparator();
    add(eventsMenu, QStringLiteral("deleteEvents"), deleteTitle(0, false), QStringLiteral("trash"),
        QKeySequence(Qt::Key_Delete), [events] {
            if (auto a = events(); a && a->deleteSelected)
                a->deleteSelected();
        });
    // Looks the action up by name, so it has to come after the add() above.
    markDestructive(action(QStringLiteral("deleteEvents")));
    // Return and Delete act on the events table only, never on a text field.
    for (const char* name : { "editEvent", "deleteEvents" })
        action(QString::fromLatin1(name))->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // Go: every section but groups, which "Group Management…" stands for.
    QMenu* go = bar->addMenu(tr("&Go"));
    m_menus.insert(QStringLiteral("go"), go);
    for (AppSection section : AppSections::all()) {
        if (section == AppSection::Groups)
            continue;
        // refresh() puts the same name together from the prefix and the raw value to find the
        // entry, so the two places must change together.
        add(go, QStringLiteral("go.") + AppSections::rawValue(section), AppSections::title(section),
            AppSections::systemImage(section),
            QKeySequence(QStringLiteral("Ctrl+") + AppSections::shortcutKey(section)), [nav, section] {
                if (nav)
                    nav->setSection(section);
            });
    }
    go->addSeparator();
    add(go, QStringLiteral("groupManagement"), tr("Group Management…"), QStringLiteral("person.2"),
        QKeySequence(QStringLiteral("Ctrl+") + AppSections::shortcutKey(AppSection::Groups)),
        callHook(&Navigator::openGroupWindow));

    // View.
    QMenu* view = bar->addMenu(tr("&View"));
    m_menus.insert(QStringLiteral("view"), view);
    add(view, QStringLiteral("converter"), tr("Currency Converter"), QStringLiteral("dollarsign.arrow.circlepath"),
        QKeySequence(tr("Ctrl+Shift+C")), callHook(&Navigator::openConverterWindow));
    view->addSeparator();
    add(view, QStringLiteral("toggleSidebar"), tr("Toggle Sidebar"), QStringLiteral("sidebar.leading"),
        QKeySequence(tr("Ctrl+Alt+S")), [this] {
            // Empty until setSidebarToggle() has been called; choosing the entry before that does
            // nothing.
            if (m_toggleSidebar)
                m_toggleSidebar();
        });
    add(view, QStringLiteral("toggleInspector"), tr("Toggle Inspector"), QStringLiteral("sidebar.trailing"),
        QKeySequence(tr("Ctrl+Alt+I")), [events] {
            if (auto a = events(); a && a->toggleInspector)
                a->toggleInspector();
        });

    // Help, with About at its end as Linux apps place it.
    QMenu* help = bar->addMenu(tr("&Help"));
    m_menus.insert(QStringLiteral("help"), help);
    add(help, QStringLiteral("help.web"), tr("Pennafor² on the Web"), {}, {},
        [this] { m_openUrl(Config::Web::site()); });
    add(help, QStringLiteral("help.iOS"), tr("Pennafor² for iPhone"), {}, {},
        [this] { m_openUrl(Config::Web::iOS()); });
    add(help, QStringLiteral("help.android"), tr("Pennafor² for Android"), {}, {},
        [this] { m_openUrl(Config::Web::android()); });
    help->addSeparator();
    add(help, QStringLiteral("contactSupport"), tr("Contact Support…"), QStringLiteral("questionmark.bubble"), {},
        [nav] {
            if (nav)
                nav->setSupportPresented(true);
        });
    help->addSeparator();
    QAction* about
        = add(help, QStringLiteral("about"), tr("About Pennafor²"), {}, {}, [this] { AboutPanel::show(m_window); });
    about->setMenuRole(QAction::AboutRole);

    // The window's children (its screens among them) go after its main-window part is gone,
    // and their going is announced; the window's destroyed signal comes first, so the
    // commands stop listening there.
    connect(window, &QObject::destroyed, this, [this] {
        // With no signal and no slot named, disconnect() drops every connection from that sender
        // to this object. A refresh() after this point would touch menus and actions that are
        // going away with the window.
        if (m_env.session)
            disconnect(m_env.session, nullptr, this, nullptr);
        disconnect(&FocusedValues::instance(), nullptr, this, nullptr);
        m_window = nullptr;
    });
    connect(env.session, &ShellSession::stateChanged, this, &MenuCommands::refresh);
    // The user may become known later than the sign-in itself; Sign Out then gains the e-mail.
    connect(env.session, &ShellSession::userChanged, this, &MenuCommands::refresh);
    // FocusedValues is shared by all windows, so changes published for another one are ignored.
    connect(&FocusedValues::instance(), &FocusedValues::eventsActionsChanged, this, [this](QWidget* changed) {
        if (changed == m_window)
            refresh();
    });
    // Comes last, as it needs the entries above, and gives them their first enabled state and
    // titles.
    refresh();
}

// Creates an entry owned by its menu and files it in m_actions. The name must be unique, since a
// second entry under it would take the first one's place there. An empty symbol or key leaves the
// entry without icon or shortcut, while `run` must hold a function because it is called without a
// test.
QAction* MenuCommands::add(QMenu* menu, const QString& name, const QString& title, const QString& symbol,
    const QKeySequence& key, std::function<void()> run)
{
    // Titles are plain text: an ampersand is shown, not taken as a mnemonic.
    auto* action = new QAction(QString(title).replace(u'&', QStringLiteral("&&")), menu);
    action->setObjectName(name);
    if (!symbol.isEmpty())
        action->setIcon(Symbols::icon(symbol));
    if (!key.isEmpty())
        action->setShortcut(key);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(action);
    m_actions.insert(name, action);
    return action;
}

// The count shows from two events on: 3 selected gives "Delete 3 Events…", while 0 or 1 gives
// "Delete Event…". Without published events the count is ignored.
QString MenuCommands::deleteTitle(int selectionCount, bool hasEvents)
{
    if (!hasEvents || selectionCount < 2)
        return tr("Delete Event…");
    return tr("Delete %1 Events…").arg(selectionCount);
}

// Switches to the events section first and reads the published actions afterwards; read before the
// switch, they could miss what the screen publishes as it comes up. If there are none at that
// moment, only the section changes.
void MenuCommands::sectionSwitch(std::function<void(const EventsActions&)> run)
{
    if (m_env.navigator)
        m_env.navigator->setSection(AppSection::Events);
    // The actions published at this moment; none until the events screen is up.
    if (std::optional<EventsActions> actions
        = m_window ? FocusedValues::instance().eventsActions(m_window) : std::nullopt)
        run(*actions);
}

// Works in two tiers: some entries need only a signed-in session, others need the events screen to
// have published its actions. Everything is worked out anew on each call, so it may run at any
// time and any number of times while the window lives.
void MenuCommands::refresh()
{
    const bool signedIn = m_env.session && m_env.session->state() == ShellSession::State::SignedIn;
    // One copy serves the whole pass, so the enabled states and the delete title agree with each
    // other.
    const std::optional<EventsActions> events
        = m_window ? FocusedValues::instance().eventsActions(m_window) : std::nullopt;
    const bool hasEvents = events.has_value();
    auto enable = [this](const char* name, bool enabled) { action(QString::fromLatin1(name))->setEnabled(enabled); };

    // Entries this method does not name, such as Settings, Quit, the sidebar toggle and About,
    // stay enabled when signed out as well. Each name listed must have been added, as the lambda
    // uses the action it finds without a test.
    for (const char* name : { "newEvent", "search", "searchEverywhere", "export", "export.events", "export.insights",
             "export.data", "groupManagement", "converter", "contactSupport" })
        enable(name, signedIn);
    for (AppSection section : AppSections::all()) {
        // The test is needed here: the list of sections includes Groups, which has no "go." entry.
        if (QAction* go = action(QStringLiteral("go.") + AppSections::rawValue(section)))
            go->setEnabled(signedIn);
    }
    // For these, a published set is enough, whatever callbacks it holds.
    for (const char* name : { "newTransfer", "calendar", "refresh", "toggleInspector" })
        enable(name, hasEvents);
    // These entries need their own callback, and an empty one greys the entry. hasEvents stands
    // first because an empty optional must not be dereferenced.
    enable("scanReceipt", hasEvents && bool(events->scanReceipt));
    enable("editEvent", hasEvents && bool(events->editSelected));
    enable("duplicateEvent", hasEvents && bool(events->duplicateSelected));
    enable("clearFilters", hasEvents && bool(events->clearFilters));
    enable("deleteEvents", hasEvents && bool(events->deleteSelected));
    action(QStringLiteral("deleteEvents"))->setText(deleteTitle(hasEvents ? events->selectionCount : 0, hasEvents));

    // Sign Out exists only while signed in, with the e-mail once the user is known.
    QAction* signOut = action(QStringLiteral("signOut"));
    signOut->setVisible(signedIn);
    signOut->setEnabled(signedIn);
    // Can be empty even while signed in; the placeholder in the title is then filled with nothing,
    // which leaves plain "Sign Out".
    const std::optional<UserDTO> user = m_env.session ? m_env.session->user() : std::nullopt;
    const QString signOutText
        = tr("Sign Out%1")
              .arg(user ? QStringLiteral(" (") + typedButtonText(TextRules::isolated(user->email)) + QStringLiteral(")")
                        : QString());
    // The e-mail is drawn isolated from the words around it, and read without the marks.
    ShownTextMenu::setShownText(signOut, signOutText);
    signOut->setText(spokenText(signOutText));
    // Run on every refresh because the widget that takes the shortcuts may have changed along with
    // the published actions.
    scopeShortcuts();
}

// An action whose context is a widget and its children answers its key where it has been added and
// the focus lies within. Moving the two actions from the old scope to the new one thus moves their
// keys. With no scope they sit in the menu alone, where they can still be clicked.
void MenuCommands::scopeShortcuts()
{
    QWidget* scope = m_window ? FocusedValues::instance().shortcutScope(m_window) : nullptr;
    // refresh() comes here often; an unchanged scope leaves the actions where they are.
    if (scope == m_scope)
        return;
    for (const char* name : { "editEvent", "deleteEvents" }) {
        QAction* scoped = action(QString::fromLatin1(name));
        // Taken off the old widget first, or the keys would go on working there too.
        if (m_scope)
            m_scope->removeAction(scoped);
        if (scope)
            scope->addAction(scoped);
    }
    // Remembered so that the next change knows which widget to take the actions from.
    m_scope = scope;
}

} // namespace pennafor
