#pragma once

#include "core/auth/SecretServiceKeychainStore.h"
#include "core/session/Session.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace pennafor {

/// Tells the user when the desktop keychain lets them down: a sign-in that
/// will not be remembered after this run, or a sign-out that could not erase
/// the stored tokens.
class KeychainNotices : public QObject {
    Q_OBJECT
public:
    KeychainNotices(SecretServiceKeychainStore& keychain, Session& session, std::function<QWidget*()> window,
        QObject* parent = nullptr);

private:
    void checkRemembered();
    void show(const QString& text);

    SecretServiceKeychainStore& m_keychain;
    Session& m_session;
    std::function<QWidget*()> m_window;
    bool m_toldNotRemembered = false;
};

} // namespace pennafor
