#include "design/keyboard/KeyboardInView.h"

#include "design/keyboard/Announcement.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMoveEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace pennafor::KeyboardInView {

namespace {

/// The room kept between the control and the view's edges.
constexpr int kMargin = 8;

/// The scroll area whose content `widget` is, or whose view it is: moving
/// with the user's scrolling, it says nothing of the controls in it.
bool scrollsWithTheView(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    const auto* area = parent ? qobject_cast<const QScrollArea*>(parent->parentWidget()) : nullptr;
    if (area && (area->widget() == widget || area->viewport() == widget))
        return true;
    return qobject_cast<const QScrollArea*>(parent) && static_cast<const QScrollArea*>(parent)->viewport() == widget;
}

/// Whether `meets(view, rect)` holds for `rect`, in `widget`'s coordinates,
/// and the view of every scroll area holding it.
template <class Meets>
bool inEveryView(const QWidget* widget, const QRect& rect, Meets meets)
{
    for (const QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
        const auto* area = qobject_cast<const QScrollArea*>(above);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        if (!meets(area->viewport()->rect(), QRect(widget->mapTo(area->viewport(), rect.topLeft()), rect.size())))
            return false;
    }
    return true;
}

bool wholeInView(const QWidget* widget, const QRect& rect)
{
    return inEveryView(widget, rect, [](const QRect& view, const QRect& shown) { return view.contains(shown); });
}

bool partlyInView(const QWidget* widget, const QRect& rect)
{
    return inEveryView(widget, rect, [](const QRect& view, const QRect& shown) { return view.intersects(shown); });
}

/// Watches the whole application for the control holding the keyboard
/// taking it or moving.
class Follower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::Move) || !watched->isWidgetType())
            return false;
        if (type == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A click shows where it landed; a window coming back keeps the
            // view its user left; a control the user had scrolled away from
            // leaves its stand-in where it stands.
            if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && m_leftInView)
                followLater();
            m_leftInView = true;
            return false;
        }
        if (type == QEvent::FocusOut) {
            auto* widget = static_cast<QWidget*>(watched);
            m_leftInView = partlyInView(widget, widget->rect());
            return false;
        }
        moved(static_cast<QWidget*>(watched), static_cast<QMoveEvent*>(event));
        return false;
    }

private:
    /// `widget` moved; when it holds the control with the keyboard, and that
    /// control was in view before and is not whole in view now, it is followed.
    void moved(QWidget* widget, const QMoveEvent* event)
    {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || (widget != focused && !widget->isAncestorOf(focused)) || scrollsWithTheView(widget))
            return;
        const QRect now = focused->rect();
        if (wholeInView(focused, now))
            return;
        // Where it stood before, moved with `widget`.
        const QRect before = now.translated(event->oldPos() - event->pos());
        if (partlyInView(focused, before))
            followLater();
    }

    /// Once what is under way has been laid out.
    void followLater()
    {
        if (m_pending)
            return;
        m_pending = true;
        Announcement::afterPendingWork(this, [this] {
            m_pending = false;
            if (QWidget* focused = QApplication::focusWidget(); focused && focused->isVisible())
                scrollIntoView(focused);
        });
    }

    bool m_pending = false;
    /// Whether the control that last let the keyboard go showed in its view.
    bool m_leftInView = true;
};

} // namespace

void scrollIntoView(QWidget* widget, const QRect& part)
{
    if (!widget)
        return;
    const QRect shown = part.isEmpty() ? widget->rect() : part;
    for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(above);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        // Taller or wider than the view, only its start can show whole. Asked
        // for the whole of it, the view would go to its far edge, and back to
        // its start when asked again.
        QRect fitting = shown;
        fitting.setHeight(std::min(shown.height(), std::max(1, area->viewport()->height() - 2 * kMargin)));
        fitting.setWidth(std::min(shown.width(), std::max(1, area->viewport()->width() - 2 * kMargin)));
        const QPoint centre = widget->mapTo(area->widget(), fitting.center());
        area->ensureVisible(centre.x(), centre.y(), fitting.width() / 2 + kMargin, fitting.height() / 2 + kMargin);
    }
}

QRect shownPart(const QWidget* widget)
{
    if (!widget)
        return {};
    QRect part = widget->rect();
    for (const QWidget* above = widget->parentWidget(); above && !part.isEmpty(); above = above->parentWidget()) {
        part &= QRect(widget->mapFrom(above, QPoint(0, 0)), above->size());
        if (above->isWindow())
            break;
    }
    return part;
}

void install()
{
    static Follower* const follower = [] {
        auto* made = new Follower(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    Q_UNUSED(follower);
}

} // namespace pennafor::KeyboardInView
