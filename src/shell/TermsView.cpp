#include "shell/TermsView.h"

#include "core/api/Config.h"
#include "design/keyboard/BusyHolder.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/LinkButton.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/ToggleSwitch.h"
#include "design/kit/WebLink.h"
#include "design/symbols/BrandLockup.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "support/ShellSession.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {
/// "I accept the" and, 4 to its right, a link opening `url` in the browser.
QWidget* acceptanceRow(QCheckBox* box, const QString& linkText, const QUrl& url, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    box->setText(QCoreApplication::translate("TermsView", "I accept the"));
    // Read whole, with the link it accepts, rather than the bare "I accept the".
    box->setAccessibleName(box->text() + u' ' + linkText);
    auto* link = new WebLink(linkText, url, row);
    link->setInSentence();
    layout->addWidget(box);
    layout->addWidget(link);
    layout->addStretch();
    return row;
}
} // namespace

TermsView::TermsView(ShellSession* session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("termsView"));
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QWidget(this);
    frame->setFixedSize(440, 440);
    // While the acceptance runs, the keyboard waits here rather than on
    // Decline, where a second Space would sign out.
    m_busy = new BusyHolder(frame, tr("One moment…"));
    outer->addWidget(frame, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(frame);
    column->setSpacing(18);
    column->setContentsMargins(0, 36, 0, 0);

    column->addWidget(new BrandLockup(44, 32, false, frame), 0, Qt::AlignHCenter);
    auto* heading = new QLabel(tr("Before we start"), frame);
    heading->setFont(Typography::systemFont(15, QFont::DemiBold));
    column->addWidget(heading, 0, Qt::AlignHCenter);

    auto* form = new GroupedForm(frame);
    form->setFixedHeight(120);
    // The two switches stand in the middle of the form's height.
    form->column()->insertStretch(0, 1);
    GroupedSection* acceptance = form->addSection();
    // Made in the order Tab takes them: each switch, then the link it accepts.
    m_privacy = new ToggleSwitch(acceptance);
    m_privacy->setObjectName(QStringLiteral("privacySwitch"));
    acceptance->rows()->addWidget(acceptanceRow(m_privacy, tr("Privacy Policy"), Config::Web::privacy(), acceptance));
    m_terms = new ToggleSwitch(acceptance);
    m_terms->setObjectName(QStringLiteral("termsSwitch"));
    acceptance->rows()->addWidget(acceptanceRow(m_terms, tr("Terms of Use"), Config::Web::terms(), acceptance));
    column->addWidget(form);

    // The primary action: filled with the accent colour, at the large control size.
    m_accept = new ProminentButton(QString(), Theme::accent(), frame);
    m_accept->setObjectName(QStringLiteral("acceptButton"));
    m_accept->setDefault(true);
    setLargeControlSize(m_accept);
    column->addWidget(m_accept, 0, Qt::AlignHCenter);
    m_decline = new LinkButton(tr("Decline & sign out").replace(u'&', QStringLiteral("&&")), frame);
    m_decline->setObjectName(QStringLiteral("declineButton"));
    column->addWidget(m_decline, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(m_privacy, &QCheckBox::toggled, this, &TermsView::refresh);
    connect(m_terms, &QCheckBox::toggled, this, &TermsView::refresh);
    connect(m_accept, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_decline, &QPushButton::clicked, this, [this] {
        if (m_session)
            m_session->signOut();
    });
    refresh();
}

QCoro::Task<> TermsView::accept()
{
    if (m_working || !m_privacy->isChecked() || !m_terms->isChecked() || !m_session)
        co_return;
    QPointer<TermsView> self(this);
    m_working = true;
    refresh();
    co_await m_session->acceptTerms();
    // On success the gate replaces this screen; it may already be gone.
    if (!self)
        co_return;
    m_working = false;
    refresh();
}

void TermsView::refresh()
{
    // "&&" shows an ampersand rather than a mnemonic.
    m_accept->setText((m_working ? tr("One moment…") : tr("Accept & Continue")).replace(u'&', QStringLiteral("&&")));
    m_busy->enable(m_accept, !m_working && m_privacy->isChecked() && m_terms->isChecked(), m_working);
}

} // namespace pennafor
