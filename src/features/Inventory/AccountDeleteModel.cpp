#include "features/Inventory/AccountDeleteModel.h"

#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "features/Inventory/EditorSupport.h"

namespace pennafor {

namespace {
const QString kMove = QStringLiteral("move");
const QString kDelete = QStringLiteral("delete");
} // namespace

AccountDeleteModel::AccountDeleteModel(TransactionAccountDTO account, Session* session, QObject* parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_session(session)
    , m_groupID(EditorSupport::sheetGroup(m_account.groupId, session ? session->activeGroupID() : std::nullopt))
{ }

void AccountDeleteModel::setStrategy(const QString& strategy)
{
    if (m_strategy != strategy) {
        m_strategy = strategy;
        Q_EMIT changed();
    }
}

void AccountDeleteModel::setMoveTargetID(const std::optional<QString>& id)
{
    if (m_moveTargetID != id) {
        m_moveTargetID = id;
        Q_EMIT changed();
    }
}

AccountDeleteModel::Status AccountDeleteModel::status() const
{
    if (!m_preCheck)
        return Status::Checking;
    if (m_preCheck->isLastActiveAccount)
        return Status::LastActive;
    if (m_preCheck->requiresAdmin)
        return Status::RequiresAdmin;
    if (m_preCheck->hasEvents)
        return Status::HasEvents;
    return Status::NoEvents;
}

bool AccountDeleteModel::canDelete() const
{
    if (!m_preCheck || m_preCheck->requiresAdmin || m_preCheck->isLastActiveAccount)
        return false;
    if (!m_preCheck->hasEvents)
        return true;
    return m_strategy != kMove || m_moveTargetID.has_value();
}

QList<TransactionAccountDTO> AccountDeleteModel::moveTargets() const
{
    QList<TransactionAccountDTO> targets;
    if (!m_session)
        return targets;
    for (const auto& a : m_session->activeAccounts()) {
        if (a.id != m_account.id)
            targets.append(a);
    }
    return targets;
}

DeleteAccountRequest AccountDeleteModel::request() const
{
    DeleteAccountRequest r;
    r.id = m_account.id;
    r.groupId = m_groupID.value_or(QString());
    r.eventStrategy = m_preCheck && m_preCheck->hasEvents ? m_strategy : kDelete;
    if (m_strategy == kMove)
        r.moveToAccountId = m_moveTargetID;
    return r;
}

QCoro::Task<> AccountDeleteModel::checkDelete()
{
    if (!m_groupID || !m_session)
        co_return;
    QPointer<AccountDeleteModel> self(this);
    try {
        auto asking = m_session->api().deleteAccountPreCheck(*m_groupID, m_account.id);
        const auto answer = co_await asking;
        if (!self)
            co_return;
        m_preCheck = answer;
        const auto targets = moveTargets();
        m_moveTargetID = targets.isEmpty() ? std::nullopt : std::optional<QString>(targets.first().id);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_error = Session::describe(error);
    }
    Q_EMIT changed();
}

QCoro::Task<> AccountDeleteModel::performDelete()
{
    if (!m_groupID || !m_session || m_isWorking)
        co_return;
    QPointer<AccountDeleteModel> self(this);
    QPointer<Session> session = m_session;
    m_isWorking = true;
    Q_EMIT changed();
    try {
        auto sending = session->api().deleteAccount(*m_groupID, m_account.id, request());
        co_await sending;
    } catch (const std::exception& error) {
        if (self) {
            m_error = Session::describe(error);
            m_isWorking = false;
            Q_EMIT changed();
        }
        co_return;
    }
    if (session)
        co_await session->loadGroupContext();
    if (!self)
        co_return;
    Q_EMIT finished();
    if (self) {
        m_isWorking = false;
        Q_EMIT changed();
    }
}

TagDeleteModel::TagDeleteModel(TagDTO tag, Session* session, QObject* parent)
    : QObject(parent)
    , m_tag(std::move(tag))
    , m_session(session)
    , m_groupID(EditorSupport::sheetGroup(m_tag.groupId, session ? session->activeGroupID() : std::nullopt))
{ }

void TagDeleteModel::setStrategy(const QString& strategy)
{
    if (m_strategy != strategy) {
        m_strategy = strategy;
        Q_EMIT changed();
    }
}

void TagDeleteModel::setMoveTargetID(const std::optional<QString>& id)
{
    if (m_moveTargetID != id) {
        m_moveTargetID = id;
        Q_EMIT changed();
    }
}

TagDeleteModel::Status TagDeleteModel::status() const
{
    if (!m_preCheck)
        return Status::Checking;
    return m_preCheck->hasOrphanedEvents ? Status::HasOrphans : Status::Safe;
}

bool TagDeleteModel::canDelete() const
{
    if (!m_preCheck)
        return false;
    return !(m_strategy == kMove && m_preCheck->hasOrphanedEvents && !m_moveTargetID);
}

QList<TagDTO> TagDeleteModel::moveTargets() const
{
    QList<TagDTO> targets;
    if (!m_session)
        return targets;
    for (const auto& t : m_session->tags()) {
        if (t.id != m_tag.id)
            targets.append(t);
    }
    return targets;
}

DeleteTagRequest TagDeleteModel::request() const
{
    DeleteTagRequest r;
    r.id = m_tag.id;
    r.groupId = m_groupID.value_or(QString());
    r.orphanStrategy = m_preCheck && m_preCheck->hasOrphanedEvents ? m_strategy : kDelete;
    if (m_strategy == kMove)
        r.moveToTagId = m_moveTargetID;
    return r;
}

QCoro::Task<> TagDeleteModel::checkDelete()
{
    if (!m_groupID || !m_session)
        co_return;
    QPointer<TagDeleteModel> self(this);
    try {
        auto asking = m_session->api().deleteTagPreCheck(*m_groupID, m_tag.id);
        const auto answer = co_await asking;
        if (!self)
            co_return;
        m_preCheck = answer;
        const auto targets = moveTargets();
        m_moveTargetID = targets.isEmpty() ? std::nullopt : std::optional<QString>(targets.first().id);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_error = Session::describe(error);
    }
    Q_EMIT changed();
}

QCoro::Task<> TagDeleteModel::performDelete()
{
    if (!m_groupID || !m_session || m_isWorking)
        co_return;
    QPointer<TagDeleteModel> self(this);
    QPointer<Session> session = m_session;
    m_isWorking = true;
    Q_EMIT changed();
    try {
        auto sending = session->api().deleteTag(*m_groupID, m_tag.id, request());
        co_await sending;
    } catch (const std::exception& error) {
        if (self) {
            m_error = Session::describe(error);
            m_isWorking = false;
            Q_EMIT changed();
        }
        co_return;
    }
    if (session)
        co_await session->loadGroupContext();
    if (!self)
        co_return;
    Q_EMIT finished();
    if (self) {
        m_isWorking = false;
        Q_EMIT changed();
    }
}

} // namespace pennafor
