/*
 * Keeps the destructive role as a dynamic property on a button or menu action and turns it into
 * colour only at painting time. The marking functions and the queries share one key.
 * `paintDestructive` recolours whatever option it is handed without looking for the mark, so that
 * has to be asked beforehand.
 */
#include "design/kit/DestructiveButton.h"

#include "design/symbols/Symbols.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QStyleOption>

namespace pennafor {

namespace {

constexpr char kDestructive[] = "pennaforDestructive";

} // namespace

DestructiveButton::DestructiveButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    applyDestructiveLook(this);
}

DestructiveButton::DestructiveButton(const QString& symbol, const QString& text, QWidget* parent)
    : DestructiveButton(text, parent)
{
    setIcon(Symbols::icon(symbol));
}

const ThemeColor& DestructiveButton::tone()
{
    return Theme::amountNegative();
}

void applyDestructiveLook(QAbstractButton* button)
{
    button->setProperty(kDestructive, true);
    // Setting a dynamic property schedules no repaint by itself, so a button already on screen
    // would keep its old look.
    button->update();
}

bool hasDestructiveLook(const QWidget* widget)
{
    return widget && widget->property(kDestructive).toBool();
}

void markDestructive(QAction* action)
{
    action->setProperty(kDestructive, true);
}

bool isDestructive(const QAction* action)
{
    return action && action->property(kDestructive).toBool();
}

void paintDestructive(QStyleOption& option, QIcon& icon)
{
    const QColor red = DestructiveButton::tone().resolve(option.palette);
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        for (const auto role : { QPalette::ButtonText, QPalette::WindowText, QPalette::Text })
            option.palette.setColor(group, role, red);
    }
    // The disabled group gets the dimmed red separately; the plain red here would make an unusable
    // item look usable.
    for (const auto role : { QPalette::ButtonText, QPalette::WindowText, QPalette::Text })
        option.palette.setColor(QPalette::Disabled, role, DisabledLook::ink(red));
    // A symbol takes the title's red; a picture of another kind stays as it is.
    const QString symbol = icon.name();
    // An icon built from a bare pixmap has no name and is left alone.
    if (!symbol.isEmpty() && Symbols::has(symbol))
        icon = Symbols::icon(symbol, DestructiveButton::tone());
}

} // namespace pennafor
