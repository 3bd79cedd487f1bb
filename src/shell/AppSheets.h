#pragma once

#include <functional>

namespace pennafor {

class Session;

/// Installs the events screen's sheets as the app has them: the event and
/// transfer editors, the receipt scan (whose settings link calls
/// `openSettings`) and its terms, the inspector and the calendar, all on
/// `session`.
void installAppSheets(Session& session, std::function<void()> openSettings);

} // namespace pennafor
