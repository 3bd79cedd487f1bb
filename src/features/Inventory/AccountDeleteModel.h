#pragma once

#include "core/models/AccountTagRequests.h"
#include "core/models/TransactionAccountDTO.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace pennafor {

class Session;

/// The account delete flow without widgets: the server's pre-check, the
/// status it leads to, the strategy choice, and the delete. It acts on the
/// account's own group.
class AccountDeleteModel : public QObject {
    Q_OBJECT
public:
    /// The status block, by the first rule that applies.
    enum class Status { Checking, LastActive, RequiresAdmin, HasEvents, NoEvents };

    AccountDeleteModel(TransactionAccountDTO account, Session* session, QObject* parent = nullptr);

    const TransactionAccountDTO& account() const { return m_account; }
    std::optional<QString> groupID() const { return m_groupID; }
    const std::optional<DeleteAccountPreCheckResponse>& preCheck() const { return m_preCheck; }
    QString strategy() const { return m_strategy; }
    void setStrategy(const QString& strategy);
    std::optional<QString> moveTargetID() const { return m_moveTargetID; }
    void setMoveTargetID(const std::optional<QString>& id);
    bool isWorking() const { return m_isWorking; }
    std::optional<QString> error() const { return m_error; }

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

Q_SIGNALS:
    void changed();
    void finished();

private:
    TransactionAccountDTO m_account;
    QPointer<Session> m_session;
    std::optional<QString> m_groupID;
    std::optional<DeleteAccountPreCheckResponse> m_preCheck;
    QString m_strategy = QStringLiteral("move");
    std::optional<QString> m_moveTargetID;
    bool m_isWorking = false;
    std::optional<QString> m_error;
};

/// The tag delete flow without widgets. A tag can always be deleted once the
/// pre-check has answered.
class TagDeleteModel : public QObject {
    Q_OBJECT
public:
    enum class Status { Checking, HasOrphans, Safe };

    TagDeleteModel(TagDTO tag, Session* session, QObject* parent = nullptr);

    const TagDTO& tag() const { return m_tag; }
    std::optional<QString> groupID() const { return m_groupID; }
    const std::optional<DeleteTagPreCheckResponse>& preCheck() const { return m_preCheck; }
    QString strategy() const { return m_strategy; }
    void setStrategy(const QString& strategy);
    std::optional<QString> moveTargetID() const { return m_moveTargetID; }
    void setMoveTargetID(const std::optional<QString>& id);
    bool isWorking() const { return m_isWorking; }
    std::optional<QString> error() const { return m_error; }

    Status status() const;
    bool canDelete() const;
    /// Every other tag of the group, of every kind, in the session's order.
    QList<TagDTO> moveTargets() const;
    DeleteTagRequest request() const;

    QCoro::Task<> checkDelete();
    QCoro::Task<> performDelete();

Q_SIGNALS:
    void changed();
    void finished();

private:
    TagDTO m_tag;
    QPointer<Session> m_session;
    std::optional<QString> m_groupID;
    std::optional<DeleteTagPreCheckResponse> m_preCheck;
    QString m_strategy = QStringLiteral("move");
    std::optional<QString> m_moveTargetID;
    bool m_isWorking = false;
    std::optional<QString> m_error;
};

} // namespace pennafor
