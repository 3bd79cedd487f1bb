#pragma once

#include "core/api/Config.h"
#include "core/models/GroupDTO.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "core/models/UserDTO.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace pennafor {

/// What the shell's screens read of the signed-in session and the operations
/// they start. The app adapts its `Session` to this; tests use a fake.
/// Every field has a `<field>Changed` signal emitted only when it changes.
class ShellSession : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, SignedOut, SignedIn };
    Q_ENUM(State)

    using QObject::QObject;

    virtual State state() const = 0;
    virtual std::optional<UserDTO> user() const = 0;
    virtual QList<GroupDTO> groups() const = 0;
    virtual std::optional<QString> activeGroupID() const = 0;
    /// Only the session changes the active group; this asks it to.
    virtual void setActiveGroupID(std::optional<QString> groupID) = 0;
    /// The active group's members.
    virtual QList<GroupUserDTO> members() const = 0;
    virtual std::optional<QString> identityLoadError() const = 0;
    virtual bool isRetryingIdentity() const = 0;
    virtual bool isAuthenticating() const = 0;
    virtual std::optional<QString> authError() const = 0;
    virtual bool termsAccepted() const = 0;
    virtual bool needsSetup() const = 0;
    /// True while a sign-out or expiry clears the session field by field: the
    /// fields pass through combinations that no screen should be built for
    /// (signed in, with no groups and set-up not finished). The state change
    /// that ends the reset comes after it.
    virtual bool isResetting() const { return false; }

    /// The active group's accounts (archived ones included) and tags; none
    /// unless the session behind this holds them.
    virtual QList<TransactionAccountDTO> accounts() const { return {}; }
    virtual QList<TagDTO> tags() const { return {}; }
    /// The user's base currency, into which the service converts the figures
    /// it sends; none unless the session behind this holds it.
    virtual std::optional<QString> baseCurrency() const { return std::nullopt; }
    /// The group whose accounts, tags and members these are: behind the
    /// active group while a switch loads them. The active group unless the
    /// session behind this says otherwise.
    virtual std::optional<QString> contextGroupID() const { return activeGroupID(); }

    /// A member's name, else their e-mail, else "—" for someone not in the group.
    virtual QString memberName(const QString& userID) const;

    virtual QCoro::Task<> restore() = 0;
    virtual QCoro::Task<> retryIdentity() = 0;
    /// No provider means the identity provider's own e-mail form.
    virtual QCoro::Task<> signIn(std::optional<Config::IdentityProvider> provider) = 0;
    virtual void cancelSignIn() = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual QCoro::Task<> acceptTerms() = 0;
    virtual QCoro::Task<> reloadGroups() = 0;
    virtual QCoro::Task<> loadGroupContext() = 0;

Q_SIGNALS:
    void stateChanged();
    void userChanged();
    void groupsChanged();
    void activeGroupIDChanged();
    void membersChanged();
    void identityLoadErrorChanged();
    void isRetryingIdentityChanged();
    void isAuthenticatingChanged();
    void authErrorChanged();
    void termsAcceptedChanged();
    void needsSetupChanged();
    void accountsChanged();
    void tagsChanged();
    void baseCurrencyChanged();
    void contextGroupIDChanged();
};

} // namespace pennafor
