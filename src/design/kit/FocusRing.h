#pragma once

#include "design/theme/ThemeColor.h"

#include <QRectF>

#include <optional>

class QImage;
class QPainter;
class QPalette;
class QStyleOption;
class QWidget;

namespace pennafor {

/// The ring a custom-drawn control shows while it has keyboard focus: the
/// accent colour, two wide, inside the control's shape. Like the desktop's own
/// controls, it shows only for focus that came from the keyboard.
namespace FocusRing {

/// How wide the ring is.
inline constexpr qreal kWidth = 2;

/// The corners of the ring round a control or a row of a list, and of the
/// pointer's wash under it: one shape for both.
inline constexpr qreal kRadius = 4;

/// The room a filled control (a check box's mark, a switch's track, a chosen
/// segment) keeps round its fill for the ring: the ring's width and a pixel
/// of the ground between, so the ring never lies against a fill of its own colour.
inline constexpr int kRoomOffFill = int(kWidth) + 1;

/// Whether `widget` shows its ring now.
bool shows(const QWidget* widget);
/// Whether the item or control a style option describes shows its ring now.
bool shows(const QStyleOption& option);
/// Strokes the ring inside `shape` with corners of `radius`, in the accent
/// colour unless a control that already outlines in the accent asks for another.
void paint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget,
    const std::optional<ThemeColor>& colour = std::nullopt);

/// The ring's colour over `ground`, the fill it is drawn on: the accent where it
/// keeps 3:1 against that fill and the control is not outlined in the accent
/// already; otherwise the ink that reads on the fill (white or the deep ink),
/// as a prominent button's title does.
QColor inkOver(const QPalette& palette, const QColor& ground, bool outlinedInAccent = false);
/// The same, resolved when painted over the fill `ground` resolves to.
ThemeColor over(ThemeColor ground, bool outlinedInAccent = false);
/// The ring's colour on a picture's own edge: as over a fill of the picture's
/// mean colour, since a photo may be of the accent's own colour.
ThemeColor overPicture(const QImage& picture);

/// Fills `shape` with the focus tint, edged top and bottom by the ring's
/// width in the accent: how a row shows keyboard focus where its texts run
/// to its ends, where the ring's sides would cross them.
void paintTint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget);

} // namespace FocusRing

} // namespace pennafor
