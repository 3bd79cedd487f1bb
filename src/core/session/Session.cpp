/*
 * Moves the app between loading, signed out and signed in, and fills or empties the user's data on
 * the way. Start-up and retries go through readIdentity, which runs loadIdentity and sorts its
 * errors into an expired session or a failure to show; signIn calls loadIdentity itself and
 * reports through the sign-in error. An expiry notice, a sign-out and a retry that finds the
 * session expired end in handleExpiry. The coroutines can outlive the session, so they check a
 * QPointer after an await before touching a member.
 */
#include "core/session/Session.h"

#include "core/AppNotices.h"
#include "core/SettingsStore.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/TokenResponse.h"
#include "core/session/InvitationsStore.h"

#include <QLoggingCategory>

namespace pennafor {

Q_LOGGING_CATEGORY(lcSession, "session", QtInfoMsg)

namespace {

// A QPointer empties itself when its object is destroyed, so shared() gives null rather than a
// dangling pointer once the session is gone.
QPointer<Session>& sharedSession()
{
    static QPointer<Session> session;
    return session;
}

} // namespace

Session::Session(APIClient& api, AuthService& auth, InvitationsStore& invitations, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_auth(auth)
    , m_invitations(invitations)
{
    sharedSession() = this;
    connect(&AppNotices::instance(), &AppNotices::sessionExpired, this, &Session::handleExpiry);
    connect(&AppNotices::instance(), &AppNotices::domain, this, &Session::onDomain);
}

Session::~Session() = default;

Session* Session::shared()
{
    return sharedSession();
}

QString Session::describe(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return api->message();
    if (const auto* auth = dynamic_cast<const AuthFailure*>(&error))
        return auth->message();
    return safeFailureText(error);
}

void Session::setState(State state)
{
    set(m_state, state, &Session::stateChanged);
}

void Session::onDomain(const DomainBroadcast& broadcast)
{
    if (broadcast.type == DomainEventType::Resync)
        retryIdentityIfItFailed();
}

// QCoro tasks start running when called, so the retry goes on although nothing awaits it.
void Session::retryIdentityIfItFailed()
{
    if (m_identityLoadError)
        retryIdentity();
}

// A failure other than expiry still gives true from readIdentity, so a start without a network
// ends in SignedIn with identityLoadError set, and the tokens stay for a retry.
QCoro::Task<> Session::restore()
{
    if (!Keychain::get(Keychain::Key::RefreshToken)) {
        setState(State::SignedOut);
        co_return;
    }
    QPointer<Session> self(this);
    const bool stillSignedIn = co_await readIdentity();
    if (!self)
        co_return;
    setState(stillSignedIn ? State::SignedIn : State::SignedOut);
}

// The user and the groups are required: an error in either leaves this method for the caller to
// sort. Errors in reading the terms or the set-up progress stop here. Values are stored as they
// arrive, so a failure at the groups leaves the new user in place.
QCoro::Task<> Session::loadIdentity()
{
    QPointer<Session> self(this);
    const UserDTO user = co_await m_api.get<UserDTO>(QStringLiteral("/users/me"));
    if (!self)
        co_return;
    set(m_user, std::optional<UserDTO>(user), &Session::userChanged);

    const QList<GroupDTO> groups = co_await m_api.get<QList<GroupDTO>>(QStringLiteral("/groups/my"));
    if (!self)
        co_return;
    set(m_groups, groups, &Session::groupsChanged);

    bool termsAccepted = true; // a failed read lets the user through
    try {
        termsAccepted = (co_await m_api.get<TermsAcceptanceDTO>(QStringLiteral("/users/me/terms-accepted"))).isAccepted;
    } catch (const std::exception&) { }
    if (!self)
        co_return;
    set(m_termsAccepted, termsAccepted, &Session::termsAcceptedChanged);

    std::optional<InitialSetupProgressDTO> progress;
    try {
        progress = co_await m_api.get<InitialSetupProgressDTO>(QStringLiteral("/users/me/initial-setup"));
    } catch (const std::exception&) { }
    if (!self)
        co_return;
    setSetupProgress(progress);

    co_await loadPreferences();
    if (!self)
        co_return;
    co_await loadCurrencies();
    if (!self)
        co_return;

    const QString remembered = SettingsStore::shared().value(QStringLiteral("pennafor2.lastGroupID")).toString();
    // The remembered group counts only while the user still belongs to it. With groups A and B, a
    // remembered B is chosen, but a remembered C gives A; without groups the choice stays empty.
    std::optional<QString> chosen;
    for (const auto& group : std::as_const(m_groups)) {
        if (!remembered.isEmpty() && group.id == remembered)
            chosen = group.id;
    }
    if (!chosen && !m_groups.isEmpty())
        chosen = m_groups.first().id;
    setActiveGroupID(chosen);
}

// False means the session expired or is gone; a load that merely failed gives true. A terminal
// AuthFailure or a 401 is expiry, while a 500 becomes the error text and keeps the user signed in.
// Success stores an empty error, which clears that of an earlier attempt.
QCoro::Task<bool> Session::readIdentity()
{
    QPointer<Session> self(this);
    std::optional<QString> failure;
    bool expired = false;
    try {
        co_await loadIdentity();
    } catch (const AuthFailure& error) {
        if (error.isTerminal())
            expired = true;
        else
            failure = error.message();
    } catch (const APIError& error) {
        if (error.status() == 401)
            expired = true;
        else
            failure = error.message();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!self)
        co_return false;
    if (expired) {
        Keychain::clearAll();
        co_return false;
    }
    set(m_identityLoadError, failure, &Session::identityLoadErrorChanged);
    co_return true;
}

QCoro::Task<> Session::retryIdentity()
{
    if (!m_identityLoadError || m_isRetryingIdentity)
        co_return;
    QPointer<Session> self(this);
    set(m_isRetryingIdentity, true, &Session::isRetryingIdentityChanged);
    const bool stillSignedIn = co_await readIdentity();
    if (!self)
        co_return;
    // A sign-out may have happened during the await. The identity just loaded then belongs to a
    // user who left, so it is cleared again instead of being followed by more loads.
    if (stillSignedIn && m_state == State::SignedIn) {
        if (!m_identityLoadError) {
            if (m_hooks.refreshNotificationCount)
                co_await m_hooks.refreshNotificationCount();
            if (!self)
                co_return;
            co_await m_invitations.refresh();
            if (!self)
                co_return;
        }
    } else {
        handleExpiry();
    }
    set(m_isRetryingIdentity, false, &Session::isRetryingIdentityChanged);
}

// SignedIn is set only after the identity has loaded. A cancelled sign-in leaves no error text.
QCoro::Task<> Session::signIn(std::optional<Config::IdentityProvider> provider)
{
    QPointer<Session> self(this);
    // The session may be gone when the sign-in ends: its client is reached
    // through this reference, not through the session.
    APIClient& api = m_api;
    set(m_isAuthenticating, true, &Session::isAuthenticatingChanged);
    set(m_authError, std::optional<QString>(), &Session::authErrorChanged);
    std::optional<QString> failure;
    try {
        const TokenResponse tokens = co_await m_auth.signIn(provider);
        // Stored before the check of self, so a sign-in that outlives the session still leaves its
        // tokens for the next restore.
        Keychain::set(tokens.access_token, Keychain::Key::AccessToken);
        if (tokens.refresh_token)
            Keychain::set(tokens.refresh_token, Keychain::Key::RefreshToken);
        // Turns a duration into a point in time: with now at 1000 and expires_in 3600, 4600 is
        // stored.
        const double expiresAt = api.now() + double(tokens.expires_in);
        Keychain::set(Keychain::expiresAtText(expiresAt), Keychain::Key::ExpiresAt);
        if (!self)
            co_return;
        co_await loadIdentity();
        if (!self)
            co_return;
        setState(State::SignedIn);
    } catch (const AuthFailure& error) {
        if (error.step() != AuthFailure::Step::Cancelled)
            failure = error.message();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!self)
        co_return;
    if (failure)
        set(m_authError, failure, &Session::authErrorChanged);
    set(m_isAuthenticating, false, &Session::isAuthenticatingChanged);
}

void Session::cancelSignIn()
{
    m_auth.cancelSignIn();
}

QCoro::Task<> Session::signOut()
{
    QPointer<Session> self(this);
    // The token must be read and used before clearAll wipes it; without one, the sign-out is local
    // only.
    if (const auto refreshToken = Keychain::get(Keychain::Key::RefreshToken))
        co_await m_auth.endSession(*refreshToken);
    if (!self)
        co_return;
    Keychain::clearAll();
    handleExpiry();
}

// Each field signals as it is emptied, so listeners run while later fields are still full;
// m_resetting lets them tell.
void Session::handleExpiry()
{
    m_resetting = true;
    set(m_user, std::optional<UserDTO>(), &Session::userChanged);
    set(m_groups, QList<GroupDTO>(), &Session::groupsChanged);
    set(m_identityLoadError, std::optional<QString>(), &Session::identityLoadErrorChanged);
    set(m_accounts, QList<TransactionAccountDTO>(), &Session::accountsChanged);
    set(m_tags, QList<TagDTO>(), &Session::tagsChanged);
    set(m_members, QList<GroupUserDTO>(), &Session::membersChanged);
    set(m_contextGroupID, std::optional<QString>(), &Session::contextGroupIDChanged);
    set(m_tagsLoadError, std::optional<QString>(), &Session::tagsLoadErrorChanged);
    // Also forgets the remembered group and makes a running reload drop its replies, so a late
    // answer cannot refill the lists just emptied.
    setActiveGroupID(std::nullopt);
    setPreferences(std::nullopt);
    m_confirmedPreferences.reset();
    setSetupProgress(std::nullopt);
    setSetupFinished(false);
    set(m_termsAccepted, true, &Session::termsAcceptedChanged);
    set(m_receiptScanning, std::optional<ReceiptScanAvailabilityDTO>(), &Session::receiptScanningChanged);
    set(m_authError, std::optional<QString>(), &Session::authErrorChanged);
    m_failedQuickTagIDs.clear();
    if (m_hooks.resetNotifications)
        m_hooks.resetNotifications();
    if (m_hooks.removeDeliveredBanners)
        m_hooks.removeDeliveredBanners();
    m_invitations.reset();
    if (m_hooks.resetNavigator)
        m_hooks.resetNavigator();
    if (m_hooks.clearLocalFiles)
        m_hooks.clearLocalFiles();
    m_resetting = false;
    // Comes last, so whoever reacts to SignedOut finds the fields already empty.
    setState(State::SignedOut);
}

// ---- Terms, set-up and receipt scanning

QCoro::Task<> Session::acceptTerms()
{
    QPointer<Session> self(this);
    try {
        co_await m_api.post<APIClient::Empty>(QStringLiteral("/users/me/accept-terms"), APIClient::EmptyBody {});
        if (self)
            set(m_termsAccepted, true, &Session::termsAcceptedChanged);
    } catch (const std::exception& error) {
        if (self)
            set(m_authError, std::optional<QString>(describe(error)), &Session::authErrorChanged);
    }
}

void Session::setSetupProgress(const std::optional<InitialSetupProgressDTO>& progress)
{
    m_setupProgress = progress;
    Q_EMIT setupProgressChanged();
}

void Session::setSetupFinished(bool finished)
{
    set(m_setupFinished, finished, &Session::setupFinishedChanged);
}

// A failed identity load must answer false first, because the groups may be empty only since they
// never arrived. After that, having no group means set-up is needed; with groups, only progress
// that is known and incomplete does.
bool Session::needsSetup() const
{
    if (m_setupFinished || m_identityLoadError)
        return false;
    if (m_groups.isEmpty())
        return true;
    return m_setupProgress && !m_setupProgress->isCompleted;
}

// A failure is not reported and leaves the last known availability in place.
QCoro::Task<> Session::loadReceiptScanAvailability()
{
    if (m_state != State::SignedIn)
        co_return;
    QPointer<Session> self(this);
    try {
        const auto availability
            = co_await m_api.get<ReceiptScanAvailabilityDTO>(QStringLiteral("/receipt-scans/availability"));
        if (self)
            set(m_receiptScanning, std::optional<ReceiptScanAvailabilityDTO>(availability),
                &Session::receiptScanningChanged);
    } catch (const std::exception&) { }
}

QCoro::Task<> Session::acceptReceiptScanTerms()
{
    QPointer<Session> self(this);
    co_await m_api.post<APIClient::Empty>(
        QStringLiteral("/receipt-scans/terms-accept"), AcceptReceiptScanTermsRequest::accepting(m_receiptScanning));
    if (self)
        co_await loadReceiptScanAvailability();
}

} // namespace pennafor
