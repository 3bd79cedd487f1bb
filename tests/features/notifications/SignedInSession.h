/*
 * Answers each query with a fixed value and ends each task at once, so code that needs a session
 * can run without a service. Just the state and the user can change. Their setters store the new
 * value before they emit the signal, so a slot that reads the session back sees the new value.
 */
#pragma once

#include "support/ShellSession.h"

namespace pennafor::testing {

/// A session whose state and user tests set; its operations do nothing.
class SignedInSession : public ShellSession {
    // No signals of its own: no Q_OBJECT, so other test folders can include it.
public:
    using ShellSession::ShellSession;

    State state() const override { return m_state; }
    std::optional<UserDTO> user() const override { return m_user; }
    QList<GroupDTO> groups() const override { return {}; }
    std::optional<QString> activeGroupID() const override { return {}; }
    void setActiveGroupID(std::optional<QString>) override { }
    QList<GroupUserDTO> members() const override { return {}; }
    std::optional<QString> identityLoadError() const override { return {}; }
    bool isRetryingIdentity() const override { return false; }
    bool isAuthenticating() const override { return false; }
    std::optional<QString> authError() const override { return {}; }
    bool termsAccepted() const override { return true; }
    bool needsSetup() const override { return false; }
    // The co_return makes the body a coroutine: the caller gets a task it can await, with nothing
    // left to wait for.
    QCoro::Task<> restore() override { co_return; }
    QCoro::Task<> retryIdentity() override { co_return; }
    QCoro::Task<> signIn(std::optional<Config::IdentityProvider>) override { co_return; }
    void cancelSignIn() override { }
    QCoro::Task<> signOut() override { co_return; }
    QCoro::Task<> acceptTerms() override { co_return; }
    QCoro::Task<> reloadGroups() override { co_return; }
    QCoro::Task<> loadGroupContext() override { co_return; }

    void setState(State state)
    {
        m_state = state;
        Q_EMIT stateChanged();
    }
    void setUser(std::optional<UserDTO> user)
    {
        m_user = std::move(user);
        Q_EMIT userChanged();
    }
    void signInAs(const QString& id)
    {
        // The user goes in before the state, so whoever hears stateChanged and finds SignedIn also
        // finds a user.
        UserDTO user;
        user.id = id;
        user.name = QStringLiteral("Anna");
        setUser(user);
        setState(State::SignedIn);
    }

private:
    // Signed out until a test says otherwise; setUser alone leaves it unchanged.
    State m_state = State::SignedOut;
    std::optional<UserDTO> m_user;
};

} // namespace pennafor::testing
