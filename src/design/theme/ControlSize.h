#pragma once

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace pennafor {

/// The desktop's control sizes: a control's title, symbol and padding grow
/// from small through regular to large.
enum class ControlSize { Small, Regular, Large };

/// Gives a button the small control size: its title and symbol at 11 pixels, so
/// it sits beside small texts without towering over them. A button that draws
/// itself (a prominent button) also tightens its padding to match.
void setSmallControlSize(QAbstractButton* button);

/// Gives a button the large control size, for the one action a screen leads
/// to: a taller face with more room around its title, which keeps the regular
/// size as on the desktop, and a 13-pixel symbol.
void setLargeControlSize(QAbstractButton* button);

/// Gives a text field the small control size: its text and placeholder at 11
/// pixels, the field as low as that text needs.
void setSmallControlSize(QLineEdit* field);

/// The size `control` was given; regular unless it was given another.
ControlSize controlSize(const QWidget* control);

/// Whether `control` was given the small control size.
bool hasSmallControlSize(const QWidget* control);

} // namespace pennafor
