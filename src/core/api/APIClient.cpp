/*
 * Sends the app's requests to the service and keeps the access token they need. Typed, raw and
 * multipart requests each have an attempt function that builds and sends one request; authorised()
 * runs it with a token, runs it once more after HTTP 401 and throws on a final status outside 2xx.
 * Tokens live in the Keychain, and concurrent needs for a new one meet in a single RefreshFlight
 * held by m_refresh. That shared state relies on one thread: it is read and changed between
 * suspensions, without locks. The builders at the end only put together query text for the paths.
 */
#include "core/api/APIClient.h"

#include "core/AppNotices.h"
#include "core/api/Config.h"
#include "core/api/NetworkReachability.h"
#include "core/api/NetworkTransfer.h"
#include "core/api/PathEncoding.h"
#include "core/auth/Keychain.h"
#include "core/auth/TokenResponse.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <coroutine>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pennafor {

Q_LOGGING_CATEGORY(lcApi, "api")

namespace {

// validAccessToken() judges a token before its request goes out; the margin leaves time for the
// request to arrive while the token is still good.
constexpr double kExpiryMarginSeconds = 30;

// An application without a version is reported as "0", so the version header is never sent empty.
QByteArray shortVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QByteArrayLiteral("0") : version.toUtf8();
}

// The default locale as language and territory, such as "de_DE". It is read for each request, so a
// changed default shows in the next one.
QByteArray localeIdentifier()
{
    return QLocale().name().toUtf8();
}

// Keeps a path fit for the log: "/events?userIds=7" becomes "/events", so ids and typed text in
// the query stay out of it.
QString withoutQuery(const QString& path)
{
    const auto mark = path.indexOf(QLatin1Char('?'));
    return mark < 0 ? path : path.left(mark);
}

// Builds an application/x-www-form-urlencoded body. Name and value are both percent-encoded, so an
// "&" or "=" inside a value cannot end its field: a = "1&2" and b = "x y" give a=1%262&b=x%20y.
QByteArray formEncoded(const QList<std::pair<QByteArray, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // A written field leaves at least its "=" behind, so the body is empty only before the
        // first one and no "&" leads or trails.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(QString::fromLatin1(name)) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The starting point of all four request builders here, the token grant included, so the redirect
// rule below holds for each of them.
QNetworkRequest baseRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // The bearer token never follows a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

} // namespace

// ---------------------------------------------------------------------------
// The single-flight refresh: the first caller runs the grant, everyone who
// needs a token meanwhile waits here and gets the same token or error.

class APIClient::RefreshFlight {
public:
    // Ends the flight with either a token or an error. The result and m_done are set before anyone
    // is resumed, because a resumed waiter reads them at once in await_resume().
    void finish(std::optional<QString> token, std::exception_ptr error)
    {
        m_token = std::move(token);
        m_error = std::move(error);
        m_done = true;
        // The handles move to a local list first, so the loop does not depend on a member while
        // resumed coroutines run arbitrary code.
        auto waiters = std::move(m_waiters);
        for (auto handle : waiters)
            handle.resume();
    }

    auto operator co_await()
    {
        struct Awaiter {
            RefreshFlight& flight;
            // A flight that has already finished is not waited for: its stored result is handed
            // out without suspending, as nobody would resume the caller any more.
            bool await_ready() const noexcept { return flight.m_done; }
            void await_suspend(std::coroutine_handle<> handle) { flight.m_waiters.push_back(handle); }
            QString await_resume() const
            {
                if (flight.m_error)
                    std::rethrow_exception(flight.m_error);
                // Without an error there must be a token; forceRefresh() keeps this by passing
                // finish() exactly one of the two.
                return *flight.m_token;
            }
        };
        return Awaiter { *this };
    }

private:
    bool m_done = false;
    std::optional<QString> m_token;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// ---------------------------------------------------------------------------

APIClient::Endpoints APIClient::deploymentEndpoints()
{
    return { Config::API::baseURL(), Config::OIDC::tokenEndpoint(), Config::OIDC::clientID() };
}

// The static's initialiser runs once, so the teardown routine is registered once too. The client
// ends with the application object, and nobody may ask for it after that.
APIClient& APIClient::shared()
{
    // The network managers keep a thread of their own that must stop while the
    // application object still exists, so the client is deleted at the very
    // start of the application's teardown rather than among its children.
    static APIClient* client = [] {
        auto* made = new APIClient(deploymentEndpoints());
        qAddPostRoutine([] { delete &APIClient::shared(); });
        return made;
    }();
    return *client;
}

// The clock gives seconds as a double, the unit in which runRefresh() stores the expiry, so that
// validAccessToken() can compare the two directly.
APIClient::APIClient(Endpoints endpoints, QObject* parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_now([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
{
    // Time limits are applied per transfer (sendTransfer), never by the managers.
    m_session.setTransferTimeout(0);
    m_uploadSession.setTransferTimeout(0);
    m_identitySession.setTransferTimeout(0);
}

// Cancels in the destructor's body, while the managers still exist. Waits for the network and for
// worker reads are tied to a manager as well, so they are ended here along with the transfers.
APIClient::~APIClient()
{
    cancelTransfers(m_session);
    cancelTransfers(m_uploadSession);
    cancelTransfers(m_identitySession);
}

// An unfit id counts as none: it also removes the id held before, and later requests go out
// without the header.
void APIClient::setSignalrConnectionID(std::optional<QString> id)
{
    if (id && !isHeaderSafe(*id))
        id.reset();
    m_signalrConnectionID = std::move(id);
}

// Leaves the file members empty; multipartBody() looks at the kind and does not read them for a
// field.
APIClient::MultipartPart APIClient::MultipartPart::field(QString name, QString value)
{
    MultipartPart part;
    part.kind = Kind::Field;
    part.name = std::move(name);
    part.value = std::move(value);
    return part;
}

APIClient::MultipartPart APIClient::MultipartPart::file(
    QString name, QString fileName, QString mimeType, QByteArray data)
{
    MultipartPart part;
    part.kind = Kind::File;
    part.name = std::move(name);
    part.fileName = std::move(fileName);
    part.mimeType = std::move(mimeType);
    part.data = std::move(data);
    return part;
}

// ---------------------------------------------------------------------------
// Access token and refresh

QCoro::Task<QString> APIClient::validAccessToken()
{
    // With no expiry stored, or one that does not read as a number, the limit stays at -30, which
    // lies before any present time and so leads to a refresh.
    double limit = -kExpiryMarginSeconds;
    if (const auto expiresAt = Keychain::get(Keychain::Key::ExpiresAt)) {
        bool ok = false;
        const double value = expiresAt->toDouble(&ok);
        if (ok)
            limit = value - kExpiryMarginSeconds;
    }
    const auto token = Keychain::get(Keychain::Key::AccessToken);
    // The comparison is strict. With an expiry of 1000 the limit is 970: at 969 the stored token
    // is returned, at 970 a refresh starts.
    if (token && limit > m_now())
        co_return *token;
    auto refresh = forceRefresh();
    co_return co_await refresh;
}

// Returns a new token or throws, with one grant running at a time. The first caller runs it and
// settles its effects on the session; callers that arrive meanwhile await the same flight and
// receive the same token or exception.
QCoro::Task<QString> APIClient::forceRefresh()
{
    if (m_refresh) {
        // The waiter needs its own share of the flight: m_refresh is reset before the waiters are
        // resumed, and the awaiter holds only a reference.
        const auto flight = m_refresh;
        co_return co_await *flight;
    }

    const auto flight = std::make_shared<RefreshFlight>();
    // Set before the first suspension, so a caller that comes in while the grant is out finds the
    // flight and does not start a second grant with the same refresh token.
    m_refresh = flight;
    std::optional<QString> token;
    std::exception_ptr error;
    // The exception is kept rather than let through, since the reset and finish() below must run
    // on failure too; otherwise the waiters would stay suspended for good.
    try {
        auto refreshing = runRefresh();
        token = co_await refreshing;
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared before finish() resumes the waiters: one that asks for another refresh straight away
    // must start a new flight, not be given this finished one's result again.
    m_refresh.reset();

    // Rethrown here only to sort it by type. Nothing but an AuthFailure that reports itself
    // terminal clears the stored tokens; after other errors they stay for a later try. The error
    // itself goes to the callers below.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const AuthFailure& failure) {
            if (failure.isTerminal()) {
                // A 401 that comes back after the session already ended finds
                // it ended: the end is announced once.
                const bool hadSession = holdsSession();
                // The session question has to come before this line: holdsSession() may answer
                // from the stored tokens, and after the clear it would then find none.
                Keychain::clearAll();
                if (hadSession)
                    AppNotices::instance().postSessionExpired();
            }
        } catch (...) { }
    }
    // Waiters run inside this call, up to their next suspension, before the first caller gets its
    // own result. By now the Keychain is up to date, so what they read there matches the outcome.
    flight->finish(token, error);
    if (error)
        std::rethrow_exception(error);
    co_return *token;
}

// An installed check decides alone. Otherwise either token is enough, so a session whose access
// token is missing but which can still be refreshed counts.
bool APIClient::holdsSession() const
{
    if (m_holdsSession)
        return m_holdsSession();
    return Keychain::get(Keychain::Key::AccessToken).has_value()
        || Keychain::get(Keychain::Key::RefreshToken).has_value();
}

// Trades the stored refresh token for new tokens and stores them. It does not guard against
// running twice, so it is called through forceRefresh() only.
QCoro::Task<QString> APIClient::runRefresh()
{
    const auto refreshToken = Keychain::get(Keychain::Key::RefreshToken);
    // Without a refresh token nothing is sent; the failure has the same shape as a provider's
    // refusal, so callers handle one case.
    if (!refreshToken)
        throw AuthFailure(
            AuthFailure::Step::Rejected, QStringLiteral("Signed out."), std::nullopt, QStringLiteral("invalid_grant"));

    auto grant = postRefreshGrant(*refreshToken);
    const TokenResponse response = co_await grant;
    // Nothing is stored until the whole reply has been read and checked, so a failed grant leaves
    // the old tokens in place.
    Keychain::set(response.access_token, Keychain::Key::AccessToken);
    // A reply may leave the refresh token out; the stored one then stays in use.
    if (response.refresh_token)
        Keychain::set(*response.refresh_token, Keychain::Key::RefreshToken);
    // The reply gives a lifetime, the Keychain keeps a moment: 3600 seconds received at 1000 are
    // stored as 4600, and validAccessToken() stops using the token at 4570.
    Keychain::set(Keychain::expiresAtText(m_now() + double(response.expires_in)), Keychain::Key::ExpiresAt);
    co_return response.access_token;
}

// Sends one refresh grant and sorts the outcome: no reply is a Request failure, a 2xx reply must
// read as tokens, and any other status is a Rejected failure with the provider's message and code
// where readable.
QCoro::Task<TokenResponse> APIClient::postRefreshGrant(QString refreshToken)
{
    QNetworkRequest request = baseRequest(m_endpoints.tokenEndpoint);
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const QByteArray body = formEncoded({ { "grant_type", QStringLiteral("refresh_token") },
        { "client_id", m_endpoints.clientID }, { "refresh_token", refreshToken } });
    Q_EMIT refreshGrantSent();

    TransferReply reply;
    try {
        auto sending = sendTransfer(m_identitySession, request, QByteArray("POST"), body, { m_limits.request });
        reply = co_await sending;
    } catch (const TransportError& error) {
        throw AuthFailure(AuthFailure::Step::Request, error.message());
    }

    if (reply.status >= 200 && reply.status <= 299) {
        TokenResponse response;
        try {
            response = TokenResponse::fromJson(
                parseJson(std::string_view(reply.data.constData(), std::size_t(reply.data.size()))));
        } catch (const DecodeError& error) {
            // A reply cut inside a token must not carry the token's text on.
            throw withoutBodyText(error);
        } catch (const Json::exception&) {
            throw DecodeError({}, "unreadable value");
        }
        // The tokens are checked before they are stored, since the access token is later written
        // into the Authorization header as it is.
        if (!response.isHeaderSafe())
            throw AuthFailure(AuthFailure::Step::Parse, TokenResponse::unusableTokenMessage(), reply.status);
        co_return response;
    }

    // The provider's error body: both keys optional, null counts as absent.
    QString message = QStringLiteral("Refresh failed.");
    std::optional<QString> code;
    // A body that is not JSON, such as a proxy's HTML page, becomes a null value here; the default
    // message then stands and no code is given.
    const Json json = parseJsonIfValid(reply.data).value_or(Json());
    if (json.is_object()) {
        // Tells absent from malformed: a missing or null key gives nothing and leaves `ok` alone,
        // while a value of another type clears it.
        const auto text = [&json](const char* key, bool& ok) -> std::optional<QString> {
            auto it = json.find(key);
            if (it == json.end() || it->is_null())
                return std::nullopt;
            if (!it->is_string()) {
                ok = false;
                return std::nullopt;
            }
            return QString::fromStdString(it->get<std::string>());
        };
        bool ok = true;
        const auto error = text("error", ok);
        const auto description = text("error_description", ok);
        // One malformed key discards both. An "error" of "invalid_grant" beside a numeric
        // "error_description" gives no code and the default message.
        if (ok) {
            code = error;
            if (description)
                message = *description;
        }
    }
    throw AuthFailure(AuthFailure::Step::Rejected, message, reply.status, code);
}

// ---------------------------------------------------------------------------
// Typed requests

std::optional<QUrl> APIClient::requestURL(const QString& path) const
{
    // The address is made by joining text, so the path must begin with a slash: without one, its
    // first letters would run on into the host name. The joined address is then parsed strictly
    // and its scheme, host and port are compared with the base.
    const QUrl base = m_endpoints.apiBaseURL;
    const QUrl url(base.toString() + path, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // The token only ever goes to the API origin.
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()
        || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<> APIClient::waitForNetworkTo(const QUrl& url)
{
    // The local stand-in service is reachable whatever the network does.
    if (Config::isLoopback(url))
        co_return;
    NetworkReachability& source = m_reachability ? *m_reachability : NetworkReachability::system();
    auto waiting = waitForNetwork(m_session, source);
    co_await waiting;
}

QCoro::Task<> APIClient::del(QString path)
{
    auto request = send<Empty, EmptyBody>(std::move(path), QByteArray("DELETE"), std::nullopt);
    co_await request;
}

QCoro::Task<> APIClient::patch(QString path)
{
    auto request = send<Empty, EmptyBody>(std::move(path), QByteArray("PATCH"), std::nullopt);
    co_await request;
}

// `attempt` is called once or twice, each time with the token to use, so it must build its request
// anew. What it throws is not retried; only a 401 status is.
QCoro::Task<APIClient::Reply> APIClient::authorised(std::function<QCoro::Task<Reply>(const QString&)> attempt)
{
    // A valid token, one more attempt with a freshly refreshed token after
    // HTTP 401, and any other status outside 2xx thrown as the service's error.
    auto obtaining = validAccessToken();
    const QString token = co_await obtaining;
    auto first = attempt(token);
    Reply reply = co_await first;
    if (reply.status == 401) {
        // A token replaced while this request was out is tried before another
        // grant, so a burst of late 401s does not rotate the token once each.
        const auto stored = Keychain::get(Keychain::Key::AccessToken);
        // Suppose two requests go out with token A and both get 401. The first one's refresh
        // stores B; the second finds B in place of A and sends with it, refreshing only if B is
        // itself about to expire.
        auto renewing = stored && *stored != token ? validAccessToken() : forceRefresh();
        const QString fresh = co_await renewing;
        auto second = attempt(fresh);
        // A second 401 is final: it falls to the status check below and is thrown like any other
        // error of the service.
        reply = co_await second;
    }
    if (reply.status < 200 || reply.status > 299)
        throw decodeError(reply.status, reply.data);
    co_return reply;
}

QCoro::Task<APIClient::Reply> APIClient::exchange(QString path, QByteArray method, BodyWriter body)
{
    // The lambda refers to this coroutine's parameters, so the task has to be awaited here; handed
    // back unawaited, it would outlive them.
    auto sending = authorised([&](const QString& token) { return perform(path, method, body, token); });
    co_return co_await sending;
}

// One attempt of a typed request. The status is returned unjudged, so that authorised() can see a
// 401; a transfer that fails is thrown as an APIError.
QCoro::Task<APIClient::Reply> APIClient::perform(
    const QString& path, const QByteArray& method, const BodyWriter& body, const QString& token)
{
    const auto url = requestURL(path);
    if (!url)
        throw APIError(0, QStringLiteral("badURL"), QStringLiteral("Could not build a request URL for %1.").arg(path));

    QNetworkRequest request = baseRequest(*url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Locale", localeIdentifier());
    request.setRawHeader("X-Platform", "macos");
    request.setRawHeader("X-App-Version", shortVersion());
    if (method != "GET" && m_signalrConnectionID)
        request.setRawHeader("X-Signalr-Connection-Id", m_signalrConnectionID->toUtf8());
    std::optional<QByteArray> data;
    // An empty writer means no body and no Content-Type. The writer runs on each attempt, so a
    // retry after 401 writes the record again.
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        data = body(); // a writer's failure is thrown before anything is sent
    }

    try {
        // The token was chosen before this wait and may expire during a long one; the 401 that
        // follows is met by the retry in authorised(). A cancel while waiting is caught below like
        // a failed transfer.
        auto waiting = waitForNetworkTo(*url);
        co_await waiting;
        auto sending = sendTransfer(m_session, request, method, data, { m_limits.request });
        const TransferReply reply = co_await sending;
        co_return Reply { reply.status, reply.data };
    } catch (const TransportError& error) {
        throw error.toAPIError();
    }
}

void APIClient::returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Keeps the reply's own status, often 200, so callers recognise this case by the code "decode" and
// not by the status.
APIError APIClient::decodeFailure(const QString& typeName, const QString& path, const DecodeError& error, int status)
{
    const QString failure = decodeFailureText(error);
    qCCritical(lcApi).noquote() << "decode failed for" << typeName << "at" << withoutQuery(path) + QLatin1Char(':')
                                << failure;
    return APIError(
        status, QStringLiteral("decode"), QStringLiteral("Unexpected response from the server: ") + failure);
}

// ---------------------------------------------------------------------------
// Raw bytes

QCoro::Task<QByteArray> APIClient::bytes(QString path, QByteArray method, std::optional<Json> jsonBody)
{
    std::optional<QByteArray> body;
    // Written out once, before the first attempt, so a retry sends the same bytes.
    if (jsonBody)
        body = QByteArray::fromStdString(jsonBody->dump());
    auto sending = authorised([&](const QString& token) { return performRaw(path, method, body, token); });
    const Reply reply = co_await sending;
    co_return reply.data;
}

// One raw attempt, with fewer headers than perform(): no Accept, locale or connection id, as the
// reply is handed on as bytes.
QCoro::Task<APIClient::Reply> APIClient::performRaw(
    const QString& path, const QByteArray& method, const std::optional<QByteArray>& body, const QString& token)
{
    const auto url = requestURL(path);
    if (!url)
        throw APIError(0, QStringLiteral("badURL"), QStringLiteral("Bad URL for %1.").arg(path));

    QNetworkRequest request = baseRequest(*url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("X-Platform", "macos");
    request.setRawHeader("X-App-Version", shortVersion());
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    // Transfer failures pass through as they are.
    auto waiting = waitForNetworkTo(*url);
    co_await waiting;
    auto sending = sendTransfer(m_session, request, method, body, { m_limits.request });
    const TransferReply reply = co_await sending;
    co_return Reply { reply.status, reply.data };
}

// ---------------------------------------------------------------------------
// Multipart uploads

QByteArray APIClient::multipartBody(const QList<MultipartPart>& parts, const QByteArray& boundary)
{
    QByteArray body;
    for (const auto& part : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + part.name.toUtf8() + '"';
        if (part.kind == MultipartPart::Kind::File) {
            body += "; filename=\"" + part.fileName.toUtf8() + "\"\r\n";
            body += "Content-Type: " + part.mimeType.toUtf8() + "\r\n\r\n";
            body += part.data;
        } else {
            body += "\r\n\r\n";
            body += part.value.toUtf8();
        }
        // This line break belongs to the next delimiter, not to the content, so a file's bytes
        // arrive without an added ending.
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

// The parts stay in this coroutine for the whole exchange, since a retry after 401 builds the body
// from them again.
QCoro::Task<QByteArray> APIClient::uploadExchange(QString path, QList<MultipartPart> parts, bool locale)
{
    auto sending = authorised([&](const QString& token) { return uploadAttempt(path, parts, locale, token); });
    const Reply reply = co_await sending;
    co_return reply.data;
}

QCoro::Task<APIClient::Reply> APIClient::uploadAttempt(
    const QString& path, const QList<MultipartPart>& parts, bool locale, const QString& token)
{
    const auto url = requestURL(path);
    if (!url)
        throw APIError(0, QStringLiteral("badURL"), QStringLiteral("Bad upload URL."));

    // A new boundary for every attempt.
    const QByteArray boundary = "pennafor2-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    QNetworkRequest request = baseRequest(*url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    if (locale)
        request.setRawHeader("X-Locale", localeIdentifier());
    request.setRawHeader("X-Platform", "macos");
    request.setRawHeader("X-App-Version", shortVersion());

    try {
        // Two limits apply: the first to a stretch without progress, the second to the upload as a
        // whole, so a slow upload that keeps moving is still ended in time.
        auto sending = sendTransfer(m_uploadSession, request, QByteArray("POST"), multipartBody(parts, boundary),
            { m_limits.request, m_limits.upload });
        const TransferReply reply = co_await sending;
        co_return Reply { reply.status, reply.data };
    } catch (const TransportError& error) {
        throw error.toAPIError();
    }
}

// ---------------------------------------------------------------------------
// Query builders

QString APIClient::filterQuery(
    const QStringList& accountIds, const QStringList& memberIds, const QStringList& tagIds, const QString& prefix)
{
    QStringList items;
    for (const auto& id : accountIds)
        items.append(QStringLiteral("accountIds=") + PathEncoding::queryValue(id));
    for (const auto& id : memberIds)
        items.append(QStringLiteral("userIds=") + PathEncoding::queryValue(id));
    for (const auto& id : tagIds)
        items.append(QStringLiteral("tagIds=") + PathEncoding::queryValue(id));
    // With no ids the prefix is dropped too, so a path does not end in a bare "?" or "&".
    if (items.isEmpty())
        return {};
    return prefix + items.join(QLatin1Char('&'));
}

// Each item begins with "&", so the path it is added to must already have a query. No ids give an
// empty text.
QString APIClient::filterTail(const QStringList& accountIds, const QStringList& memberIds)
{
    QString tail;
    for (const auto& id : accountIds)
        tail += QStringLiteral("&accountIds=") + PathEncoding::queryValue(id);
    for (const auto& id : memberIds)
        tail += QStringLiteral("&userIds=") + PathEncoding::queryValue(id);
    return tail;
}

// Starts the query itself, so the path must not have one yet. Both dates are always written; the
// one account goes out as accountId, in the singular, unlike in the two builders above.
QString APIClient::reportTail(
    const QString& from, const QString& to, const std::optional<QString>& accountId, const QStringList& memberIds)
{
    QString tail = QStringLiteral("?from=") + PathEncoding::queryValue(from) + QStringLiteral("&to=")
        + PathEncoding::queryValue(to);
    if (accountId)
        tail += QStringLiteral("&accountId=") + PathEncoding::queryValue(*accountId);
    for (const auto& id : memberIds)
        tail += QStringLiteral("&userIds=") + PathEncoding::queryValue(id);
    return tail;
}

} // namespace pennafor
