#pragma once

#include "design/kit/TokenLabel.h"
#include "features/Inventory/AccountDeleteModel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace pennafor {

class InlineFailure;
class SymbolTextRow;

/// What both delete sheets show: a "Checking…" row, a status text, the
/// strategy choice with its target picker or warning, the error line, and
/// Cancel and Delete. The subclasses fill it from their model.
class DeleteFlowSheet : public QDialog {
    Q_OBJECT
public:
    QLabel* statusText() const { return m_statusText; }
    /// The refusal shown: the lock row for an admin-only delete, else the info row.
    SymbolTextRow* refusal() const;
    QWidget* checkingRow() const { return m_checking; }
    QRadioButton* moveChoice() const { return m_move; }
    QRadioButton* deleteChoice() const { return m_delete; }
    QComboBox* targetPicker() const { return m_targets; }
    SymbolTextRow* warning() const { return m_warning; }
    InlineFailure* errorLabel() const { return m_error; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    DeleteFlowSheet(const QString& section, const QString& moveTitle, const QString& deleteTitle,
        const QString& targetLabel, QSize size, QWidget* parent);

    /// One state of the sheet, as the subclass computes it from its model.
    struct View {
        bool checking = true;
        std::optional<std::pair<QString, QString>> refusal; ///< symbol and text
        std::optional<QString> status; ///< plain status text
        bool choice = false; ///< strategy radio group and what follows it
        bool moving = true;
        QString warning;
        bool canDelete = false;
        std::optional<QString> error;
    };
    void render(const View& view);
    /// The targets offered: title, id, and an icon (null for none).
    void setTargets(const QList<std::tuple<QString, QString, QIcon>>& targets, const std::optional<QString>& current);

    virtual void strategyPicked(const QString& strategy) = 0;
    virtual void targetPicked(const std::optional<QString>& id) = 0;
    virtual void deleteRequested() = 0;

private:
    QWidget* m_checking = nullptr;
    TokenLabel* m_statusText = nullptr;
    SymbolTextRow* m_refusal = nullptr;
    SymbolTextRow* m_lock = nullptr;
    QWidget* m_choice = nullptr;
    QRadioButton* m_move = nullptr;
    QRadioButton* m_delete = nullptr;
    QWidget* m_targetRow = nullptr;
    QComboBox* m_targets = nullptr;
    SymbolTextRow* m_warning = nullptr;
    InlineFailure* m_error = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
};

/// Deletes an account after the server's pre-check: moves its events to
/// another active account of the group, or deletes them with it.
class AccountDeleteFlow : public DeleteFlowSheet {
    Q_OBJECT
public:
    AccountDeleteFlow(TransactionAccountDTO account, Session* session, QWidget* parent = nullptr);
    AccountDeleteModel* model() const { return m_model; }

private:
    void sync();
    void strategyPicked(const QString& strategy) override;
    void targetPicked(const std::optional<QString>& id) override;
    void deleteRequested() override;

    AccountDeleteModel* m_model;
};

/// Deletes a tag after the server's pre-check: re-tags the events that carry
/// only this tag, or deletes them with it.
class TagDeleteFlow : public DeleteFlowSheet {
    Q_OBJECT
public:
    TagDeleteFlow(TagDTO tag, Session* session, QWidget* parent = nullptr);
    TagDeleteModel* model() const { return m_model; }

private:
    void sync();
    void strategyPicked(const QString& strategy) override;
    void targetPicked(const std::optional<QString>& id) override;
    void deleteRequested() override;

    TagDeleteModel* m_model;
};

} // namespace pennafor
