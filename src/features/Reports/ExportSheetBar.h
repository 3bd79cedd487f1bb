#pragma once

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace pennafor {

/// What the export sheets' foot adds.
struct ExportSheetBar {
    QWidget* busy = nullptr;
    QLabel* busyText = nullptr;
    QPushButton* exportButton = nullptr;
};

/// Ends an export sheet: a divider, then a bar with a busy spinner and
/// `busyText` at the leading end, Cancel (Escape) and the default "Export…"
/// button at the trailing end.
ExportSheetBar addExportSheetBar(QDialog* sheet, QVBoxLayout* outer, const QString& busyText);

} // namespace pennafor
