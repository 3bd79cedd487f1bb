#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QStringList>

#include <functional>

class QPushButton;

namespace pennafor {

class BusyHolder;
class InlineFailure;
class Session;

/// The terms a member accepts once before the first receipt scan: six numbered
/// points, Cancel and "I understand and agree". The acceptance is recorded on
/// the service through the session; only then is `onAccepted` called.
class ReceiptScanTermsSheet : public QDialog {
    Q_OBJECT
public:
    ReceiptScanTermsSheet(Session& session, std::function<void()> onAccepted, QWidget* parent = nullptr);

    /// The six points, in order.
    static const QStringList& points();

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* agreeButton() const { return m_agree; }
    bool isAccepting() const { return m_accepting; }
    bool hasFailed() const { return m_failed; }

    /// Records the acceptance; on success calls back and closes.
    QCoro::Task<> acceptTerms();

public Q_SLOTS:
    void reject() override;

private:
    void sync();

    Session& m_session;
    std::function<void()> m_onAccepted;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_agree = nullptr;
    BusyHolder* m_busy = nullptr;
    InlineFailure* m_failure = nullptr;
    bool m_accepting = false;
    bool m_failed = false;
};

} // namespace pennafor
