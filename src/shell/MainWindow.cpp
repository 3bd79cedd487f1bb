/*
 * Builds a main window from the launch gate and the menu commands, joined by a callback for the
 * sidebar.
 */
#include "shell/MainWindow.h"

#include "design/keyboard/FocusKeeper.h"
#include "shell/MenuCommands.h"
#include "shell/RootView.h"

namespace pennafor {

MainWindow::MainWindow(const ShellEnvironment& env, const GateServices& services, QWidget* parent)
    : QMainWindow(parent)
{
    // Windows named "main…" are the ones the navigator brings forward.
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Pennafor²"));
    resize(1120, 700);
    m_gate = new LaunchGate(env, services, this);
    setCentralWidget(m_gate);
    m_commands = new MenuCommands(this, env, this);
    FocusKeeper::followMenuBars();
    // Screens are replaced over time, so the current one is looked up at each call; on any but
    // RootView nothing happens.
    m_commands->setSidebarToggle([this] {
        if (auto* root = qobject_cast<RootView*>(m_gate->screenWidget()))
            root->setSidebarVisible(!root->isSidebarVisible());
    });
}

} // namespace pennafor
