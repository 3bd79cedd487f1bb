#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace pennafor {

/// Where the tray panel opens: centred under the tray icon when the icon is in
/// the screen's top half, over it in the bottom half, kept inside `available`.
/// Without icon geometry (StatusNotifierItem hosts, Wayland) the cursor stands
/// for the icon.
QRect panelPlacement(const QSize& panel, const QRect& icon, const QPoint& cursor, const QRect& available);

} // namespace pennafor
