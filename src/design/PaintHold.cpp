#include "design/PaintHold.h"

#include <QCoreApplication>
#include <QEvent>

namespace pennafor {

namespace {
constexpr int kRounds = 3;
}

PaintHold::PaintHold(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
}

QEvent::Type PaintHold::releaseType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PaintHold::untilSettled(QWidget* widget)
{
    auto* hold = widget->findChild<PaintHold*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hold)
        hold = new PaintHold(widget);
    if (hold->m_roundsLeft > 0 || !widget->updatesEnabled())
        return;
    widget->setUpdatesEnabled(false);
    hold->m_roundsLeft = kRounds;
    hold->postRelease();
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
    if (--m_roundsLeft > 0)
        postRelease();
    else if (m_widget)
        release(m_widget);
    return true;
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
