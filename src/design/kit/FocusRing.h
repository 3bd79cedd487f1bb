#pragma once

#include "design/theme/ThemeColor.h"

#include <QRectF>

#include <optional>

class QPainter;
class QStyleOption;
class QWidget;

namespace pennafor {

/// The ring a custom-drawn control shows while it has keyboard focus: the
/// accent colour, two wide, inside the control's shape. Like the desktop's own
/// controls, it shows only for focus that came from the keyboard.
namespace FocusRing {

/// How wide the ring is.
inline constexpr qreal kWidth = 2;

/// The room a control that shows a picture (a photo) keeps round it: the ring
/// falls there, on the ground, where it reads whatever the picture shows.
inline constexpr int kPictureRoom = 3;

/// Whether `widget` shows its ring now.
bool shows(const QWidget* widget);
/// Whether the item or control a style option describes shows its ring now.
bool shows(const QStyleOption& option);
/// Strokes the ring inside `shape` with corners of `radius`, in the accent
/// colour unless a control that already outlines in the accent asks for another.
void paint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget,
    const std::optional<ThemeColor>& colour = std::nullopt);

/// Fills `shape` with the focus tint, edged top and bottom by the ring's
/// width in the accent: how a row shows keyboard focus where its texts run
/// to its ends, where the ring's sides would cross them.
void paintTint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget);

} // namespace FocusRing

} // namespace pennafor
