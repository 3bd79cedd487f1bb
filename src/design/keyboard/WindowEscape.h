#pragma once

class QShortcut;
class QWidget;

namespace pennafor {

/// Escape for the whole of `owner`'s window (an editor's Cancel, a sheet's
/// Back), which yields to an open pop-up: while a picker's list, a popover, a
/// menu or a completion list is open, Escape goes to that pop-up alone and
/// closes it; the window's Escape applies once none is open.
QShortcut* windowEscape(QWidget* owner);

/// From now on, Escape pressed while a pop-up is open goes to that pop-up
/// alone, whatever shortcut of a window below would take it (a button's
/// Escape, a sheet's Cancel). Call once the application object exists;
/// `windowEscape` calls it too.
void letPopupsTakeEscape();

} // namespace pennafor
