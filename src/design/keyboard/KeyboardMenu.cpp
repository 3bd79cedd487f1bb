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
        if (event->type() == QEvent::Show) {
            activateFirstItem(static_cast<QMenu*>(watched));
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
            if (watched == m_menu && std::exchange(m_fromKeyboard, false))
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
