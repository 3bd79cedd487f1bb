#include "design/keyboard/WindowEscape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace pennafor {

namespace {

/// Takes Escape from every shortcut while a pop-up is open, so that the key
/// reaches the pop-up, which closes. A shortcut of the window below would
/// otherwise win: the desktop delivers keys to that window, whose shortcuts
/// are tried before the pop-up is handed the key.
class PopupTakesEscape : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && QApplication::activePopupWidget()) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void letPopupsTakeEscape()
{
    static auto* const filter = [] {
        auto* taking = new PopupTakesEscape;
        taking->setParent(qApp);
        qApp->installEventFilter(taking);
        return taking;
    }();
    Q_UNUSED(filter);
}

QShortcut* windowEscape(QWidget* owner)
{
    letPopupsTakeEscape();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), owner);
    escape->setContext(Qt::WindowShortcut);
    return escape;
}

} // namespace pennafor
