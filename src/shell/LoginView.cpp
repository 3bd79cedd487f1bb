#include "shell/LoginView.h"

#include "design/kit/BorderedFace.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/LinkButton.h"
#include "design/kit/PlainButton.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/BrandLockup.h"
#include "design/symbols/GoogleMark.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "support/ShellSession.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {
/// The Apple button: the bordered prominent button at the large control size,
/// whose mark and title inside take the prominent title's colour. The title
/// label takes its colour when set: whether the button can be used changes it.
class ProminentProviderButton : public ProminentButton {
public:
    explicit ProminentProviderButton(QWidget* parent)
        : ProminentButton(QString(), Theme::accent(), parent)
    {
        setLargeControlSize(this);
    }

    void setTitle(TokenLabel* title) { m_title = title; }

protected:
    void changeEvent(QEvent* event) override
    {
        ProminentButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange && m_title)
            m_title->setColor(ink());
    }

private:
    TokenLabel* m_title = nullptr;
};

/// The provider buttons' corners, rounder than the desktop's bordered buttons.
constexpr qreal kProviderRadius = 8;

/// Lays out a provider button's label: the mark in a 20 × 20 box and the title,
/// pushed to the leading edge of a fixed 218-wide row so both buttons line up.
QPushButton* providerButton(QPushButton* button, QWidget* mark, QLabel* title)
{
    button->setMinimumHeight(34);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    auto* markBox = new QWidget(button);
    markBox->setFixedSize(20, 20);
    auto* markLayout = new QHBoxLayout(markBox);
    markLayout->setContentsMargins(0, 0, 0, 0);
    mark->setParent(markBox);
    markLayout->addWidget(mark, 0, Qt::AlignCenter);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    markBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(markBox);
    row->addWidget(title);
    row->addStretch();
    button->setFixedWidth(218 + 24);
    button->setAccessibleName(title->text());
    return button;
}
} // namespace

LoginView::LoginView(ShellSession* session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("loginView"));
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QWidget(this);
    frame->setFixedSize(420, 460);
    outer->addWidget(frame, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(frame);
    column->setSpacing(0);
    column->addStretch();
    auto* lockup = new BrandLockup(52, 38, true, frame);
    column->addWidget(lockup, 0, Qt::AlignHCenter);
    column->addSpacing(34);

    m_buttons = new QWidget(frame);
    auto* buttons = new QVBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    // No maker's logo is drawn here: a neutral account symbol stands for it.
    auto* apple = new ProminentProviderButton(m_buttons);
    auto* appleMark = new SymbolView(QStringLiteral("person.crop.circle"), apple->ink(), 17, m_buttons);
    appleMark->setObjectName(QStringLiteral("appleMark"));
    auto* appleTitle = new TokenLabel(tr("Continue with Apple"), apple->ink(), apple->font(), apple);
    apple->setTitle(appleTitle);
    m_apple = providerButton(apple, appleMark, appleTitle);
    m_apple->setObjectName(QStringLiteral("appleButton"));
    m_apple->setDefault(true);
    // The bordered face and edge, corners of 8 like the prominent button above it.
    auto* google = new QPushButton(m_buttons);
    BorderedFace::setRadius(google, kProviderRadius);
    m_google = providerButton(google, new GoogleMark(17), new QLabel(tr("Continue with Google"), google));
    m_google->setObjectName(QStringLiteral("googleButton"));
    auto* divider = new SeparatorLine(Qt::Horizontal, m_buttons);
    divider->setObjectName(QStringLiteral("loginDivider"));
    divider->setFixedSize(220, 1);
    auto* email = new LinkButton(tr("Sign in with email"), m_buttons);
    email->setSymbol(QStringLiteral("envelope"));
    email->setObjectName(QStringLiteral("emailButton"));
    m_email = email;
    buttons->addWidget(m_apple, 0, Qt::AlignHCenter);
    buttons->addWidget(m_google, 0, Qt::AlignHCenter);
    buttons->addSpacing(6);
    buttons->addWidget(divider, 0, Qt::AlignHCenter);
    buttons->addSpacing(6);
    buttons->addWidget(m_email, 0, Qt::AlignHCenter);
    column->addWidget(m_buttons, 0, Qt::AlignHCenter);

    // Status: progress with a way to give up on the browser, or the last error.
    m_status = new QWidget(frame);
    auto* status = new QVBoxLayout(m_status);
    status->setContentsMargins(0, 18, 0, 0);
    status->setSpacing(6);
    m_progress = new BusySpinner(BusySpinner::Size::Small, m_status);
    m_cancel = new PlainButton(QIcon(), tr("Cancel"), m_status);
    m_cancel->setObjectName(QStringLiteral("cancelSignInButton"));
    // The error: the warning symbol beside the text, together at most 300 wide.
    m_errorRow = new QWidget(m_status);
    m_errorRow->setObjectName(QStringLiteral("authErrorRow"));
    auto* errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(kErrorSymbolGap);
    m_errorSymbol = new SymbolView(
        QStringLiteral("exclamationmark.triangle.fill"), Theme::amountNegative(), kErrorSymbolSide, m_errorRow);
    m_errorSymbol->setObjectName(QStringLiteral("authErrorSymbol"));
    m_error = new TokenLabel(QString(), Theme::amountNegative(), Typography::systemFont(11), m_errorRow);
    m_error->setObjectName(QStringLiteral("authError"));
    m_error->setWrapped();
    m_error->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_error->setTextFormat(Qt::PlainText);
    // The symbol stands by the first line, as a label's icon does.
    auto* symbolColumn = new QVBoxLayout;
    symbolColumn->setContentsMargins(0, (QFontMetrics(m_error->font()).height() - kErrorSymbolSide) / 2, 0, 0);
    symbolColumn->addWidget(m_errorSymbol);
    symbolColumn->addStretch();
    errorRow->addLayout(symbolColumn);
    errorRow->addWidget(m_error);
    status->addWidget(m_progress, 0, Qt::AlignHCenter);
    status->addWidget(m_cancel, 0, Qt::AlignHCenter);
    status->addWidget(m_errorRow, 0, Qt::AlignHCenter);
    column->addWidget(m_status, 0, Qt::AlignHCenter);

    column->addStretch();
    auto* domain
        = new TokenLabel(Config::Web::site().host(), Theme::quaternaryLabel(), Typography::systemFont(10), frame);
    domain->setObjectName(QStringLiteral("domainLine"));
    column->addWidget(domain, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_domain = domain;

    connect(m_apple, &QPushButton::clicked, this, [this] { signIn(Config::IdentityProvider::Apple, m_apple); });
    connect(m_google, &QPushButton::clicked, this, [this] { signIn(Config::IdentityProvider::Google, m_google); });
    connect(m_email, &QPushButton::clicked, this, [this] { signIn(std::nullopt, m_email); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_session)
            m_session->cancelSignIn();
    });
    connect(session, &ShellSession::isAuthenticatingChanged, this, &LoginView::refresh);
    connect(session, &ShellSession::authErrorChanged, this, &LoginView::refresh);
    refresh();
}

void LoginView::signIn(std::optional<Config::IdentityProvider> provider, QPushButton* from)
{
    if (!m_session || m_session->isAuthenticating())
        return;
    m_started = from;
    m_session->signIn(provider);
}

void LoginView::refresh()
{
    const bool busy = m_session && m_session->isAuthenticating();
    const std::optional<QString> error = m_session ? m_session->authError() : std::nullopt;
    // The buttons disable themselves while a sign-in runs: the keyboard goes
    // to Cancel, the control that acts then, and back to the button that
    // started the sign-in once Cancel goes. The control taking it is in place
    // first and the keyboard moves straight to it: a control that loses the
    // keyboard on its way out is announced again.
    const QWidget* focused = window()->focusWidget();
    const bool moveKeyboard = busy != m_busy && (!focused || isAncestorOf(focused));
    m_busy = busy;
    if (busy) {
        m_status->setVisible(true);
        m_progress->setVisible(true);
        m_cancel->setVisible(true);
    } else {
        m_buttons->setEnabled(true);
    }
    if (moveKeyboard) {
        QWidget* next = busy ? static_cast<QWidget*>(m_cancel) : m_started ? m_started.data() : m_apple;
        next->setFocus(Qt::OtherFocusReason);
    }
    m_buttons->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    const bool showError = !busy && error.has_value();
    m_errorRow->setVisible(showError);
    m_error->setText(showError ? *error : QString());
    // A short error sits with its symbol in the middle; a long one wraps within the 300.
    const int room = kErrorWidth - kErrorSymbolSide - kErrorSymbolGap;
    const int natural = int(std::ceil(QFontMetricsF(m_error->font()).horizontalAdvance(m_error->text()))) + 2;
    m_error->setFixedWidth(std::min(room, natural));
    m_status->setVisible(busy || showError);
}

void LoginView::keyPressEvent(QKeyEvent* event)
{
    // Return starts the Apple sign-in, the screen's default action.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_buttons->isEnabled()) {
        m_apple->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground().resolve(this));
    QWidget::paintEvent(event);
}

} // namespace pennafor
