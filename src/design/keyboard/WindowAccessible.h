#pragma once

namespace pennafor::WindowAccessible {

/// Makes a plain widget shown as a window of its own (the converter, group
/// management, the tray panel) read as a window, or as a dialog when it is
/// one, rather than as an empty filler; as a part of another window it reads
/// as before.
void install();

} // namespace pennafor::WindowAccessible
