#pragma once

#include <QEvent>
#include <QList>

class QWidget;

namespace pennafor {

/// How lists let go of their rows, however many there are, without holding a
/// frame. What is let go of leaves the widget tree at once: no layout, search
/// of children or accessibility tree meets it again. Each widget in it is told
/// at once (an event of `eventType()`), so that it stops listening to what
/// outlives it, such as the session's changes. Then it is deleted a slice per
/// frame, a long list row by row, within the time the pass may spend on rows
/// (PassBudget), which building rows draws on too. Slices wait for a few
/// frames in which the thread mostly rested, so that they lengthen no other
/// work (a screen built anew, its first paint); not for long.
///
/// A widget leaving its window makes Qt walk that window's whole focus chain,
/// thousands of widgets on a long screen: the widgets of one call leave
/// together, once, and so do those of every call made while a `Pass` stands.
/// A keyboard inside what is let go of is never handed down the window one
/// hidden widget at a time: where a standing `FocusKeeper` (the list's
/// owner's) noted the control it is on, it is lifted quietly and that keeper
/// places it once; where none did, the call (or the pass it is part of)
/// places it once itself, on the control standing nearest to where it was.
class LetGo {
public:
    /// While one stands (a pass rebuilding several parts of a screen), the
    /// widgets let go of leave their windows together when the outermost
    /// ends. Until then they wait hidden, out of every layout, in a holder of
    /// their own inside their window. Made after a `FocusKeeper` of the same
    /// pass, so that the keeper meets none of them when it places the
    /// keyboard. A keyboard no keeper noted is placed as the outermost ends,
    /// once, whichever call of the pass let go of it.
    class Pass {
    public:
        Pass();
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
    };

    /// The event every widget let go of receives, once, before any is deleted.
    static QEvent::Type eventType();

    /// Lets go of `widget` and all it holds.
    static void widget(QWidget* widget);
    /// Lets go of each of `widgets` and all they hold.
    static void widgets(const QList<QWidget*>& widgets);

    /// From a widget's handling of the event: its child widgets (a long
    /// list's rows) are deleted one by one, then it, rather than all in one go.
    static void inParts(QWidget* widget);

    /// How many widgets let go of are not deleted yet (a widget deleted in
    /// parts counts once).
    static qsizetype waiting();
    /// Deletes at once every widget still waiting (the application is ending).
    static void deleteAll();
};

} // namespace pennafor
