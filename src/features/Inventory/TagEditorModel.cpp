/*
 * Keeps the editable state of one tag beside the copy it started from, and turns it into a create
 * or update request. Setters emit changed() for the view to follow; hasChanges() compares the two
 * copies; save() sends the request through the base class. An icon is the condition for priority,
 * and the constructor, the setters and request() each uphold that.
 */
#include "features/Inventory/TagEditorModel.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "features/Inventory/EditorSupport.h"

namespace pennafor {

QString TagEditorTarget::identity() const
{
    return tag ? QStringLiteral("edit-") + tag->id : QStringLiteral("create");
}

// The base class is initialised before m_target, so target.tag is still intact when the group is
// read from it; the move comes after.
TagEditorModel::TagEditorModel(Target target, Session* session, QObject* parent)
    : GroupChangeModel(session,
        EditorSupport::sheetGroup(
            target.tag ? target.tag->groupId : QString(), session ? session->activeGroupID() : std::nullopt),
        parent)
    , m_target(std::move(target))
    , m_newID(EditorSupport::newID())
{
    if (m_target.tag) {
        const auto& t = *m_target.tag;
        m_state.name = t.name;
        m_state.icon = t.icon;
        // A priority flag without an icon means nothing.
        m_state.isPriorityIcon = t.icon && t.isPriorityIcon;
        m_state.kind = t.kind;
    }
    // Copied after the fields are loaded, so a new sheet has no changes. Typing "Cars" over "Car"
    // and then restoring "Car" also counts as unchanged.
    m_seeded = m_state;
}

void TagEditorModel::setName(const QString& name)
{
    if (m_state.name != name) {
        m_state.name = name;
        Q_EMIT changed();
    }
}

// Removing the icon drops the priority for good: picking an icon again afterwards leaves it off
// until the user turns it on.
void TagEditorModel::pickIcon(const std::optional<QString>& icon)
{
    m_state.icon = icon;
    if (!icon)
        m_state.isPriorityIcon = false;
    Q_EMIT changed();
}

// Without an icon, a request to turn priority on becomes false, which equals the stored value, so
// no signal follows.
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
    return !TextRules::trimHorizontal(m_state.name).isEmpty() && !isSaving();
}

SaveTagRequest TagEditorModel::request() const
{
    SaveTagRequest r;
    r.id = m_target.tag ? m_target.tag->id : m_newID;
    r.groupId = m_groupID.value_or(QString());
    r.name = TextRules::trimHorizontal(m_state.name);
    r.icon = m_state.icon;
    r.isPriorityIcon = m_state.icon ? m_state.isPriorityIcon : false;
    r.kind = m_state.kind;
    return r;
}

QCoro::Task<> TagEditorModel::save()
{
    // The body is built once, here, so edits made while the save runs do not alter what is sent.
    // The inner lambdas copy the group and body because they may be called after this one has
    // returned.
    const auto send = [this, body = request()](APIClient& api, const QString& group) -> QCoro::Task<> {
        if (!m_target.isCreate())
            return api.updateTag(group, body);
        return createOnce([&api, group, body] { return api.createTag(group, body); },
            [&api, group, body] { return api.updateTag(group, body); });
    };
    return sendThenReload(send, [] {});
}

} // namespace pennafor
