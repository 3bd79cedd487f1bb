#include "core/api/Config.h"

#include "core/api/DeploymentConfig.h"

#include <QHostAddress>

namespace pennafor::Config {

namespace {

// A deployment address that does not parse is a build defect.
QUrl literal(const char* text)
{
    const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        qFatal("deployment address is not an absolute URL: %s", text);
    return url;
}

// Appends a relative path as further path components, one "/" between them.
QUrl appending(const QUrl& base, const QString& relative)
{
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + relative);
    return url;
}

struct Overrides {
    std::optional<QUrl> apiBaseURL;
    std::optional<QUrl> issuer;
};

Overrides& overrides()
{
    static Overrides o;
    return o;
}

} // namespace

QUrl OIDC::issuer()
{
    if (overrides().issuer)
        return *overrides().issuer;
    static const QUrl url = literal(deployment::issuer);
    return url;
}

QStringList OIDC::scopes()
{
    return { QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"),
        QStringLiteral("offline_access"), QString::fromUtf8(deployment::apiScope) };
}

QString OIDC::clientID()
{
    return QString::fromUtf8(deployment::clientID);
}

QString bundleIdentifier()
{
    return QStringLiteral("com.corvandel.pennafor2.mac");
}

QUrl OIDC::authorizationEndpoint()
{
    return appending(issuer(), QStringLiteral("protocol/openid-connect/auth"));
}

QUrl OIDC::tokenEndpoint()
{
    return appending(issuer(), QStringLiteral("protocol/openid-connect/token"));
}

QUrl OIDC::logoutEndpoint()
{
    return appending(issuer(), QStringLiteral("protocol/openid-connect/logout"));
}

QUrl API::baseURL()
{
    if (overrides().apiBaseURL)
        return *overrides().apiBaseURL;
    static const QUrl url = literal(deployment::apiBaseURL);
    return url;
}

QUrl Web::site()
{
    static const QUrl url = literal(deployment::site);
    return url;
}

QUrl Web::terms()
{
    return appending(API::baseURL(), QStringLiteral("legal/terms-of-use"));
}

QUrl Web::privacy()
{
    return appending(API::baseURL(), QStringLiteral("legal/privacy-policy"));
}

QUrl Web::iOS()
{
    static const QUrl url = literal(deployment::iOS);
    return url;
}

QUrl Web::android()
{
    static const QUrl url = literal(deployment::android);
    return url;
}

QString Map::tileTemplate()
{
    return QString::fromUtf8(deployment::mapTileURL);
}

QString providerHint(IdentityProvider provider)
{
    switch (provider) {
    case IdentityProvider::Google:
        return QStringLiteral("google");
    case IdentityProvider::Apple:
        return QStringLiteral("apple");
    }
    return {};
}

void overrideForTesting(std::optional<QUrl> apiBaseURL, std::optional<QUrl> issuer)
{
    overrides().apiBaseURL = std::move(apiBaseURL);
    overrides().issuer = std::move(issuer);
}

bool isSecureOrLoopback(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopback(url);
}

bool isLoopback(const QUrl& url)
{
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace pennafor::Config
