#pragma once

#include <QString>

namespace pennafor::AppLog {

/// The format of every log line: time, the app's subsystem (its bundle
/// identifier), the line's category ("api", "session", ...), level and text.
QString messagePattern();

/// Writes the app's log lines in that format. A QT_MESSAGE_PATTERN set in the
/// environment still wins, as Qt arranges.
void install();

} // namespace pennafor::AppLog
