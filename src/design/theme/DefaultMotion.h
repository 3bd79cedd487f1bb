#pragma once

#include <QEasingCurve>

namespace pennafor::DefaultMotion {

/// How long the app's own motions take where nothing asks for another: a
/// scroll it makes itself, a row it shows or hides.
inline constexpr int kDurationMs = 350;
/// How they move: easing in and out.
inline constexpr QEasingCurve::Type kCurve = QEasingCurve::InOutQuad;

/// How a motion that answers the user at once moves: quick off the mark and
/// settling softly (a switch's knob, a fade, a highlight coming and going).
inline constexpr QEasingCurve::Type kEaseOut = QEasingCurve::OutCubic;

} // namespace pennafor::DefaultMotion
