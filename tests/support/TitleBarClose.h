#pragma once

// The user closing a window with its title bar's close button: the window
// system's close, which Qt delivers as a spontaneous event (a close the app
// makes itself with `close()` is not spontaneous).

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace pennafor::testing {

/// Closes a shown `window` as its title bar would; answers whether it went.
inline bool closeFromTitleBar(QWidget* window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QWindow* handle = window->windowHandle();
    QCoreApplication::sendEvent(handle ? static_cast<QObject*>(handle) : window, &event);
    return event.isAccepted();
}

} // namespace pennafor::testing
