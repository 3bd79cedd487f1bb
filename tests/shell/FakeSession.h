/*
 * Gives tests a session and a notification store that they drive by hand, along with builders for
 * the data objects these hold. Setters store a value and emit the matching change signal, so
 * widgets under test react to it. The coroutine operations change none of these values: they
 * append to `calls`, where a test reads what the interface asked for and then sets the outcome
 * itself. Session operations can also be held open until release(), which lets a test look at the
 * state in between.
 */
#pragma once

#include "support/ShellNotifications.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QStringList>

namespace pennafor::testing {

/// A session whose fields tests set directly; operations are recorded and,
/// while `holdOperations` is on, wait for `release()`.
class FakeSession : public ShellSession {
    Q_OBJECT
public:
    using ShellSession::ShellSession;

    State state() const override { return m_state; }
    std::optional<UserDTO> user() const override { return m_user; }
    QList<GroupDTO> groups() const override { return m_groups; }
    std::optional<QString> activeGroupID() const override { return m_activeGroupID; }
    void setActiveGroupID(std::optional<QString> id) override
    {
        // Recorded even when the id stays the same, while the signal needs a real change. No id is
        // written as "setActiveGroupID:-".
        calls << QStringLiteral("setActiveGroupID:") + id.value_or(QStringLiteral("-"));
        set(m_activeGroupID, id, &ShellSession::activeGroupIDChanged);
    }
    QList<GroupUserDTO> members() const override { return m_members; }
    std::optional<QString> identityLoadError() const override { return m_loadError; }
    bool isRetryingIdentity() const override { return m_retrying; }
    bool isAuthenticating() const override { return m_authenticating; }
    std::optional<QString> authError() const override { return m_authError; }
    bool termsAccepted() const override { return m_terms; }
    bool needsSetup() const override { return m_setup; }
    // Backed by a public field without a signal, so a test has to set it before the code under
    // test asks.
    bool isResetting() const override { return resetting; }
    QList<TransactionAccountDTO> accounts() const override { return m_accounts; }
    QList<TagDTO> tags() const override { return m_tags; }

    // The setters from here on leave no entry in `calls`, so that list shows what the code under
    // test did and not what the test prepared.
    void setState(State v) { set(m_state, v, &ShellSession::stateChanged); }
    void setUser(std::optional<UserDTO> v) { set(m_user, v, &ShellSession::userChanged); }
    void setGroups(QList<GroupDTO> v) { set(m_groups, v, &ShellSession::groupsChanged); }
    void setMembers(QList<GroupUserDTO> v) { set(m_members, v, &ShellSession::membersChanged); }
    void setLoadError(std::optional<QString> v) { set(m_loadError, v, &ShellSession::identityLoadErrorChanged); }
    void setRetrying(bool v) { set(m_retrying, v, &ShellSession::isRetryingIdentityChanged); }
    void setAuthenticating(bool v) { set(m_authenticating, v, &ShellSession::isAuthenticatingChanged); }
    void setAuthError(std::optional<QString> v) { set(m_authError, v, &ShellSession::authErrorChanged); }
    void setTermsAccepted(bool v) { set(m_terms, v, &ShellSession::termsAcceptedChanged); }
    void setNeedsSetup(bool v) { set(m_setup, v, &ShellSession::needsSetupChanged); }
    void setAccounts(QList<TransactionAccountDTO> v) { set(m_accounts, v, &ShellSession::accountsChanged); }
    void setTags(QList<TagDTO> v) { set(m_tags, v, &ShellSession::tagsChanged); }

    QCoro::Task<> restore() override { return op(QStringLiteral("restore")); }
    QCoro::Task<> retryIdentity() override { return op(QStringLiteral("retryIdentity")); }
    QCoro::Task<> signIn(std::optional<Config::IdentityProvider> provider) override
    {
        // Without a provider the entries are "signIn:email" and, on completion, "signIn:email
        // done".
        return op(QStringLiteral("signIn:") + (provider ? Config::providerHint(*provider) : QStringLiteral("email")));
    }
    // Does not end a sign-in that is being held; that one still waits for release().
    void cancelSignIn() override { calls << QStringLiteral("cancelSignIn"); }
    QCoro::Task<> signOut() override { return op(QStringLiteral("signOut")); }
    QCoro::Task<> acceptTerms() override { return op(QStringLiteral("acceptTerms")); }
    QCoro::Task<> reloadGroups() override { return op(QStringLiteral("reloadGroups")); }
    QCoro::Task<> loadGroupContext() override { return op(QStringLiteral("loadGroupContext")); }

    void release()
    {
        // Resumes the operations waiting at this moment. The signal is not remembered, so an
        // operation started later with `holdOperations` still on waits for the next release().
        Q_EMIT released();
        // Lets queued continuations and the reactions of widgets run before the test goes on.
        QCoreApplication::processEvents();
    }

    QStringList calls;
    bool holdOperations = false;
    /// What `isResetting` answers.
    bool resetting = false;

Q_SIGNALS:
    void released();

private:
    // The name is taken by value because the coroutine keeps its own copy while suspended; a
    // reference to the temporary passed by the callers would dangle after the wait.
    QCoro::Task<> op(QString name)
    {
        // A QCoro task starts running when called, so this entry exists as soon as the operation
        // is requested, even if nobody awaits it. A held restore() leaves "restore" alone in the
        // list, and release() adds "restore done".
        calls << name;
        // Looked at once, at the start: turning the flag off later does not free an operation that
        // is already waiting.
        if (holdOperations)
            co_await qCoro(this, &FakeSession::released);
        calls << name + QStringLiteral(" done");
    }
    // Shared by the session's setters. An equal value emits nothing, so a test that counts signals
    // has to pass a different one. T is deduced from both arguments, so the value must have
    // exactly the type of the field.
    template <typename T>
    void set(T& field, const T& value, void (ShellSession::*signal)())
    {
        if (field == value)
            return;
        // Stored before the signal, because slots read the new value back through the getter.
        field = value;
        Q_EMIT(this->*signal)();
    }

    State m_state = State::Loading;
    std::optional<UserDTO> m_user;
    QList<GroupDTO> m_groups;
    std::optional<QString> m_activeGroupID;
    QList<GroupUserDTO> m_members;
    std::optional<QString> m_loadError;
    bool m_retrying = false;
    bool m_authenticating = false;
    std::optional<QString> m_authError;
    // Starts as accepted, so setTermsAccepted(true) on a fresh session emits nothing.
    bool m_terms = true;
    bool m_setup = false;
    QList<TransactionAccountDTO> m_accounts;
    QList<TagDTO> m_tags;
};

/// A notification store with a settable count and list; records operations.
class FakeNotifications : public NoNotifications {
    Q_OBJECT
public:
    using NoNotifications::NoNotifications;

    qint64 unseenCount() const override { return m_unseen; }
    QList<NotificationDTO> notifications() const override { return m_list; }
    QSet<QString> remotelyDismissed() const override { return m_remote; }
    QCoro::Task<> refreshCount() override
    {
        calls << QStringLiteral("refreshCount");
        // Makes this a coroutine that has finished by the time it returns; unlike the session's
        // operations, it cannot be held open.
        co_return;
    }
    QCoro::Task<> loadFirstPage() override
    {
        calls << QStringLiteral("loadFirstPage");
        co_return;
    }
    QCoro::Task<> dismiss(const NotificationDTO& n) override
    {
        // The entry stays in the list; a test that wants it gone calls setList.
        calls << QStringLiteral("dismiss:") + n.id;
        co_return;
    }
    void apply(const DomainBroadcast&) override { calls << QStringLiteral("apply"); }
    // Builds a predictable text from the id, such as "Sentence n1" for "n1".
    QString describe(const NotificationDTO& n) const override { return QStringLiteral("Sentence ") + n.id; }

    // Unlike the session's setters, these emit even when the value is unchanged. The count is
    // independent of the list, so a test can have 7 unseen with an empty list.
    void setUnseen(qint64 v)
    {
        m_unseen = v;
        Q_EMIT unseenCountChanged();
    }
    void setList(QList<NotificationDTO> v)
    {
        m_list = std::move(v);
        Q_EMIT notificationsChanged();
    }
    void setRemote(QSet<QString> v)
    {
        m_remote = std::move(v);
        Q_EMIT remotelyDismissedChanged();
    }

    QStringList calls;

private:
    qint64 m_unseen = 0;
    QList<NotificationDTO> m_list;
    QSet<QString> m_remote;
};

inline UserDTO makeUser(QString id, QString name, QString email)
{
    UserDTO user;
    user.id = std::move(id);
    user.name = std::move(name);
    user.email = std::move(email);
    return user;
}

inline GroupDTO makeGroup(QString id, QString name)
{
    GroupDTO group;
    group.id = std::move(id);
    group.name = std::move(name);
    return group;
}

inline GroupUserDTO makeMember(QString userID, QString name, QString email = {})
{
    GroupUserDTO member;
    // Copied here before being moved in the next line; in the other order userId could end up
    // empty. Both ids in a member are therefore the same.
    member.userId = userID;
    member.user = makeUser(std::move(userID), std::move(name), std::move(email));
    return member;
}

} // namespace pennafor::testing
