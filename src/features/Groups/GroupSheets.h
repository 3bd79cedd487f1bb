#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <exception>
#include <functional>

class QFormLayout;
class QLineEdit;
class QPushButton;

namespace pennafor {

class BusyHolder;
class DiscardGuardButton;
class GroupedForm;
class GroupedSection;
class InlineFailure;
class Session;

/// What the rename and create sheets share: the group name field, an inline
/// failure, a Cancel that asks before losing changes, and the primary button,
/// usable with a name (and, where the sheet guards its request, while nothing
/// is being sent).
class GroupNameSheet : public QDialog {
    Q_OBJECT
public:
    virtual bool hasChanges() const = 0;
    QLineEdit* nameField() const { return m_name; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    InlineFailure* failure() const { return m_failure; }

protected:
    GroupNameSheet(
        Session& session, QSize size, const QString& primaryTitle, const QString& primarySymbol, QWidget* parent);
    /// Adds the failure row and starts following the name.
    void finishForm();
    void refresh();
    /// Shows why a send failed and lets the user try again.
    void showFailure(const std::exception& error);
    /// Whether a running request keeps the primary button disabled.
    virtual bool isSending() const { return false; }

    Session& m_session;
    GroupedForm* m_sections = nullptr;
    GroupedSection* m_nameSection = nullptr;
    QFormLayout* m_form = nullptr; ///< the name section's rows
    QLineEdit* m_name = nullptr;
    InlineFailure* m_failure = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_primary = nullptr;
    /// Where the keyboard waits while a guarded request runs.
    BusyHolder* m_busy = nullptr;
};

/// Gives the active group a new name; reloads the groups and closes on success.
/// It keeps no sending state: a second press sends the same name again, which
/// does no harm.
class RenameSheet : public GroupNameSheet {
    Q_OBJECT
public:
    explicit RenameSheet(Session& session, QWidget* parent = nullptr);

    bool hasChanges() const override;
    QPushButton* renameButton() const { return m_primary; }

private:
    QCoro::Task<> rename();
};

/// Creates a group, reloads the groups and makes the new one active.
class CreateGroupSheet : public GroupNameSheet {
    Q_OBJECT
public:
    explicit CreateGroupSheet(Session& session, QWidget* parent = nullptr);

    bool hasChanges() const override;
    QPushButton* createButton() const { return m_primary; }

protected:
    bool isSending() const override { return m_sending; }

private:
    QCoro::Task<> create();

    bool m_sending = false;
};

} // namespace pennafor
