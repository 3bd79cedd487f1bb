#pragma once

#include "design/keyboard/ButtonAccessible.h"

namespace pennafor {

class RowButton;

/// What assistive technology reads of a list row: a button with a press
/// action while the row acts as one, static text while it only shows; one
/// that opens rows under it (`setDisclosed`) reads as expanded or collapsed.
class RowButtonAccessible : public ButtonAccessible {
public:
    explicit RowButtonAccessible(RowButton* row);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    /// Makes every row, of whichever kind, speak through this interface.
    static void install();

protected:
    bool pressable() const override;

private:
    RowButton* row() const;
};

} // namespace pennafor
