#pragma once

#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"

#include <QFont>
#include <QString>

#include <optional>

namespace pennafor::testing {

/// What a figure (an amount button or a label) draws: its whole text, the
/// text it shows at its width, and the font it shows it in.
struct DrawnFigure {
    QString whole;
    QString shown;
    QFont font;
};

/// The figure `value` draws; none when it is neither an amount nor a label.
inline std::optional<DrawnFigure> drawnFigure(const QWidget* value)
{
    if (const auto* button = qobject_cast<const AmountButton*>(value))
        return DrawnFigure { button->text(), button->shownText(), button->shownFont() };
    if (const auto* label = qobject_cast<const TokenLabel*>(value))
        return DrawnFigure { label->text(), label->shownText(), label->shownFont() };
    return std::nullopt;
}

} // namespace pennafor::testing
