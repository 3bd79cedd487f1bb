#include "design/keyboard/Announcement.h"
#include "design/keyboard/HeardByTheBridge.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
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

Listener& bridgeListener()
{
    static Listener heardBy;
    return heardBy;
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

bool renames(const QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    return type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged;
}

void passOn(QAccessibleEvent* event)
{
    if (const Listener& heardBy = bridgeListener()) {
        heardBy(event);
        return;
    }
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
                if (!toldWords().repeats(&changed))
                    passOn(&changed);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QObject*, QList<QAccessible::Event>> m_changed;
};

/// Tells of `event`, a new name or description of a widget: now where it
/// shows, once it shows again where a reader met it before.
void tellRename(QAccessibleEvent* event)
{
    if (tells(event)) {
        if (!toldWords().repeats(event))
            passOn(event);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (widget && widget->testAttribute(Qt::WA_WState_Created))
        RenamedOutOfSight::instance().note(widget, event->type());
}

/// New names and descriptions of widgets (and pickers' current items, which
/// they are read by), told once what is under way has run: a widget renamed and then let go of or deleted in the same
/// pass (a board built again for another group) tells nothing, one renamed twice is told once, and one the keyboard
/// comes to meanwhile is told just before it.
class SettlingRenames : public QObject {
public:
    static SettlingRenames& instance()
    {
        static auto* settling = new SettlingRenames;
        return *settling;
    }
    void note(QWidget* widget, QAccessible::Event type)
    {
        for (const Renamed& r : std::as_const(m_renamed)) {
            if (r.widget == widget && r.type == type)
                return;
        }
        m_renamed.append({ widget, type });
        if (!std::exchange(m_due, true))
            afterPendingWork(this, [this] { tell(); });
    }
    /// The keyboard comes to `object`: what it was renamed to is told first,
    /// so that a reader's copy of its name is the new one when it reads the
    /// control (a picker whose new item was just chosen from its list).
    void focused(const QObject* object)
    {
        QList<Renamed> due;
        m_renamed.removeIf([object, &due](const Renamed& r) {
            if (r.widget != object)
                return false;
            due.append(r);
            return true;
        });
        for (const Renamed& r : std::as_const(due))
            tellOne(r);
    }

private:
    struct Renamed {
        QPointer<QWidget> widget;
        QAccessible::Event type;
    };
    void tell()
    {
        m_due = false;
        const QList<Renamed> renamed = std::exchange(m_renamed, {});
        if (hushes() > 0)
            return;
        for (const Renamed& r : renamed)
            tellOne(r);
    }
    static void tellOne(const Renamed& r)
    {
        if (!r.widget)
            return;
        if (r.type == QAccessible::ValueChanged) {
            // A picker is read by its current item: its value is its name, and
            // told as one. Qt's bridge passes a picker's new value on as its
            // name only to a listener that also asked for values.
            if (r.widget->isVisible()) {
                QAccessibleEvent renamed(r.widget.data(), QAccessible::NameChanged);
                tellRename(&renamed);
            }
            return;
        }
        QAccessibleEvent changed(r.widget.data(), r.type);
        tellRename(&changed);
    }
    QList<Renamed> m_renamed;
    bool m_due = false;
};

/// Widgets shown or hidden, told once what is under way has run, and only of
/// those still there in a window that shows: a widget is hidden a moment
/// before it is deleted (a row let go of, a chart drawn anew), and a reader
/// reading the word later would look for an object already gone. One shown
/// and hidden again meanwhile tells nothing; windows tell of themselves at once.
class SettlingVisibility : public QObject {
public:
    static SettlingVisibility& instance()
    {
        static auto* settling = new SettlingVisibility;
        return *settling;
    }
    void note(QWidget* widget, QAccessible::Event type)
    {
        const auto found = m_at.constFind(widget);
        if (found != m_at.cend() && m_changed[*found].widget == widget) {
            m_changed[*found].last = type;
            return;
        }
        m_at.insert(widget, m_changed.size());
        m_changed.append({ widget, type, type });
        if (!std::exchange(m_due, true))
            afterPendingWork(this, [this] { tell(); });
    }

private:
    struct Changed {
        QPointer<QWidget> widget;
        QAccessible::Event first;
        QAccessible::Event last;
    };
    void tell()
    {
        m_due = false;
        m_at.clear();
        const QList<Changed> changed = std::exchange(m_changed, {});
        if (hushes() > 0)
            return;
        for (const Changed& c : changed) {
            // Gone, let go of (out of every window), or back as it was.
            if (!c.widget || !c.widget->window()->isVisible() || c.first != c.last)
                continue;
            QAccessibleEvent event(c.widget.data(), c.last);
            passOn(&event);
        }
    }

    QList<Changed> m_changed;
    QHash<const QObject*, qsizetype> m_at; ///< where in `m_changed` each widget stands
    bool m_due = false;
};

} // namespace

struct Unheard::Held {
    QPointer<QObject> control;
    bool dropped = false; ///< the keyboard came to it meanwhile, untold
    QAccessible::Id told = 0; ///< what the untold event was about (an item of the control, say)
};

struct UnheardWindow::Held {
    QPointer<QWidget> window;
    QPointer<QWidget> focused; ///< the control with the keyboard in it as the hold began
    bool wasActive = false;
};

namespace {

QList<Unheard::Held*>& unheard()
{
    static QList<Unheard::Held*> held;
    return held;
}

QList<UnheardWindow::Held*>& unheardWindows()
{
    static QList<UnheardWindow::Held*> held;
    return held;
}

/// The hold standing for the window `owner` is in, if one does.
UnheardWindow::Held* windowHoldOf(const QObject* owner)
{
    const auto* widget = qobject_cast<const QWidget*>(owner);
    const QWidget* window = widget ? widget->window() : nullptr;
    for (UnheardWindow::Held* h : unheardWindows()) {
        if (window && h->window == window)
            return h;
    }
    return nullptr;
}

/// Keeps the desktop's bridge from telling of a window becoming active or
/// inactive while it is held unheard, or after it has closed. The window
/// manager hands the keyboard to the window under a panel as the panel goes,
/// also where work the panel's answer set off closes that window a moment
/// later, or has closed it already (a sheet a finished save closes): the
/// bridge watches for the window system's word of it itself, past every
/// update handler, and a reader would look for a window gone by then.
class ClosedWindowActivations : public QObject {
public:
    /// Puts the watch ahead of every other the application has, the bridge's
    /// included, which it sets up once a reader asks for window events.
    static void putFirst()
    {
        static auto* watch = new ClosedWindowActivations;
        qApp->removeEventFilter(watch);
        qApp->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A key or a click in a dialog may close it, over another window or
        // dialog; the window system may hand the keyboard on as it hides,
        // before the dialog is told it hides.
        if ((type == QEvent::KeyPress || type == QEvent::MouseButtonRelease) && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window()->windowType() == Qt::Dialog) {
            putFirst();
            return false;
        }
        // The bridge puts its watch first again each time a reader starts or
        // stops listening for an event. Where the active window is about to
        // change (Qt tells the focused control so first, also as it hides a
        // window, before leaving it), or a window goes, this watch goes ahead
        // of it again: the bridge never hears of a window it would look for gone.
        if ((type == QEvent::FocusAboutToChange
                && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            || (type == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())) {
            putFirst();
            return false;
        }
        if ((type != QEvent::WindowActivate && type != QEvent::WindowDeactivate) || !event->spontaneous()
            || !watched->isWidgetType())
            return false;
        const auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;

        // Ahead again of a watch set up since (the bridge's, once a reader
        // listens), for the windows that come next.
        QMetaObject::invokeMethod(
            this, [] { putFirst(); }, Qt::QueuedConnection);
        // One being hidden counts as gone: the platform may leave it as it hides.
        return !window->isVisible() || window->isHidden() || windowHoldOf(window);
    }
};

/// Whether `event` tells of a state of an object (other than a window's
/// being active) or its value changing.
bool changesState(const QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    return (type == QAccessible::StateChanged
               && !static_cast<const QAccessibleStateChangeEvent*>(event)->changedStates().active)
        || type == QAccessible::ValueChanged;
}

/// Whether `event` tells of a window becoming active or inactive.
bool activates(const QAccessibleEvent* event)
{
    return event->type() == QAccessible::StateChanged
        && static_cast<const QAccessibleStateChangeEvent*>(event)->changedStates().active;
}

/// The widget `event` is about, or that holds the item it is about (a list's row, a picker's segment).
QObject* ownerOf(const QAccessibleEvent* event)
{
    QObject* owner = event->object();
    for (QAccessibleInterface* i = owner ? nullptr : event->accessibleInterface(); i && !owner; i = i->parent())
        owner = i->object();
    return owner;
}

/// Whether the keyboard coming to `event`'s `owner` is held back; notes that it came.
bool holdFocus(QAccessibleEvent* event, QObject* owner)
{
    bool held = false;
    for (Unheard::Held* h : unheard()) {
        if (owner && h->control == owner) {
            h->dropped = true;
            QAccessibleInterface* about = event->accessibleInterface();
            h->told = about ? QAccessible::uniqueId(about) : 0;
            held = true;
        }
    }
    return held;
}

void sift(QAccessibleEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (event->type() == QAccessible::DialogEnd) {
        // A dialog about to close, over another as often as not (a file
        // dialog over a sheet): the window system may hand the keyboard on
        // as it hides, before it is told it hides.
        ClosedWindowActivations::putFirst();
    }
    if (event->type() == QAccessible::ValueChanged && qobject_cast<QComboBox*>(widget) && event->child() < 0) {
        // What a picker shows as it is set up (a file dialog's folder as a
        // path is typed), told once it has settled.
        if (widget->testAttribute(Qt::WA_WState_Created))
            SettlingRenames::instance().note(widget, event->type());
        return;
    }
    if (renames(event) && widget && event->child() < 0) {
        // Never on screen yet: read as it is when a reader comes to it.
        if (widget->testAttribute(Qt::WA_WState_Created))
            SettlingRenames::instance().note(widget, event->type());
        return;
    }
    if ((event->type() == QAccessible::ObjectShow || event->type() == QAccessible::ObjectHide) && widget
        && !widget->isWindow() && event->child() < 0) {
        SettlingVisibility::instance().note(widget, event->type());
        return;
    }
    if (activates(event) && (!tells(event) || windowHoldOf(ownerOf(event))))
        return;
    if (event->type() == QAccessible::Focus) {
        if (!tells(event))
            return;
        QObject* owner = ownerOf(event);
        if (windowHoldOf(owner))
            return;
        if (holdFocus(event, owner))
            return;
        if (owner)
            SettlingRenames::instance().focused(owner);
    }
    if (renames(event)) {
        tellRename(event);
        return;
    }
    if (!tells(event))
        return;
    passOn(event);
}

/// A press of the mouse gives the control under it the keyboard before the
/// click acts, and what the click sets off (a page it opens, a sheet) often
/// takes the keyboard on at once: the control is told only where the
/// keyboard stays on it once the press is over and its work has run, so a
/// reader hears one move, to where the click led.
class PressedFocus : public QObject {
public:
    static void install()
    {
        static auto* watch = new PressedFocus;
        qApp->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn && watched->isWidgetType()
            && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason
            && QGuiApplication::mouseButtons() != Qt::NoButton) {
            m_held = std::make_shared<Unheard>(watched, true);
        } else if (type == QEvent::MouseButtonRelease && m_held) {
            // Once what the click set off has run.
            afterPendingWork(this, [held = std::exchange(m_held, nullptr)] {});
        }
        return false;
    }

private:
    std::shared_ptr<Unheard> m_held;
};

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
    if (const Listener& heardBy = bridgeListener()) {
        heardBy(event);
        return;
    }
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

void setBridgeListener(Listener heardBy)
{
    bridgeListener() = std::move(heardBy);
}

Unheard::Unheard(QObject* control, bool cameAlready)
    : m_held(new Held { control, cameAlready })
{
    unheard().append(m_held);
}

Unheard::~Unheard()
{
    unheard().removeOne(m_held);
    QObject* control = m_held->control;
    // Not where a sheet has come up over its window meanwhile: the keyboard goes there.
    const QWidget* modal = QApplication::activeModalWidget();
    const auto* widget = qobject_cast<const QWidget*>(control);
    const bool sheetOver = modal && (!widget || modal != widget->window());
    const bool told = m_held->dropped && control && QApplication::focusWidget() == control && !sheetOver
        && std::none_of(unheard().begin(), unheard().end(), [control](const Held* h) { return h->control == control; });
    QAccessibleInterface* about = m_held->told ? QAccessible::accessibleInterface(m_held->told) : nullptr;
    delete m_held;
    if (!told)
        return;
    // As it would have been told: the item of the control it was about, if still there.
    if (about && about->isValid()) {
        QAccessibleEvent focus(about, QAccessible::Focus);
        announce(&focus);
        return;
    }
    QAccessibleEvent focus(control, QAccessible::Focus);
    announce(&focus);
}

UnheardWindow::UnheardWindow(QWidget* window)
    : m_held(new Held { window, window ? window->focusWidget() : nullptr, window && window->isActiveWindow() })
{
    unheardWindows().append(m_held);
    // The window may close while held, and the desktop activate it after.
    ClosedWindowActivations::putFirst();
}

UnheardWindow::~UnheardWindow()
{
    const std::unique_ptr<Held> held(m_held);
    QWidget* window = held->window;
    QWidget* focused = QApplication::focusWidget();
    // Told only where it stays: shown, active, the keyboard in it, having
    // come there while the hold stood, and no other hold standing for it.
    const bool stays = window && window->isVisible() && window->isActiveWindow() && focused
        && focused->window() == window && !(held->wasActive && focused == held->focused)
        && std::count_if(unheardWindows().begin(), unheardWindows().end(),
               [window](const Held* h) { return h->window == window; })
            == 1;
    if (!stays) {
        unheardWindows().removeOne(m_held);
        return;
    }
    // Activated again, as the desktop would have: every listener, the
    // bridge's own watch of the window system included, hears the window
    // come and the keyboard in it, once. Left first while still unheard.
    QApplication::setActiveWindow(nullptr);
    unheardWindows().removeOne(m_held);
    QApplication::setActiveWindow(window);
    if (focused->isVisible() && !focused->hasFocus())
        focused->setFocus(Qt::ActiveWindowFocusReason);
}

bool heardOn(const QObject* control)
{
    if (!heard() || windowHoldOf(control))
        return false;
    // Nor in a window that does not show: a sheet closed a moment ago that the
    // window system activates late is told to no one (`tells`).
    if (const auto* widget = qobject_cast<const QWidget*>(control); widget && !widget->window()->isVisible())
        return false;
    return std::none_of(
        unheard().begin(), unheard().end(), [control](const Unheard::Held* h) { return h->control == control; });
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
        ClosedWindowActivations::putFirst();
        PressedFocus::install();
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
    if (activates(event)) {
        // A window the desktop activates or leaves after it has closed (a
        // sheet a finished save closed as the panel over it went) is no
        // window a reader can come to.
        const auto* window = qobject_cast<const QWidget*>(event->object());
        return !window || (window->isVisible() && !window->isHidden());
    }
    if (event->type() == QAccessible::Focus) {
        // The keyboard is never in a window that does not show. A picker's
        // closed list is one: a key typed on the picker (Ctrl+F where no
        // command takes it, say) searches its items, and Qt tells of the
        // list's current row as focused on the way, though the picker keeps
        // the keyboard and nothing moves.
        const auto* widget = qobject_cast<const QWidget*>(ownerOf(event));
        return !widget || widget->window()->isVisible();
    }
    if (changesState(event)) {
        // A control out of sight (a picker on a settings pane behind another)
        // tells nothing of its states or value changing: a reader reads them
        // when it comes to it.
        const auto* widget = qobject_cast<const QWidget*>(event->object());
        return !widget || widget->isVisible();
    }
    if (!renames(event))
        return true;
    // A widget's window system state is made when it first shows.
    const auto* widget = qobject_cast<const QWidget*>(event->object());
    return !widget || (widget->testAttribute(Qt::WA_WState_Created) && widget->isVisible());
}

} // namespace pennafor::Announcement
