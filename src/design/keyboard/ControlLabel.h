#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace pennafor::ControlLabel {

// Assistive technology takes a control's label from a label beside it (under
// the same parent) whose buddy the control is: a field, slider or button reads
// that label as its name, and a pop-up picker, which reads its current value as
// its name, offers it as its label.

/// Makes `title`, shown beside `control` under the same parent, the control's label.
void attach(QLabel* title, QWidget* control);

/// Gives `control` a label that is never shown, for a title the screen hides:
/// it stays beside the control when the control moves to another parent, and
/// goes with it. Returns the label, whose text may change later.
QLabel* attachHidden(QWidget* control, const QString& text);

/// Changes the text of a label made by `attachHidden`.
void setHiddenText(QLabel* label, const QString& text);

} // namespace pennafor::ControlLabel
