#include "features/Inventory/AccountEditorModel.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "features/Inventory/EditorSupport.h"

#include <QCoreApplication>

namespace pennafor {

QString AccountEditorTarget::identity() const
{
    return account ? QStringLiteral("edit-") + account->id : QStringLiteral("create");
}

AccountEditorModel::AccountEditorModel(Target target, Session* session, std::optional<QString> initialCurrencyID,
    std::function<void(const QString&)> onSaved, QObject* parent)
    : GroupChangeModel(session,
        EditorSupport::sheetGroup(
            target.account ? target.account->groupId : QString(), session ? session->activeGroupID() : std::nullopt),
        parent)
    , m_target(std::move(target))
    , m_onSaved(std::move(onSaved))
    , m_newID(EditorSupport::newID())
{
    if (m_target.account) {
        const auto& a = *m_target.account;
        m_name = a.name;
        m_description = a.description;
        m_currencyID = a.currencyId;
        m_archived = a.archived;
    } else if (initialCurrencyID) {
        m_currencyID = initialCurrencyID;
    }
    m_seededState = currentState();
}

void AccountEditorModel::touch()
{
    Q_EMIT changed();
}

void AccountEditorModel::setName(const QString& name)
{
    if (m_name != name) {
        m_name = name;
        touch();
    }
}

void AccountEditorModel::setDescription(const QString& description)
{
    if (m_description != description) {
        m_description = description;
        touch();
    }
}

void AccountEditorModel::setCurrencyID(const std::optional<QString>& id)
{
    if (m_currencyID != id) {
        m_currencyID = id;
        touch();
    }
}

void AccountEditorModel::setArchived(bool archived)
{
    if (m_archived != archived) {
        m_archived = archived;
        touch();
    }
}

QString AccountEditorModel::currentState() const
{
    return m_name + QLatin1Char('|') + m_description + QLatin1Char('|') + m_currencyID.value_or(QString())
        + QLatin1Char('|') + (m_archived ? QStringLiteral("true") : QStringLiteral("false"));
}

bool AccountEditorModel::canSave() const
{
    return !TextRules::trimHorizontal(m_name).isEmpty() && m_currencyID && !isSaving();
}

bool AccountEditorModel::archiveLocked() const
{
    return m_target.account && m_session && m_session->isLastActiveAccount(*m_target.account);
}

QString AccountEditorModel::archiveExplanation() const
{
    if (archiveLocked())
        return QCoreApplication::translate(
            "AccountEditor", "This is the group's only active account — add another one before archiving it.");
    return QCoreApplication::translate("AccountEditor",
        "An archived account keeps every event and balance it already has — it just stops appearing when you pick "
        "an account for a new event, a transfer or a budget.");
}

bool AccountEditorModel::offersNoCurrency() const
{
    return m_target.account && !m_target.account->currencyId;
}

SaveAccountRequest AccountEditorModel::request() const
{
    SaveAccountRequest r;
    r.id = m_target.account ? m_target.account->id : m_newID;
    r.groupId = m_groupID.value_or(QString());
    r.currencyId = m_currencyID;
    r.name = TextRules::trimHorizontal(m_name);
    r.description = m_description;
    return r;
}

QCoro::Task<> AccountEditorModel::save()
{
    const auto send = [this, body = request()](APIClient& api, const QString& group) -> QCoro::Task<> {
        if (m_target.account)
            return sendChanges(api, group, body);
        return createOnce([&api, group, body] { return api.createAccount(group, body); },
            [&api, group, body] { return api.updateAccount(group, body); });
    };
    return sendThenReload(send, [this, id = request().id] {
        if (m_onSaved)
            m_onSaved(id);
    });
}

QCoro::Task<> AccountEditorModel::sendChanges(APIClient& api, QString group, SaveAccountRequest body)
{
    const TransactionAccountDTO original = *m_target.account;
    const bool archivedAtStart = m_archived;
    const bool onlyArchive = body.name == original.name && body.description == original.description
        && body.currencyId == original.currencyId && archivedAtStart != original.archived;
    QPointer<AccountEditorModel> self(this);
    if (!onlyArchive) {
        auto sending = api.updateAccount(group, body);
        co_await sending;
    }
    if (archivedAtStart != original.archived) {
        // The switch as it is when the update is done.
        const bool archived = self ? self->m_archived : archivedAtStart;
        auto sending = api.setAccountArchived(group, original.id, archived);
        co_await sending;
    }
}

} // namespace pennafor
