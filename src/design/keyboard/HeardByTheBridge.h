#pragma once

#include "design/keyboard/Announcement.h"

namespace pennafor::Announcement {

/// Hears, in the desktop bridge's stead, every accessibility event that goes
/// on to assistive technology once the app has held back what tells a reader
/// nothing (`install`); a null listener gives them back to the bridge. For a
/// test, on a platform without a bridge, to read what a reader would be told.
void setBridgeListener(Listener listener);

} // namespace pennafor::Announcement
