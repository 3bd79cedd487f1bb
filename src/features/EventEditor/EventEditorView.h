#pragma once

#include "core/models/SubjectSuggestionDTO.h"
#include "core/models/TagDTO.h"
#include "design/kit/DayEdit.h"
#include "features/EventEditor/EditorTargets.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace pennafor {

class BusyHolder;
class DiscardGuardButton;
class EventDiscountField;
class EventEditorModel;
class EventMeasuresFields;
class EventPhotosRow;
class HiddenToggle;
class IconSegmentedPicker;
class InlineFailure;
template <typename Record>
class KeyedRows;
class PickerRow;
class PopoverPanel;
class Session;
class TagCombinationsBanner;
class TagField;
class TokenLabel;

/// The sheet that creates, edits or duplicates one event. It renders an
/// `EventEditorModel`; the saved event goes to `onSave`, the host applies it.
class EventEditorView : public QDialog {
    Q_OBJECT
public:
    EventEditorView(Session& session, EventEditorTarget target, std::function<void(const EventDTO&)> onSave,
        QWidget* parent = nullptr);
    ~EventEditorView() override;

    EventEditorModel& model() const { return *m_model; }
    QLineEdit* subjectField() const { return m_subject; }
    QLineEdit* amountField() const { return m_amount; }
    QDateEdit* dateField() const { return m_date; }
    QPushButton* saveButton() const { return m_save; }
    /// The suggestions under the subject: a panel in the sheet whose rows never take focus.
    PopoverPanel* suggestionsPanel() const { return m_suggestions; }
    /// Its rows, one a suggestion, in order.
    QList<PickerRow*> suggestionRows() const { return m_suggestionRows; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    TagField* tagField() const { return m_tags; }
    QComboBox* accountPicker() const { return m_account; }
    HiddenToggle* hiddenToggle() const { return m_hidden; }
    QToolButton* detailsToggle() const { return m_detailsToggle; }
    EventMeasuresFields* measuresFields() const { return m_measures; }
    EventDiscountField* discountField() const { return m_discount; }
    QWidget* details() const { return m_details; }
    EventPhotosRow* photosRow() const { return m_photos; }
    TagCombinationsBanner* tagBanner() const { return m_banner; }
    /// Adds a photo the user chose: asks the one-time disclaimer first, then the picker.
    void addPhoto();
    static constexpr const char* detailsOpenKey = "pennafor2.eventDetailsOpen";

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showModel();
    void refresh();
    /// Gives the keyboard to the field the form's state names.
    void takeModelFocus();
    void startSave();
    void refreshSuggestions();
    PickerRow* suggestionRow(const SubjectSuggestionDTO& suggestion);
    /// Rings the suggestion the arrow keys are on; none for -1.
    void makeSuggestionCurrent(int row);
    void pickSuggestion(int row);
    bool detailsExpanded() const;

    Session& m_session;
    EventEditorModel* m_model;
    std::function<void(const EventDTO&)> m_onSave;
    QLineEdit* m_subject = nullptr;
    QWidget* m_hintRow = nullptr;
    IconSegmentedPicker* m_sign = nullptr;
    QLineEdit* m_amount = nullptr;
    TokenLabel* m_currency = nullptr;
    QPushButton* m_result = nullptr;
    DayEdit* m_date = nullptr;
    QComboBox* m_account = nullptr;
    TagCombinationsBanner* m_banner = nullptr;
    TagField* m_tags = nullptr;
    TokenLabel* m_tagHint = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    TokenLabel* m_photosHeader = nullptr;
    EventPhotosRow* m_photos = nullptr;
    HiddenToggle* m_hidden = nullptr;
    QToolButton* m_detailsToggle = nullptr;
    TokenLabel* m_detailsSummary = nullptr;
    QWidget* m_details = nullptr;
    EventMeasuresFields* m_measures = nullptr;
    EventDiscountField* m_discount = nullptr;
    InlineFailure* m_error = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    BusyHolder* m_busy = nullptr;
    PopoverPanel* m_suggestions = nullptr;
    QVBoxLayout* m_suggestionsColumn = nullptr;
    QList<PickerRow*> m_suggestionRows;
    int m_currentSuggestion = -1; ///< the row the arrow keys are on
    QList<SubjectSuggestionDTO> m_shownSuggestions;
    /// A suggestion's row stays while it is still suggested: a reader meets the same row as the subject grows.
    std::unique_ptr<KeyedRows<SubjectSuggestionDTO>> m_suggestionRowsBySubject;
};

} // namespace pennafor
