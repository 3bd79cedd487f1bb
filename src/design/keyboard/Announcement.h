#pragma once

#include <functional>

class QAccessibleEvent;
class QObject;
class QWidget;

namespace pennafor::Announcement {

/// Hears, instead of assistive technology, what the app itself announces (a
/// control read again, the item a widget has focused), also where no
/// accessibility bridge is active; a null listener gives them back to Qt.
using Listener = std::function<void(QAccessibleEvent*)>;
void setListener(Listener listener);

/// Whether an announcement would reach anyone: a bridge or a listener, and no `Hush` stands.
bool heard();

/// Tells assistive technology of `event`, or the listener in its stead.
void announce(QAccessibleEvent* event);

/// While one lives, assistive technology is told nothing: neither Qt's own
/// events (a control taking or losing the keyboard) nor the app's
/// announcements. For a move of the keyboard no one is to hear: off a
/// control on its way out, or where a window picks up once a sheet over it
/// closes.
class Hush {
public:
    Hush();
    ~Hush();
    Hush(const Hush&) = delete;
    Hush& operator=(const Hush&) = delete;

private:
    void (*m_told)(QAccessibleEvent*);
};

/// While one lives, the keyboard coming to `control` is not told (a control
/// the keyboard comes back to only on its way to the one built in its place);
/// where it is still there when the last one goes (and no sheet came up over
/// its window meanwhile), it is told then, once.
class Unheard {
public:
    /// `cameAlready`: the keyboard came to `control` just now, as the hold
    /// begins (a focus-in seen before Qt tells of it): told where it stays.
    explicit Unheard(QObject* control, bool cameAlready = false);
    ~Unheard();
    Unheard(const Unheard&) = delete;
    Unheard& operator=(const Unheard&) = delete;

    struct Held; ///< what one holds back, as the sift sees it

private:
    Held* m_held;
};

/// While one lives, nothing is told of `window` becoming active or inactive,
/// nor of the keyboard coming to anything in it: a window the desktop hands
/// the keyboard back to as a panel over it closes, which work set off there
/// may close a moment later (a reader would look for a window already gone).
/// Where the keyboard is in the window, shown and active, when the last one
/// goes, having come there meanwhile, the window and the control are told
/// then, once.
class UnheardWindow {
public:
    explicit UnheardWindow(QWidget* window);
    ~UnheardWindow();
    UnheardWindow(const UnheardWindow&) = delete;
    UnheardWindow& operator=(const UnheardWindow&) = delete;

    struct Held; ///< what one holds back, as the sift sees it

private:
    Held* m_held;
};

/// Whether the keyboard coming to `control` would be heard: an announcement
/// reaches someone, its window shows, and no `Unheard` stands for it, nor an
/// `UnheardWindow` for its window.
bool heardOn(const QObject* control);

/// Hands `event` to assistive technology past every update handler, the one
/// standing included; for a handler passing on what it does not hold back.
void toBridge(QAccessibleEvent* event);

/// From now on every accessibility event of the app passes here on its way to
/// assistive technology, and what would tell a reader nothing is held back
/// (`passes`, `Unheard`). New names and descriptions, and pickers' new current
/// items, are told once what is under way has run: once each, in words other
/// than those last told, and not of widgets gone or out of sight by then. A
/// window that does not show is told neither to become active nor inactive,
/// also where the bridge watches the window system for it itself. Call once
/// the application object exists.
void install();

/// Whether `event` goes on to assistive technology: it tells a reader
/// something (`tells`), and a new name or description of an object is in
/// other words than the last one told of it. A widget given the same words
/// again (a text set anew on each keystroke, a row refreshed by a change
/// elsewhere) tells nothing new. Notes the words it lets pass.
bool passes(const QAccessibleEvent* event);

/// Whether `event` tells a reader anything. A new name or description of a
/// widget out of sight does not: a row built for a list yet to show, a page
/// built behind another, a screen torn down before it showed, a row let go
/// of. A reader reads what a widget says when it comes to it; told before, it
/// would look for an object it has never met, often gone by then. (One that
/// was on screen before is told once it shows again.) Nor does a focus in a
/// window that does not show, such as a picker's closed list, nor a window
/// that does not show becoming active or inactive, nor a state or value of a
/// widget out of sight changing (a picker on a pane behind another).
bool tells(const QAccessibleEvent* event);

/// Runs `work` once what is under way has run: after the events posted so
/// far and those they post in turn (a view built again after a pick, the
/// keyboard handed to the control standing in its place), unless `context`
/// is gone by then. What is announced there is what stands at the end.
void afterPendingWork(QObject* context, std::function<void()> work);

} // namespace pennafor::Announcement
