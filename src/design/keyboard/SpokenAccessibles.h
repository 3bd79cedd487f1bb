#pragma once

namespace pennafor::SpokenAccessibles {

/// Makes the widgets Qt reads out through interfaces of its own, labels and
/// message boxes, read their texts as spoken text: a member's name they draw
/// isolated reads without the marks. A field's own buttons (its clear button)
/// read by what they do. Call once the application object exists
/// (Qt asks the factories installed last first), before any window is made;
/// the app's start and every widget test's start call it, so both read alike.
void install();

} // namespace pennafor::SpokenAccessibles
