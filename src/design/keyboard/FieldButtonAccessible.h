#pragma once

#include "design/keyboard/ButtonAccessible.h"

class QToolButton;

namespace pennafor {

/// What assistive technology reads of a button a text field shows inside
/// itself for one of its actions (the clear button of a field that offers
/// one): a button named by its action, the clear button "Clear", pressed as a
/// click presses it. Qt reads it by its empty text, a button without a name.
class FieldButtonAccessible : public ButtonAccessible {
public:
    explicit FieldButtonAccessible(QToolButton* button);

    QString text(QAccessible::Text t) const override;

    /// The class Qt gives the buttons a field shows its actions by.
    static constexpr const char* kClassName = "QLineEditIconButton";
};

} // namespace pennafor
