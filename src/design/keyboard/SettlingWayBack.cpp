/*
 * Holds an `UnheardWindow` for the host and for each window beside it until the keyboard has
 * settled. Focus reaching the host's window, `wayBackRan` or a real key or mouse press leads to
 * `settle`, which releases them all and deletes this object.
 */
#include "design/keyboard/SettlingWayBack.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace pennafor {

SettlingWayBack::SettlingWayBack(QWidget* host, const QList<QWidget*>& beside)
    : QObject(host)
    , m_host(host)
{
    m_unheard.push_back(std::make_unique<Announcement::UnheardWindow>(host));
    for (QWidget* window : beside)
        m_unheard.push_back(std::make_unique<Announcement::UnheardWindow>(window));
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        // Queued, so the other handlers of this focus change finish first.
        if (now && now == m_host->windowHandle())
            QMetaObject::invokeMethod(this, &SettlingWayBack::settle, Qt::QueuedConnection);
    });
    // The member acting ends it: what they do from here on is theirs.
    qApp->installEventFilter(this);
}

void SettlingWayBack::wayBackRan()
{
    if (QGuiApplication::focusWindow() == m_host->windowHandle() || QApplication::activeWindow() != m_host)
        settle();
}

bool SettlingWayBack::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only events from the window system count; those the app sends itself do not settle it.
    if (event->spontaneous() && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress))
        settle();
    return false;
}

void SettlingWayBack::settle()
{
    // Several triggers can come before the deferred deletion; the first one counts.
    if (m_settled)
        return;
    m_settled = true;
    qApp->removeEventFilter(this);
    disconnect(qGuiApp, nullptr, this, nullptr);
    m_unheard.clear();
    deleteLater();
}

} // namespace pennafor
