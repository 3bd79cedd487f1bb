#include "design/keyboard/BusyHolder.h"

#include "design/keyboard/FocusKeeper.h"

#include <QApplication>

#include <utility>

namespace pennafor {

BusyHolder::BusyHolder(QWidget* holder, QString doing, QWidget* screen)
    : QObject(holder)
    , m_holder(holder)
    , m_screen(screen ? screen : holder)
    , m_doing(std::move(doing))
{ }

BusyHolder* BusyHolder::around(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* found = w->findChild<BusyHolder*>(QString(), Qt::FindDirectChildrenOnly))
            return found;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool BusyHolder::holds() const
{
    return m_holder && m_holder->window()->focusWidget() == m_holder;
}

void BusyHolder::setDoing(const QString& doing)
{
    m_doing = doing;
    // Only words that change: a reader on the holder reads it again at each renaming.
    if (m_named && m_holder && m_holder->accessibleName() != m_doing)
        m_holder->setAccessibleName(m_doing);
}

void BusyHolder::enable(QWidget* control, bool enabled, bool busy)
{
    if (busy)
        hold(control);
    control->setEnabled(enabled);
    if (!busy)
        release();
}

void BusyHolder::hold(QWidget* control)
{
    if (!m_holder || !control || !control->isEnabled())
        return;
    // A sheet the control opened may be over its window still (a file picked
    // starts the work before the picker has gone): the keyboard comes back
    // to the holder when the sheet closes, not to a control standing in for
    // the disabled one.
    const bool comesBackToIt = FocusKeeper::comebackIn(control->window()) == control;
    if (control->window()->focusWidget() != control && !comesBackToIt)
        return;
    m_started = control;
    // Work again before the last let go: the holder still reads as the work.
    QObject::disconnect(m_unnaming);
    if (!m_named) {
        m_ownName = m_holder->accessibleName();
        m_named = true;
    }
    // Named first, so that the move is heard with the words of the work.
    if (m_holder->accessibleName() != m_doing)
        m_holder->setAccessibleName(m_doing);
    if (comesBackToIt) {
        if (!m_comingBack)
            m_comingBack = std::make_unique<Announcement::Unheard>(m_holder);
        FocusKeeper::handTo(m_holder);
    } else {
        m_holder->setFocus(Qt::OtherFocusReason);
    }
}

void BusyHolder::release()
{
    if (!m_named) {
        m_comingBack.reset();
        return;
    }
    if (m_giving)
        return;
    // The other parts of the screen take up the end too (a section enabling
    // its own buttons): the first control is the one standing after them.
    m_giving = true;
    QMetaObject::invokeMethod(this, &BusyHolder::giveBack, Qt::QueuedConnection);
}

void BusyHolder::giveBack()
{
    m_giving = false;
    if (!m_holder || !m_named)
        return;
    // Or the holder is where the keyboard comes back to from a sheet still open.
    // A sheet that closed with the work's end takes its controls with it: none takes the keyboard.
    const bool gone = !m_holder->window()->isVisible();
    const QPointer<QWidget> started = std::exchange(m_started, nullptr);
    if (!gone && (holds() || FocusKeeper::comebackIn(m_holder->window()) == m_holder)) {
        // The control that started the work, where it stands enabled again.
        QWidget* first = started && FocusKeeper::firstControl(started) == started ? started.data()
                                                                                  : FocusKeeper::firstControl(m_screen);
        if (!first || first == m_holder) {
            // Nothing to go to yet: the holder keeps it, and its words, heard now.
            m_comingBack.reset();
            return;
        }
        FocusKeeper::handTo(first);
    }
    // Where the keyboard came back to the holder unheard, the control it goes on to is all a reader hears.
    m_comingBack.reset();
    unnameOnceLeft();
}

void BusyHolder::unnameOnceLeft()
{
    // Renamed while a screen reader is still on it (the keyboard not yet on
    // another control, as when a closing sheet gives it back only later), the
    // holder would be read once more, by its own name.
    const auto left = [this] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused != m_holder;
    };
    if (!left()) {
        QObject::disconnect(m_unnaming);
        m_unnaming = connect(qApp, &QApplication::focusChanged, this, [this, left] {
            if (left()) {
                QObject::disconnect(m_unnaming);
                unnameOnceLeft();
            }
        });
        return;
    }
    if (m_holder)
        m_holder->setAccessibleName(m_ownName);
    m_named = false;
}

} // namespace pennafor
