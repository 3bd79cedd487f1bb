#include "support/FocusOrder.h"

#include "design/keyboard/Announcement.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/KeyboardInView.h"
#include "design/keyboard/ScreenOrder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace pennafor {

namespace {

/// The item `widget` has focused (a calendar day, a table's cell, a list's
/// row, a picker's chosen segment), or null when it has none of its own.
QAccessibleInterface* focusedItem(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QAccessibleInterface* item = accessible ? accessible->focusChild() : nullptr;
    return item && item != accessible && item->object() != widget ? item : nullptr;
}

void announceItemOf(QWidget* widget)
{
    if (QAccessibleInterface* item = focusedItem(widget)) {
        QAccessibleEvent focused(item, QAccessible::Focus);
        Announcement::announce(&focused);
    }
}

/// What Qt tells assistive technology while a widget takes the keyboard: the
/// item its focus-in made current (a table's first cell), then the bare
/// widget, which a reader reads over the item. Held back from the focus-in on,
/// they are told as one event when Qt tells of the widget: the item the
/// widget has focused, or else the widget. Anything else told meanwhile (a
/// scroll bar moved to show the widget) goes on as usual.
class FocusInGate {
public:
    static void open(QWidget* widget)
    {
        close();
        s_widget = widget;
        s_for = widget;
        s_told = false;
        s_previous = QAccessible::installUpdateHandler(&hold);
        s_open = true;
    }

    /// Closes the gate if it is still open for `widget`; whether the widget's
    /// taking the keyboard was told through it.
    static bool closeFor(const QWidget* widget)
    {
        if (s_for != widget)
            return false;
        close();
        s_widget = nullptr;
        s_for = nullptr;
        return std::exchange(s_told, false);
    }

private:
    static void close()
    {
        if (!s_open)
            return;
        s_open = false;
        // What was there before, unless something has replaced the gate meanwhile.
        const QAccessible::UpdateHandler top = QAccessible::installUpdateHandler(s_previous);
        if (top != &hold)
            QAccessible::installUpdateHandler(top);
    }

    /// Whether `event` is about `widget` or one of its items.
    static bool about(QAccessibleEvent* event, const QWidget* widget)
    {
        if (event->object())
            return event->object() == widget;
        for (QAccessibleInterface* i = event->accessibleInterface(); i; i = i->parent()) {
            if (i->object())
                return i->object() == widget;
        }
        return false;
    }

    static void hold(QAccessibleEvent* event)
    {
        QWidget* widget = s_widget;
        if (widget && event->type() == QAccessible::Focus && about(event, widget)) {
            if (event->child() >= 0 || event->object() != widget)
                return; // an item told during the focus-in: told once, below
            // Qt tells of the widget itself, the last word of its focus-in.
            close();
            s_told = true;
            if (QAccessibleInterface* item = focusedItem(widget)) {
                QAccessibleEvent focused(item, QAccessible::Focus);
                Announcement::announce(&focused);
            } else {
                Announcement::announce(event);
            }
            return;
        }
        pass(event);
    }

    /// On as usual: to the handler before the gate, or to the bridge.
    static void pass(QAccessibleEvent* event)
    {
        if (s_previous)
            s_previous(event);
        else
            Announcement::toBridge(event);
    }

    static inline QPointer<QWidget> s_widget;
    /// The widget the gate was opened for, also once it is gone: a widget
    /// deleted during its focus-in still closes the gate it opened.
    static inline const QWidget* s_for = nullptr;
    static inline QAccessible::UpdateHandler s_previous = nullptr;
    static inline bool s_open = false;
    static inline bool s_told = false;
};

/// Whether Qt tells of `widget` taking the keyboard as it does of others: a
/// pop-up gives the keyboard back to the window below with a focus-in alone,
/// and menus tell of their items themselves. A control inside the pop-up that
/// shows (a popover's first control as it opens) is given the keyboard as any
/// other, and told so.
bool toldByQt(const QWidget* widget, Qt::FocusReason reason)
{
    const bool givenBack = reason == Qt::PopupFocusReason && QApplication::activePopupWidget() != widget->window();
    return !givenBack && !qobject_cast<const QMenuBar*>(widget) && !qobject_cast<const QMenu*>(widget);
}

/// A widget takes the keyboard: once, what Qt tells of it is told as one
/// event through the gate; without a bridge to tell (or where Qt tells
/// nothing of it), the item it has focused is told once its focus-in has run.
void tellFocusIn(QWidget* widget, Qt::FocusReason reason)
{
    if (!Announcement::heard())
        return;
    if (toldByQt(widget, reason))
        FocusInGate::open(widget);
    // Run also where the widget is gone by then: the gate it opened closes,
    // and the handlers installed since stand in their order.
    QMetaObject::invokeMethod(
        qApp,
        [widget, alive = QPointer<QWidget>(widget)] {
            if (!FocusInGate::closeFor(widget) && alive && alive->hasFocus())
                announceItemOf(alive);
        },
        Qt::QueuedConnection);
}

} // namespace

/// Qt announces a widget taking focus after its focus-in handlers have run, so
/// a reader would hear the bare widget after the item it has focused. The
/// item is announced after that.
void FocusOrder::announceFocusedItem(QWidget* widget)
{
    if (!Announcement::heard())
        return;
    QMetaObject::invokeMethod(
        widget,
        [widget] {
            if (widget->hasFocus())
                announceItemOf(widget);
        },
        Qt::QueuedConnection);
}

void FocusOrder::install()
{
    static FocusOrder* const watcher = [] {
        auto* filter = new FocusOrder(qApp);
        qApp->installEventFilter(filter);
        KeyboardInView::install();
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
    if (FocusKeeper::keeping(focused)) {
        FocusKeeper::clearQuietly(focused);
        return true;
    }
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
        // The whole control, at once. QScrollArea::ensureWidgetVisible is
        // content once a text field's cursor shows, though the field's frame
        // above or below it is cut; how much of it shows then depends on where
        // the view happened to stand.
        if (widget && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            KeyboardInView::scrollIntoView(widget);
        if (widget)
            tellFocusIn(widget, reason);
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
