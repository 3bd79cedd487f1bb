#include "design/Announcement.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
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

/// The words last told of each object's name and description: a widget
/// given the same words again (a text set anew on each keystroke, a row
/// refreshed by a change elsewhere) tells a reader nothing new.
class ToldWords {
public:
    /// Whether `event` tells the same words as the last one of its kind about
    /// its object; notes its words otherwise.
    bool repeats(const QAccessibleEvent* event)
    {
        const QAccessible::Event type = event->type();
        if ((type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged) || event->child() >= 0)
            return false;
        QObject* object = event->object();
        QAccessibleInterface* accessible = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
        if (!accessible)
            return false;
        const QString words
            = accessible->text(type == QAccessible::NameChanged ? QAccessible::Name : QAccessible::Description);
        Told& told = m_told[{ object, type }];
        // Another object may stand where a deleted one stood.
        const bool same = told.object == object && told.words == words;
        told = { object, words };
        if (m_told.size() > kPruneAt)
            prune();
        return same;
    }

private:
    static constexpr qsizetype kPruneAt = 4096;
    struct Told {
        QPointer<QObject> object;
        QString words;
    };
    void prune()
    {
        m_told.removeIf([](const auto& entry) { return entry.value().object.isNull(); });
    }

    QHash<std::pair<const QObject*, int>, Told> m_told;
};

ToldWords& toldWords()
{
    static ToldWords words;
    return words;
}

void sift(QAccessibleEvent* event)
{
    if (!passes(event))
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

bool passes(const QAccessibleEvent* event)
{
    return tells(event) && !toldWords().repeats(event);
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
