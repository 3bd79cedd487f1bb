#pragma once

#include "design/kit/FocusRing.h"

#include <QRectF>

class QPainter;
class QPalette;

namespace pennafor {

/// What a control shows under the pointer and while pressed: a faint wash
/// laid over its shape, stronger while pressed, nothing while it cannot be
/// used. Its corners are the focus ring's, so the wash and the ring of one
/// control share one shape. Borderless buttons, picker rows, bordered faces
/// (buttons, menus, chips) and the rows of a list that shows the pointer lay it.
namespace PointerWash {

/// The states the wash shows.
struct State {
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
};

/// Whether `state` shows a wash at all.
bool shows(const State& state);

/// Lays the wash for `state` over `shape`, with corners of `radius` (the
/// ring's unless the shape has corners of its own, as a bordered face does).
void paint(QPainter& painter, const QRectF& shape, const State& state, const QPalette& palette,
    qreal radius = FocusRing::kRadius);

} // namespace PointerWash

} // namespace pennafor
