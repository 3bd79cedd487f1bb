#pragma once

class QDialog;

namespace pennafor {

/// Opens a sheet, dialog or message box over its parent's window: modal to
/// that window and deleted once it closes. When it closes, that window is
/// active again and the control that had the keyboard when it opened has it
/// back (or the one standing in its place).
void openAsSheet(QDialog* sheet);
/// As openAsSheet, for a sheet kept to be opened again: it stays once it closes.
void openKeptAsSheet(QDialog* sheet);

} // namespace pennafor
