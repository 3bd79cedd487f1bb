#pragma once

#include <initializer_list>

class QVBoxLayout;
class QWidget;

namespace pennafor {

class GroupedForm;
class TokenLabel;

/// The editor sheets' column: a grouped form that scrolls vertically above a divider.
namespace EditorSheetFrame {

struct Frame {
    QVBoxLayout* outer = nullptr; ///< the sheet's column; the caller adds its button bar last
    GroupedForm* form = nullptr; ///< the caller adds its sections
};

/// Lays `sheet` out; its sections keep their height when the form is short.
Frame build(QWidget& sheet);

/// The editors' "Tags" section: `rows` (the tag field among them), then the
/// hint that asks for a tag, which the caller shows while none is picked.
TokenLabel* addTagsSection(GroupedForm& form, std::initializer_list<QWidget*> rows);

} // namespace EditorSheetFrame
} // namespace pennafor
