#pragma once

#include <functional>

class QAccessibleEvent;

namespace pennafor::Announcement {

/// Hears, instead of assistive technology, what the app itself announces (a
/// control read again, the item a widget has focused), also where no
/// accessibility bridge is active; a null listener gives them back to Qt.
using Listener = std::function<void(QAccessibleEvent*)>;
void setListener(Listener listener);

/// Whether an announcement would reach anyone: a bridge or a listener.
bool heard();

/// Tells assistive technology of `event`, or the listener in its stead.
void announce(QAccessibleEvent* event);

} // namespace pennafor::Announcement
