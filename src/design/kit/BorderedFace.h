#pragma once

#include "design/theme/ControlSize.h"

#include <QPainterPath>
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
void paint(QPainter& painter, const QRect& rect, const State& state, const QPalette& palette, qreal radius);

/// The corners of a button of `size`, bordered or bordered prominent: side by
/// side, the two styles of one control size share one bezel shape.
qreal radius(ControlSize size);
/// Gives `control` corners of `radius` wherever its bordered face is drawn
/// (the login's provider buttons are rounder than the desktop's).
void setRadius(QWidget* control, qreal radius);
/// The corners `control` was given; its control size's unless it was given others.
qreal radius(const QWidget* control);

/// The outer bounds of a face filling `rect` with corners of `radius`, its
/// edge included: what a filled (prominent) button fills, so that it stands
/// in the same shape as a bordered one beside it.
QPainterPath bezel(const QRect& rect, qreal radius);

/// The colour of the title and symbol on a bordered face: the palette's
/// button text, and its own grey for one while it cannot be used, as the
/// style gives every bordered button's title.
QColor title(const QPalette& palette, bool enabled);

/// Rings a control with a bordered face (a button, chip, menu or pop-up
/// picker) or a field for keyboard focus, all of them one way: just inside
/// its edge, which still shows, its corners following the control's. In the
/// accent where that stands 3:1 off the face; on a toggle that is `on`,
/// whose edge is the accent already, in the ink that reads on its tint.
void paintFocus(QPainter& painter, const QRect& rect, qreal radius, const QPalette& palette, bool on = false);

} // namespace BorderedFace

} // namespace pennafor
