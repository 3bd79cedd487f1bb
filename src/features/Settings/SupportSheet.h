#pragma once

#include "core/models/UserDTO.h"
#include "design/kit/TokenLabel.h"

#include <QDialog>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace pennafor {

class APIClient;
class BusyHolder;
class InlineFailure;
class Session;

/// The window-modal sheet that sends one inquiry to the support team with the
/// user's name and address from the session. What the user types never
/// reaches a log.
class SupportSheet : public QDialog {
    Q_OBJECT
public:
    SupportSheet(Session* session, APIClient& api, QWidget* parent = nullptr);

    /// The user's name; else the address before its first "@"; "" without a user.
    static QString senderName(const std::optional<UserDTO>& user);
    /// The trimmed subject, two line breaks, the trimmed message.
    static QString inquiryBody(const QString& subject, const QString& message);
    static bool canSend(
        const QString& subject, const QString& message, const std::optional<UserDTO>& user, bool isSending);
    /// What a failed send shows.
    static QString failureText(const std::exception& error);

    bool canSend() const;
    bool isSending() const { return m_isSending; }
    bool isSent() const { return m_sent; }
    std::optional<QString> error() const { return m_error; }
    /// The error, else the notice about missing account details; empty when neither.
    QString shownNotice() const;

    QLineEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* messageField() const { return m_message; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* doneButton() const { return m_done; }
    QLabel* confirmation() const { return m_confirmation; }

    /// Sends the inquiry when it may be sent.
    void send();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> sendInquiry();
    std::optional<UserDTO> user() const;
    void sync();

    QPointer<Session> m_session;
    APIClient& m_api;
    bool m_isSending = false;
    bool m_sent = false;
    std::optional<QString> m_error;

    QStackedWidget* m_pages;
    QLineEdit* m_subject;
    QPlainTextEdit* m_message;
    InlineFailure* m_failure;
    BusyHolder* m_busy;
    TokenLabel* m_confirmation;
    QPushButton* m_cancel;
    QPushButton* m_send;
    QPushButton* m_done;
};

} // namespace pennafor
