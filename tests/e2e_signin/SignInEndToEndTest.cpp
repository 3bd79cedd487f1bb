// Signs in against the stand-in service's real OpenID Connect provider: the
// sign-in page is driven over HTTP in place of the browser, the tokens go to
// the keychain, the API client refreshes them, and sign-out revokes them.

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace pennafor;

namespace {

/// The browser's part: follows the provider's redirects with a cookie jar,
/// fills in the sign-in form, and reports the redirect to the app's scheme.
class HttpSignInPage : public WebAuthSession {
public:
    QString email;
    QString password;
    QString failure;
    QUrl opened;

    bool open(const QUrl& url) override
    {
        opened = url;
        walk(url);
        return true;
    }

private:
    QCoro::Task<void> walk(QUrl next)
    {
        QByteArray body;
        for (int hop = 0; hop < 20; ++hop) {
            QNetworkRequest request(next);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            QNetworkReply* reply;
            if (body.isEmpty()) {
                reply = m_network.get(request);
            } else {
                request.setHeader(
                    QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
                reply = m_network.post(request, body);
            }
            co_await qCoro(reply).waitForFinished();
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            body.clear();
            if (status >= 300 && status < 400) {
                const QUrl target = next.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
                if (target.scheme() == AuthService::callbackScheme()) {
                    Q_EMIT callbackReceived(target);
                    co_return;
                }
                next = target;
                continue;
            }
            const QString html = QString::fromUtf8(reply->readAll());
            static const QRegularExpression form(QStringLiteral("<form[^>]*action=\"([^\"]+)\""));
            const auto match = form.match(html);
            if (status != 200 || !match.hasMatch()) {
                failure = QStringLiteral("sign-in page answered %1").arg(status);
                co_return;
            }
            next = next.resolved(QUrl(match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"))));
            body = AuthService::formBody(
                { { QStringLiteral("email"), email }, { QStringLiteral("password"), password } });
        }
        failure = QStringLiteral("too many redirects");
    }

    QNetworkAccessManager m_network;
};

template <class T> T awaitTask(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

void awaitVoid(QCoro::Task<void>&& task)
{
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await task;
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
}

/// The stand-in service on a free loopback port, for the life of the test.
class StandInService {
public:
    StandInService()
    {
        const QString root = QStringLiteral(PENNAFOR_SOURCE_DIR);
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty() || !QFile::exists(root + QStringLiteral("/devserver/node_modules"))) {
            problem = "node or the stand-in service's packages are missing (run scripts/setup)";
            return;
        }
        m_process.setWorkingDirectory(root);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(node, { QStringLiteral("devserver/server.js"), QStringLiteral("--port"), QStringLiteral("0") });
        static const QRegularExpression line(QStringLiteral("listening on (\\S+) \\(issuer (\\S+)\\)"));
        QByteArray out;
        while (m_process.waitForReadyRead(30000)) {
            out += m_process.readAllStandardOutput();
            const auto match = line.match(QString::fromUtf8(out));
            if (match.hasMatch()) {
                origin = QUrl(match.captured(1));
                issuer = QUrl(match.captured(2));
                return;
            }
        }
        problem = "the stand-in service did not start";
    }
    ~StandInService()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    QUrl origin;
    QUrl issuer;
    const char* problem = nullptr;

private:
    QProcess m_process;
};

QString demoPassword()
{
    QFile seed(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/seed.json"));
    if (!seed.open(QIODevice::ReadOnly))
        return {};
    const auto json = nlohmann::json::parse(seed.readAll().toStdString(), nullptr, false);
    return QString::fromStdString(json.value("demoPassword", std::string()));
}

} // namespace

TEST(SignInEndToEnd, SignInStoreRefreshAndSignOut)
{
    StandInService service;
    if (service.problem)
        GTEST_SKIP() << service.problem;
    Config::overrideForTesting(service.origin, service.issuer);
    MemoryKeychainStore keychain;
    Keychain::setStore(&keychain);

    // Sign in through the provider's own page.
    HttpSignInPage page;
    page.email = QStringLiteral("anna@pennafor.test");
    page.password = demoPassword();
    AuthService auth(&page);
    const TokenResponse token = awaitTask(auth.signIn());
    ASSERT_TRUE(page.failure.isEmpty()) << page.failure.toStdString();
    EXPECT_EQ(QUrlQuery(page.opened).queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(token.token_type, QStringLiteral("Bearer"));
    ASSERT_TRUE(token.refresh_token);
    EXPECT_GT(token.expires_in, 0);

    // What the session stores after a sign-in.
    const double expiresAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + double(token.expires_in);
    Keychain::set(token.access_token, Keychain::Key::AccessToken);
    Keychain::set(token.refresh_token, Keychain::Key::RefreshToken);
    Keychain::set(QString::number(expiresAt, 'f', 3), Keychain::Key::ExpiresAt);
    for (Keychain::Key key : Keychain::allKeys())
        EXPECT_TRUE(Keychain::get(key)) << Keychain::accountName(key).toStdString();

    // The token opens the API.
    APIClient client(APIClient::deploymentEndpoints());
    const QByteArray me = awaitTask(client.bytes(QStringLiteral("/users/me")));
    EXPECT_TRUE(me.contains("anna@pennafor.test"));

    // An expired access token is refreshed, and the refresh token rotates.
    Keychain::set(QStringLiteral("0"), Keychain::Key::ExpiresAt);
    const QString fresh = awaitTask(client.currentAccessToken());
    EXPECT_NE(fresh, token.access_token);
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), fresh);
    const auto rotated = Keychain::get(Keychain::Key::RefreshToken);
    ASSERT_TRUE(rotated);
    EXPECT_NE(*rotated, *token.refresh_token);
    EXPECT_GT(Keychain::get(Keychain::Key::ExpiresAt)->toDouble(), 1.0e9);

    // Sign-out: end the provider's session, then erase the keychain.
    awaitVoid(auth.endSession(*rotated));
    Keychain::clearAll();
    for (Keychain::Key key : Keychain::allKeys())
        EXPECT_FALSE(Keychain::get(key));

    // The revoked refresh token is refused for good.
    Keychain::set(rotated, Keychain::Key::RefreshToken);
    Keychain::set(QStringLiteral("0"), Keychain::Key::ExpiresAt);
    try {
        awaitTask(client.currentAccessToken());
        ADD_FAILURE() << "a revoked refresh token was accepted";
    } catch (const AuthFailure& failure) {
        EXPECT_TRUE(failure.isTerminal()) << failure.message().toStdString();
    }
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken)); // cleared by the terminal refresh

    Keychain::setStore(nullptr);
    Config::overrideForTesting(std::nullopt, std::nullopt);
}
