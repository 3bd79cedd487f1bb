#include "design/Announcement.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QList>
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

bool renames(const QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    return type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged;
}

void passOn(QAccessibleEvent* event)
{
    if (QAccessible::UpdateHandler next = passedOn()) {
        next(event);
        return;
    }
    toBridge(event);
}

/// The widgets renamed while out of sight (a row of a board shown no more, a
/// page behind another), and what of theirs changed: told once they show
/// again, never while a reader cannot come to them, nor of those that never
/// show again (widgets let go of).
class RenamedOutOfSight : public QObject {
public:
    static RenamedOutOfSight& instance()
    {
        static auto* renamed = new RenamedOutOfSight;
        return *renamed;
    }
    void note(QWidget* widget, QAccessible::Event type)
    {
        auto found = m_changed.find(widget);
        if (found == m_changed.end()) {
            found = m_changed.insert(widget, {});
            widget->installEventFilter(this);
            connect(widget, &QObject::destroyed, this, [this](QObject* gone) { m_changed.remove(gone); });
        }
        if (!found->contains(type))
            found->append(type);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_changed.contains(watched)) {
            watched->removeEventFilter(this);
            disconnect(watched, &QObject::destroyed, this, nullptr);
            for (const QAccessible::Event type : m_changed.take(watched)) {
                QAccessibleEvent changed(watched, type);
                passOn(&changed);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QObject*, QList<QAccessible::Event>> m_changed;
};

void sift(QAccessibleEvent* event)
{
    if (tells(event)) {
        passOn(event);
        return;
    }
    // One a reader met before, out of sight now: told once it shows again.
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (renames(event) && widget && widget->testAttribute(Qt::WA_WState_Created))
        RenamedOutOfSight::instance().note(widget, event->type());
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
    if (!renames(event))
        return true;
    // A widget's window system state is made when it first shows.
    const auto* widget = qobject_cast<const QWidget*>(event->object());
    return !widget || (widget->testAttribute(Qt::WA_WState_Created) && widget->isVisible());
}

} // namespace pennafor::Announcement
