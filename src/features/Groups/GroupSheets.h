#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace pennafor {

class DiscardGuardButton;
class InlineFailure;
class Session;

/// Gives the active group a new name; reloads the groups and closes on success.
class RenameSheet : public QDialog {
    Q_OBJECT
public:
    explicit RenameSheet(Session& session, QWidget* parent = nullptr);

    bool hasChanges() const;
    QLineEdit* nameField() const { return m_name; }
    QPushButton* renameButton() const { return m_primary; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    InlineFailure* failure() const { return m_failure; }

private:
    void refresh();
    QCoro::Task<> rename();

    Session& m_session;
    bool m_sending = false;
    QLineEdit* m_name = nullptr;
    InlineFailure* m_failure = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_primary = nullptr;
};

/// Creates a group, reloads the groups and makes the new one active.
class CreateGroupSheet : public QDialog {
    Q_OBJECT
public:
    explicit CreateGroupSheet(Session& session, QWidget* parent = nullptr);

    bool hasChanges() const;
    QLineEdit* nameField() const { return m_name; }
    QPushButton* createButton() const { return m_primary; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    InlineFailure* failure() const { return m_failure; }

private:
    void refresh();
    QCoro::Task<> create();

    Session& m_session;
    bool m_sending = false;
    QLineEdit* m_name = nullptr;
    InlineFailure* m_failure = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_primary = nullptr;
};

} // namespace pennafor
