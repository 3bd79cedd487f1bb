#pragma once

#include "core/api/Config.h"
#include "core/auth/TokenResponse.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace pennafor {

class WebAuthSession;

/// Signs the user in with the service's OpenID Connect provider (authorisation
/// code with PKCE S256) and ends the provider's session at sign-out. It does
/// not refresh tokens.
///
/// A sign-in opens the provider's page through the `WebAuthSession` and waits
/// for the redirect to "pennafor2://auth/callback". A callback is accepted only
/// while a sign-in is pending and only with the exact `state` sent; anything
/// else is dropped without a request.
class AuthService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signInPending READ isSignInPending NOTIFY signInPendingChanged)
public:
    using Form = QList<QPair<QString, QString>>;

    /// `web` is not owned; it must outlive the service.
    explicit AuthService(WebAuthSession* web, QObject* parent = nullptr);
    ~AuthService() override;

    /// Throws `AuthFailure`; step `cancelled` when the user cancelled.
    QCoro::Task<TokenResponse> signIn(std::optional<Config::IdentityProvider> provider = std::nullopt);

    /// Ends a pending sign-in with step `cancelled`. Nothing when none is pending.
    void cancelSignIn();
    bool isSignInPending() const { return m_pending.has_value(); }

    /// Offers a callback address. True when it completed the pending sign-in.
    bool handleCallback(const QUrl& url);

    /// Ends the provider's session for this refresh token. Never fails: the
    /// reply and any transport error are ignored.
    QCoro::Task<void> endSession(QString refreshToken);

    static QString clientID();
    /// "pennafor2".
    static QString callbackScheme();
    /// "pennafor2://auth/callback".
    static QString redirectURI();

    /// base64url without "=" of `bytes` bytes from the system's secure generator.
    static QString randomURLSafe(int bytes);
    /// The S256 transformation: base64url of SHA-256 over the verifier's UTF-8 bytes.
    static QString codeChallenge(const QString& verifier);
    static QString base64URL(const QByteArray& bytes);
    /// The provider's sign-in page with the query items in their fixed order.
    static QUrl authorizationURL(const QString& challenge, const QString& state,
        std::optional<Config::IdentityProvider> provider, const QLocale& locale = QLocale());
    /// application/x-www-form-urlencoded: every name and value percent-encoded,
    /// so a "+" in a code or token survives.
    static QByteArray formBody(const Form& form);
    /// Maps a token endpoint reply to a token record, or throws `AuthFailure`.
    static TokenResponse tokenReply(int status, const QByteArray& body);

Q_SIGNALS:
    void signInPendingChanged();
    void pendingFinished(quint64 id);

private:
    struct Pending {
        quint64 id = 0;
        QString state;
    };

    void finishPending(std::optional<QUrl> callback);
    QCoro::Task<TokenResponse> exchange(QString code, QString verifier);
    QCoro::Task<TokenResponse> post(Form form);
    QNetworkRequest formRequest(const QUrl& url) const;

    QPointer<WebAuthSession> m_web;
    QNetworkAccessManager m_network;
    std::optional<Pending> m_pending;
    quint64 m_lastId = 0;
    /// Finished sign-ins waiting for their coroutine: the callback, or absent when cancelled.
    QHash<quint64, std::optional<QUrl>> m_finished;
};

} // namespace pennafor
