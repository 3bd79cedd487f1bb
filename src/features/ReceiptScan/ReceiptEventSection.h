#pragma once

#include "core/receipts/ReceiptDraft.h"
#include "design/kit/DayEdit.h"
#include "design/theme/ThemeColor.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace pennafor {

class EventMeasuresFields;
class GroupedSection;
class HiddenToggle;
class ReceiptReviewForm;
class SymbolLabel;
class TagField;
class TokenLabel;
struct DraftConversion;

/// One event of the review form: subject, amount with its charged share and
/// discount, tags, day, hidden flag, more details (measures), notes, what the
/// service asks to check, the printed lines and the delete button. Every edit
/// addresses the event by id through the form.
class ReceiptEventSection : public QWidget {
    Q_OBJECT
public:
    ReceiptEventSection(ReceiptReviewForm& form, QString eventID, int number, QWidget* parent = nullptr);

    const QString& eventID() const { return m_id; }
    void sync(const DraftEvent& event, const QString& header,
        const std::optional<DraftProblems::EventProblems>& problems, const DraftAmounts& amounts,
        const DraftConversion& conversion);

    QLineEdit* subjectField() const { return m_subject; }
    QLineEdit* amountField() const { return m_amount; }
    TagField* tagField() const { return m_tags; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* detailsToggle() const { return m_detailsToggle; }
    /// The first field whose problem the section shows, in the order shown
    /// (subject, amount, tags, measures); null when it shows none.
    QWidget* faultyField() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTints();
    /// Tells assistive technology what is wrong with each field, as the markers under them show it.
    void describeProblems();

    /// Changes the event with this id in a copy of the draft and writes it back.
    template <typename Change>
    void edit(Change change);

    ReceiptReviewForm& m_form;
    QString m_id;
    int m_number;
    std::optional<DraftProblems::EventProblems> m_problems;
    bool m_syncing = false;
    bool m_tinting = false;
    ThemeColor m_subjectTint;
    ThemeColor m_amountTint;
    GroupedSection* m_section;
    QLineEdit* m_subject;
    SymbolLabel* m_subjectMarker;
    QLineEdit* m_amount;
    TokenLabel* m_amountCode;
    SymbolLabel* m_amountMarker;
    TokenLabel* m_share;
    TokenLabel* m_discounted;
    TagField* m_tags;
    SymbolLabel* m_tagError;
    SymbolLabel* m_tagsMarker;
    DayEdit* m_date;
    HiddenToggle* m_hidden;
    QToolButton* m_detailsToggle;
    TokenLabel* m_detailsSummary;
    QWidget* m_details;
    EventMeasuresFields* m_measures;
    QPlainTextEdit* m_notes;
    SymbolLabel* m_check;
    TokenLabel* m_printed;
    QToolButton* m_delete;
};

} // namespace pennafor
