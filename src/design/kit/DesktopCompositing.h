#pragma once

#include <optional>

namespace pennafor {

/// Whether the desktop composes the app's windows, laying a window's
/// see-through pixels over what lies beneath it. Without a compositor those
/// pixels show black, so a window that leaves room around itself for a shadow
/// draws itself opaque instead.
namespace DesktopCompositing {

/// Asked anew at each call: a compositing manager can start or stop while the
/// app runs. On X11 a compositing manager owns the selection
/// "_NET_WM_CM_S<screen>"; Wayland, Windows and macOS always compose, and so does
/// the offscreen platform, which keeps a window's see-through pixels in its picture.
bool active();

/// Answers `answer` from now on instead of asking the desktop; none asks it
/// again. For tests, which cannot start or stop a compositor.
void force(std::optional<bool> answer);

} // namespace DesktopCompositing

} // namespace pennafor
