#pragma once

#include <QRect>

class QWidget;

namespace pennafor::KeyboardInView {

/// Scrolls each scroll area holding `widget`, innermost first, so that
/// `part` of it (in its coordinates; the whole widget when empty) shows,
/// from its top where it is taller than the view.
void scrollIntoView(QWidget* widget, const QRect& part = {});

/// The part of `widget` in sight inside its window: its rectangle clipped by
/// every widget holding it, in its own coordinates; empty when none shows.
QRect shownPart(const QWidget* widget);

/// From now on the control holding the keyboard stays in view, wherever a
/// scroll area holds it: one taking the keyboard other than by a click (a
/// keeper placing it, a sheet giving it back) is scrolled into view once
/// what is under way has been laid out, and one that moves out of view
/// while it holds the keyboard (its card laid out further down after a
/// save) is followed. One moved out of view by the user's own scrolling is
/// left where it is. Once per application.
void install();

} // namespace pennafor::KeyboardInView
