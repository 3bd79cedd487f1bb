#pragma once

#include "core/api/Config.h"
#include "design/kit/TokenLabel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace pennafor {

class BusySpinner;
class ShellSession;

/// The sign-in screen: Apple, Google or the identity provider's e-mail form.
/// It keeps no state: buttons, progress and error follow the session.
class LoginView : public QWidget {
    Q_OBJECT
public:
    explicit LoginView(ShellSession* session, QWidget* parent = nullptr);

    QPushButton* appleButton() const { return m_apple; }
    QPushButton* googleButton() const { return m_google; }
    QPushButton* emailButton() const { return m_email; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_error; }
    /// The error's line: the symbol and the text, at most `kErrorWidth` wide.
    QWidget* errorRow() const { return m_errorRow; }
    QWidget* errorSymbol() const { return m_errorSymbol; }

    static constexpr int kErrorWidth = 300;
    static constexpr int kErrorSymbolSide = 11;
    static constexpr int kErrorSymbolGap = 4;
    BusySpinner* progress() const { return m_progress; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void signIn(std::optional<Config::IdentityProvider> provider, QPushButton* from);
    void refresh();

    QPointer<ShellSession> m_session;
    QWidget* m_buttons = nullptr;
    QPushButton* m_apple = nullptr;
    QPushButton* m_google = nullptr;
    QPushButton* m_email = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_status = nullptr;
    BusySpinner* m_progress = nullptr;
    QWidget* m_errorRow = nullptr;
    QWidget* m_errorSymbol = nullptr;
    TokenLabel* m_error = nullptr;
    QLabel* m_domain = nullptr;
    /// The button that started the running or the last sign-in.
    QPointer<QPushButton> m_started;
    bool m_busy = false;
};

} // namespace pennafor
