#pragma once

#include <QString>

namespace pennafor {

/// The localised text for a key that is not itself English ("unit.g", "pcs").
/// Looked up in the application's string tables under `context`; where no
/// translation is installed, the English default from the built-in table.
QString keyedText(const char* context, const char* key);

} // namespace pennafor
