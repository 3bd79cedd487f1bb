#pragma once

class QMenu;
class QToolButton;

namespace pennafor {

/// The button's menu, opened from the keyboard, starts on its first item, as
/// the desktop's menus do: a screen reader announces it and the arrows move
/// on from it. Opened with the mouse it starts on none. Set once the button
/// has its menu.
void startMenuOnFirstItemFromKeyboard(QToolButton* button);

/// `menu`, the next time it shows, starts on its first enabled, visible item,
/// as a menu opened from the keyboard does. A menu whose items are all
/// disabled shows with none active, and a reader is told of its first item.
void startOnFirstItem(QMenu* menu);

} // namespace pennafor
