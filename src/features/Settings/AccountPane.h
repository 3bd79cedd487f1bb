#pragma once

#include "design/kit/GroupedForm.h"
#include "features/Settings/SupportSheet.h"

#include <QMessageBox>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;

namespace pennafor {

class APIClient;
class InlineFailure;
class Session;

/// Who is signed in and which build runs; support, sign-out and the
/// deletion of the account (after a confirmation, then signing out).
class AccountPane : public GroupedForm {
    Q_OBJECT
public:
    AccountPane(Session& session, APIClient& api, QWidget* parent = nullptr);

    /// "<version> (Linux)"; "0" stands for a missing version.
    static QString versionText(const QString& version);

    QLabel* nameValue() const { return m_name; }
    QLabel* emailValue() const { return m_email; }
    QLabel* versionValue() const { return m_version; }
    QPushButton* supportButton() const { return m_support; }
    QPushButton* signOutButton() const { return m_signOut; }
    QPushButton* deleteButton() const { return m_delete; }
    InlineFailure* deleteFailure() const { return m_deleteFailure; }
    std::optional<QString> deleteError() const { return m_deleteError; }
    /// The open confirmation, or null.
    QMessageBox* confirmation() const { return m_confirmation; }
    SupportSheet* supportSheet() const { return m_supportSheet; }

    void signOut();
    /// Asks "Delete your account?"; "Delete Everything" deletes.
    void confirmDelete();

private:
    QCoro::Task<> runDelete();
    void syncUser();

    Session& m_session;
    APIClient& m_api;
    std::optional<QString> m_deleteError;

    QLabel* m_name;
    QLabel* m_email;
    QLabel* m_version;
    QPushButton* m_support;
    QPushButton* m_signOut;
    QPushButton* m_delete;
    InlineFailure* m_deleteFailure;
    QPointer<QMessageBox> m_confirmation;
    QPointer<SupportSheet> m_supportSheet;
};

} // namespace pennafor
