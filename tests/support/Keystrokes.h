#pragma once

// Types into a widget the way a keyboard does: one press and release per
// character, with the character as the event's text.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace pennafor::testing {

/// Types text as keystrokes, characters beyond ASCII included.
inline void type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

} // namespace pennafor::testing
