#include "design/lists/PaintHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>

namespace pennafor {

namespace {
constexpr int kRounds = 3;
}

PaintHold::PaintHold(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PaintHold::end);
}

QEvent::Type PaintHold::releaseType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

PaintHold* PaintHold::startOn(QWidget* widget)
{
    // Out of sight there is nothing to paint twice; held by someone else (an
    // ancestor being built again), it is theirs to release.
    if (isHeld(widget) || !widget->isVisible() || !widget->updatesEnabled())
        return nullptr;
    auto* hold = widget->findChild<PaintHold*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hold)
        hold = new PaintHold(widget);
    hold->m_held = true;
    hold->m_window = widget->window();
    widget->installEventFilter(hold);
    hold->m_window->installEventFilter(hold);
    widget->setUpdatesEnabled(false);
    return hold;
}

void PaintHold::untilSettled(QWidget* widget)
{
    if (PaintHold* hold = startOn(widget)) {
        hold->m_roundsLeft = kRounds;
        hold->postRelease();
    }
}

void PaintHold::forTime(QWidget* widget, std::chrono::milliseconds time)
{
    if (PaintHold* hold = startOn(widget))
        hold->m_timer.start(time);
}

bool PaintHold::isHeld(const QWidget* widget)
{
    const auto* hold = widget->findChild<PaintHold*>(QString(), Qt::FindDirectChildrenOnly);
    return hold && hold->m_held;
}

void PaintHold::postRelease()
{
    // At low priority it comes after the events of normal priority posted so
    // far. Those posted while a round of them is handled come after it, so it
    // waits a few rounds: showing a child, laying it out, a graphics view's
    // scene following its new size.
    QCoreApplication::postEvent(this, new QEvent(releaseType()), Qt::LowEventPriority);
}

bool PaintHold::event(QEvent* event)
{
    if (event->type() != releaseType())
        return QObject::event(event);
    if (m_roundsLeft <= 0)
        return true; // a hold that ended early
    if (--m_roundsLeft > 0)
        postRelease();
    else
        end();
    return true;
}

bool PaintHold::eventFilter(QObject* watched, QEvent* event)
{
    // A held widget is left out of what its window paints: pixels it has not
    // drawn yet would show whatever the window's buffer held there.
    if (m_held) {
        const bool widgetNeedsPixels = watched == m_widget
            && (event->type() == QEvent::Show
                || (event->type() == QEvent::Resize
                    && !QRect(QPoint(), static_cast<QResizeEvent*>(event)->oldSize())
                            .contains(QRect(QPoint(), static_cast<QResizeEvent*>(event)->size()))));
        const bool windowResized = watched == m_window && watched != m_widget && event->type() == QEvent::Resize;
        if (widgetNeedsPixels || windowResized)
            end();
    }
    return false;
}

void PaintHold::end()
{
    if (!m_held)
        return;
    m_held = false;
    m_roundsLeft = 0;
    m_timer.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_widget) {
        m_widget->removeEventFilter(this);
        release(m_widget);
    }
}

void PaintHold::release(QWidget* widget)
{
    widget->setAttribute(Qt::WA_ForceUpdatesDisabled, false);
    const QWidget* parent = widget->parentWidget();
    // An ancestor held meanwhile lets this one paint when it lets go.
    if (parent && !widget->isWindow() && !parent->updatesEnabled())
        return;
    enableUpdatesWithin(widget, widget->rect());
}

void PaintHold::enableUpdatesWithin(QWidget* widget, const QRect& shown)
{
    // What setUpdatesEnabled(true) does, but children are marked for painting
    // before their parent, and only where they show: marked after an opaque
    // parent, the window would paint a child once with the parent and once
    // again for itself.
    widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // A child held by itself stays held.
        if (!w || w->isWindow() || w->testAttribute(Qt::WA_ForceUpdatesDisabled))
            continue;
        const QRect part = w->isVisible() ? shown.intersected(w->geometry()).translated(-w->pos()) : QRect();
        enableUpdatesWithin(w, part);
    }
    if (!shown.isEmpty())
        widget->update(shown);
}

} // namespace pennafor
