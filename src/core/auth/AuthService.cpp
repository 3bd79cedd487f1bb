/*
 * Signs a user in through the web browser with the OAuth authorization code flow and PKCE, then
 * trades the returned code for tokens. signIn opens the page and suspends; handleCallback matches
 * the redirect to the waiting attempt by its state, and finishPending stores the outcome and wakes
 * the coroutine, which posts the code through exchange. m_pending holds the single attempt still
 * waiting, while m_finished keeps outcomes by attempt id until signIn collects them.
 */
#include "core/auth/AuthService.h"

#include "core/api/APIError.h"
#include "core/api/NetworkTransfer.h"
#include "core/auth/WebAuthSession.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <memory>

namespace pennafor {

namespace {

constexpr std::chrono::milliseconds kRequestTimeout { 60'000 };

QString noCodeMessage()
{
    return AuthService::tr("Authorization did not return a code.");
}

/// The first item named `name`, with its value fully decoded; absent when
/// there is none or it has no "=" (no value).
std::optional<QString> firstItem(const QUrl& url, const QString& name)
{
    // Split while still encoded, so an escaped separator stays inside its value: "code=a%26b"
    // gives "a&b", not a second item.
    const QString text = url.query(QUrl::FullyEncoded);
    if (text.isEmpty())
        return std::nullopt;
    for (const QString& pair : text.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = QUrl::fromPercentEncoding(pair.left(eq < 0 ? pair.size() : eq).toUtf8());
        if (key != name)
            continue;
        // The first match decides: "code&code=x" counts as absent.
        if (eq < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8());
    }
    return std::nullopt;
}

struct OIDCError {
    std::optional<QString> error;
    std::optional<QString> errorDescription;
};

// Absent on a DecodeError, so tokenReply falls back to a message built from the HTTP status.
std::optional<OIDCError> readOIDCError(const QByteArray& body)
{
    try {
        const Json json = parseJson(std::string_view(body.constData(), std::size_t(body.size())));
        FieldReader r(json);
        return OIDCError { r.optional<QString>("error"), r.optional<QString>("error_description") };
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

AuthService::AuthService(WebAuthSession* web, QObject* parent)
    : QObject(parent)
    , m_web(web)
{
    // Time limits are applied per transfer (sendTransfer), never by the manager.
    m_network.setTransferTimeout(0);
    // Without a web session, signIn fails at its open step instead of waiting for a callback.
    if (m_web)
        connect(m_web, &WebAuthSession::callbackReceived, this, &AuthService::handleCallback);
}

AuthService::~AuthService()
{
    // Done here because m_network, a member, is still alive until this body ends.
    cancelTransfers(m_network);
}

QString AuthService::clientID()
{
    return Config::OIDC::clientID();
}

QString AuthService::callbackScheme()
{
    return QStringLiteral("pennafor2");
}

QString AuthService::redirectURI()
{
    return callbackScheme() + QStringLiteral("://auth/callback");
}

QString AuthService::base64URL(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The length grows by a third in base64: 64 bytes give a verifier of 86 characters, within PKCE's
// 43 to 128, and 32 bytes give a state of 43.
QString AuthService::randomURLSafe(int bytes)
{
    QByteArray buffer(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(buffer.begin(), buffer.end());
    return base64URL(buffer);
}

// Hashes the verifier's text, not the random bytes behind it, because the server repeats the hash
// on the code_verifier string it receives.
QString AuthService::codeChallenge(const QString& verifier)
{
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl AuthService::authorizationURL(const QString& challenge, const QString& state,
    std::optional<Config::IdentityProvider> provider, const QLocale& locale)
{
    QString language = QStringLiteral("en");
    // These two values name no real language, so the page is asked for in English.
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
        const QString code = QLocale::languageToCode(locale.language());
        if (!code.isEmpty())
            language = code;
    }

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), clientID());
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectURI());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), Config::OIDC::scopes().join(QLatin1Char(' ')));
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("ui_locales"), language);
    if (provider)
        query.addQueryItem(QStringLiteral("kc_idp_hint"), Config::providerHint(*provider));

    QUrl url = Config::OIDC::authorizationEndpoint();
    url.setQuery(query);
    return url;
}

// Names and values are escaped separately, before joining, so "&" or "=" in a value cannot split
// the form; "a+b" becomes "a%2Bb", as a bare plus would be read as a space.
QByteArray AuthService::formBody(const Form& form)
{
    QByteArray body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

TokenResponse AuthService::tokenReply(int status, const QByteArray& body)
{
    if (status >= 200 && status <= 299) {
        TokenResponse response;
        try {
            response = TokenResponse::fromJson(parseJson(std::string_view(body.constData(), std::size_t(body.size()))));
        } catch (const DecodeError& error) {
            // Only the key path and the kind: a reply cut inside a token
            // would otherwise carry the token's text into the message.
            throw AuthFailure(AuthFailure::Step::Parse, decodeFailureText(error), status);
        } catch (const Json::exception& error) {
            throw AuthFailure(AuthFailure::Step::Parse, safeFailureText(error), status);
        }
        // A reply that parses can still be refused here, so callers receive a response only after
        // this check.
        if (!response.isHeaderSafe())
            throw AuthFailure(AuthFailure::Step::Parse, TokenResponse::unusableTokenMessage(), status);
        return response;
    }
    const auto oidc = readOIDCError(body);
    // The server's description is preferred as the message, then its error code, then the bare
    // status; the code travels along in the first two cases.
    if (oidc && oidc->errorDescription)
        throw AuthFailure(AuthFailure::Step::Rejected, *oidc->errorDescription, status, oidc->error);
    if (oidc && oidc->error)
        throw AuthFailure(AuthFailure::Step::Rejected, *oidc->error, status, oidc->error);
    throw AuthFailure(AuthFailure::Step::Rejected, tr("Token request failed (HTTP %1).").arg(status), status);
}

// The verifier stays in this coroutine until the exchange; the browser's URL carries just its
// hash, so a code seen on the way back cannot be redeemed without it.
QCoro::Task<TokenResponse> AuthService::signIn(std::optional<Config::IdentityProvider> provider)
{
    const QString verifier = randomURLSafe(64);
    const QString challenge = codeChallenge(verifier);
    const QString state = randomURLSafe(32);
    const QUrl url = authorizationURL(challenge, state, provider);

    // A newer sign-in replaces one still waiting; the older one ends quietly.
    cancelSignIn();
    const quint64 id = ++m_lastId;
    // Set before the browser opens, so a callback finds its state however early it arrives.
    m_pending = Pending { id, state };
    Q_EMIT signInPendingChanged();

    if (!m_web || !m_web->open(url)) {
        // Slots may have run since the attempt was registered, so another attempt's entry is left
        // alone.
        if (m_pending && m_pending->id == id) {
            m_pending.reset();
            Q_EMIT signInPendingChanged();
        }
        // Drops an outcome stored if this attempt was cancelled meanwhile, as nobody will collect
        // it.
        m_finished.remove(id);
        throw AuthFailure(AuthFailure::Step::Request, tr("The sign-in page could not be opened in a web browser."));
    }

    // Attempts share one signal, so each wakes and looks for its own id. Checking before waiting
    // also catches an outcome already stored. If attempt 2 replaces attempt 1, the first finds an
    // empty outcome and ends as cancelled.
    while (!m_finished.contains(id))
        co_await qCoro(this, &AuthService::pendingFinished);
    const std::optional<QUrl> callback = m_finished.take(id);
    if (!callback)
        throw AuthFailure(AuthFailure::Step::Cancelled, tr("Sign-in cancelled."));

    if (const auto code = firstItem(*callback, QStringLiteral("code")))
        co_return co_await exchange(*code, verifier);
    const auto description = firstItem(*callback, QStringLiteral("error_description"));
    throw AuthFailure(AuthFailure::Step::Rejected, description ? *description : noCodeMessage());
}

void AuthService::cancelSignIn()
{
    if (m_pending)
        finishPending(std::nullopt);
}

// A URL with another scheme or state returns false and leaves the attempt waiting. A repeat of an
// accepted callback is refused too, since the first one cleared m_pending.
bool AuthService::handleCallback(const QUrl& url)
{
    if (!m_pending || url.scheme().compare(callbackScheme(), Qt::CaseInsensitive) != 0)
        return false;
    const auto state = firstItem(url, QStringLiteral("state"));
    if (!state || *state != m_pending->state)
        return false;
    finishPending(url);
    return true;
}

// Requires a pending attempt; both callers check. The outcome is stored before pendingFinished is
// emitted because the woken coroutine looks it up at once, and an empty callback means cancelled.
void AuthService::finishPending(std::optional<QUrl> callback)
{
    const quint64 id = m_pending->id;
    m_pending.reset();
    m_finished.insert(id, std::move(callback));
    Q_EMIT signInPendingChanged();
    Q_EMIT pendingFinished(id);
}

QCoro::Task<TokenResponse> AuthService::exchange(QString code, QString verifier)
{
    Form form;
    form.append({ QStringLiteral("grant_type"), QStringLiteral("authorization_code") });
    form.append({ QStringLiteral("client_id"), clientID() });
    form.append({ QStringLiteral("code"), code });
    // OAuth requires the same redirect URI here as in the authorization request, hence the shared
    // function.
    form.append({ QStringLiteral("redirect_uri"), redirectURI() });
    form.append({ QStringLiteral("code_verifier"), verifier });
    co_return co_await post(std::move(form));
}

QNetworkRequest AuthService::formRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The form carries a code or a refresh token: it never follows a
    // redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QCoro::Task<TokenResponse> AuthService::post(Form form)
{
    TransferReply reply;
    try {
        auto sending = sendTransfer(m_network, formRequest(Config::OIDC::tokenEndpoint()), QByteArray("POST"),
            formBody(form), { kRequestTimeout });
        reply = co_await sending;
    } catch (const TransportError& error) {
        // No reply arrived, so the failure carries no status and differs from a server's
        // rejection.
        throw AuthFailure(AuthFailure::Step::Request, error.message());
    }
    co_return tokenReply(reply.status, reply.data);
}

// Best effort: transport errors are swallowed and the reply's status is not examined, so the
// caller carries on either way.
QCoro::Task<void> AuthService::endSession(QString refreshToken)
{
    Form form;
    form.append({ QStringLiteral("client_id"), clientID() });
    form.append({ QStringLiteral("refresh_token"), refreshToken });
    try {
        auto sending = sendTransfer(m_network, formRequest(Config::OIDC::logoutEndpoint()), QByteArray("POST"),
            formBody(form), { kRequestTimeout });
        co_await sending;
    } catch (const TransportError&) { }
}

} // namespace pennafor
