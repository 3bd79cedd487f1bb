#pragma once

#include <functional>

class QAccessibleEvent;
class QObject;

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

/// Runs `work` once what is under way has run: after the events posted so
/// far and those they post in turn (a view built again after a pick, the
/// keyboard handed to the control standing in its place), unless `context`
/// is gone by then. What is announced there is what stands at the end.
void afterPendingWork(QObject* context, std::function<void()> work);

} // namespace pennafor::Announcement
