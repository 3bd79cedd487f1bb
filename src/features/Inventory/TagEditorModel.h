#pragma once

#include "core/models/AccountTagRequests.h"
#include "core/models/TagDTO.h"

#include "features/Inventory/GroupChangeModel.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace pennafor {

class Session;

/// What the tag editor edits: an existing tag, or a new one.
struct TagEditorTarget {
    std::optional<TagDTO> tag; ///< absent: create

    static TagEditorTarget create() { return {}; }
    static TagEditorTarget edit(TagDTO tag) { return { std::move(tag) }; }
    bool isCreate() const { return !tag.has_value(); }
    /// "create" or "edit-<id>".
    QString identity() const;
};

/// The tag editor's state and save, without widgets. Like the account
/// editor, it acts on the group it was opened in and makes one id per sheet.
class TagEditorModel : public GroupChangeModel {
    Q_OBJECT
public:
    using Target = TagEditorTarget;

    /// The comparable form of the editable state.
    struct Snapshot {
        QString name; ///< untrimmed
        std::optional<QString> icon;
        bool isPriorityIcon = false;
        TagKind kind = TagKind::Category;
        bool operator==(const Snapshot&) const = default;
    };

    TagEditorModel(Target target, Session* session, QObject* parent = nullptr);

    const Target& target() const { return m_target; }

    QString name() const { return m_state.name; }
    void setName(const QString& name);
    std::optional<QString> icon() const { return m_state.icon; }
    /// What a pick in the icon picker does: the id, or none for "No icon",
    /// which also turns icon priority off.
    void pickIcon(const std::optional<QString>& icon);
    bool isPriorityIcon() const { return m_state.isPriorityIcon; }
    void setPriorityIcon(bool on);
    /// The priority switch is usable only with an icon.
    bool priorityEnabled() const { return m_state.icon.has_value(); }
    TagKind kind() const { return m_state.kind; }
    void setKind(TagKind kind);
    bool isSaving() const { return isSending(); }

    Snapshot snapshot() const { return m_state; }
    bool hasChanges() const { return !(m_state == m_seeded); }
    bool canSave() const;
    QString newTagID() const { return m_newID; }

    /// The body as it would be sent now: no `icon` key without an icon, the
    /// priority flag false then, the kind always.
    SaveTagRequest request() const;

    QCoro::Task<> save();

private:
    Target m_target;
    QString m_newID;
    Snapshot m_state;
    Snapshot m_seeded;
};

} // namespace pennafor
