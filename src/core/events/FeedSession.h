#pragma once

#include "core/events/ListIndex.h"
#include "core/models/CurrencyDTO.h"
#include "core/models/CurrencyRateDTOs.h"
#include "core/models/GroupDTO.h"
#include "core/models/ReceiptScanTermsDTOs.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "core/models/UserPreferencesDTO.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace pennafor {

/// What the events feed reads of the signed-in session and the loads it
/// starts. The app adapts its `Session`; tests fill a fake from plain lists.
/// The look-ups are answered here from the lists, the same way for both.
class FeedSession : public QObject {
    Q_OBJECT
public:
    explicit FeedSession(QObject* parent = nullptr);

    /// Moves on whenever something an event row shows of the session changes
    /// (an account's name or currency, tags, members, currencies, preferences,
    /// rates): a row built at one count holds as long as the count does.
    quint64 rowGeneration() const { return m_rowGeneration; }

    virtual std::optional<QString> activeGroupID() const = 0;
    virtual std::optional<GroupDTO> activeGroup() const = 0;
    /// The active group's accounts, archived ones included, in the service's order.
    virtual QList<TransactionAccountDTO> accounts() const = 0;
    virtual QList<TagDTO> tags() const = 0;
    virtual QList<GroupUserDTO> members() const = 0;
    virtual QList<CurrencyDTO> currencies() const = 0;
    virtual std::optional<UserPreferencesDTO> preferences() const = 0;
    virtual std::optional<CurrencyRatesResponseDTO> rates() const = 0;
    virtual std::optional<ReceiptScanAvailabilityDTO> receiptScanning() const = 0;
    /// The signed-in member is an admin or a contributor of the active group.
    virtual bool canEdit() const = 0;
    /// Whether the member may change an event logged by `ownerID`, and why not.
    virtual bool canModify(const std::optional<QString>& ownerID) const = 0;
    virtual QString roleExplanation(const std::optional<QString>& ownerID) const = 0;
    /// The tag-icon id chosen for an event's tags; none when icons are off.
    virtual std::optional<QString> eventIcon(const QStringList& tagIDs) const;
    virtual std::optional<QString> eventIconForTagNames(const QStringList& tagNames) const;
    /// A tag's own icon; none when icons are off or it has none.
    virtual std::optional<QString> tagIcon(const std::optional<QString>& tagID) const;

    virtual QCoro::Task<> loadRates() = 0;
    virtual QCoro::Task<> loadCurrencies() = 0;
    virtual QCoro::Task<> loadReceiptScanAvailability() = 0;
    virtual QCoro::Task<> loadGroupContext() = 0;

    // ---- Look-ups over the lists
    QList<TransactionAccountDTO> activeAccounts() const;
    /// Unarchived accounts plus those of `keeping`, in list order.
    QList<TransactionAccountDTO> selectableAccounts(const QStringList& keeping = {}) const;
    std::optional<TransactionAccountDTO> account(const std::optional<QString>& id) const;
    std::optional<TagDTO> tag(const QString& id) const;
    /// The member's name, else their e-mail; "—" for someone not in the group.
    QString memberName(const QString& userID) const;
    std::optional<QString> currencyCode(const std::optional<QString>& accountID) const;
    std::optional<QString> baseCurrency() const;
    /// The amount in the base currency; none when it cannot be converted.
    std::optional<double> toBase(double amount, const std::optional<QString>& currencyCode) const;

Q_SIGNALS:
    void activeGroupIDChanged();
    void activeGroupChanged();
    void accountsChanged();
    void tagsChanged();
    void membersChanged();
    void currenciesChanged();
    void preferencesChanged();
    void ratesChanged();
    void receiptScanningChanged();
    void canEditChanged();
    /// After any of the changes `rowGeneration` counts.
    void rowDataChanged();

private:
    /// What a row reads of an account: its name and currency, found by its id.
    struct RowAccount {
        QString id;
        QString name;
        std::optional<QString> currencyId;
        bool operator==(const RowAccount&) const = default;
    };
    void rowDataMoved();

    quint64 m_rowGeneration = 0;
    // Every event row looks its tags, account, currency and member up by id,
    // and a day's or a receipt's totals once per event.
    mutable ListIndex<TagDTO> m_tagIndex { &TagDTO::id };
    mutable ListIndex<TransactionAccountDTO> m_accountIndex { &TransactionAccountDTO::id };
    mutable ListIndex<CurrencyDTO> m_currencyIndex { &CurrencyDTO::id };
    mutable ListIndex<GroupUserDTO> m_memberIndex { &GroupUserDTO::userId };
    /// The accounts as the last change of them told.
    QList<RowAccount> m_rowAccounts;
};

} // namespace pennafor
