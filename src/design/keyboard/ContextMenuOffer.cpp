#include "design/keyboard/ContextMenuOffer.h"

#include "design/keyboard/Announcement.h"
#include "design/keyboard/KeyboardInView.h"
#include "design/keyboard/KeyboardMenu.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <utility>

namespace pennafor {

namespace {

/// The desktop's other key for a context menu beside the Menu key, which Qt
/// hands over as a context menu request already.
bool isShiftF10(const QKeyEvent* key)
{
    return key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

class ContextMenuOffer : public QObject {
public:
    ContextMenuOffer(QWidget* widget, ContextMenuAt menuAt)
        : QObject(widget)
        , m_widget(widget)
        , m_menuAt(std::move(menuAt))
    {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        widget->installEventFilter(this);
        // The mouse's requests; the keyboard's are taken before they come to this.
        connect(widget, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { open(at, surface()->mapToGlobal(at), false); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget)
            return false;
        if (event->type() == QEvent::FocusIn && std::exchange(m_readOnFocusIn, false)) {
            // Once the focus-in has run: a view tells of its own item then.
            QMetaObject::invokeMethod(this, &ContextMenuOffer::readAgain, Qt::QueuedConnection);
            return false;
        }
        const bool asked = (event->type() == QEvent::KeyPress && isShiftF10(static_cast<QKeyEvent*>(event)))
            || (event->type() == QEvent::ContextMenu
                && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard);
        if (!asked)
            return false;
        event->accept();
        openFromKeyboard();
        return true;
    }

private:
    /// What the widget's points are in: a scroll area's viewport.
    QWidget* surface() const
    {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(m_widget.data()))
            return area->viewport();
        return m_widget;
    }

    /// The current row's cell in a table; elsewhere the place the widget gives
    /// for what the keyboard is on (the whole widget unless it says otherwise).
    void openFromKeyboard()
    {
        QRect anchor;
        if (auto* view = qobject_cast<QAbstractItemView*>(m_widget.data())) {
            const QModelIndex current = view->currentIndex();
            if (!current.isValid())
                return;
            view->scrollTo(current);
            const QRect row = view->visualRect(current) & view->viewport()->rect();
            KeyboardInView::scrollIntoView(view->viewport(), row);
            anchor = row & KeyboardInView::shownPart(view->viewport());
        } else {
            // Qt's own answer is a line down the middle: the whole widget then.
            const QRect own = m_widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const bool qtDefault = own == QRect(m_widget->width() / 2, 0, 1, m_widget->height());
            anchor = qtDefault ? m_widget->rect() : own & m_widget->rect();
            KeyboardInView::scrollIntoView(m_widget, anchor);
            // Only the part in sight, so that the menu opens inside the window.
            anchor &= KeyboardInView::shownPart(m_widget);
        }
        if (anchor.isEmpty())
            return;
        // Just under it, from its leading edge: the row stays in sight.
        const QPoint corner(m_widget->isRightToLeft() ? anchor.right() : anchor.left(), anchor.bottom() + 1);
        open(anchor.center(), surface()->mapToGlobal(corner), true);
    }

    void open(const QPoint& at, const QPoint& globalPos, bool fromKeyboard)
    {
        QMenu* menu = m_menuAt ? m_menuAt(at) : nullptr;
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (menu->isEmpty()) {
            menu->deleteLater();
            return;
        }
        if (fromKeyboard) {
            startOnFirstItem(menu);
            readAgainWhenLeft(menu);
        }
        menu->popup(globalPos);
    }

    /// A screen reader was on the menu's item: when the menu closes without
    /// acting (Escape), the control it was opened on is read again once it
    /// has the keyboard back. A view that has an item of its own focused (a
    /// table's current row) reads that again on the focus-in the menu's
    /// closing gives it.
    void readAgainWhenLeft(QMenu* menu)
    {
        auto acted = std::make_shared<bool>(false);
        connect(menu, &QMenu::triggered, this, [acted] { *acted = true; });
        // An item's action runs after the menu has hidden.
        connect(menu, &QMenu::aboutToHide, this, [this, acted] {
            QMetaObject::invokeMethod(
                this,
                [this, acted] {
                    if (*acted || !m_widget)
                        return;
                    if (m_widget->hasFocus()) {
                        readAgain();
                        return;
                    }
                    // The window has yet to give it back (or the keyboard went elsewhere).
                    m_readOnFocusIn = true;
                    QObject::disconnect(m_elsewhere);
                    m_elsewhere = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
                        if (now && now != m_widget) {
                            m_readOnFocusIn = false;
                            QObject::disconnect(m_elsewhere);
                        }
                    });
                },
                Qt::QueuedConnection);
        });
    }

    void readAgain()
    {
        QObject::disconnect(m_elsewhere);
        if (!m_widget || !m_widget->hasFocus())
            return;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_widget.data());
        if (!accessible)
            return;
        if (QAccessibleInterface* item = accessible->focusChild(); item && item != accessible)
            return;
        QAccessibleEvent event(m_widget.data(), QAccessible::Focus);
        Announcement::announce(&event);
    }

    QPointer<QWidget> m_widget;
    ContextMenuAt m_menuAt;
    bool m_readOnFocusIn = false; ///< a menu left without acting: read the control again when it is back
    QMetaObject::Connection m_elsewhere;
};

} // namespace

void offerContextMenu(QWidget* widget, ContextMenuAt menuAt)
{
    if (widget)
        new ContextMenuOffer(widget, std::move(menuAt));
}

} // namespace pennafor
