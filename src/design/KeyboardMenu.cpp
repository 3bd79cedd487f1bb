#include "design/KeyboardMenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <utility>

namespace pennafor {

namespace {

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
                activateFirst();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void activateFirst()
    {
        for (QAction* action : m_menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                m_menu->setActiveAction(action);
                return;
            }
        }
    }

    QPointer<QMenu> m_menu;
    bool m_fromKeyboard = false;
};

} // namespace

void startMenuOnFirstItemFromKeyboard(QToolButton* button)
{
    if (button && button->menu())
        new FirstItemOnKeyboard(button, button->menu());
}

} // namespace pennafor
