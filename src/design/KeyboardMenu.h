#pragma once

class QToolButton;

namespace pennafor {

/// The button's menu, opened from the keyboard, starts on its first item, as
/// the desktop's menus do: a screen reader announces it and the arrows move
/// on from it. Opened with the mouse it starts on none. Set once the button
/// has its menu.
void startMenuOnFirstItemFromKeyboard(QToolButton* button);

} // namespace pennafor
