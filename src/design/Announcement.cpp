#include "design/Announcement.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace pennafor::Announcement {

namespace {

Listener& listener()
{
    static Listener heardBy;
    return heardBy;
}

int& hushes()
{
    static int standing = 0;
    return standing;
}

/// The handler that was in place when `install` ran, which passes events on.
QAccessible::UpdateHandler& passedOn()
{
    static QAccessible::UpdateHandler next = nullptr;
    return next;
}

void sift(QAccessibleEvent* event)
{
    if (!tells(event))
        return;
    if (QAccessible::UpdateHandler next = passedOn()) {
        next(event);
        return;
    }
    toBridge(event);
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

Hush::Hush()
    : m_told(QAccessible::installUpdateHandler([](QAccessibleEvent*) {}))
{
    ++hushes();
}

Hush::~Hush()
{
    --hushes();
    QAccessible::installUpdateHandler(m_told);
}

void afterPendingWork(QObject* context, std::function<void()> work)
{
    if (context)
        new PendingWork(context, std::move(work));
}

void toBridge(QAccessibleEvent* event)
{
    // Qt has moved a table's cells to their new rows before any handler hears
    // of it; sent through again, they would be moved twice. Qt's Linux bridge
    // tells nothing of such a change.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // Only the absence of a handler reaches the bridge; whichever handler
    // stands (this one, or another held over it a moment) stands again after.
    const QAccessible::UpdateHandler standing = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(standing);
}

void setListener(Listener heardBy)
{
    listener() = std::move(heardBy);
}

bool heard()
{
    if (hushes() > 0)
        return false;
    // Qt passes accessibility events on only while a bridge is active.
    return QAccessible::isActive() || listener();
}

void announce(QAccessibleEvent* event)
{
    if (hushes() > 0)
        return;
    if (const Listener& heardBy = listener())
        heardBy(event);
    else
        QAccessible::updateAccessibility(event);
}

void install()
{
    static const bool installed = [] {
        passedOn() = QAccessible::installUpdateHandler(&sift);
        return true;
    }();
    Q_UNUSED(installed);
}

bool tells(const QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged)
        return true;
    // A widget's window system state is made when it first shows.
    const auto* widget = qobject_cast<const QWidget*>(event->object());
    return !widget || widget->testAttribute(Qt::WA_WState_Created);
}

} // namespace pennafor::Announcement
