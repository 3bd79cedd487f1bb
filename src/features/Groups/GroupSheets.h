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
/// usable with a name while nothing is being sent. While the request runs,
/// the keyboard waits on the form; a refused one gives it back to the primary
/// button, which says why.
class GroupNameSheet : public QDialog {
    Q_OBJECT
public:
    virtual bool hasChanges() const = 0;
    QLineEdit* nameField() const { return m_name; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    InlineFailure* failure() const { return m_failure; }

protected:
    /// `sending` is what the form reads as while the request runs.
    GroupNameSheet(Session& session, QSize size, const QString& primaryTitle, const QString& primarySymbol,
        const QString& sending, QWidget* parent);
    /// Adds the failure section and starts following the name.
    void finishForm();
    void refresh();
    /// Shows why a send failed and lets the user try again.
    void showFailure(const std::exception& error);
    /// One request at a time: the primary button stays disabled while it runs.
    void setSending(bool sending);

    Session& m_session;
    GroupedForm* m_sections = nullptr;
    GroupedSection* m_nameSection = nullptr;
    QFormLayout* m_form = nullptr; ///< the name section's rows
    QLineEdit* m_name = nullptr;
    InlineFailure* m_failure = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_primary = nullptr;
    /// Where the keyboard waits while the request runs.
    BusyHolder* m_busy = nullptr;
    bool m_sending = false;
};

/// Gives the active group a new name; reloads the groups and closes on success.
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

private:
    QCoro::Task<> create();
};

} // namespace pennafor
