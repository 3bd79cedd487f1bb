#pragma once

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace pennafor {

/// Gives a button the small control size: its title and symbol at 11 pixels, so
/// it sits beside small texts without towering over them. A button that draws
/// itself (a prominent button) also tightens its padding to match.
void setSmallControlSize(QAbstractButton* button);

/// Gives a text field the small control size: its text and placeholder at 11
/// pixels, the field as low as that text needs.
void setSmallControlSize(QLineEdit* field);

/// Whether `control` was given the small control size.
bool hasSmallControlSize(const QWidget* control);

} // namespace pennafor
