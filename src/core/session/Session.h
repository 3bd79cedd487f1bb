#pragma once

#include "core/MergedLoad.h"
#include "core/api/Config.h"
#include "core/models/CurrencyDTO.h"
#include "core/models/CurrencyRateDTOs.h"
#include "core/models/GroupDTO.h"
#include "core/models/HintDTOs.h"
#include "core/models/ReceiptScanTermsDTOs.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "core/models/UserPreferencesDTO.h"
#include "core/session/GroupPermissions.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>
#include <optional>

namespace pennafor {

class APIClient;
class AuthService;
class InvitationsStore;
struct DomainBroadcast;

/// The single store of the signed-in state every screen reads: who is signed
/// in, the user's groups, the active group's accounts, tags and members, the
/// server-side preferences, currencies and rates, and the terms and set-up
/// gates. Lives on the GUI thread; a write notifies only when the value
/// changes (preferences, set-up progress and rates always notify).
class Session : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, SignedOut, SignedIn };
    Q_ENUM(State)

    /// What the session tells the app-wide stores on reset and after a
    /// successful identity retry; stores that exist install their part.
    struct Hooks {
        std::function<void()> resetNotifications;
        std::function<QCoro::Task<>()> refreshNotificationCount;
        std::function<void()> removeDeliveredBanners;
        std::function<void()> resetNavigator;
        /// Removes what the signed-in user left on disk (downloaded photos).
        std::function<void()> clearLocalFiles;
    };

    Session(APIClient& api, AuthService& auth, InvitationsStore& invitations, QObject* parent = nullptr);
    ~Session() override;

    /// The app's session, once constructed; weak.
    static Session* shared();

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // ---- State, identity, sign-in and sign-out
    State state() const { return m_state; }
    const std::optional<UserDTO>& user() const { return m_user; }
    const QList<GroupDTO>& groups() const { return m_groups; }
    const std::optional<QString>& identityLoadError() const { return m_identityLoadError; }
    bool isRetryingIdentity() const { return m_isRetryingIdentity; }
    /// Whether `handleExpiry` is clearing the fields (the state is set after).
    bool isResetting() const { return m_resetting; }
    bool isAuthenticating() const { return m_isAuthenticating; }
    const std::optional<QString>& authError() const { return m_authError; }
    void clearAuthError() { set(m_authError, std::nullopt, &Session::authErrorChanged); }
    AuthService& auth() const { return m_auth; }
    /// The invitations awaiting the user's answer.
    InvitationsStore& invitations() const { return m_invitations; }
    /// The client the session loads through; screens send their own changes with it.
    APIClient& api() const { return m_api; }

    QCoro::Task<> restore();
    QCoro::Task<> retryIdentity();
    QCoro::Task<> signIn(std::optional<Config::IdentityProvider> provider);
    /// Abandons a sign-in waiting for the browser.
    void cancelSignIn();
    QCoro::Task<> signOut();

    // ---- Groups and the active group's context
    const std::optional<QString>& activeGroupID() const { return m_activeGroupID; }
    void setActiveGroupID(const std::optional<QString>& id);
    const QList<TransactionAccountDTO>& accounts() const { return m_accounts; }
    const QList<TagDTO>& tags() const { return m_tags; }
    const QList<GroupUserDTO>& members() const { return m_members; }
    const std::optional<QString>& tagsLoadError() const { return m_tagsLoadError; }
    /// The group whose accounts, tags and members were loaded last: behind the
    /// active group while a switch loads them, then the same.
    const std::optional<QString>& contextGroupID() const { return m_contextGroupID; }

    QCoro::Task<> reloadGroups();
    /// Reloads the active group's accounts, tags and members. Calls made while
    /// a reload runs share one more after it, and each resumes once a reload
    /// that began after the call has ended.
    QCoro::Task<> loadGroupContext();

    std::optional<GroupDTO> activeGroup() const;
    QList<TransactionAccountDTO> activeAccounts() const;
    /// The accounts a picker offers: unarchived ones plus `keeping`, highest rating first.
    QList<TransactionAccountDTO> selectableAccounts(const std::optional<QString>& keeping) const;
    /// Unarchived accounts plus any of `keeping`, in list order, unsorted.
    QList<TransactionAccountDTO> selectableAccounts(const QList<std::optional<QString>>& keeping) const;
    std::optional<TransactionAccountDTO> account(const std::optional<QString>& id) const;
    std::optional<TagDTO> tag(const QString& id) const;
    QStringList tagNames(const QStringList& ids) const;
    QString memberName(const QString& userId) const;
    std::optional<QString> currencyCode(const std::optional<QString>& accountId) const;
    int currencyDecimals(const std::optional<QString>& accountId) const;
    std::optional<QString> eventIcon(const QStringList& tagIds) const;
    std::optional<QString> eventIconForTagNames(const QStringList& tagNames) const;
    std::optional<QString> tagIcon(const std::optional<QString>& tagId) const;
    std::optional<QString> tagIconNamed(const QString& name) const;
    bool showsTagIcons() const;
    /// Creates a tag in the active group from an editor; the new id, or none.
    /// A name whose create failed in that group is tried again under the
    /// same id, so a create stored with its reply lost is not made twice.
    QCoro::Task<std::optional<QString>> quickCreateTag(QString name, TagKind kind);

    // ---- Roles and permissions in the active group
    GroupPermissions permissions() const { return GroupPermissions(m_user, m_members, m_accounts); }
    std::optional<QString> myRole() const { return permissions().myRole(); }
    bool canEdit() const { return permissions().canEdit(); }
    bool canModify(const std::optional<QString>& ownerId) const { return permissions().canModify(ownerId); }
    QString roleExplanation(const std::optional<QString>& ownerId) const
    {
        return permissions().roleExplanation(ownerId);
    }
    bool canEditAccount(const TransactionAccountDTO& a) const { return permissions().canEditAccount(a); }
    bool isLastActiveAccount(const TransactionAccountDTO& a) const { return permissions().isLastActiveAccount(a); }

    // ---- Preferences, currencies and rates
    const std::optional<UserPreferencesDTO>& preferences() const { return m_preferences; }
    const QList<CurrencyDTO>& currencies() const { return m_currencies; }
    const std::optional<CurrencyRatesResponseDTO>& rates() const { return m_rates; }

    QCoro::Task<> loadPreferences();
    /// Applies `change` at once and saves the whole record in the background,
    /// one save after another in call order.
    void savePreferences(const std::function<void(UserPreferencesDTO&)>& change);
    /// The service changed a preference itself (the set-up's currency step
    /// stores the base currency): applies `change` to the shown and the last
    /// confirmed record and to the saves still waiting, and sends nothing, so
    /// that the next save does not write the old value back.
    void notePreferencesStored(const std::function<void(UserPreferencesDTO&)>& change);
    QCoro::Task<> loadCurrencies();
    /// Loads the currency list only when none is held and no load of it is
    /// running; a call meeting a running load leaves it to that load.
    QCoro::Task<> loadCurrenciesIfNone();
    QCoro::Task<> loadRates();
    /// The amount in the user's base currency; none when it cannot be
    /// converted (no base currency, no rate, unknown currency).
    std::optional<double> toBase(double amount, const std::optional<QString>& currencyCode) const;
    /// The amount converted from one currency to another; none without rates.
    std::optional<double> convert(double amount, const QString& from, const QString& to) const;
    /// "us", "uk", else "metric".
    QString measurementSystemRaw() const;
    /// Whether a preference save is queued or on its way.
    bool hasPendingPreferenceSaves() const;

    // ---- Terms, set-up and receipt scanning
    bool termsAccepted() const { return m_termsAccepted; }
    QCoro::Task<> acceptTerms();
    const std::optional<InitialSetupProgressDTO>& setupProgress() const { return m_setupProgress; }
    void setSetupProgress(const std::optional<InitialSetupProgressDTO>& progress);
    bool setupFinished() const { return m_setupFinished; }
    void setSetupFinished(bool finished);
    bool needsSetup() const;
    const std::optional<ReceiptScanAvailabilityDTO>& receiptScanning() const { return m_receiptScanning; }
    QCoro::Task<> loadReceiptScanAvailability();
    /// Throws the request's error.
    QCoro::Task<> acceptReceiptScanTerms();

    /// The app became active: retries a failed identity load.
    void appBecameActive() { retryIdentityIfItFailed(); }

    /// The text a failure shows the user.
    static QString describe(const std::exception& error);

Q_SIGNALS:
    void stateChanged();
    void userChanged();
    void groupsChanged();
    void identityLoadErrorChanged();
    void isRetryingIdentityChanged();
    void isAuthenticatingChanged();
    void authErrorChanged();
    void activeGroupIDChanged();
    void accountsChanged();
    void tagsChanged();
    void membersChanged();
    void contextGroupIDChanged();
    void tagsLoadErrorChanged();
    void preferencesChanged();
    void currenciesChanged();
    void ratesChanged();
    void termsAcceptedChanged();
    void setupProgressChanged();
    void setupFinishedChanged();
    void receiptScanningChanged();

private:
    struct PendingSave {
        std::function<void(UserPreferencesDTO&)> change;
        UserPreferencesDTO record; ///< the whole record as it stood right after `change`
    };

    QCoro::Task<bool> readIdentity();
    QCoro::Task<> loadIdentity();
    void retryIdentityIfItFailed();
    void handleExpiry();
    void onDomain(const DomainBroadcast& broadcast);
    void setState(State state);
    QCoro::Task<> fetchGroupContext();
    void reportContextFailure(const char* part, const QString& text);
    std::optional<CurrencyDTO> currencyOfAccount(const std::optional<QString>& accountId) const;
    QCoro::Task<> runPreferenceSaves(QString userId);
    void setPreferences(const std::optional<UserPreferencesDTO>& preferences);

    /// Stores `value`; emits `changed` only when it differs.
    template <class T>
    void set(T& field, const std::type_identity_t<T>& value, void (Session::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    APIClient& m_api;
    AuthService& m_auth;
    InvitationsStore& m_invitations;
    Hooks m_hooks;

    State m_state = State::Loading;
    std::optional<UserDTO> m_user;
    QList<GroupDTO> m_groups;
    std::optional<QString> m_identityLoadError;
    bool m_isRetryingIdentity = false;
    bool m_resetting = false;
    QList<TransactionAccountDTO> m_accounts;
    QList<TagDTO> m_tags;
    QList<GroupUserDTO> m_members;
    std::optional<QString> m_tagsLoadError;
    std::optional<QString> m_activeGroupID;
    std::optional<QString> m_contextGroupID;
    quint64 m_contextGeneration = 0;
    MergedLoad m_contextLoads { [this] { return fetchGroupContext(); } };
    bool m_isAuthenticating = false;
    std::optional<QString> m_authError;
    QList<CurrencyDTO> m_currencies;
    int m_currencyLoads = 0; ///< loads of the currency list on their way
    std::optional<CurrencyRatesResponseDTO> m_rates;
    std::optional<UserPreferencesDTO> m_preferences;
    std::optional<UserPreferencesDTO> m_confirmedPreferences;
    QList<PendingSave> m_pendingSaves;
    bool m_savingPreferences = false;
    bool m_termsAccepted = true;
    std::optional<InitialSetupProgressDTO> m_setupProgress;
    bool m_setupFinished = false;
    std::optional<ReceiptScanAvailabilityDTO> m_receiptScanning;
    QHash<QPair<QString, QString>, QString> m_failedQuickTagIDs; ///< (group, name) -> id of a failed quick create
};

} // namespace pennafor
