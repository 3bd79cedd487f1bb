#pragma once

#include "shell/LaunchGate.h"

#include <QMainWindow>

namespace pennafor {

class MenuCommands;

/// A main window: the launch gate as its content and the menu commands.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(const ShellEnvironment& env, const GateServices& services, QWidget* parent = nullptr);

    LaunchGate* gate() const { return m_gate; }
    MenuCommands* commands() const { return m_commands; }

private:
    LaunchGate* m_gate = nullptr;
    MenuCommands* m_commands = nullptr;
};

} // namespace pennafor
