#pragma once

class QVBoxLayout;
class QWidget;

namespace pennafor {

class GroupedForm;

/// The editor sheets' column: a grouped form that scrolls vertically above a divider.
namespace EditorSheetFrame {

struct Frame {
    QVBoxLayout* outer = nullptr; ///< the sheet's column; the caller adds its button bar last
    GroupedForm* form = nullptr; ///< the caller adds its sections
};

/// Lays `sheet` out; its sections keep their height when the form is short.
Frame build(QWidget& sheet);

} // namespace EditorSheetFrame
} // namespace pennafor
