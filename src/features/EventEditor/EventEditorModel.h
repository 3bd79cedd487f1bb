#pragma once

#include "core/Discount.h"
#include "core/FuzzySearch.h"
#include "core/Measures.h"
#include "core/models/CreateEventRequest.h"
#include "core/models/SubjectSuggestionDTO.h"
#include "features/EventEditor/EditorTargets.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace pennafor {

class Session;

/// What the user can change in the event editor, compared field by field to
/// tell whether anything changed since seeding. Tags are kept sorted, the
/// date as its day, so pick order and time of day do not count.
struct EventEditorSnapshot {
    QString subject;
    QString amountText;
    bool isExpense = true;
    QDate day;
    QString accountID;
    QString notes;
    bool isHidden = false;
    QStringList sortedTags;
    qsizetype pendingImages = 0;
    qsizetype removedAttachments = 0;
    MeasuresDraft measures;
    Discount::Draft discount;
    bool operator==(const EventEditorSnapshot&) const = default;
};

/// The event editor's form state without widgets: seeding from a target,
/// the change check, validity and the save.
class EventEditorModel : public QObject {
    Q_OBJECT
public:
    enum class Field { subject, amount, notes };
    /// The notes keep at most this many characters, as the user counts them.
    static constexpr int notesLimit = 10000;

    EventEditorModel(Session& session, EventEditorTarget target, QObject* parent = nullptr);

    const EventEditorTarget& target() const { return m_target; }
    /// Fills the form from the target; then takes the seeded snapshot.
    void seed();

    QString subject() const { return m_subject; }
    void setSubject(const QString& text);
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    bool isExpense() const { return m_isExpense; }
    void setExpense(bool expense);
    QDate date() const { return m_date; }
    /// Days after this one cannot be picked: today, or the seeded day when
    /// that lies ahead (another member's time zone), so the form can show
    /// the day it saves.
    QDate latestDay() const;
    void setDate(QDate date);
    QString accountID() const { return m_accountID; }
    void setAccountID(const QString& id);
    QString notes() const { return m_notes; }
    void setNotes(const QString& text);
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden);
    QSet<QString> selectedTags() const { return m_selectedTags; }
    void setSelectedTags(const QSet<QString>& tags);
    MeasuresDraft measuresDraft() const { return m_measures; }
    void setMeasuresDraft(const MeasuresDraft& draft);
    Discount::Draft discountDraft() const { return m_discount; }
    void setDiscountDraft(const Discount::Draft& draft);
    Discount::Draft seededDiscount() const { return m_seededDiscount; }
    std::optional<Field> focus() const { return m_focus; }
    bool subjectTyped() const { return m_subjectTyped; }
    bool subjectHintDismissed() const { return m_subjectHintDismissed; }
    void dismissSubjectHint();
    /// Whether the subject-quality hint shows.
    bool showsSubjectHint() const;
    /// Moves the trimmed subject to the end of the notes and empties the subject.
    void moveSubjectToNotes();

    QList<AttachmentDTO> existingAttachments() const { return m_existingAttachments; }
    QSet<QString> removedAttachmentIDs() const { return m_removedAttachmentIDs; }
    void removeAttachment(const QString& id);
    QList<QByteArray> pendingImages() const { return m_pendingImages; }
    void addPendingImage(const QByteArray& jpeg);
    void removePendingImage(int index);
    static constexpr int photoLimit = 3;
    /// The photos the event will have: kept ones plus staged ones.
    int attachmentCount() const;
    bool canAddPhoto() const { return attachmentCount() < photoLimit; }
    /// Prepares the photo at `path` and stages it. A file no reader takes
    /// sets the error line; at the limit nothing happens. Whether it was staged.
    bool addPhotoFile(const QString& path);

    EventEditorSnapshot currentState() const;
    bool hasChanges() const { return currentState() != m_seededState; }
    QString seededSubject() const { return m_seededSubject; }

    int decimals() const;
    std::optional<QString> currencyCode() const;
    /// The amount the form means, with its sign from Spent or Received.
    double signedAmount() const;
    /// Whether Save may run, rules in order.
    bool isValid() const;
    /// "= <result>" when the amount holds an expression that evaluated.
    std::optional<QString> expressionResult() const;
    void applyExpressionResult();
    /// The measures and discount summary shown beside "More details".
    QString detailsSummary() const;
    bool detailsHaveError() const;

    /// Loads the group's subject suggestions once; a failure leaves none.
    QCoro::Task<> loadSuggestions();
    void setSuggestions(QList<SubjectSuggestionDTO> suggestions);
    const QList<SubjectSuggestionDTO>& suggestions() const { return m_suggestions.items(); }
    /// The best eight matches of the subject, without the subject itself.
    QList<SubjectSuggestionDTO> visibleSuggestions() const;
    /// Whether the popover under the subject shows, given the field's focus.
    bool suggestionsShown(bool subjectHasFocus) const;
    void dismissSuggestions();
    /// Fills the subject and whatever of amount, account and tags is still empty.
    void applySuggestion(const SubjectSuggestionDTO& suggestion);

    /// The remembered subject whose tags the banner offers: the first
    /// suggestion with tags whose subject matches the typed one.
    std::optional<SubjectSuggestionDTO> tagSuggestion() const;
    /// Whether the banner shows for `suggestion`.
    bool showTagBanner(const SubjectSuggestionDTO& suggestion) const;
    /// The user's preference for tag combinations; off unless set.
    bool tagFlavoursEnabled() const;
    /// "Use These": the suggestion's tags replace the selection.
    void useSuggestionTags();
    bool flavoursOpen() const { return m_flavoursOpen; }
    /// Folds the combinations list open or shut; opening loads it once per suggestion.
    void toggleFlavours();
    const std::optional<QList<TagFlavourDTO>>& flavours() const { return m_flavours; }
    bool flavoursLoading() const { return m_flavoursLoading; }
    /// Loads the combinations of the current suggestion. A reply counts only
    /// for the suggestion it was asked for; a failure reads as none.
    QCoro::Task<> loadFlavours();
    /// Selects exactly the combination's tags and folds the list.
    void applyFlavour(const TagFlavourDTO& flavour);
    static constexpr int flavoursShown = 6;

    bool isSaving() const { return m_isSaving; }
    std::optional<QString> error() const { return m_error; }
    /// The form's error line, for failures of the form's own helpers (tag creation).
    void showError(std::optional<QString> error) { setError(std::move(error)); }

    /// Sends the event and the staged photo changes. `onSave` gets the saved
    /// event; `done` is told whether the sheet may close.
    QCoro::Task<> save(std::function<void(const EventDTO&)> onSave, std::function<void()> dismiss);

    /// The event's group: the target's for a new event, the event's own otherwise.
    QString groupID() const;
    MeasurementSystem measurementSystem() const;

Q_SIGNALS:
    void changed();
    /// An action sent the keyboard to the field `focus()` names. Told before
    /// `changed()`, so the field has the keyboard before the form redraws
    /// (a pressed button may hide with its row).
    void focusMoved();

private:
    void seedFromEvent(const EventDTO& event, bool duplicate);
    void seedFromCreate();
    EventFormValues formValues(double amount) const;
    EventDTO assembled(const CreateEventRequest& request) const;
    /// The id a new event is created with, the same on every attempt.
    QString newEventID();
    void setError(std::optional<QString> error);
    /// A new banner subject forgets the combinations loaded for the last one.
    void followBannerSubject();

    Session& m_session;
    EventEditorTarget m_target;
    QString m_subject;
    QString m_amountText;
    bool m_isExpense = true;
    QDate m_date = QDate::currentDate();
    QDate m_latestDay;
    QString m_accountID;
    QString m_notes;
    bool m_isHidden = false;
    QSet<QString> m_selectedTags;
    MeasuresDraft m_measures;
    /// The measures inputs as seeded: they show the stored values rounded, so
    /// while they are unchanged the stored values are the ones sent.
    MeasuresDraft m_seededMeasures;
    Discount::Draft m_discount;
    Discount::Draft m_seededDiscount;
    bool m_isSaving = false;
    std::optional<QString> m_newEventID;
    std::optional<QString> m_error;
    std::optional<Field> m_focus;
    EventEditorSnapshot m_seededState;
    QList<AttachmentDTO> m_existingAttachments;
    QSet<QString> m_removedAttachmentIDs;
    QList<QByteArray> m_pendingImages;
    QString m_seededSubject;
    FuzzySearch::Index<SubjectSuggestionDTO> m_suggestions;
    QStringList m_normalizedSubjects;
    bool m_suggestionsDismissed = false;
    std::optional<QString> m_bannerSubject;
    bool m_flavoursOpen = false;
    std::optional<QList<TagFlavourDTO>> m_flavours;
    bool m_flavoursLoading = false;
    std::optional<QString> m_flavoursAskedFor;
    bool m_subjectTyped = false;
    bool m_subjectHintDismissed = false;
};

} // namespace pennafor
