#pragma once

#include "core/auth/AuthService.h"
#include "core/auth/WebAuthSession.h"
#include "support/WaitLimit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace pennafor::e2e {

/// Plays the browser for one user: follows the provider's redirects with a
/// cookie jar of its own, fills in the sign-in form, and hands the redirect to
/// the app's callback address back to the sign-in. When the page goes wrong it
/// cancels the sign-in and keeps the reason.
class HttpSignInPage : public WebAuthSession {
public:
    HttpSignInPage(QString email, QString password)
        : m_email(std::move(email))
        , m_password(std::move(password))
    { }

    /// The sign-in to cancel when the page fails.
    void attach(AuthService* auth) { m_auth = auth; }
    const QString& failure() const { return m_failure; }
    /// The sign-in page address the app asked to show.
    const QUrl& opened() const { return m_opened; }

    bool open(const QUrl& url) override
    {
        m_opened = url;
        m_driving = drive(url);
        return true;
    }

private:
    QCoro::Task<> drive(QUrl next)
    {
        std::optional<QByteArray> form;
        for (int hop = 0; hop < 10; ++hop) {
            QNetworkRequest request(next);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setTransferTimeout(test::kWaitLimitMs);
            QNetworkReply* sent;
            if (form) {
                request.setHeader(
                    QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
                sent = m_network.post(request, *form);
            } else {
                sent = m_network.get(request);
            }
            std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
                sent, [](QNetworkReply* r) { r->deleteLater(); });
            co_await qCoro(reply.get()).waitForFinished();
            form.reset();

            const QByteArray location = reply->rawHeader("Location");
            if (!location.isEmpty()) {
                const QUrl target = next.resolved(QUrl(QString::fromUtf8(location)));
                if (target.scheme() == AuthService::callbackScheme()) {
                    Q_EMIT callbackReceived(target);
                    co_return;
                }
                next = target;
                continue;
            }

            // The provider's own page: post the e-mail and password to its form.
            static const QRegularExpression action(QStringLiteral("action=\"([^\"]+)\""));
            const auto match = action.match(QString::fromUtf8(reply->readAll()));
            if (!match.hasMatch()) {
                fail(QStringLiteral("no sign-in form (HTTP %1)")
                         .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
                co_return;
            }
            next = next.resolved(QUrl(match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"))));
            form = AuthService::formBody(
                { { QStringLiteral("email"), m_email }, { QStringLiteral("password"), m_password } });
        }
        fail(QStringLiteral("too many redirects"));
    }

    void fail(const QString& reason)
    {
        m_failure = reason;
        if (m_auth)
            m_auth->cancelSignIn();
    }

    QString m_email;
    QString m_password;
    QPointer<AuthService> m_auth;
    QNetworkAccessManager m_network;
    QString m_failure;
    QUrl m_opened;
    std::optional<QCoro::Task<>> m_driving;
};

} // namespace pennafor::e2e
