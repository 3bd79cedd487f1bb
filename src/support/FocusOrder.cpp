#include "support/FocusOrder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace pennafor {

namespace {

bool isTabStop(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

/// The widgets of `layout`, nested layouts included, in the order they show.
void layoutWidgets(QLayout* layout, QList<QWidget*>& out)
{
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i)
        items << layout->itemAt(i);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // A grid's items come in the order they were added: read it row by row.
        auto place = [grid](QLayoutItem* item) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rows, &columns);
            return std::pair { row, column };
        };
        std::stable_sort(
            items.begin(), items.end(), [&place](QLayoutItem* a, QLayoutItem* b) { return place(a) < place(b); });
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
            std::reverse(items.begin(), items.end());
    }
    for (QLayoutItem* item : std::as_const(items)) {
        if (QWidget* widget = item->widget())
            out << widget;
        else if (QLayout* nested = item->layout())
            layoutWidgets(nested, out);
    }
}

/// The child widgets of `parent` in the order they show.
QList<QWidget*> childrenInOrder(QWidget* parent)
{
    QList<QWidget*> laidOut;
    if (QLayout* layout = parent->layout())
        layoutWidgets(layout, laidOut);
    QList<QWidget*> ordered;
    for (QWidget* widget : std::as_const(laidOut)) {
        if (widget->parentWidget() == parent)
            ordered << widget;
    }
    QList<QWidget*> placed;
    for (QObject* object : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && !ordered.contains(widget))
            placed << widget;
    }
    // Widgets outside a layout (a splitter's, a scroll area's, cards placed by
    // hand) by where they stand.
    const bool mirrored = parent->isRightToLeft();
    std::stable_sort(placed.begin(), placed.end(), [mirrored](const QWidget* a, const QWidget* b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return mirrored ? a->x() > b->x() : a->x() < b->x();
    });
    return ordered + placed;
}

FocusOrder::Listener& announcementListener()
{
    static FocusOrder::Listener listener;
    return listener;
}

/// Qt passes accessibility events on only while a bridge is active.
bool announcing()
{
    return QAccessible::isActive() || announcementListener();
}

void announce(QAccessibleEvent* event)
{
    if (const FocusOrder::Listener& listener = announcementListener())
        listener(event);
    else
        QAccessible::updateAccessibility(event);
}

/// Qt announces a widget taking focus after its focus-in handlers have run, so
/// a reader hears the item the widget has focused (a calendar day, a table's
/// cell, a list's row, a picker's chosen segment) and then the bare widget.
/// The item is announced again after that.
void announceFocusedItem(QWidget* widget)
{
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
            announce(&focused);
        },
        Qt::QueuedConnection);
}

void collect(QWidget* widget, QList<QWidget*>& out)
{
    if (isTabStop(widget))
        out << widget;
    for (QWidget* child : childrenInOrder(widget)) {
        if (!child->isWindow() && !child->isHidden())
            collect(child, out);
    }
}

} // namespace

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
    announcementListener() = std::move(listener);
}

QList<QWidget*> FocusOrder::stops(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* child : childrenInOrder(window)) {
        if (!child->isWindow() && !child->isHidden())
            collect(child, out);
    }
    return out;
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
        if (widget && announcing())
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
