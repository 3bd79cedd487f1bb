#pragma once

#include <QColor>

class QPalette;

namespace pennafor::DisabledLook {

/// What a dimmed thing keeps of its opacity: a control that cannot be used, a
/// dismissed notification, figures while they reload.
inline constexpr qreal kOpacity = 0.45;

/// The ink (title, symbol, outline, mark) of a control that draws only its
/// content (plain, link, borderless and toolbar buttons, switches, marks)
/// while it cannot be used: the same colour, dimmed.
QColor ink(QColor color);

/// A filled control (a prominent button, a toggle chip that is on) that cannot
/// be used loses its tint, as the desktop's own do: a faint neutral fill in
/// either appearance ...
QColor fill(const QPalette& palette);
/// ... under a dimmed title.
QColor title(const QPalette& palette);

} // namespace pennafor::DisabledLook
