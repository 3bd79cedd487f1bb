#pragma once

#include "design/kit/Popover.h"
#include "features/Inventory/TagIconPickerContent.h"

#include <optional>

class QLineEdit;
class QListWidget;

namespace pennafor {

/// The searchable icon chooser, 280 by 400, shown as a popover beside the
/// editor's Icon button. One row per icon (glyph, label, check mark), a
/// "No icon" row and category headers while browsing; ranked matches while
/// searching. A click on a row reports it; the host decides what follows.
class TagIconPicker : public Popover {
    Q_OBJECT
public:
    TagIconPicker(std::optional<QString> selected, QWidget* parent = nullptr);

    /// Shows the picker as a popup beside `anchor`'s trailing edge.
    void popUpBeside(QWidget* anchor);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    const TagIconPickerContent& content() const { return m_content; }
    /// Picks the row at `index` of the list as a click would (tests).
    void clickRow(int index);

Q_SIGNALS:
    /// The clicked row: an icon id, or none for "No icon".
    void picked(std::optional<QString> icon);

private:
    void rebuild();

    std::optional<QString> m_selected;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
    TagIconPickerContent m_content;
};

} // namespace pennafor
