#include "shell/AccountFooter.h"

#include "design/BrandMark.h"
#include "design/Theme.h"
#include "design/Typography.h"
#include "shell/ProfilePopover.h"
#include "support/ShellNotifications.h"
#include "support/ShellSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pennafor {

AccountFooter::AccountFooter(const ShellEnvironment& env, QWidget* parent)
    : QPushButton(parent)
    , m_env(env)
{
    setObjectName(QStringLiteral("accountFooter"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton#accountFooter { border: none; text-align: left; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* mark = new BrandMark(18, std::nullopt, this);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_primary = new QLabel(this);
    m_primary->setObjectName(QStringLiteral("footerPrimary"));
    m_primary->setFont(Typography::systemFont(11, QFont::Medium));
    m_secondary = new QLabel(this);
    m_secondary->setObjectName(QStringLiteral("footerSecondary"));
    m_secondary->setFont(Typography::systemFont(10));
    lines->addWidget(m_primary);
    lines->addWidget(m_secondary);
    m_dot = new QLabel(this);
    m_dot->setFixedSize(7, 7);
    m_dot->setToolTip(tr("Unread notifications"));
    auto* chevron = new QLabel(QStringLiteral("⌃⌄"), this);
    chevron->setFont(Typography::systemFont(8));
    for (QWidget* w : std::initializer_list<QWidget*> { mark, m_primary, m_secondary, chevron })
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark);
    row->addLayout(lines);
    row->addStretch();
    row->addWidget(m_dot);
    row->addWidget(chevron);
    setMinimumHeight(44);

    connect(this, &QPushButton::clicked, this, &AccountFooter::presentProfile);
    connect(env.session, &ShellSession::userChanged, this, &AccountFooter::refresh);
    connect(env.notifications, &ShellNotifications::unseenCountChanged, this, &AccountFooter::refresh);
    refresh();
}

QString AccountFooter::primaryLine() const
{
    return m_primary->text();
}

QString AccountFooter::secondaryLine() const
{
    return m_secondary->isVisibleTo(this) ? m_secondary->text() : QString();
}

bool AccountFooter::showsUnreadDot() const
{
    return m_dot->isVisibleTo(this);
}

void AccountFooter::presentProfile()
{
    if (m_popover)
        return;
    m_popover = new ProfilePopover(m_env, this);
    m_popover->popup(this);
}

void AccountFooter::refresh()
{
    const std::optional<UserDTO> user = m_env.session->user();
    const bool hasName = user && !user->name.isEmpty();
    m_primary->setText(!user ? QString() : hasName ? user->name : user->email);
    m_secondary->setText(hasName ? user->email : QString());
    m_secondary->setVisible(hasName);
    QPalette secondary = m_secondary->palette();
    secondary.setColor(QPalette::WindowText, Theme::tertiaryLabel().resolve(this));
    m_secondary->setPalette(secondary);
    m_dot->setVisible(m_env.notifications->unseenCount() >= 1);
    m_dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 3px; }")
                             .arg(Theme::amountNegative().resolve(this).name()));
}

} // namespace pennafor
