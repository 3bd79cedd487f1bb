#pragma once

#include "support/EventsActions.h"
#include "support/ShellEnvironment.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace pennafor {

/// The main window's menu bar: File, Events, Go, View and Help. Every item is
/// a thin trigger of the events screen's published actions, the navigator or
/// a session operation; titles and enabled states follow the session state,
/// the signed-in user and the actions the window's events screen publishes.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    MenuCommands(QMainWindow* window, const ShellEnvironment& env, QObject* parent = nullptr);

    /// Opens an address in the browser; tests replace it.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    /// What "Toggle Sidebar" does in this window.
    void setSidebarToggle(std::function<void()> toggle) { m_toggleSidebar = std::move(toggle); }
    /// What "Quit" does; quits the application by default.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    /// The item with that object name ("newEvent", "signOut", "go.events", ...).
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }

    /// "Delete Event…" or "Delete N Events…".
    static QString deleteTitle(int selectionCount, bool hasEvents);

    /// Recomputes every title and enabled state.
    void refresh();

private:
    QAction* add(QMenu* menu, const QString& name, const QString& title, const QString& symbol, const QKeySequence& key,
        std::function<void()> run);
    void sectionSwitch(std::function<void(const EventsActions&)> run);
    void scopeShortcuts();

    QPointer<QMainWindow> m_window;
    ShellEnvironment m_env;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    std::function<void(const QUrl&)> m_openUrl;
    std::function<void()> m_toggleSidebar;
    std::function<void()> m_quit;
    QPointer<QWidget> m_scope;
};

} // namespace pennafor
