#include "features/Overview/InvitationsBanner.h"

#include "core/TextRules.h"
#include "core/overview/DashboardFigures.h"
#include "design/ControlSize.h"
#include "design/ProminentButton.h"
#include "design/SymbolView.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/TypedText.h"
#include "design/Typography.h"
#include "features/Overview/OverviewParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace pennafor {

namespace {

/// One member's initial in a tinted circle.
class MemberCircle : public QWidget {
public:
    MemberCircle(QString initial, QString userID, QStringList memberIDs, QWidget* parent)
        : QWidget(parent)
        , m_initial(std::move(initial))
        , m_userID(std::move(userID))
        , m_memberIDs(std::move(memberIDs))
    {
        setFixedSize(22, 22);
    }
    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor colour = Theme::partnerColor(m_userID, m_memberIDs).resolve(this);
        QColor fill = colour;
        fill.setAlphaF(0.25);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(fill);
        p.setPen(QPen(colour, 1));
        p.drawEllipse(r);
        p.setPen(Theme::label().resolve(this));
        p.setFont(Typography::systemFont(10, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
    QString m_userID;
    QStringList m_memberIDs;
};

QPushButton* bannerButton(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(symbol), text, parent);
    setSmallControlSize(button);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QString InvitationsBanner::sentence(const InvitationDTO& invitation)
{
    const QString inviter = DashboardFigures::inviterName(invitation);
    // The banner is one row: a line break in a name shows as a space.
    return overviewTr("%1 invited you to “%2”")
        .arg(TextRules::isolated(TextRules::onOneLine(inviter)),
            TextRules::isolated(TextRules::onOneLine(invitation.groupName)))
        .trimmed();
}

InvitationsBanner::InvitationsBanner(const QList<InvitationDTO>& pending, Respond respond, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("invitationsBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("envelope.badge"), Theme::accent(), 14, this));
    for (const InvitationDTO& invitation : pending) {
        auto* group = new QHBoxLayout;
        group->setSpacing(6);
        Item item;
        item.id = invitation.id;
        item.sentence = sentence(invitation);
        group->addWidget(new TokenLabel(item.sentence, Theme::label(), Typography::systemFont(11.5), this));
        auto* accept = new ProminentButton(overviewTr("Accept"), Theme::accent(), this);
        accept->setIcon(Symbols::icon(QStringLiteral("checkmark")));
        setSmallControlSize(accept);
        item.accept = accept;
        item.decline = bannerButton(overviewTr("Decline"), QStringLiteral("xmark"), this);
        item.block = bannerButton(overviewTr("Block"), QStringLiteral("hand.raised"), this);
        item.block->setToolTip(overviewTr("Decline and stop this person from inviting you again"));
        for (QPushButton* button : { item.accept, item.decline, item.block })
            group->addWidget(button);
        // Every click sends its own answer: the service refuses one that comes
        // after the invitation was settled, so the buttons stay enabled.
        const auto answer = [respond, invitation](bool accept, bool block) { respond(invitation, accept, block); };
        connect(item.accept, &QPushButton::clicked, this, [answer] { answer(true, false); });
        connect(item.decline, &QPushButton::clicked, this, [answer] { answer(false, false); });
        connect(item.block, &QPushButton::clicked, this, [answer] { answer(false, true); });
        m_items.append(item);
        row->addLayout(group);
    }
    row->addStretch(1);
}

void InvitationsBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::accent().resolve(this);
    fill.setAlphaF(0.08);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, fill);
}

MembersRow::MembersRow(const QList<GroupUserDTO>& members, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("membersRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QStringList ids;
    for (const GroupUserDTO& member : members)
        ids.append(member.userId);
    for (const GroupUserDTO& member : members.mid(0, kShown)) {
        auto* circle = new MemberCircle(DashboardFigures::memberInitial(member), member.userId, ids, this);
        circle->setToolTip(typedText(
            TextRules::isolated(DashboardFigures::memberDisplayName(member)) + QStringLiteral(" · ") + member.role));
        circle->setAccessibleName(DashboardFigures::memberDisplayName(member));
        m_circles.append(circle);
        row->addWidget(circle);
    }
}

} // namespace pennafor
