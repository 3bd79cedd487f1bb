#pragma once

namespace pennafor {

/// Counted texts are written with Qt's "%n" ("%n events"); the English forms
/// for one ("1 event") come from the app's English translation, which this
/// installs on the running application. Call once, after the application
/// object exists.
void installPluralForms();

} // namespace pennafor
