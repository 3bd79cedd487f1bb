#pragma once

#include <QObject>

#include <functional>

class QAccessibleEvent;
class QWidget;

namespace pennafor {

/// Tab and Shift+Tab follow what a window shows. Qt chains a window's controls
/// in the order they were made, so toolbar items added after the content, and
/// rows rebuilt later, would come last. Before each Tab (and each arrow on a
/// button, which moves on as Tab does) the window's controls are chained again
/// in screen order: down the widget tree, each widget's children in the order
/// of its layout (those outside a layout by where they stand, top to bottom, in
/// reading direction). The control Tab lands on is scrolled into view in the
/// scroll areas that hold it, and so is any control the keyboard goes to or
/// follows (`KeyboardInView`).
class FocusOrder : public QObject {
    Q_OBJECT
public:
    /// Watches the whole application, once.
    static void install();
    /// Chains the controls of `window` in screen order now.
    static void arrange(QWidget* window);
    /// The controls Tab reaches in `window`, in screen order (hidden ones left out).
    static QList<QWidget*> stops(QWidget* window);
    /// Before `leaving` goes from sight: a keyboard inside it moves straight
    /// to the first control Tab reaches in `container` outside it, or else in
    /// its window; where a standing `FocusKeeper` noted the control it is on,
    /// it is lifted quietly instead, for that keeper to place. Whether the
    /// keyboard was inside it.
    static bool moveOutOf(QWidget* leaving, QWidget* container);

    /// Hears, instead of assistive technology, what the app announces itself
    /// (the item a widget has focused after its focus-in, see `eventFilter`;
    /// a control read again), also where no accessibility bridge is active; a
    /// null listener gives the announcements back to Qt.
    using Listener = std::function<void(QAccessibleEvent*)>;
    static void setAnnouncementListener(Listener listener);
    /// Announces the item `widget` has focused (a table's current row) as
    /// after a focus-in, once what is under way has run, if it still has the
    /// keyboard then.
    static void announceFocusedItem(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace pennafor
