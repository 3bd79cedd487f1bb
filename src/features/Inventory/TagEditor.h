#pragma once

#include "features/Inventory/TagEditorModel.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pennafor {

class DiscardGuardButton;
class BusyHolder;
class InlineFailure;
class TagIconPicker;
class TagKindPicker;
class TokenLabel;

/// The sheet that creates or changes a tag: name, icon (through the icon
/// picker), icon priority and kind. Window-modal, 400 by 350.
class TagEditor : public QDialog {
    Q_OBJECT
public:
    using Target = TagEditorTarget;

    TagEditor(Target target, Session* session, QWidget* parent = nullptr);

    TagEditorModel* model() const { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* iconButton() const { return m_iconButton; }
    QCheckBox* priorityToggle() const { return m_priority; }
    TagKindPicker* kindPicker() const { return m_kind; }
    QPushButton* saveButton() const { return m_save; }
    InlineFailure* errorLabel() const { return m_error; }
    TokenLabel* priorityNote() const { return m_note; }
    /// The ⓘ button beside "Icon priority", and the explanation it opens while it is open.
    QToolButton* priorityInfoButton() const { return m_priorityInfo; }
    QWidget* priorityExplanationPopup() const { return m_priorityExplanation; }
    /// The icon picker while it is open.
    TagIconPicker* iconPicker() const;
    void openIconPicker();

    static QString priorityExplanation();

private:
    void sync();

    TagEditorModel* m_model;
    QLineEdit* m_name = nullptr;
    QPushButton* m_iconButton = nullptr;
    QCheckBox* m_priority = nullptr;
    TokenLabel* m_priorityLabel = nullptr;
    QToolButton* m_priorityInfo = nullptr;
    QPointer<QWidget> m_priorityExplanation;
    TokenLabel* m_note = nullptr;
    TagKindPicker* m_kind = nullptr;
    InlineFailure* m_error = nullptr;
    BusyHolder* m_busy = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QPointer<TagIconPicker> m_picker;
};

} // namespace pennafor
