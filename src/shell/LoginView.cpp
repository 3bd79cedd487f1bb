#include "shell/LoginView.h"

#include "design/BrandLockup.h"
#include "design/GoogleMark.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/Typography.h"
#include "support/ShellSession.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {
/// A provider button's label: the mark in a 20 × 20 box and the title, pushed
/// to the leading edge of a fixed 218-wide row so both buttons line up.
QPushButton* providerButton(const QString& title, QWidget* mark, QWidget* parent)
{
    auto* button = new QPushButton(parent);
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
    auto* text = new QLabel(title, button);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    markBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(markBox);
    row->addWidget(text);
    row->addStretch();
    button->setFixedWidth(218 + 24);
    button->setAccessibleName(title);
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
    auto* appleMark = new QLabel(m_buttons);
    appleMark->setPixmap(Symbols::icon(QStringLiteral("apple.logo")).pixmap(17, 17));
    m_apple = providerButton(tr("Continue with Apple"), appleMark, m_buttons);
    m_apple->setObjectName(QStringLiteral("appleButton"));
    m_apple->setDefault(true);
    m_google = providerButton(tr("Continue with Google"), new GoogleMark(17), m_buttons);
    m_google->setObjectName(QStringLiteral("googleButton"));
    auto* divider = new QFrame(m_buttons);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(220);
    m_email = new QPushButton(Symbols::icon(QStringLiteral("envelope")), tr("Sign in with email"), m_buttons);
    m_email->setObjectName(QStringLiteral("emailButton"));
    m_email->setFlat(true);
    m_email->setCursor(Qt::PointingHandCursor);
    QPalette linkPalette = m_email->palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    m_email->setPalette(linkPalette);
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
    m_progress = new QProgressBar(m_status);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(120);
    m_cancel = new QPushButton(tr("Cancel"), m_status);
    m_cancel->setObjectName(QStringLiteral("cancelSignInButton"));
    m_cancel->setFlat(true);
    m_error = new QLabel(m_status);
    m_error->setObjectName(QStringLiteral("authError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setFixedWidth(300);
    m_error->setFont(Typography::systemFont(11));
    m_error->setTextFormat(Qt::PlainText);
    status->addWidget(m_progress, 0, Qt::AlignHCenter);
    status->addWidget(m_cancel, 0, Qt::AlignHCenter);
    status->addWidget(m_error, 0, Qt::AlignHCenter);
    column->addWidget(m_status, 0, Qt::AlignHCenter);

    column->addStretch();
    auto* domain = new QLabel(Config::Web::site().host(), frame);
    domain->setObjectName(QStringLiteral("domainLine"));
    domain->setFont(Typography::systemFont(10));
    column->addWidget(domain, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_domain = domain;

    connect(m_apple, &QPushButton::clicked, this, [this] { signIn(Config::IdentityProvider::Apple); });
    connect(m_google, &QPushButton::clicked, this, [this] { signIn(Config::IdentityProvider::Google); });
    connect(m_email, &QPushButton::clicked, this, [this] { signIn(std::nullopt); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_session)
            m_session->cancelSignIn();
    });
    connect(session, &ShellSession::isAuthenticatingChanged, this, &LoginView::refresh);
    connect(session, &ShellSession::authErrorChanged, this, &LoginView::refresh);
    refresh();
}

void LoginView::signIn(std::optional<Config::IdentityProvider> provider)
{
    if (m_session && !m_session->isAuthenticating())
        m_session->signIn(provider);
}

void LoginView::refresh()
{
    const bool busy = m_session && m_session->isAuthenticating();
    const std::optional<QString> error = m_session ? m_session->authError() : std::nullopt;
    m_buttons->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_cancel->setVisible(busy);
    const bool showError = !busy && error.has_value();
    m_error->setVisible(showError);
    m_error->setText(showError ? QStringLiteral("⚠ ") + *error : QString());
    m_status->setVisible(busy || showError);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, Theme::amountNegative().resolve(this));
    m_error->setPalette(errorPalette);
    QPalette domainPalette = m_domain->palette();
    domainPalette.setColor(QPalette::WindowText, Theme::quaternaryLabel().resolve(this));
    m_domain->setPalette(domainPalette);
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
