#pragma once

class QWidget;

namespace pennafor {

/// Marks a widget tree as the content of the tray panel (the menu-bar panel);
/// only the tray panel's host sets it. Off everywhere else.
void setMenuBarHosted(QWidget* root, bool hosted);

/// Whether `widget` or one of its ancestors is marked as tray panel content.
bool isMenuBarHosted(const QWidget* widget);

} // namespace pennafor
