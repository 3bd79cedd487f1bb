#pragma once

#include "design/keyboard/Announcement.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QDialog;

namespace pennafor {

/// Keeps the keyboard in place while a view deletes and rebuilds its widgets.
///
/// Made before the first old widget is hidden or taken away: when the focus
/// lies inside `view`, it notes where, and lifts it once the widget goes out
/// of sight, since Qt hands a hidden widget's focus to whatever comes next in
/// the window (the sidebar, as often as not). When the keeper goes, once the
/// new widgets stand, a focus so lost goes to the one standing in the old
/// one's place: the old widget itself if it stayed; else the widget of the
/// same object name at the same position among those of that name; else the
/// control nearest to where it stood, in its own container first and then
/// ever wider. A named view left without controls for now (waiting for an
/// answer) holds the keyboard itself, and hands it to its first control once
/// it has one. Widgets a layout has yet to show are waited for.
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* view);
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

    /// Whether the focus was inside the view when the keeper was made.
    bool keeps() const { return m_place != nullptr; }

    /// Whether a keeper standing now noted `focused` as the control it
    /// places again once it goes: whatever takes `focused` away may then
    /// lift the keyboard quietly and leave the placing to that keeper.
    static bool keeping(const QWidget* focused);

    /// The new widgets stand beside `leaving`, which goes next: a focus still
    /// inside it moves now to the one standing in its place outside it, so
    /// that the keyboard moves once, straight there, rather than being lifted
    /// (which a screen reader hears as a move too) and set again.
    ///
    /// With `successor`, the widget built anew for the record `leaving`
    /// showed (a list's row of the same id, wherever the list now puts it):
    /// the focus goes to the same control in it, the one of the same name at
    /// the same place among those of that name, else to its first control.
    /// Never by position in the list: a record that changed and moved keeps
    /// the keyboard.
    void handOver(QWidget* leaving, QWidget* successor = nullptr);

    /// The view moved on to other content (a step of a sheet, a screen): the
    /// keyboard that was inside the view, or nowhere in its window, goes to
    /// `content` when the keeper goes, rather than to the control standing
    /// where it was. It goes to the first control Tab reaches in `content`
    /// (`content` itself when it takes focus), or to `content` as a named
    /// holder while it has none. Null: back to the stand-in. Set before the
    /// old content goes out of sight (`content` may still be hidden, a stack's
    /// next page), the keyboard moves straight from the old control to that
    /// one as the old goes, and a screen reader hears that move alone.
    void enter(QWidget* content) { m_entry = content; }
    /// Takes the keyboard off the noted control now, before the content it is
    /// in is swapped: a stacked widget would otherwise hand it to whatever
    /// comes first on the incoming page (a toolbar's group picker, say) on the
    /// way to the entry. Nothing is announced: the control that takes the
    /// keyboard next is.
    void lift();

    /// Takes the keyboard off `widget` without a word to assistive technology:
    /// a control on its way out is no place to send a screen reader. The
    /// control that takes the keyboard next is announced as usual.
    static void clearQuietly(QWidget* widget);

    /// The first enabled control Tab reaches inside `content`, in the order
    /// the content shows, in sight or waiting for its layout to show it;
    /// `content` itself when it takes focus.
    static QWidget* firstControl(QWidget* content);

    /// When `sheet` (a sheet or dialog about to open) closes, its parent's
    /// window is made active again and the control that has the focus there
    /// now gets it back, or the one standing in its place (a keeper that
    /// builds the page anew under the sheet moves the way back to it). Closed
    /// by the member from within, it comes back there once, also where the
    /// window system hands the keyboard to another window of the app first;
    /// where the member had gone to another window while it was open, the
    /// keyboard stays there.
    static void returnFocusAfter(QDialog* sheet);
    /// The control the keyboard comes back to in `window` when the sheet open
    /// over it closes; null while no sheet is open, or when it comes back to none.
    static QWidget* comebackIn(QWidget* window);
    /// While the returned hold lives, the keyboard's way back into `window`
    /// from the sheet over it waits: work that the sheet's answer set off (a
    /// file being written) decides whether `window` stays. As the last hold
    /// goes, the keyboard comes back as it would have, to the control it comes
    /// back to by then, where `window` still shows; into a window closed
    /// meanwhile it does not go at all, and nothing of it is heard, also
    /// where the desktop hands the window the keyboard back itself.
    static std::shared_ptr<void> holdComeback(QWidget* window);
    /// The sheet over `window` closes after an action that leads elsewhere
    /// (a search result shown in Events, a day exported): the keyboard's way
    /// back into `window` waits (`holdComeback`) until what the action set off
    /// has run, and where a sheet came up over `window` meanwhile, until that
    /// sheet has the keyboard or has gone. A screen the action leads to holds
    /// it longer itself while it finds where the keyboard goes. Made before
    /// the action runs.
    static void holdComebackThroughLead(QWidget* window);

    /// Gives the keyboard to `target`, something the user's action opened
    /// (the row a search result leads to). While a sheet is open over its
    /// window, `target` is where it comes back to when the sheet closes, and
    /// nothing is heard of it before then, also while the sheet is on its
    /// way up, not yet given the keyboard.
    static void handTo(QWidget* target);

    /// From now on, notes the control a menu bar takes the keyboard from, so
    /// that a sheet opened from one of its menus gives the keyboard back to
    /// that control rather than to the menu bar (which passes it on to the
    /// window's first control at the next Tab). And a menu closing gives the
    /// keyboard back unheard: it is told only where it stays once the command
    /// chosen has run (a sheet it opened, a screen it moved to is heard instead).
    static void followMenuBars();

    /// Where the focus stood: the widget, its name and position among those
    /// of that name, and its centre in each of its containers.
    struct Place {
        struct Level {
            QPointer<QWidget> container;
            QPoint centre;
        };
        QPointer<QWidget> view;
        QPointer<QWidget> widget;
        QString name;
        qsizetype index = -1;
        QList<Level> levels; ///< its parent first, out to its window
        bool shown = false; ///< it was on screen, so its centres mean something
        bool held = false; ///< the view itself held the keyboard, having no controls
        QPointer<QWidget> leaving; ///< widgets inside it count as gone already
        /// The way back from the sheet over the window, where it leads to this
        /// place's widget: it follows the keyboard to the control built in
        /// that widget's place.
        std::weak_ptr<Place> wayBack;
    };

private:
    class Lift;
    /// Takes the keyboard off `focused`, which goes out of sight: to
    /// `successor` when there is one, else to nothing, quietly.
    static void takeOff(QWidget* focused, QWidget* successor);

    /// The control that had the keyboard when the keeper was made, if it was inside the view.
    QWidget* noted() const;
    /// The standing keeper that noted `focused`, if one did.
    static FocusKeeper* keeperOf(const QWidget* focused);
    /// Places the keyboard as the keeper goes.
    void placeKeyboard();
    /// Gives the keyboard back to `host` at `place` as the sheet over it has
    /// closed. `closedFromWithin`: the member closed it from the sheet itself,
    /// so a window the window system made active meanwhile is not theirs.
    static void comeBack(QWidget* host, const std::shared_ptr<Place>& place, bool closedFromWithin);

    std::shared_ptr<Place> m_place;
    std::unique_ptr<Lift> m_lift;
    QPointer<QWidget> m_entry;
    bool m_unfocused = false; ///< nothing in the view's window had the keyboard
    bool m_fromMenuBar = false; ///< a menu bar had it, for the noted control
    /// The noted control while a sheet over the window gives the keyboard
    /// back to it: that comeback is unheard while the keeper stands.
    std::unique_ptr<Announcement::Unheard> m_unheard;
};

} // namespace pennafor
