#pragma once

#include "core/models/InvitationDTO.h"
#include "core/models/JsonFields.h"
#include "core/models/TagDTO.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace pennafor {

class APIClient;
class Session;

/// The set-up screen's state and actions: the first-run creation, the
/// completion of an unfinished set-up, joining through an invitation and the
/// tag rules. Widget-free; the view renders it and redraws on `changed`.
class SetupModel : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { Fresh, Resume, Done };
        Kind kind = Kind::Fresh;
        bool needsCurrency = false; ///< resume only
        bool needsTags = false; ///< resume only

        static Phase fresh() { return {}; }
        static Phase resume(bool needsCurrency, bool needsTags) { return { Kind::Resume, needsCurrency, needsTags }; }
        static Phase done() { return { Kind::Done }; }
        bool operator==(const Phase&) const = default;
    };

    /// What the first-run creation has made so far; kept for the screen's life,
    /// so that a second press continues instead of making anything twice.
    struct FreshProgress {
        std::optional<QString> groupID;
        bool account = false;
        QSet<QString> tags; ///< names created
        bool currency = false;
        bool tagsCompleted = false;
        /// Made once and sent again after a lost reply, so the service can tell a repeat.
        QString accountID;
        QHash<QString, QString> tagIDs;
        /// The name sent by a group request whose outcome is unknown, and the
        /// groups the user had before it.
        std::optional<QString> uncertainGroupName;
        QStringList groupIDsBefore;
    };

    SetupModel(Session& session, APIClient& api, QObject* parent = nullptr);

    Session* session() const;

    const Phase& phase() const { return m_phase; }
    QString subtitle() const;
    const QString& groupName() const { return m_groupName; }
    void setGroupName(const QString& name);
    const QString& currencyCode() const { return m_currencyCode; }
    void setCurrencyCode(const QString& code);
    const QString& accountName() const { return m_accountName; }
    void setAccountName(const QString& name);
    /// The selected tag names, starter and custom, in the order they were selected.
    const QStringList& tags() const { return m_tags; }
    const QHash<QString, TagKind>& customTagKinds() const { return m_customTagKinds; }
    const QString& newTag() const { return m_newTag; }
    /// Emptying the typed name puts the kind back to category.
    void setNewTag(const QString& text);
    TagKind newTagKind() const { return m_newTagKind; }
    void setNewTagKind(TagKind kind);
    const std::optional<QString>& tagError() const { return m_tagError; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& error() const { return m_error; }
    const QList<InvitationDTO>& invitations() const { return m_invitations; }
    const FreshProgress& created() const { return m_created; }

    /// Loads the currencies and invitations, takes the saved base currency and resolves the phase.
    QCoro::Task<> start();
    /// The phase the session's groups and set-up progress call for.
    void resolvePhase();

    /// The first-run button's rule: both names non-empty after trimming, not working.
    bool canStartFresh() const;
    void setStarterTag(const QString& name, bool on);
    /// The first-run form's custom tag: selected with its kind, sent at the end.
    void addSelectedTag(const QString& name, TagKind kind);
    /// Checks the typed name against `existing`; on success hands it to `add` and empties the row.
    void submitCustomTag(const QStringList& existing, const std::function<void(const QString&, TagKind)>& add);
    void submitFreshCustomTag();
    /// The resume form's row: creates the tag in the active group at once.
    void submitResumeCustomTag();
    /// Names of the active group's tags.
    QStringList groupTagNames() const;

    QCoro::Task<> completeFresh();
    QCoro::Task<> completeResume();
    QCoro::Task<> join(InvitationDTO invitation);
    QCoro::Task<> createTag(QString name, TagKind kind);
    /// Asks the service what deleting would touch: a tag on no events is deleted
    /// at once, any other (or a failed check) goes to the full delete flow, which
    /// asks what becomes of its events.
    QCoro::Task<> removeTag(TagDTO tag);
    /// The getting-started button: the set-up is over.
    void finish();

Q_SIGNALS:
    void changed();
    void tagDeleteFlowRequested(const pennafor::TagDTO& tag);

private:
    /// Deletes a tag on no events: it is only taken off the events that carry it.
    QCoro::Task<> deleteTag(TagDTO tag);
    void setPhase(const Phase& phase);
    void setWorking(bool working);
    void setError(const std::optional<QString>& error);
    void setTagError(const std::optional<QString>& error);
    /// Posts a creation with an id of its own, kept across tries: the service's
    /// refusal of an id it holds counts as done.
    QCoro::Task<> postOnce(QString path, Json body);
    /// Shows a failed step and ends the work; after a failed currency step a
    /// failed currency list is read again. Static, since the model may be gone.
    static QCoro::Task<> stepFailed(
        QPointer<SetupModel> self, QPointer<Session> session, QString failure, bool currencyFailed);

    QPointer<Session> m_session;
    APIClient& m_api;
    Phase m_phase;
    QString m_groupName;
    QString m_currencyCode;
    QString m_accountName;
    QStringList m_tags;
    QHash<QString, TagKind> m_customTagKinds;
    QString m_newTag;
    TagKind m_newTagKind = TagKind::Category;
    std::optional<QString> m_tagError;
    bool m_isWorking = false;
    std::optional<QString> m_error;
    QList<InvitationDTO> m_invitations;
    FreshProgress m_created;
};

} // namespace pennafor
