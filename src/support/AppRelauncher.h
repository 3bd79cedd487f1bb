#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pennafor {

/// Starts a new instance of this program.
class AppLauncher {
public:
    virtual ~AppLauncher() = default;
    /// True once the new process runs.
    virtual bool launch() = 0;
};

/// The real launcher: the program's own file, without arguments, detached.
class ProcessLauncher : public AppLauncher {
public:
    bool launch() override;
};

/// Replaces the running instance with a new one. The single-instance socket
/// is let go first (else the new instance cannot take it), taken back when
/// the start fails; the running instance quits only after a successful start.
class AppRelauncher {
public:
    struct Hooks {
        std::function<void()> releaseInstance;
        std::function<void()> retakeInstance;
        std::function<void()> quit;
    };

    AppRelauncher(AppLauncher& launcher, Hooks hooks);

    /// None after a successful start (the app is quitting), else the failure's text.
    std::optional<QString> relaunch();

private:
    AppLauncher& m_launcher;
    Hooks m_hooks;
};

} // namespace pennafor
