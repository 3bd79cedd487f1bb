/*
 * Builds a borderless button that shows text beside its icon; the titled constructor delegates to
 * the plain one before filling it in.
 */
#include "design/kit/ToolbarButton.h"

namespace pennafor {

ToolbarButton::ToolbarButton(QWidget* parent)
    : BorderlessButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

ToolbarButton::ToolbarButton(const QString& title, const QString& symbol, QWidget* parent)
    : ToolbarButton(parent)
{
    setText(title);
    setSymbol(symbol);
}

} // namespace pennafor
