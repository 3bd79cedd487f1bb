#pragma once

// A signed-in session that only holds the lists the search reads.

#include "support/ShellSession.h"

namespace pennafor::testing {

class ListsSession : public ShellSession {
    Q_OBJECT
public:
    using ShellSession::ShellSession;

    State state() const override { return State::SignedIn; }
    std::optional<UserDTO> user() const override { return std::nullopt; }
    QList<GroupDTO> groups() const override { return {}; }
    std::optional<QString> activeGroupID() const override { return m_group; }
    void setActiveGroupID(std::optional<QString> id) override
    {
        if (id == m_group)
            return;
        m_group = id;
        Q_EMIT activeGroupIDChanged();
    }
    QList<GroupUserDTO> members() const override { return {}; }
    std::optional<QString> identityLoadError() const override { return std::nullopt; }
    bool isRetryingIdentity() const override { return false; }
    bool isAuthenticating() const override { return false; }
    std::optional<QString> authError() const override { return std::nullopt; }
    bool termsAccepted() const override { return true; }
    bool needsSetup() const override { return false; }
    QList<TransactionAccountDTO> accounts() const override { return m_accounts; }
    QList<TagDTO> tags() const override { return m_tags; }

    void setAccounts(QList<TransactionAccountDTO> v)
    {
        m_accounts = std::move(v);
        Q_EMIT accountsChanged();
    }
    void setTags(QList<TagDTO> v)
    {
        m_tags = std::move(v);
        Q_EMIT tagsChanged();
    }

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
    QList<TransactionAccountDTO> m_accounts;
    QList<TagDTO> m_tags;
};

} // namespace pennafor::testing
