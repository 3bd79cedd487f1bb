#include "design/Announcement.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace pennafor::Announcement {

namespace {

Listener& listener()
{
    static Listener heardBy;
    return heardBy;
}

/// Carries work posted behind everything of normal priority; it goes with its context.
class PendingWork : public QObject {
public:
    PendingWork(QObject* context, std::function<void()> work)
        : QObject(context)
        , m_work(std::move(work))
    {
        QCoreApplication::postEvent(this, new QEvent(eventType()), Qt::LowEventPriority);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != eventType())
            return QObject::event(event);
        deleteLater();
        if (m_work)
            std::exchange(m_work, nullptr)();
        return true;
    }

private:
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    std::function<void()> m_work;
};

} // namespace

void afterPendingWork(QObject* context, std::function<void()> work)
{
    if (context)
        new PendingWork(context, std::move(work));
}

void setListener(Listener heardBy)
{
    listener() = std::move(heardBy);
}

bool heard()
{
    // Qt passes accessibility events on only while a bridge is active.
    return QAccessible::isActive() || listener();
}

void announce(QAccessibleEvent* event)
{
    if (const Listener& heardBy = listener())
        heardBy(event);
    else
        QAccessible::updateAccessibility(event);
}

} // namespace pennafor::Announcement
