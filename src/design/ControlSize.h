#pragma once

class QPushButton;
class QWidget;

namespace pennafor {

/// Gives a push button the small control size: its title and symbol at 11
/// pixels, so it sits beside small texts without towering over them. A button
/// that draws itself (a prominent button) also tightens its padding to match.
void setSmallControlSize(QPushButton* button);

/// Whether `button` was given the small control size.
bool hasSmallControlSize(const QWidget* button);

} // namespace pennafor
