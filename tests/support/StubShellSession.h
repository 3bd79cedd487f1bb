#pragma once

// A signed-in shell session holding an active group and its members; its
// operations do nothing. No Q_OBJECT, so that any test folder can include it.

#include "support/ShellSession.h"

namespace pennafor::testing {

class StubShellSession : public ShellSession {
public:
    using ShellSession::ShellSession;

    State state() const override { return State::SignedIn; }
    std::optional<UserDTO> user() const override { return std::nullopt; }
    QList<GroupDTO> groups() const override { return {}; }
    std::optional<QString> activeGroupID() const override { return m_group; }
    void setActiveGroupID(std::optional<QString> id) override
    {
        if (m_group == id)
            return;
        m_group = id;
        Q_EMIT activeGroupIDChanged();
    }
    QList<GroupUserDTO> members() const override { return m_members; }
    void setMembers(QList<GroupUserDTO> members)
    {
        m_members = std::move(members);
        Q_EMIT membersChanged();
    }
    std::optional<QString> identityLoadError() const override { return std::nullopt; }
    bool isRetryingIdentity() const override { return false; }
    bool isAuthenticating() const override { return false; }
    std::optional<QString> authError() const override { return std::nullopt; }
    bool termsAccepted() const override { return true; }
    bool needsSetup() const override { return false; }
    QCoro::Task<> restore() override { co_return; }
    QCoro::Task<> retryIdentity() override { co_return; }
    QCoro::Task<> signIn(std::optional<Config::IdentityProvider>) override { co_return; }
    void cancelSignIn() override { }
    QCoro::Task<> signOut() override { co_return; }
    QCoro::Task<> acceptTerms() override { co_return; }
    QCoro::Task<> reloadGroups() override { co_return; }
    QCoro::Task<> loadGroupContext() override { co_return; }

private:
    std::optional<QString> m_group;
    QList<GroupUserDTO> m_members;
};

} // namespace pennafor::testing
