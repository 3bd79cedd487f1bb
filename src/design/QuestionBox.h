#pragma once

#include <QString>

class QMessageBox;

namespace pennafor::QuestionBox {

/// The least width a question box gives its text.
constexpr int kTextWidth = 360;

/// Frames a box that asks before an action: its window is named after the
/// action ("Delete Event"), since the question is the box's own text and a
/// window manager cuts a long title; and the text gets room to be read whole
/// rather than a narrow strip.
void frame(QMessageBox* box, const QString& action);

} // namespace pennafor::QuestionBox
