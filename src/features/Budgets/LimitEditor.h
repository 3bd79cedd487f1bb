#pragma once

#include "core/models/LimitDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "design/kit/TokenLabel.h"
#include "features/Budgets/LimitForm.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace pennafor {

class AccountsPicker;
class BusyHolder;
class DiscardGuardButton;
class InlineFailure;
class Session;
class TagField;

/// The sheet that creates a budget or edits one: a monthly or one-off
/// window, a warning level, a scope and optional account and tag filters.
/// Saves with one request and calls `onSaved` after a success.
class LimitEditor : public QDialog {
    Q_OBJECT
public:
    /// `create`, or `edit` with the budget.
    struct Target {
        std::optional<LimitDTO> limit;
        static Target create() { return {}; }
        static Target edit(LimitDTO limit) { return { std::move(limit) }; }
        /// "create" or "edit-<id>".
        QString identity() const { return limit ? QStringLiteral("edit-") + limit->id : QStringLiteral("create"); }
    };

    LimitEditor(Target target, Session& session, std::function<void()> onSaved, QWidget* parent = nullptr);

    const Target& target() const { return m_target; }
    const LimitForm& form() const { return m_form; }
    bool hasChanges() const { return m_form.fingerprint() != m_seededState; }
    bool isSaving() const { return m_isSaving; }
    const std::optional<QString>& error() const { return m_error; }
    /// The accounts the picker offers: unarchived ones, and archived ones while chosen.
    QList<TransactionAccountDTO> scopeableAccounts() const;

    // The controls, for tests.
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* typePicker() const { return m_type; }
    QComboBox* scopePicker() const { return m_scope; }
    QDateEdit* startField() const { return m_start; }
    QDateEdit* endField() const { return m_end; }
    QSlider* triggerSlider() const { return m_slider; }
    QSpinBox* triggerField() const { return m_triggerField; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* hintLabel() const { return m_hint; }
    AccountsPicker* accountsPicker() const { return m_accounts; }
    TagField* tagField() const { return m_tags; }
    InlineFailure* errorLabel() const { return m_errorLabel; }
    QPushButton* primaryButton() const { return m_primary; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }

private:
    void buildForm();
    void showForm();
    /// Keeps the end picker's lower bound from rewriting the chosen end.
    void limitEnd();
    void refresh();
    QCoro::Task<> save();

    Target m_target;
    Session& m_session;
    std::function<void()> m_onSaved;
    LimitForm m_form;
    QString m_seededState;
    bool m_isSaving = false;
    std::optional<QString> m_error;
    std::optional<QString> m_newLimitID; ///< a new budget's id, the same on every try

    QLineEdit* m_name = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_scope = nullptr;
    TokenLabel* m_hint = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QLabel* m_startLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QSlider* m_slider = nullptr;
    QSpinBox* m_triggerField = nullptr;
    TokenLabel* m_summary = nullptr;
    QWidget* m_filters = nullptr; ///< the "Only count" section
    QLabel* m_accountsLabel = nullptr;
    AccountsPicker* m_accounts = nullptr;
    QLabel* m_tagsLabel = nullptr;
    TagField* m_tags = nullptr;
    InlineFailure* m_errorLabel = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_primary = nullptr;
    BusyHolder* m_busy = nullptr;
};

} // namespace pennafor
