#pragma once

#include <QRect>

class QPainter;
class QPalette;
class QWidget;

namespace pennafor {

/// The bordered look: the face and edge the style draws for every bordered
/// control (push buttons, menus, pop-up pickers) and that toggle chips and the
/// login's provider buttons draw too, so that all of them look alike side by
/// side. The face falls faintly from top to bottom inside a hairline edge; the
/// pointer and a press lay the pointer's wash over it. A toggle that is on
/// keeps the shape, its face tinted with the accent inside an accent edge.
/// While it cannot be used the edge fades, and a toggle that is on loses its
/// tint for the neutral fill of a disabled filled control.
namespace BorderedFace {

/// The corners of a bordered control, unless it was given its own.
inline constexpr qreal kRadius = 2;

/// How much of the accent tints the face of a toggle that is on.
inline constexpr float kOnTint = 0.2f;

/// The states the face shows.
struct State {
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
    /// A toggle that is on.
    bool on = false;
    /// The button Return presses: its face and edge lean to the accent.
    bool isDefault = false;
};

/// Paints the face and edge of a control filling `rect` in `state`, with
/// corners of `radius`.
void paint(QPainter& painter, const QRect& rect, const State& state, const QPalette& palette, qreal radius = kRadius);

/// Gives `control` corners of `radius` wherever its bordered face is drawn
/// (the login's provider buttons are rounder than the desktop's).
void setRadius(QWidget* control, qreal radius);
/// The corners `control` was given; `kRadius` unless it was given others.
qreal radius(const QWidget* control);

} // namespace BorderedFace

} // namespace pennafor
