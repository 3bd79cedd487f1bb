#include "support/FocusOrder.h"

#include "design/Announcement.h"
#include "design/ScreenOrder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

namespace pennafor {

/// Qt announces a widget taking focus after its focus-in handlers have run, so
/// a reader hears the item the widget has focused (a calendar day, a table's
/// cell, a list's row, a picker's chosen segment) and then the bare widget.
/// The item is announced again after that.
void FocusOrder::announceFocusedItem(QWidget* widget)
{
    if (!Announcement::heard())
        return;
    QMetaObject::invokeMethod(
        widget,
        [widget] {
            if (!widget->hasFocus())
                return;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QAccessibleInterface* item = accessible ? accessible->focusChild() : nullptr;
            if (!item || item == accessible || item->object() == widget)
                return;
            QAccessibleEvent focused(item, QAccessible::Focus);
            Announcement::announce(&focused);
        },
        Qt::QueuedConnection);
}

void FocusOrder::install()
{
    static FocusOrder* const watcher = [] {
        auto* filter = new FocusOrder(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(watcher);
}

void FocusOrder::setAnnouncementListener(Listener listener)
{
    Announcement::setListener(std::move(listener));
}

QList<QWidget*> FocusOrder::stops(QWidget* window)
{
    return ScreenOrder::tabStops(window);
}

bool FocusOrder::moveOutOf(QWidget* leaving, QWidget* container)
{
    QWidget* focused = leaving ? leaving->window()->focusWidget() : nullptr;
    if (!focused || !leaving->isAncestorOf(focused))
        return false;
    for (QWidget* area : { container, leaving->window() }) {
        for (QWidget* stop : stops(area)) {
            if (stop != leaving && !leaving->isAncestorOf(stop) && stop->isEnabled()) {
                stop->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return true;
}

void FocusOrder::arrange(QWidget* window)
{
    const QList<QWidget*> ordered = stops(window);
    for (qsizetype i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1], ordered[i]);
}

bool FocusOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(w))
                    area->ensureWidgetVisible(widget, 8, 8);
            }
        }
        if (widget)
            announceFocusedItem(widget);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Once per press: the focused widget gets it first, its parents after.
    if (watched != QApplication::focusWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // A button moves on with the arrows as with Tab.
    const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
        || key->key() == Qt::Key_Down;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
        || (arrow && qobject_cast<QAbstractButton*>(watched)))
        arrange(static_cast<QWidget*>(watched)->window());
    return false;
}

} // namespace pennafor
