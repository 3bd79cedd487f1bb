#pragma once

#include "core/auth/Keychain.h"

#include <QDateTime>
#include <QString>

namespace pennafor::testing {

/// Puts a signed-in user's tokens, valid for an hour, into the keychain, so a
/// session restores without signing in.
inline void storeUnexpiredTokens()
{
    Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
    Keychain::set(QStringLiteral("refresh"), Keychain::Key::RefreshToken);
    Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
}

} // namespace pennafor::testing
