#pragma once

// Brings the pointer onto a widget, no button held, as a user's pointer comes.

#include "support/WaitLimit.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace pennafor::testing {

/// Shows `window` and makes it the active one, as a user's pointer finds it
/// before it hovers over anything there; false when it never becomes active.
inline bool readyForPointer(QWidget* window)
{
    if (!window->isVisible())
        window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, test::kWaitLimitMs);
}

/// Gives `widget` what the window system gives it when the pointer comes
/// onto it at `pos` (in its coordinates) with no button held: an enter, then
/// a move, as they come from outside the app. They go to the widget itself,
/// not through the platform's pointer, which QTest::mouseMove moves when no
/// button is held: that pointer's move goes to whichever window stands under
/// it as it is delivered, and one that comes before the window is exposed, or
/// that another window takes, never reaches the widget, so that a wait for
/// its hover would never end.
inline void pointerOnto(QWidget* widget, QPoint pos)
{
    const QPointF local(pos);
    const QPointF inWindow = widget->mapTo(widget->window(), local);
    const QPointF global = widget->mapToGlobal(local);
    QEnterEvent enter(local, inWindow, global);
    QSpontaneKeyEvent::setSpontaneous(&enter);
    QApplication::sendEvent(widget, &enter);
    QMouseEvent move(QEvent::MouseMove, local, inWindow, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&move);
    qApp->notify(widget, &move);
}

} // namespace pennafor::testing
