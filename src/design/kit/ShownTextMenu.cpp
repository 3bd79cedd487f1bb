/*
 * Lets a menu draw an action by a second text, kept as a dynamic property on the action, while
 * action->text() stays unchanged for readers. The swap happens each time the menu fills an item's
 * style option.
 */
#include "design/kit/ShownTextMenu.h"

#include <QAction>
#include <QStyleOptionMenuItem>

namespace pennafor {

namespace {
constexpr char kShownText[] = "pennaforShownText";
} // namespace

ShownTextMenu::ShownTextMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{ }

void ShownTextMenu::setShownText(QAction* action, const QString& shown)
{
    action->setProperty(kShownText, shown);
}

QString ShownTextMenu::shownText(const QAction* action)
{
    const QString shown = action->property(kShownText).toString();
    return shown.isEmpty() ? action->text() : shown;
}

void ShownTextMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    const QString shown = action->property(kShownText).toString();
    if (shown.isEmpty() || action->isSeparator())
        return;
    // The shortcut column after a tab stays as the menu made it.
    const qsizetype tab = option->text.indexOf(u'\t');
    // With "Open\tCtrl+O" and a shown text of "View", the tab is at 4 and the result is
    // "View\tCtrl+O".
    option->text = tab < 0 ? shown : shown + option->text.mid(tab);
}

} // namespace pennafor
