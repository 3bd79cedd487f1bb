/*
 * Answers the shell's session interface by forwarding getters and actions to the one Session it
 * points to. The base currency is the exception: it is served from the bridge's own copy, which
 * the change check in the source file keeps up to date.
 */
#pragma once

#include "core/session/Session.h"
#include "support/ShellSession.h"

#include <QPointer>

namespace pennafor {

/// The app's `Session` as the shell's screens read it.
class SessionBridge : public ShellSession {
    Q_OBJECT
public:
    // Does not take ownership of the session, which has to outlive the calls made through the
    // bridge: the forwarding methods dereference the pointer without a check.
    explicit SessionBridge(Session& session, QObject* parent = nullptr);

    Session& session() const { return *m_session; }

    State state() const override;
    std::optional<UserDTO> user() const override { return m_session->user(); }
    QList<GroupDTO> groups() const override { return m_session->groups(); }
    std::optional<QString> activeGroupID() const override { return m_session->activeGroupID(); }
    void setActiveGroupID(std::optional<QString> groupID) override { m_session->setActiveGroupID(groupID); }
    QList<GroupUserDTO> members() const override { return m_session->members(); }
    std::optional<QString> identityLoadError() const override { return m_session->identityLoadError(); }
    bool isRetryingIdentity() const override { return m_session->isRetryingIdentity(); }
    bool isResetting() const override { return m_session->isResetting(); }
    bool isAuthenticating() const override { return m_session->isAuthenticating(); }
    std::optional<QString> authError() const override { return m_session->authError(); }
    bool termsAccepted() const override { return m_session->termsAccepted(); }
    // Asks the session directly, so during a relayed stateChanged it can already give the new
    // answer while needsSetupChanged is still to come.
    bool needsSetup() const override { return m_session->needsSetup(); }
    QList<TransactionAccountDTO> accounts() const override { return m_session->accounts(); }
    QList<TagDTO> tags() const override { return m_session->tags(); }
    // Changes only together with baseCurrencyChanged, since checkBaseCurrency updates the copy
    // just before it emits.
    std::optional<QString> baseCurrency() const override { return m_baseCurrency; }
    std::optional<QString> contextGroupID() const override { return m_session->contextGroupID(); }
    QString memberName(const QString& userID) const override { return m_session->memberName(userID); }

    // Hands the session's own task back to the caller; the bridge adds no coroutine around it.
    QCoro::Task<> restore() override { return m_session->restore(); }
    QCoro::Task<> retryIdentity() override { return m_session->retryIdentity(); }
    QCoro::Task<> signIn(std::optional<Config::IdentityProvider> provider) override
    {
        return m_session->signIn(provider);
    }
    void cancelSignIn() override { m_session->cancelSignIn(); }
    QCoro::Task<> signOut() override { return m_session->signOut(); }
    QCoro::Task<> acceptTerms() override { return m_session->acceptTerms(); }
    QCoro::Task<> reloadGroups() override { return m_session->reloadGroups(); }
    QCoro::Task<> loadGroupContext() override { return m_session->loadGroupContext(); }

private:
    void checkNeedsSetup();
    void checkBaseCurrency();
    std::optional<QString> sessionBaseCurrency() const;

    QPointer<Session> m_session;
    // The last answer seen, kept to detect a change; needsSetup() does not read it.
    bool m_needsSetup = false;
    std::optional<QString> m_baseCurrency;
};

} // namespace pennafor
