#include "features/Inventory/TagEditorModel.h"

#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "features/Inventory/EditorSupport.h"

namespace pennafor {

QString TagEditorTarget::identity() const
{
    return tag ? QStringLiteral("edit-") + tag->id : QStringLiteral("create");
}

TagEditorModel::TagEditorModel(Target target, Session* session, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_session(session)
    , m_newID(EditorSupport::newID())
{
    const std::optional<QString> active = session ? session->activeGroupID() : std::nullopt;
    if (m_target.tag) {
        const auto& t = *m_target.tag;
        m_groupID = EditorSupport::sheetGroup(t.groupId, active);
        m_state.name = t.name;
        m_state.icon = t.icon;
        // A priority flag without an icon means nothing.
        m_state.isPriorityIcon = t.icon && t.isPriorityIcon;
        m_state.kind = t.kind;
    } else {
        m_groupID = active;
    }
    m_seeded = m_state;
}

void TagEditorModel::setName(const QString& name)
{
    if (m_state.name != name) {
        m_state.name = name;
        Q_EMIT changed();
    }
}

void TagEditorModel::pickIcon(const std::optional<QString>& icon)
{
    m_state.icon = icon;
    if (!icon)
        m_state.isPriorityIcon = false;
    Q_EMIT changed();
}

void TagEditorModel::setPriorityIcon(bool on)
{
    const bool value = on && priorityEnabled();
    if (m_state.isPriorityIcon != value) {
        m_state.isPriorityIcon = value;
        Q_EMIT changed();
    }
}

void TagEditorModel::setKind(TagKind kind)
{
    if (m_state.kind != kind) {
        m_state.kind = kind;
        Q_EMIT changed();
    }
}

bool TagEditorModel::canSave() const
{
    return !EditorSupport::trimBlanks(m_state.name).isEmpty() && !m_isSaving;
}

SaveTagRequest TagEditorModel::request() const
{
    SaveTagRequest r;
    r.id = m_target.tag ? m_target.tag->id : m_newID;
    r.groupId = m_groupID.value_or(QString());
    r.name = EditorSupport::trimBlanks(m_state.name);
    r.icon = m_state.icon;
    r.isPriorityIcon = m_state.icon ? m_state.isPriorityIcon : false;
    r.kind = m_state.kind;
    return r;
}

QCoro::Task<> TagEditorModel::save()
{
    if (!m_groupID || !m_session || m_isSaving)
        co_return;
    QPointer<TagEditorModel> self(this);
    QPointer<Session> session = m_session;
    APIClient& api = session->api();
    const QString group = *m_groupID;
    const SaveTagRequest body = request();
    const bool create = m_target.isCreate();
    const bool retry = m_createSent;
    if (create)
        m_createSent = true;
    m_isSaving = true;
    Q_EMIT changed();

    try {
        if (create) {
            try {
                auto sending = api.createTag(group, body);
                co_await sending;
            } catch (const APIError& error) {
                // The same id again: an earlier attempt was stored after all.
                if (!(retry && error.status() == 409))
                    throw;
            }
        } else {
            auto sending = api.updateTag(group, body);
            co_await sending;
        }
    } catch (const std::exception& error) {
        if (self) {
            m_error = Session::describe(error);
            m_isSaving = false;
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
        m_isSaving = false;
        Q_EMIT changed();
    }
}

} // namespace pennafor
