#pragma once

#include "core/models/AccountTagRequests.h"
#include "core/models/TransactionAccountDTO.h"

#include "features/Inventory/GroupChangeModel.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pennafor {

class APIClient;
class Session;

/// What the account editor edits: an existing account, or a new one.
struct AccountEditorTarget {
    std::optional<TransactionAccountDTO> account; ///< absent: create

    static AccountEditorTarget create() { return {}; }
    static AccountEditorTarget edit(TransactionAccountDTO account) { return { std::move(account) }; }
    bool isCreate() const { return !account.has_value(); }
    /// "create" or "edit-<id>": the presenter's sheet identity.
    QString identity() const;
};

/// The account editor's state and its save sequence, without widgets. The
/// sheet acts on the group it was opened in; a new account's id is made once
/// per sheet, so a retry after a failure resends the same create.
class AccountEditorModel : public GroupChangeModel {
    Q_OBJECT
public:
    using Target = AccountEditorTarget;

    AccountEditorModel(Target target, Session* session, std::optional<QString> initialCurrencyID,
        std::function<void(const QString&)> onSaved, QObject* parent = nullptr);

    const Target& target() const { return m_target; }

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString description() const { return m_description; }
    void setDescription(const QString& description);
    std::optional<QString> currencyID() const { return m_currencyID; }
    void setCurrencyID(const std::optional<QString>& id);
    bool archived() const { return m_archived; }
    void setArchived(bool archived);
    bool isSaving() const { return isSending(); }

    /// The editable state as one comparable text; the name untrimmed.
    QString currentState() const;
    bool hasChanges() const { return currentState() != m_seededState; }
    bool canSave() const;
    /// The Archived switch is locked for the group's last active account.
    bool archiveLocked() const;
    QString archiveExplanation() const;
    /// The currency picker offers "None" when the edited account has no currency.
    bool offersNoCurrency() const;
    /// The id a create sends (fixed for the sheet's life).
    QString newAccountID() const { return m_newID; }

    /// The body as it would be sent now.
    SaveAccountRequest request() const;

    /// Create or update, then archive when that flag changed, then reload the
    /// group context, call `onSaved` and ask to close. A failure keeps
    /// everything and shows the error.
    QCoro::Task<> save();

private:
    void touch();
    /// The update and, when that flag changed, the archive of an existing account.
    QCoro::Task<> sendChanges(APIClient& api, QString group, SaveAccountRequest body);

    Target m_target;
    std::function<void(const QString&)> m_onSaved;
    QString m_newID;

    QString m_name;
    QString m_description;
    std::optional<QString> m_currencyID;
    bool m_archived = false;
    QString m_seededState;
};

} // namespace pennafor
