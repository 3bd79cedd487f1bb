#pragma once

class QWidget;

namespace pennafor {

/// Hides `widget`, and whatever it holds, from assistive technology: a picture
/// that only repeats what the text beside it says (a tag's glyph, a brand
/// mark inside a labelled button, a chart whose tile carries the figures) or
/// a motion shown while something works. Its interface reports it invisible
/// and without children, so the desktop's accessibility bus shows neither it
/// nor anything in it, wherever the widget stands.
void hideFromAccessibility(QWidget* widget);

/// Whether `widget` was hidden from assistive technology.
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace pennafor
