#include "design/keyboard/KeyboardMenu.h"

#include "design/keyboard/Announcement.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace pennafor {

namespace {

/// Whether the first item a keyboard user can act on opens a submenu. Qt
/// opens the submenu of the item active as the menu shows, so such an item
/// is made active only once the menu has shown (`QEvent::ShowToParent`, after
/// the menu's own `QEvent::Show`); any other as it shows, before a reader
/// hears the menu open.
bool startsOnSubmenu(const QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    const auto first = std::find_if(actions.begin(), actions.end(),
        [](const QAction* action) { return action->isVisible() && action->isEnabled() && !action->isSeparator(); });
    return first != actions.end() && (*first)->menu();
}

/// The event of a showing menu on which its first item is made active.
QEvent::Type startEvent(const QMenu* menu)
{
    return startsOnSubmenu(menu) ? QEvent::ShowToParent : QEvent::Show;
}

/// The first item a keyboard user can act on: enabled, visible, no divider.
/// A menu whose items are all disabled has none to start on; a reader is
/// told of its first item all the same, which it reads as dimmed, rather
/// than hearing nothing of a menu that opened.
void activateFirstItem(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            if (!action->menu()) {
                menu->setActiveAction(action);
                return;
            }
            // Made active by the menu's own rule for a key, which opens no
            // submenu: Qt opens an item's submenu as it is set active, and the
            // menu should open as one opened with the mouse does, its
            // submenu closed until Right opens it.
            for (qsizetype i = 0; i < menu->actions().size() && menu->activeAction() != action; ++i) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &down);
            }
            if (menu->activeAction() != action)
                menu->setActiveAction(action);
            return;
        }
    }
    const QList<QAction*> actions = menu->actions();
    const auto first = std::find_if(actions.begin(), actions.end(),
        [](const QAction* action) { return action->isVisible() && !action->isSeparator(); });
    if (first == actions.end())
        return;
    const int index = int(first - actions.begin());
    // Once the menu has opened and told of its opening.
    Announcement::afterPendingWork(menu, [menu, index] {
        if (!menu->isVisible() || menu->activeAction())
            return;
        QAccessibleEvent told(menu, QAccessible::Focus);
        told.setChild(index);
        Announcement::announce(&told);
    });
}

/// Makes the first item active when the menu next shows, once.
class FirstItemOnShow : public QObject {
public:
    explicit FirstItemOnShow(QMenu* menu)
        : QObject(menu)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = static_cast<QMenu*>(watched);
        if ((event->type() == QEvent::Show || event->type() == QEvent::ShowToParent)
            && event->type() == startEvent(menu)) {
            activateFirstItem(menu);
            deleteLater();
            watched->removeEventFilter(this);
        }
        return false;
    }
};

/// Notes how the button was last pressed and, when its menu shows after a
/// key, makes the first item active.
class FirstItemOnKeyboard : public QObject {
public:
    FirstItemOnKeyboard(QToolButton* button, QMenu* menu)
        : QObject(button)
        , m_menu(menu)
    {
        button->installEventFilter(this);
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched != m_menu)
                m_fromKeyboard = true;
            break;
        case QEvent::MouseButtonPress:
            if (watched != m_menu)
                m_fromKeyboard = false;
            break;
        case QEvent::Show:
        case QEvent::ShowToParent:
            if (watched == m_menu && event->type() == startEvent(m_menu) && std::exchange(m_fromKeyboard, false))
                activateFirstItem(m_menu);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QMenu> m_menu;
    bool m_fromKeyboard = false;
};

} // namespace

void startMenuOnFirstItemFromKeyboard(QToolButton* button)
{
    if (button && button->menu())
        new FirstItemOnKeyboard(button, button->menu());
}

void startOnFirstItem(QMenu* menu)
{
    if (menu)
        new FirstItemOnShow(menu);
}

} // namespace pennafor
