#pragma once

class QWidget;

namespace pennafor {

/// Asks `changed` and every widget above it for its size again, at once:
/// a part shown or hidden inside a widget that stays otherwise reaches the
/// window's layout one event loop pass per level, so a host that lays its
/// page out now would still see the old height. Used where a kept widget
/// grows or shrinks in place.
void askSizeAgainUpwards(QWidget* changed);

} // namespace pennafor
