#pragma once

class QFormLayout;
class QVBoxLayout;
class QWidget;

namespace pennafor {

/// The editor sheets' column: a form that scrolls vertically above a divider.
namespace EditorSheetFrame {

struct Frame {
    QVBoxLayout* outer = nullptr; ///< the sheet's column; the caller adds its button bar last
    QWidget* host = nullptr; ///< parent of the form's fields
    QFormLayout* form = nullptr;
};

/// Lays `sheet` out; its rows keep their height when the form is short.
Frame build(QWidget& sheet);

} // namespace EditorSheetFrame
} // namespace pennafor
