#pragma once

class QPushButton;

namespace pennafor {

/// Gives a push button the small control size: its title and symbol at 11
/// pixels, so it sits beside small texts without towering over them.
void setSmallControlSize(QPushButton* button);

} // namespace pennafor
