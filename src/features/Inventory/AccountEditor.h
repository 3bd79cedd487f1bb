#pragma once

#include "features/Inventory/AccountEditorModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace pennafor {

class DiscardGuardButton;
class BusyHolder;
class InlineFailure;
class TokenLabel;

/// The sheet that creates or changes an account: name, description, currency
/// and, for an existing account, the Archived switch. Window-modal; it closes
/// itself after a successful save (once the group context has reloaded) or on
/// Cancel, asking first when something changed.
class AccountEditor : public QDialog {
    Q_OBJECT
public:
    using Target = AccountEditorTarget;

    AccountEditor(Target target, Session* session, std::optional<QString> initialCurrencyID = std::nullopt,
        std::function<void(const QString&)> onSaved = {}, QWidget* parent = nullptr);

    AccountEditorModel* model() const { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* descriptionField() const { return m_description; }
    QComboBox* currencyPicker() const { return m_currency; }
    QCheckBox* archivedToggle() const { return m_archived; }
    QPushButton* saveButton() const { return m_save; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    InlineFailure* errorLabel() const { return m_error; }

private:
    void sync();

    AccountEditorModel* m_model;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_currency = nullptr;
    QCheckBox* m_archived = nullptr;
    TokenLabel* m_archiveNote = nullptr;
    InlineFailure* m_error = nullptr;
    BusyHolder* m_busy = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace pennafor
