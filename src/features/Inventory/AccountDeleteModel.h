#pragma once

#include "core/models/AccountTagRequests.h"
#include "core/models/TransactionAccountDTO.h"
#include "features/Inventory/DeleteModelBase.h"

namespace pennafor {

/// The account delete flow without widgets: the server's pre-check, the
/// status it leads to, the strategy choice, and the delete. It acts on the
/// account's own group.
class AccountDeleteModel : public DeleteModelBase {
    Q_OBJECT
public:
    /// The status block, by the first rule that applies.
    enum class Status { Checking, LastActive, RequiresAdmin, HasEvents, NoEvents };

    AccountDeleteModel(TransactionAccountDTO account, Session* session, QObject* parent = nullptr);

    const TransactionAccountDTO& account() const { return m_account; }
    const std::optional<DeleteAccountPreCheckResponse>& preCheck() const { return m_preCheck; }

    Status status() const;
    bool canDelete() const;
    /// The group's other active accounts, of any currency.
    QList<TransactionAccountDTO> moveTargets() const;
    DeleteAccountRequest request() const;

    /// Asks the server what the delete would touch. Without a group nothing is
    /// asked; a failure (a reply without "hasEvents" included) shows its error.
    QCoro::Task<> checkDelete();
    /// Deletes, reloads the group context and asks to close.
    QCoro::Task<> performDelete();

private:
    std::optional<QString> firstMoveTargetID() const override;

    TransactionAccountDTO m_account;
    std::optional<DeleteAccountPreCheckResponse> m_preCheck;
};

/// The tag delete flow without widgets. A tag can always be deleted once the
/// pre-check has answered.
class TagDeleteModel : public DeleteModelBase {
    Q_OBJECT
public:
    enum class Status { Checking, HasOrphans, Safe };

    TagDeleteModel(TagDTO tag, Session* session, QObject* parent = nullptr);

    const TagDTO& tag() const { return m_tag; }
    const std::optional<DeleteTagPreCheckResponse>& preCheck() const { return m_preCheck; }

    Status status() const;
    bool canDelete() const;
    /// Every other tag of the group, of every kind, in the session's order.
    QList<TagDTO> moveTargets() const;
    DeleteTagRequest request() const;

    QCoro::Task<> checkDelete();
    QCoro::Task<> performDelete();

private:
    std::optional<QString> firstMoveTargetID() const override;

    TagDTO m_tag;
    std::optional<DeleteTagPreCheckResponse> m_preCheck;
};

} // namespace pennafor
