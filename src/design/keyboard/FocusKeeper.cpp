#include "design/keyboard/FocusKeeper.h"

#include "design/keyboard/SettlingWayBack.h"

#include "design/keyboard/Announcement.h"
#include "design/keyboard/ScreenOrder.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace pennafor {

namespace {

using Place = FocusKeeper::Place;

bool explicitlyHidden(const QWidget* widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

/// Shown, or waiting for its layout to show it, all the way up to `top`, in
/// `top`'s window, and not inside `leaving`.
bool stands(const QWidget* widget, const QWidget* top, const QWidget* leaving = nullptr)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (explicitlyHidden(w) || w == leaving)
            return false;
        if (w == top)
            return true;
        if (w->isWindow())
            return false;
    }
    return false;
}

/// The standing, enabled widgets of `name` inside `container`, in tree order.
QList<QWidget*> namedIn(QWidget* container, const QString& name, const QWidget* leaving = nullptr)
{
    QList<QWidget*> out;
    for (QWidget* w : container->findChildren<QWidget*>(name)) {
        if (w->isEnabled() && stands(w, container, leaving))
            out << w;
    }
    return out;
}

/// The standing controls Tab reaches inside `container`, in tree order.
QList<QWidget*> controlsIn(QWidget* container, const QWidget* leaving = nullptr)
{
    QList<QWidget*> out;
    for (QWidget* w : namedIn(container, QString(), leaving)) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            out << w;
    }
    return out;
}

/// A layout shows the widgets added to a shown parent on the event loop's next pass.
bool awaitsShow(QWidget* view)
{
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (!w->isWindow() && w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)
            && w->parentWidget()->isVisible())
            return true;
    }
    return false;
}

/// `holders`: what held the old widget; a scroll pane among them that takes
/// focus itself is no control standing where the widget stood.
QWidget* nearestIn(QWidget* container, QPoint centre, const QSet<const QWidget*>& holders, const QWidget* leaving)
{
    // Rows just added are placed by the container's layout; place them now.
    if (QLayout* layout = container->layout())
        layout->activate();
    QWidget* nearest = nullptr;
    qint64 shortest = std::numeric_limits<qint64>::max();
    for (QWidget* w : controlsIn(container, leaving)) {
        if (holders.contains(w))
            continue;
        const QRect r(w->mapTo(container, QPoint(0, 0)), w->size());
        const qint64 dx = std::max({ r.left() - centre.x(), centre.x() - r.right(), 0 });
        const qint64 dy = std::max({ r.top() - centre.y(), centre.y() - r.bottom(), 0 });
        if (dx * dx + dy * dy < shortest) {
            shortest = dx * dx + dy * dy;
            nearest = w;
        }
    }
    return nearest;
}

std::shared_ptr<Place> note(QWidget* view, QWidget* focused)
{
    auto place = std::make_shared<Place>();
    place->view = view;
    place->widget = focused;
    place->name = focused->objectName();
    if (!place->name.isEmpty())
        place->index = std::max<qsizetype>(0, namedIn(view, place->name).indexOf(focused));
    place->shown = focused->isVisible();
    const QPoint centre = focused->rect().center();
    for (QWidget* w = focused->parentWidget(); w; w = w->parentWidget()) {
        place->levels.append({ w, focused->mapTo(w, centre) });
        if (w->isWindow())
            break;
    }
    return place;
}

/// The control in `successor` that stands for `focused` in `leaving`, which
/// showed the same record: `successor` itself for `leaving`; else the one of
/// the same name, the same among those of that name; else its first control.
QWidget* counterpartIn(QWidget* successor, QWidget* focused, QWidget* leaving)
{
    if (focused == leaving && (successor->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && successor->isEnabled())
        return successor;
    const QString name = focused->objectName();
    if (!name.isEmpty() && focused != leaving) {
        const QList<QWidget*> named = namedIn(successor, name);
        if (!named.isEmpty()) {
            const qsizetype at = namedIn(leaving, name).indexOf(focused);
            return named.at(std::clamp<qsizetype>(at, 0, named.size() - 1));
        }
    }
    return FocusKeeper::firstControl(successor);
}

/// A named view that is no control itself can hold the keyboard while it has none.
bool canHold(const QWidget* view)
{
    return view->isVisible() && (view->focusPolicy() & Qt::TabFocus) != Qt::TabFocus
        && !view->accessibleName().isEmpty();
}

QWidget* standIn(const Place& place)
{
    QWidget* view = place.view;
    if (!view)
        return nullptr;
    const QWidget* leaving = place.leaving;
    const QList<QWidget*> controls = controlsIn(view, leaving);
    if (place.held)
        return controls.isEmpty() ? view : controls.first();
    if (place.widget && place.widget->isEnabled() && stands(place.widget, view, leaving))
        return place.widget;
    if (!place.name.isEmpty()) {
        const QList<QWidget*> named = namedIn(view, place.name, leaving);
        if (!named.isEmpty())
            return named.at(std::min(place.index, named.size() - 1));
    }
    if (!place.shown)
        return controls.isEmpty() ? nullptr : controls.first();
    // Its own container first, then ever wider. A view left without controls
    // (waiting for an answer) holds the keyboard itself until it has one; one
    // gone from sight hands it to the nearest control around it.
    QSet<const QWidget*> holders;
    for (const Place::Level& level : place.levels)
        holders.insert(level.container.data());
    for (const Place::Level& level : place.levels) {
        QWidget* container = level.container;
        if (!container || !stands(container, container->window(), leaving))
            continue;
        if (QWidget* found = nearestIn(container, level.centre, holders, leaving))
            return found;
        if (container == view && canHold(view))
            return view;
    }
    return nullptr;
}

/// Whether the focus has left the place without another control taking it:
/// it is nowhere, or on a holder Qt parked it on (a stack's new page).
bool lost(const Place& place)
{
    const QWidget* current = place.view ? place.view->window()->focusWidget() : nullptr;
    if (!current)
        return true;
    if (!stands(current, current->window()))
        return true;
    if (current == place.widget)
        return false;
    return (current->focusPolicy() & Qt::TabFocus) != Qt::TabFocus;
}

/// Gives the keyboard to `target`, standing in for `place`'s widget. A sheet
/// over the window that comes back to that widget comes back to `target`
/// instead: the widget is on its way out.
void placeOn(const Place& place, QWidget* target)
{
    if (const std::shared_ptr<Place> wayBack = place.wayBack.lock(); wayBack && target != place.widget)
        *wayBack = *note(target->window(), target);
    target->setFocus(Qt::OtherFocusReason);
}

void giveFocus(const Place& place)
{
    if (QWidget* target = standIn(place))
        placeOn(place, target);
}

/// Gives the keyboard to what `content` offers first; a named content without
/// controls holds it itself. A sheet open over the window meanwhile gives it
/// back there.
void enterNow(QWidget* content)
{
    if (QWidget* first = FocusKeeper::firstControl(content))
        FocusKeeper::handTo(first);
    else if (canHold(content))
        FocusKeeper::handTo(content);
}

/// Where the keyboard comes back to in a window when the sheet open over it closes.
QHash<const QWidget*, std::weak_ptr<Place>>& comebacks()
{
    static QHash<const QWidget*, std::weak_ptr<Place>> places;
    return places;
}

/// A window's way back from a sheet, held while work the sheet's answer set off runs.
struct HeldComeback {
    int holds = 0;
    QPointer<QWidget> host;
    std::shared_ptr<Place> asked; ///< the way back the closed sheet asked for meanwhile
    /// The desktop gives the window the keyboard back itself as the sheet
    /// closes: unheard until the window is known to stay.
    std::shared_ptr<Announcement::UnheardWindow> unheard;
};

QHash<const QWidget*, HeldComeback>& heldComebacks()
{
    static QHash<const QWidget*, HeldComeback> held;
    return held;
}

/// The keepers standing now, the innermost last.
QList<FocusKeeper*>& standingKeepers()
{
    static QList<FocusKeeper*> keepers;
    return keepers;
}

/// The control a menu bar last took the keyboard from.
QPointer<QWidget>& beforeMenuBar()
{
    static QPointer<QWidget> widget;
    return widget;
}

/// The control that has the keyboard in `window`, looking through a menu bar
/// to the one it took it from.
QWidget* focusedControl(QWidget* window)
{
    QWidget* focused = window->focusWidget();
    if (qobject_cast<QMenuBar*>(focused)) {
        QWidget* before = beforeMenuBar();
        return before && before->window() == window ? before : nullptr;
    }
    return focused;
}

/// The control `content` takes the keyboard on once it shows (it may be a
/// stack's page not shown yet): its first enabled control Tab reaches, or,
/// without one, the content itself when it can hold the keyboard, named.
QWidget* entryControl(QWidget* content)
{
    if (ScreenOrder::isTabStop(content) && content->isEnabled())
        return content;
    for (QWidget* w : ScreenOrder::tabStops(content, true)) {
        if (w->isEnabled())
            return w;
    }
    const bool holds = (content->focusPolicy() & Qt::TabFocus) != Qt::TabFocus && !content->accessibleName().isEmpty();
    return holds ? content : nullptr;
}

} // namespace

/// Lifts the focus from the noted widget as it goes out of sight, before Qt
/// hands it on: a hidden widget, or one whose ancestor is hidden or taken
/// away, is told so first.
class FocusKeeper::Lift : public QObject {
public:
    /// `successor`: the control to hand the keyboard to instead, once known.
    Lift(QWidget* focused, std::function<QWidget*()> successor)
        : m_focused(focused)
        , m_successor(std::move(successor))
    {
        focused->installEventFilter(this);
    }
    ~Lift() override
    {
        if (m_focused)
            m_focused->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_focused && event->type() == QEvent::Hide && m_focused->window()->focusWidget() == m_focused)
            takeOff(m_focused, m_successor());
        return false;
    }

private:
    QPointer<QWidget> m_focused;
    std::function<QWidget*()> m_successor;
};

void FocusKeeper::takeOff(QWidget* focused, QWidget* successor)
{
    // Straight to the control that comes in its place (a new screen's first,
    // not shown yet but about to be): one move, the one a reader hears. A
    // widget hidden itself (a stack's next page, holding the keyboard while
    // it has no controls) takes it only once shown, and Qt would hand it on
    // meanwhile: lifted quietly, it is entered once it shows.
    if (successor && successor != focused && !focused->isAncestorOf(successor)
        && successor->window() == focused->window() && !explicitlyHidden(successor))
        successor->setFocus(Qt::OtherFocusReason);
    else
        clearQuietly(focused);
}

FocusKeeper::FocusKeeper(QWidget* view)
{
    standingKeepers().append(this);
    if (!view)
        return;
    QWidget* focused = view->window()->focusWidget();
    // A menu bar the keyboard is in (a command run from its menu) holds it
    // for the control it took it from.
    if (qobject_cast<QMenuBar*>(focused)) {
        m_fromMenuBar = true;
        focused = focusedControl(view->window());
    }
    m_unfocused = !focused && !m_fromMenuBar;
    if (focused == view && canHold(view)) {
        // Held by the view while it had no controls: they come now.
        m_place = std::make_shared<Place>();
        m_place->view = view;
        m_place->held = true;
        return;
    }
    if (!focused || !view->isAncestorOf(focused))
        return;
    m_place = note(view, focused);
    m_lift = std::make_unique<Lift>(focused, [this] { return m_entry ? entryControl(m_entry) : nullptr; });
    // A sheet over the window gives the keyboard back to this control when it
    // closes, or the window manager does; the keeper places it anew (the view
    // is being built again): that comeback is not heard, where it lands is.
    const auto comeback = comebacks().value(view->window()).lock();
    if (comeback && comeback->widget == focused) {
        m_unheard = std::make_unique<Announcement::Unheard>(focused);
        m_place->wayBack = comeback;
    }
}

FocusKeeper::~FocusKeeper()
{
    standingKeepers().removeOne(this);
    m_lift.reset();
    placeKeyboard();
    // Heard now where the keyboard came back to it and stays.
    m_unheard.reset();
}

void FocusKeeper::placeKeyboard()
{
    if (m_entry) {
        if (!m_place && !m_unfocused)
            return; // the keyboard is elsewhere in the window: it stays there
        QWidget* content = m_entry;
        // Content a layout has yet to show is entered once it stands.
        if (!content->isVisible() || awaitsShow(content)) {
            QMetaObject::invokeMethod(
                content, [content] { enterNow(content); }, Qt::QueuedConnection);
        } else {
            enterNow(content);
        }
        return;
    }
    // The menu bar gives the keyboard back itself once its menus close.
    if (m_fromMenuBar || !m_place || !lost(*m_place))
        return;
    QWidget* view = m_place->view;
    if (view && awaitsShow(view)) {
        QMetaObject::invokeMethod(
            view,
            [place = m_place] {
                if (lost(*place))
                    giveFocus(*place);
            },
            Qt::QueuedConnection);
    } else {
        giveFocus(*m_place);
    }
}

QWidget* FocusKeeper::noted() const
{
    return m_place ? m_place->widget.data() : nullptr;
}

bool FocusKeeper::keeping(const QWidget* focused)
{
    return keeperOf(focused) != nullptr;
}

FocusKeeper* FocusKeeper::keeperOf(const QWidget* focused)
{
    if (!focused)
        return nullptr;
    for (FocusKeeper* keeper : standingKeepers()) {
        if (keeper->noted() == focused)
            return keeper;
    }
    return nullptr;
}

void FocusKeeper::handOver(QWidget* leaving, QWidget* successor)
{
    if (!m_place || !m_place->widget || !leaving || !leaving->isAncestorOf(m_place->widget)
        || m_place->widget->window()->focusWidget() != m_place->widget)
        return;
    QWidget* target = successor ? counterpartIn(successor, m_place->widget, leaving) : nullptr;
    if (!target) {
        m_place->leaving = leaving;
        target = standIn(*m_place);
        m_place->leaving = nullptr;
    }
    if (target)
        placeOn(*m_place, target);
}

void FocusKeeper::clearQuietly(QWidget* widget)
{
    // Qt tells a control it clears as focused once more.
    const Announcement::Hush hush;
    widget->clearFocus();
}

void FocusKeeper::lift()
{
    QWidget* focused = m_place ? m_place->widget.data() : nullptr;
    if (focused && focused->window()->focusWidget() == focused)
        clearQuietly(focused);
}

QWidget* FocusKeeper::firstControl(QWidget* content)
{
    if (!content)
        return nullptr;
    const auto takes = [content](QWidget* w) { return w->isEnabled() && stands(w, content); };
    if (ScreenOrder::isTabStop(content) && takes(content))
        return content;
    // In the order Tab follows: as the content shows.
    for (QWidget* w : ScreenOrder::tabStops(content, true)) {
        if (takes(w))
            return w;
    }
    return nullptr;
}

namespace {

/// Whether the member closed `sheet` from within it: the keyboard was in it,
/// or in a window over it (its question whether to discard), or, as they
/// went, in no window at all. Not where the member had gone to another
/// window meanwhile (a save that ended while they worked there).
bool closedFromWithin(const QWidget* sheet)
{
    const QWidget* active = QApplication::activeWindow();
    for (const QWidget* w = active; w; w = w->parentWidget()) {
        if (w == sheet)
            return true;
    }
    return !active;
}

/// The app's windows showing beside `host`: neither one it lies in or over,
/// nor one over it.
QList<QWidget*> windowsBeside(const QWidget* host)
{
    QList<QWidget*> beside;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        bool related = false;
        for (const QWidget* w = window; w && !related; w = w->parentWidget())
            related = w == host;
        for (const QWidget* w = host; w && !related; w = w->parentWidget())
            related = w == window;
        if (window->isVisible() && !related)
            beside << window;
    }
    return beside;
}

} // namespace

void FocusKeeper::returnFocusAfter(QDialog* sheet)
{
    QWidget* parent = sheet ? sheet->parentWidget() : nullptr;
    if (!parent)
        return;
    QWidget* host = parent->window();
    QWidget* focused = focusedControl(host);
    // An empty place gives nothing back, unless something is handed to meanwhile.
    auto place = focused && focused != host ? note(host, focused) : std::make_shared<Place>();
    comebacks().insert(host, place);
    // Once: a sheet kept to be opened again makes its own way back each time.
    QObject::connect(
        sheet, &QDialog::finished, host,
        [host, place, sheet] {
            // Closed by the member from within, the keyboard goes back to
            // `host`, also where the window system hands it to another
            // window as the sheet goes; that is not heard on the way.
            const bool fromWithin = closedFromWithin(sheet);
            const QList<QWidget*> beside = fromWithin ? windowsBeside(host) : QList<QWidget*>();
            QPointer<SettlingWayBack> settling = beside.isEmpty() ? nullptr : new SettlingWayBack(host, beside);
            // Once the sheet has left the screen and what closing it set off has run.
            QMetaObject::invokeMethod(
                host,
                [host, place, fromWithin, settling] {
                    comeBack(host, place, fromWithin);
                    if (settling)
                        settling->wayBackRan();
                },
                Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

void FocusKeeper::comeBack(QWidget* host, const std::shared_ptr<Place>& place, bool closedFromWithin)
{
    if (const auto held = heldComebacks().find(host); held != heldComebacks().end()) {
        // Taken once the work holding it has ended; meanwhile the window keeps
        // the place, which what hands the keyboard on (handTo) may move.
        held->asked = place;
        return;
    }
    if (comebacks().value(host).lock() == place)
        comebacks().remove(host);
    const QWidget* modal = QApplication::activeModalWidget();
    if (!host->isVisible() || (modal && modal != host))
        return; // another sheet has the keyboard now
    // The keyboard stays in a window the member went to while the sheet was open.
    const QWidget* active = QApplication::activeWindow();
    if (closedFromWithin || !active || active == host || !active->isVisible()) {
        host->activateWindow();
        // The window manager may have handed the keyboard to the host while
        // the closing window still blocked it; Qt then drops that activation,
        // and no other comes since the keyboard already is there: no control
        // would take focus, nor Tab move it. Or it has handed it to another
        // window as the sheet the member closed went. Take the host as active
        // meanwhile; the window system's next word sets it right if it
        // differs. The closed window may still count as focused till then,
        // or the host's own window already may, with no widget window made
        // active for it.
        const QWindow* focusWindow = QGuiApplication::focusWindow();
        if (closedFromWithin || !focusWindow || !focusWindow->isVisible() || focusWindow == host->windowHandle())
            QApplication::setActiveWindow(host);
    }
    giveFocus(*place);
}

QWidget* FocusKeeper::comebackIn(QWidget* window)
{
    const auto comeback = comebacks().value(window).lock();
    return comeback ? comeback->widget.data() : nullptr;
}

std::shared_ptr<void> FocusKeeper::holdComeback(QWidget* window)
{
    if (!window)
        return nullptr;
    QWidget* host = window->window();
    HeldComeback& held = heldComebacks()[host];
    held.host = host;
    if (held.holds++ == 0)
        held.unheard = std::make_shared<Announcement::UnheardWindow>(host);
    return std::shared_ptr<void>(nullptr, [key = static_cast<const QWidget*>(host)](void*) {
        const auto found = heldComebacks().find(key);
        if (found == heldComebacks().end() || --found->holds > 0)
            return;
        HeldComeback released = heldComebacks().take(key);
        // The member may have gone to another window while the work ran.
        if (released.host && released.asked)
            comeBack(released.host, released.asked, false);
        // Heard now, where the keyboard came back to and stays.
        released.unheard.reset();
    });
}

namespace {

/// Holds a window's way back until the sheet an action opened over it has
/// the keyboard, or has gone: a sheet kept to be opened again is hidden,
/// never deleted.
class SheetComing : public QObject {
public:
    SheetComing(QWidget* sheet, std::shared_ptr<void> hold)
        : QObject(sheet)
        , m_sheet(sheet)
        , m_hold(std::move(hold))
    {
        sheet->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &SheetComing::check);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &SheetComing::check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_sheet && (event->type() == QEvent::Hide || event->type() == QEvent::WindowActivate))
            release();
        return false;
    }

private:
    void check()
    {
        if (QApplication::activeWindow() == m_sheet)
            release();
    }
    void release()
    {
        m_sheet->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
        disconnect(qGuiApp, nullptr, this, nullptr);
        m_hold.reset();
        deleteLater();
    }

    QWidget* m_sheet;
    std::shared_ptr<void> m_hold;
};

} // namespace

void FocusKeeper::holdComebackThroughLead(QWidget* window)
{
    if (!window)
        return;
    QPointer<QWidget> host = window->window();
    std::shared_ptr<void> hold = holdComeback(host);
    Announcement::afterPendingWork(host, [host, hold] {
        // A sheet the action opened over the window, not yet given the
        // keyboard: the way back waits for it, so that the window under it is
        // not heard on the way.
        QWidget* sheet = QApplication::activeModalWidget();
        const bool sheetComing = host && sheet && sheet != host && sheet->isVisible() && sheet->parentWidget()
            && sheet->parentWidget()->window() == host && QApplication::activeWindow() != sheet;
        if (sheetComing)
            new SheetComing(sheet, hold);
    });
}

void FocusKeeper::handTo(QWidget* target)
{
    if (!target)
        return;
    QWidget* window = target->window();
    if (const auto comeback = comebacks().value(window).lock()) {
        *comeback = *note(window, target);
        // The sheet gives it there when it closes; meanwhile the window only
        // keeps the place it picks up from. Up to the moment the sheet takes
        // the keyboard, on its way up, the window still has it: a move now
        // would be heard before the sheet's own first control.
        if (window->isActiveWindow()) {
            const Announcement::Hush hush;
            target->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

namespace {

/// A menu closing gives the keyboard back to the control it came from, then
/// runs the command chosen, which most often takes the keyboard on (a sheet,
/// another screen): that way back is heard only where the keyboard stays
/// once the command has run.
class MenuReturns : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            auto* widget = static_cast<QWidget*>(watched);
            if ((reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason) && !qobject_cast<QMenu*>(widget)
                && !qobject_cast<QMenuBar*>(widget) && !QApplication::activePopupWidget()) {
                auto unheard = std::make_shared<Announcement::Unheard>(widget);
                Announcement::afterPendingWork(widget, [unheard]() mutable { unheard.reset(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void FocusKeeper::followMenuBars()
{
    static bool following = false;
    if (following)
        return;
    following = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        if (qobject_cast<QMenuBar*>(now) && old && !qobject_cast<QMenuBar*>(old))
            beforeMenuBar() = old;
    });
    auto* returns = new MenuReturns;
    returns->setParent(qApp);
    qApp->installEventFilter(returns);
}

} // namespace pennafor
