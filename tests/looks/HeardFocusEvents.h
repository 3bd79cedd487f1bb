#pragma once

// The focus events assistive technology is told of while a test listens: what
// each one is about (a control, a table's cell), read when it is told, since
// the item may be gone by the time the test looks. Qt passes its own events
// on only while a platform bridge is active, which the offscreen platform has
// none of; what the app announces itself (the row a table goes on from after
// a focus-in, a control read again) is heard either way.

#include "support/FocusOrder.h"

#include <QAccessible>
#include <QList>
#include <QPointer>

namespace pennafor::testing {

class HeardFocusEvents {
public:
    struct Heard {
        QPointer<QObject> object; ///< the widget the event is about, or that holds its item
        QString name; ///< what a reader says of it
        int row = -1; ///< a table cell's row; -1 for anything else
        QAccessible::Role role = QAccessible::NoRole;
    };

    HeardFocusEvents()
    {
        clear();
        m_previous = QAccessible::installUpdateHandler(&HeardFocusEvents::record);
        FocusOrder::setAnnouncementListener(&HeardFocusEvents::record);
        QAccessible::setActive(true);
    }
    ~HeardFocusEvents()
    {
        QAccessible::setActive(false);
        FocusOrder::setAnnouncementListener(nullptr);
        QAccessible::installUpdateHandler(m_previous);
    }
    HeardFocusEvents(const HeardFocusEvents&) = delete;
    HeardFocusEvents& operator=(const HeardFocusEvents&) = delete;

    static const QList<Heard>& heard() { return s_heard; }
    static void clear() { s_heard.clear(); }

    /// The rows of `table` announced as focused, in order.
    static QList<int> rowsOf(const QObject* table)
    {
        QList<int> rows;
        for (const Heard& h : s_heard) {
            if (h.object == table && h.row >= 0)
                rows << h.row;
        }
        return rows;
    }

private:
    static void record(QAccessibleEvent* event)
    {
        if (event->type() != QAccessible::Focus)
            return;
        QAccessibleInterface* about = event->accessibleInterface();
        if (!about)
            return;
        Heard heard { event->object(), about->text(QAccessible::Name), -1, about->role() };
        if (QAccessibleTableCellInterface* cell = about->tableCellInterface()) {
            heard.row = cell->rowIndex();
            if (QAccessibleInterface* table = cell->table())
                heard.object = table->object();
        }
        // An item with no object of its own (a segment, a day): the widget holding it.
        for (QAccessibleInterface* holder = about->parent(); !heard.object && holder; holder = holder->parent())
            heard.object = holder->object();
        s_heard.append(heard);
    }

    static inline QList<Heard> s_heard;
    QAccessible::UpdateHandler m_previous = nullptr;
};

} // namespace pennafor::testing
