#include "shell/SignOutOnTheWay.h"

#include "design/keyboard/Announcement.h"
#include "support/ShellSession.h"

#include <QPointer>
#include <QWidget>

namespace pennafor {

namespace {

/// Holds back the keyboard's way back to a control (Qt's, or the window
/// manager's as a pop-up closes) while it lives; it goes with the control.
class WayBackUnheard : public QObject {
public:
    explicit WayBackUnheard(QWidget* control)
        : QObject(control)
        , m_unheard(control)
    {
    }

private:
    Announcement::Unheard m_unheard;
};

} // namespace

void signOutFrom(QWidget* left, ShellSession* session, const std::function<void()>& closing)
{
    QPointer<ShellSession> signingOut(session);
    if (left && session) {
        auto* unheard = new WayBackUnheard(left);
        // Once the session has ended and what that set going has run.
        QObject::connect(session, &ShellSession::userChanged, unheard,
            [unheard] { Announcement::afterPendingWork(unheard, [unheard] { unheard->deleteLater(); }); });
    }
    if (closing)
        closing();
    if (signingOut)
        signingOut->signOut();
}

} // namespace pennafor
