#pragma once

#include "design/kit/BorderlessButton.h"

namespace pennafor {

/// An item of a screen's toolbar: a symbol with its title beside it, drawn as
/// a borderless button (the wash under the pointer, pressed and on; the ring
/// for keyboard focus). A toolbar too narrow for every title shows some of
/// them as their symbols alone.
class ToolbarButton : public BorderlessButton {
    Q_OBJECT
public:
    explicit ToolbarButton(QWidget* parent = nullptr);
    ToolbarButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);
};

} // namespace pennafor
