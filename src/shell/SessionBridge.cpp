/*
 * Stands between the session and the shell's screens. Session signals with a counterpart are
 * passed straight on, while the need for set-up and the base currency are watched for real change.
 * For those two the bridge keeps the last value it saw, works it out again when a related session
 * signal arrives, and emits its own signal only if the result differs.
 */
#include "shell/SessionBridge.h"

namespace pennafor {

SessionBridge::SessionBridge(Session& session, QObject* parent)
    : ShellSession(parent)
    , m_session(&session)
    , m_needsSetup(session.needsSetup())
{
    // Both remembered values are filled before the connections are made, so the first signal is
    // compared with the session's starting state and not with an empty default.
    m_baseCurrency = sessionBaseCurrency();
    connect(&session, &Session::stateChanged, this, &ShellSession::stateChanged);
    connect(&session, &Session::userChanged, this, &ShellSession::userChanged);
    connect(&session, &Session::groupsChanged, this, &ShellSession::groupsChanged);
    connect(&session, &Session::activeGroupIDChanged, this, &ShellSession::activeGroupIDChanged);
    connect(&session, &Session::membersChanged, this, &ShellSession::membersChanged);
    connect(&session, &Session::identityLoadErrorChanged, this, &ShellSession::identityLoadErrorChanged);
    connect(&session, &Session::isRetryingIdentityChanged, this, &ShellSession::isRetryingIdentityChanged);
    connect(&session, &Session::isAuthenticatingChanged, this, &ShellSession::isAuthenticatingChanged);
    connect(&session, &Session::authErrorChanged, this, &ShellSession::authErrorChanged);
    connect(&session, &Session::termsAcceptedChanged, this, &ShellSession::termsAcceptedChanged);
    connect(&session, &Session::accountsChanged, this, &ShellSession::accountsChanged);
    connect(&session, &Session::tagsChanged, this, &ShellSession::tagsChanged);
    connect(&session, &Session::contextGroupIDChanged, this, &ShellSession::contextGroupIDChanged);
    connect(&session, &Session::preferencesChanged, this, &SessionBridge::checkBaseCurrency);
    // Whether set-up is needed follows from several fields of the session.
    for (auto signal : { &Session::stateChanged, &Session::groupsChanged, &Session::identityLoadErrorChanged,
             &Session::setupProgressChanged, &Session::setupFinishedChanged })
        connect(&session, signal, this, &SessionBridge::checkNeedsSetup);
}

ShellSession::State SessionBridge::state() const
{
    switch (m_session->state()) {
    case Session::State::Loading:
        return State::Loading;
    case Session::State::SignedOut:
        return State::SignedOut;
    case Session::State::SignedIn:
        return State::SignedIn;
    }
    // Reached only by a value that none of the cases names; it counts as still loading.
    return State::Loading;
}

void SessionBridge::checkNeedsSetup()
{
    const bool needs = m_session->needsSetup();
    if (needs == m_needsSetup)
        return;
    // Stored before the signal goes out, so a listener that sets off another check is compared
    // with the new value.
    m_needsSetup = needs;
    Q_EMIT needsSetupChanged();
}

std::optional<QString> SessionBridge::sessionBaseCurrency() const
{
    // No preferences and preferences without a currency both give nullopt, so going from one to
    // the other emits nothing.
    const auto& preferences = m_session->preferences();
    return preferences ? preferences->baseCurrency : std::nullopt;
}

void SessionBridge::checkBaseCurrency()
{
    const std::optional<QString> base = sessionBaseCurrency();
    if (base == m_baseCurrency)
        return;
    m_baseCurrency = base;
    Q_EMIT baseCurrencyChanged();
}

} // namespace pennafor
