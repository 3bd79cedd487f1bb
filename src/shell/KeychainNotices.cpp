#include "shell/KeychainNotices.h"

#include "design/kit/Alert.h"

namespace pennafor {

KeychainNotices::KeychainNotices(
    SecretServiceKeychainStore& keychain, Session& session, std::function<QWidget*()> window, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_session(session)
    , m_window(std::move(window))
{
    connect(&m_keychain, &SecretServiceKeychainStore::remembersSignInChanged, this, &KeychainNotices::checkRemembered);
    connect(&m_session, &Session::stateChanged, this, &KeychainNotices::checkRemembered);
    connect(&m_keychain, &SecretServiceKeychainStore::eraseFailedChanged, this, [this] {
        if (m_keychain.eraseFailed())
            show(tr("Signing out could not erase your sign-in from the desktop keychain. You can remove the "
                    "\"com.corvandel.pennafor2.mac\" items with your keychain manager."));
    });
}

void KeychainNotices::checkRemembered()
{
    // Said once a run, when there is a sign-in to remember.
    if (m_toldNotRemembered || m_keychain.remembersSignIn() || m_session.state() != Session::State::SignedIn)
        return;
    m_toldNotRemembered = true;
    show(tr("The desktop keychain is not available, so your sign-in is kept only until Pennafor² quits. "
            "You will need to sign in again next time."));
}

void KeychainNotices::show(const QString& text)
{
    Alert alert(m_window(), tr("Pennafor²"), text);
    // Like every alert that only tells: its one button, which Escape presses too.
    alert.addButton(tr("OK"), Alert::Role::Default, QStringLiteral("checkmark"));
    alert.open(); // not modal to the app: the user goes on working
}

} // namespace pennafor
