#pragma once

// What a screen reader is told of the keyboard while a test listens: each
// move of the keyboard the app lets be heard (not one held back: a control on
// its way out, a window picking up under a sheet, a press whose click leads
// on), and each control the app announces itself (one read again once a
// hold ends). Qt tells assistive technology nothing itself on the offscreen
// platform, which has no bridge. What each is about is read as it is told:
// the object may be gone later.

#include "design/keyboard/Announcement.h"

#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace pennafor::testing {

class ToldToAReader {
public:
    struct Told {
        QPointer<QObject> about; ///< the widget told of, or the one holding the item told of
        QString name; ///< what a reader reads of it as it is told
    };

    ToldToAReader()
    {
        s_told.clear();
        Announcement::setListener(&announced);
        QObject::connect(qApp, &QApplication::focusChanged, &m_context, [](QWidget*, QWidget* now) {
            if (now && Announcement::heardOn(now))
                record(now, QAccessible::queryAccessibleInterface(now));
        });
    }
    ~ToldToAReader() { Announcement::setListener(nullptr); }
    ToldToAReader(const ToldToAReader&) = delete;
    ToldToAReader& operator=(const ToldToAReader&) = delete;

    static const QList<Told>& told() { return s_told; }
    static void clear() { s_told.clear(); }

    /// What each focus told read, in order.
    static QStringList focus()
    {
        QStringList out;
        for (const Told& t : s_told)
            out << t.name;
        return out;
    }
    /// The focus told of `object` or of items it holds.
    static int focusOn(const QObject* object)
    {
        int count = 0;
        for (const Told& t : s_told)
            count += t.about == object ? 1 : 0;
        return count;
    }

private:
    static void announced(QAccessibleEvent* event)
    {
        if (event->type() == QAccessible::Focus)
            record(event->object(), event->accessibleInterface());
    }
    static void record(QObject* object, QAccessibleInterface* about)
    {
        Told told { object, about ? about->text(QAccessible::Name) : QString() };
        for (QAccessibleInterface* holder = about; !told.about && holder; holder = holder->parent())
            told.about = holder->object();
        s_told.append(told);
    }

    QObject m_context;
    static inline QList<Told> s_told;
};

} // namespace pennafor::testing
