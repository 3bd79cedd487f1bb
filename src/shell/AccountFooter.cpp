#include "shell/AccountFooter.h"

#include "design/keyboard/SpokenRow.h"
#include "design/kit/ColorDot.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/BrandMark.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "shell/ProfilePopover.h"
#include "support/ShellNotifications.h"
#include "support/ShellSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pennafor {

AccountFooter::AccountFooter(const ShellEnvironment& env, QWidget* parent)
    : PlainButton(parent)
    , m_env(env)
{
    setObjectName(QStringLiteral("accountFooter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* mark = new BrandMark(18, std::nullopt, this);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    // One line each, cut with "…": a long name or address never widens the sidebar.
    m_primary = new TokenLabel(QString(), Theme::label(), Typography::systemFont(11, QFont::Medium), this);
    m_primary->setObjectName(QStringLiteral("footerPrimary"));
    m_secondary = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10), this);
    m_secondary->setObjectName(QStringLiteral("footerSecondary"));
    for (TokenLabel* line : { m_primary, m_secondary }) {
        line->setElided(true);
        // They take the room the row leaves them, not the room their text asks for.
        line->setSizePolicy(QSizePolicy::Ignored, line->sizePolicy().verticalPolicy());
        lines->addWidget(line);
    }
    m_dot = new ColorDot(Theme::amountNegative(), 7, this);
    m_dot->setToolTip(tr("Unread notifications"));
    auto* chevron = new SymbolView(QStringLiteral("chevron.up.chevron.down"), Theme::quaternaryLabel(), 8, this);
    chevron->setObjectName(QStringLiteral("footerChevron"));
    for (QWidget* w : std::initializer_list<QWidget*> { mark, m_primary, m_secondary, chevron })
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark);
    row->addLayout(lines, 1);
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
    // A sign-out's passing states: the footer goes with the view once it ends.
    if (m_env.session->isResetting())
        return;
    const std::optional<UserDTO> user = m_env.session->user();
    const bool hasName = user && !user->name.isEmpty();
    m_primary->setText(!user ? QString() : hasName ? user->name : user->email);
    m_secondary->setText(hasName ? user->email : QString());
    m_secondary->setVisible(hasName);
    m_dot->setVisible(m_env.notifications->unseenCount() >= 1);
    // A screen reader reads the lines the button shows, and the dot's tooltip while it shows.
    setAccessibleName(spokenRow({ m_primary->text(), secondaryLine() }));
    setAccessibleDescription(m_dot->isVisibleTo(this) ? m_dot->toolTip() : QString());
}

} // namespace pennafor

namespace pennafor {

void AccountFooter::paintEvent(QPaintEvent* event)
{
    // No button chrome: the row's children are the whole look, on a wash while pressed.
    if (isDown()) {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::subtleFill().resolve(this));
    }
    // The plain button's own: its ring under keyboard focus.
    PlainButton::paintEvent(event);
}

} // namespace pennafor
