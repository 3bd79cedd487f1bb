#pragma once

#include <QString>

class QWidget;

namespace pennafor {

/// Makes a widget that paints a short text of its own (a pill, a badge) read
/// as static text of that text, as a label does, rather than as an empty
/// filler. Call it again when the text changes.
void readAsStaticText(QWidget* widget, const QString& text);

/// Makes a label that shows only punctuation between its neighbours (a dot
/// between two links) read as a separator without words, rather than as text
/// a reader speaks aloud.
void readAsSeparator(QWidget* widget);

} // namespace pennafor
