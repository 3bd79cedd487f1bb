/*
 * A dialog that owns a TransferEditorModel and keeps pointers to the widgets showing its values.
 * The constructor runs build() and a first refresh(); from then on refresh() follows the model,
 * with fillAccounts() redoing the pickers, and startSave() hands the form to the model. The
 * accessors return the live model and widgets, so what is done through them acts on the open
 * sheet.
 */
#pragma once

#include "core/models/TagDTO.h"
#include "design/kit/DayEdit.h"
#include "features/EventEditor/EditorTargets.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace pennafor {

class BusyHolder;
class DiscardGuardButton;
class HiddenToggle;
class InlineFailure;
class Session;
class TagField;
class TokenLabel;
class TransferEditorModel;

/// The sheet that records or corrects a transfer between two accounts. It
/// renders a `TransferEditorModel`, seeded when first shown; a save calls
/// `onSaved` once and closes, and the host reloads.
class TransferEditorView : public QDialog {
    Q_OBJECT
public:
    TransferEditorView(Session& session, TransferEditorTarget target, std::optional<EventDTO> counterpart,
        std::function<void()> onSaved, QWidget* parent = nullptr);

    TransferEditorModel& model() const { return *m_model; }
    // The widgets returned from here on belong to the dialog and are set once its constructor has
    // run.
    QComboBox* sourcePicker() const { return m_source; }
    QComboBox* destinationPicker() const { return m_destination; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* destinationAmountField() const { return m_destinationAmount; }
    QPushButton* marketRateButton() const { return m_marketRate; }
    TokenLabel* receivesLabel() const { return m_receives; }
    // Returning a DayEdit as a QDateEdit needs the full class, which is why its header is included
    // and not just a forward declaration.
    QDateEdit* dateField() const { return m_date; }
    TagField* tagField() const { return m_tags; }
    QPlainTextEdit* notesField() const { return m_notes; }
    HiddenToggle* hiddenToggle() const { return m_hidden; }
    InlineFailure* errorLine() const { return m_error; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void fillAccounts();
    void startSave();

    // Not owned; it must outlive the dialog.
    Session& m_session;
    // Owned through its QObject parent, this dialog, so it is not deleted by hand.
    TransferEditorModel* m_model;
    // May be empty; startSave() checks before calling its copy.
    std::function<void()> m_onSaved;
    // Each item's data is an account id. Items are rebuilt on every refresh(), so an index does
    // not stay valid.
    QComboBox* m_source = nullptr;
    QComboBox* m_destination = nullptr;
    QLineEdit* m_amount = nullptr;
    TokenLabel* m_sourceCode = nullptr;
    QFormLayout* m_form = nullptr;
    QHBoxLayout* m_arrivesRow = nullptr; ///< "Arrives as", shown with the market-rate row across currencies
    QWidget* m_rateRow = nullptr;
    QLineEdit* m_destinationAmount = nullptr;
    TokenLabel* m_destinationCode = nullptr;
    QPushButton* m_marketRate = nullptr;
    TokenLabel* m_receives = nullptr;
    DayEdit* m_date = nullptr;
    TagField* m_tags = nullptr;
    TokenLabel* m_tagHint = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    HiddenToggle* m_hidden = nullptr;
    InlineFailure* m_error = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    BusyHolder* m_busy = nullptr;
};

} // namespace pennafor
