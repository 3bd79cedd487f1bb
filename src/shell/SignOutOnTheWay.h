#pragma once

#include <functional>

class QWidget;

namespace pennafor {

class ShellSession;

/// Signs out from a popover or a menu, which `closing` closes first: the
/// keyboard going back to `left`, the control it opened from, is not told on
/// the way, since the sign-in screen takes the keyboard once the session has
/// ended and `left` goes with its screen. Where `left` stays, it is told then.
void signOutFrom(QWidget* left, ShellSession* session, const std::function<void()>& closing = {});

} // namespace pennafor
