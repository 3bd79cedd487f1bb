#pragma once

#include "design/keyboard/ButtonAccessible.h"

namespace pennafor {

class PickerRow;

/// What assistive technology reads of a picker's row: a button named by what
/// the row shows, pressed as a click does; a row that stands for a choice
/// reads as a radio button, checked while it is the chosen one (the row with
/// the checkmark).
class PickerRowAccessible : public ButtonAccessible {
public:
    explicit PickerRowAccessible(PickerRow* row);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    /// Makes every picker's row speak through this interface.
    static void install();

private:
    PickerRow* row() const;
};

} // namespace pennafor
