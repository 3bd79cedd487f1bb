#pragma once

#include "features/Events/EventsSheets.h"

namespace pennafor {

class Navigator;
class Session;

/// Puts the real inspector column and calendar sheet into the events
/// screen's factory.
void installInspectorAndCalendar(EventsSheets& sheets, Session& session, Navigator* navigator);

} // namespace pennafor
