#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace pennafor {

class BusySpinner;
class Placard;
class ShellSession;

/// Shown while signed in when the identity could not be loaded: the failure
/// text and "Try Again", or a progress indicator while a retry runs.
class AccountLoadFailureView : public QWidget {
    Q_OBJECT
public:
    explicit AccountLoadFailureView(ShellSession* session, QWidget* parent = nullptr);

    QPushButton* retryButton() const { return m_retry; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }
    BusySpinner* progress() const { return m_progress; }

private:
    void refresh();

    QPointer<ShellSession> m_session;
    Placard* m_failure = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_retry = nullptr;
    BusySpinner* m_progress = nullptr;
};

} // namespace pennafor
