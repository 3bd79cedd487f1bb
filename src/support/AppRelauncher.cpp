/*
 * Restarts the program as one ordered sequence of optional hooks around a single launch; a failure
 * comes back as translated text.
 */
#include "support/AppRelauncher.h"

#include <QCoreApplication>
#include <QProcess>

namespace pennafor {

bool ProcessLauncher::launch()
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

AppRelauncher::AppRelauncher(AppLauncher& launcher, Hooks hooks)
    : m_launcher(launcher)
    , m_hooks(std::move(hooks))
{ }

std::optional<QString> AppRelauncher::relaunch()
{
    // Hooks may be left empty, and calling an empty std::function would throw.
    if (m_hooks.releaseInstance)
        m_hooks.releaseInstance();
    if (!m_launcher.launch()) {
        if (m_hooks.retakeInstance)
            m_hooks.retakeInstance();
        return QCoreApplication::translate(
            "AppRelauncher", "Pennafor² could not be started again. Quit and open it yourself.");
    }
    if (m_hooks.quit)
        m_hooks.quit();
    return std::nullopt;
}

} // namespace pennafor
