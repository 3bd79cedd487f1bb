#include "shell/AccountLoadFailureView.h"

#include "design/kit/BusySpinner.h"
#include "design/kit/Placard.h"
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

    m_failure = new Placard({ QStringLiteral("exclamationmark.triangle"), tr("Couldn't load your account"), QString(),
                                tr("Try Again"), QStringLiteral("arrow.clockwise"), Placard::ActionStyle::Prominent },
        frame);
    m_title = m_failure->labelView();
    m_description = m_failure->descriptionView();
    m_description->setObjectName(QStringLiteral("loadError"));
    m_retry = m_failure->actionButton();
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setDefault(true);
    column->addWidget(m_failure);
    column->addStretch();

    connect(m_failure, &Placard::actionTriggered, this, [this] {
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
    m_failure->setDescription(m_session ? m_session->identityLoadError().value_or(QString()) : QString());
}

} // namespace pennafor
