#pragma once

class QHBoxLayout;
class QWidget;

namespace pennafor {

/// Room between the buttons of a sheet's button row.
inline constexpr int kSheetButtonSpacing = 8;

/// The row of buttons at the foot of a sheet: padded 12 on every side, its
/// items `kSheetButtonSpacing` apart. Given a `host`, the row is its layout.
QHBoxLayout* sheetButtonRow(QWidget* host = nullptr);

} // namespace pennafor
