#pragma once

#include "design/theme/ThemeColor.h"

#include <QPushButton>

class QAbstractButton;
class QAction;
class QIcon;
class QStyleOption;

namespace pennafor {

/// A push button whose action cannot be taken back (leaving a group, deleting
/// the account): the platform's button with its title and symbol in red.
class DestructiveButton : public QPushButton {
    Q_OBJECT
public:
    explicit DestructiveButton(const QString& text, QWidget* parent = nullptr);
    DestructiveButton(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    /// The colour of the destructive role.
    static const ThemeColor& tone();
};

/// Gives any button the destructive role's look, whoever built it (a dialog's
/// button, a borderless button): its title and symbol in `tone()`, resolved
/// when painted so they follow appearance switches, dimmed while it cannot be
/// used. The application's style draws it.
void applyDestructiveLook(QAbstractButton* button);
/// Whether `widget` was given the destructive look.
bool hasDestructiveLook(const QWidget* widget);

/// Gives a menu item the destructive role's look: its title and symbol in
/// `tone()`; dimmed, as every item, while it cannot be chosen.
void markDestructive(QAction* action);
bool isDestructive(const QAction* action);

/// For the style: `option`'s text colours (and `icon`, when it is a symbol)
/// in the destructive tone, kept dim where the option is disabled.
void paintDestructive(QStyleOption& option, QIcon& icon);

} // namespace pennafor
