#include "shell/AccountLoadFailureView.h"

#include "design/BusySpinner.h"
#include "design/ProminentButton.h"
#include "design/SymbolView.h"
#include "design/Theme.h"
#include "design/Typography.h"
#include "support/ShellSession.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

AccountLoadFailureView::AccountLoadFailureView(ShellSession* session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("accountLoadFailureView"));
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QWidget(this);
    frame->setFixedSize(420, 460);
    outer->addWidget(frame, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(frame);
    column->addStretch();

    m_progress = new BusySpinner(BusySpinner::Size::Small, frame);
    column->addWidget(m_progress, 0, Qt::AlignCenter);

    m_failure = new QWidget(frame);
    auto* failure = new QVBoxLayout(m_failure);
    failure->setSpacing(10);
    auto* symbol
        = new SymbolView(QStringLiteral("exclamationmark.triangle"), paletteColor(QPalette::WindowText), 32, m_failure);
    m_title = new QLabel(tr("Couldn't load your account"), m_failure);
    m_title->setFont(Typography::systemFont(17, QFont::DemiBold));
    m_description = new QLabel(m_failure);
    m_description->setObjectName(QStringLiteral("loadError"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    auto* retry = new ProminentButton(tr("Try Again"), Theme::accent(), m_failure);
    retry->setSymbol(QStringLiteral("arrow.clockwise"));
    m_retry = retry;
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setDefault(true);
    failure->addWidget(symbol, 0, Qt::AlignHCenter);
    failure->addWidget(m_title, 0, Qt::AlignHCenter);
    failure->addWidget(m_description);
    failure->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addWidget(m_failure);
    column->addStretch();

    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_session && !m_session->isRetryingIdentity())
            m_session->retryIdentity();
    });
    connect(session, &ShellSession::isRetryingIdentityChanged, this, &AccountLoadFailureView::refresh);
    connect(session, &ShellSession::identityLoadErrorChanged, this, &AccountLoadFailureView::refresh);
    refresh();
}

void AccountLoadFailureView::refresh()
{
    const bool retrying = m_session && m_session->isRetryingIdentity();
    m_progress->setVisible(retrying);
    m_failure->setVisible(!retrying);
    // Shown verbatim: the text is the failure's own description.
    m_description->setText(m_session ? m_session->identityLoadError().value_or(QString()) : QString());
}

} // namespace pennafor
