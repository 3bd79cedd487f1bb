/*
 * Shows pending invitations as items with Accept, Decline and Block buttons, and group members as
 * tinted initials. Invitations enter through setPending, which syncs m_rows by invitation id,
 * drops records from m_items whose row is gone, centres the envelope and refits the height.
 * buildItem makes a row's widgets and files them in m_items, from which items() reads them back in
 * row order. A click only calls the Respond callback; an item leaves when a later setPending comes
 * without it. MembersRow is independent of all this and is filled once, in its constructor.
 */
#include "features/Overview/InvitationsBanner.h"

#include "core/TextRules.h"
#include "core/overview/DashboardFigures.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/FlowLayout.h"
#include "design/lists/KeyedRows.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Overview/OverviewParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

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
        // Resolved against this widget on each paint rather than stored, so the circle follows the
        // theme it is drawn in.
        const QColor colour = Theme::partnerColor(m_userID, m_memberIDs).resolve(this);
        QColor fill = colour;
        fill.setAlphaF(0.25);
        // Its 1-point outline runs inside the circle.
        CapsuleShape::paint(p, QRectF(rect()), fill, colour);
        p.setPen(Theme::label().resolve(this));
        p.setFont(Typography::systemFont(10, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
    QString m_userID;
    QStringList m_memberIDs;
};

QPushButton* bannerButton(const QString& name, const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(symbol), text, parent);
    // Named alike in every item: answering one hands the keyboard to the same button of the next.
    button->setObjectName(name);
    setSmallControlSize(button);
    return button;
}

} // namespace

// Both names go in through a single two-argument arg, so an inviter named "%2" is shown as typed
// instead of being replaced by the group's name.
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
    , m_respond(std::move(respond))
{
    setObjectName(QStringLiteral("invitationsBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    // The envelope stays beside the first row of invitations however many rows they take.
    m_envelopeColumn = new QVBoxLayout;
    m_envelopeColumn->setContentsMargins(0, 0, 0, 0);
    m_envelopeColumn->addWidget(new SymbolView(QStringLiteral("envelope.badge"), Theme::accent(), 14, this));
    m_envelopeColumn->addStretch(1);
    row->addLayout(m_envelopeColumn);
    auto* invitations = new QWidget(this);
    invitations->setObjectName(QStringLiteral("bannerInvitations"));
    m_flow = new FlowLayout(10, invitations);
    m_flow->setRowsCentred(true);
    // A long group name shortens its sentence rather than pushing the buttons out of the window.
    m_flow->setItemsNarrowToFit(true);
    row->addWidget(invitations, 1);
    // Rows are matched by invitation id, and buildItem makes the widget for a new one. The flow
    // must exist by now, since the rows are laid out in it.
    m_rows = std::make_unique<KeyedRows<InvitationDTO>>(
        m_flow, [](const InvitationDTO& invitation) { return invitation.id; },
        [this](const InvitationDTO& invitation) { return buildItem(invitation); });
    // Last in the constructor: it uses the envelope column, the flow and the rows, and buildItem
    // copies m_respond into the buttons' handlers.
    setPending(pending);
}

// Defined here, where KeyedRows is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
InvitationsBanner::~InvitationsBanner() = default;

void InvitationsBanner::setPending(const QList<InvitationDTO>& pending)
{
    m_rows->sync(pending);
    // A record stays only while the row under its id is still the widget it was built with.
    // Otherwise items() could hand out pointers to the buttons of a discarded row.
    m_items.removeIf([this](QHash<QString, Item>::iterator it) { return m_rows->row(it.key()) != it->widget; });
    if (!m_items.isEmpty()) {
        // The hash has no order, but any item will do for the row height, as buildItem makes them
        // all from the same parts.
        const int rowHeight = m_items.cbegin()->widget->sizeHint().height();
        const int envelope = m_envelopeColumn->itemAt(0)->sizeHint().height();
        // Centres the envelope on the first row by a top margin: a row of 28 and an envelope of 18
        // give (28 - 18) / 2 = 5. An envelope taller than the row gives 0, not a negative margin.
        m_envelopeColumn->setContentsMargins(0, std::max(0, (rowHeight - envelope) / 2), 0, 0);
    }
    fitHeight();
}

bool InvitationsBanner::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The items' sizes change as they are polished or their fonts change: the
    // rows they take at this width may change with them.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void InvitationsBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

// Asks the layout for its height at the present width and pins the banner to it. Setting the
// height resizes the banner, which leads back here through resizeEvent; the second call finds
// minimum and maximum already equal to the height and stops, so the check is what ends the loop.
void InvitationsBanner::fitHeight()
{
    const int height = layout()->totalHeightForWidth(width());
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

// The order comes from the rows' keys, since m_items is a hash. An id without a record would give
// an Item with null widget pointers.
QList<InvitationsBanner::Item> InvitationsBanner::items() const
{
    QList<Item> shown;
    for (const QString& id : m_rows->keys())
        shown << m_items.value(id);
    return shown;
}

// Called by m_rows during sync, once it has an invitation without a row. The widget belongs to the
// flow's parent widget, and the label and buttons belong to the widget, so the pointers kept in
// Item own nothing.
QWidget* InvitationsBanner::buildItem(const InvitationDTO& invitation)
{
    auto* widget = new QWidget(m_flow->parentWidget());
    widget->setObjectName(QStringLiteral("invitation-") + invitation.id);
    auto* group = new QHBoxLayout(widget);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(6);
    Item item;
    item.id = invitation.id;
    item.sentence = sentence(invitation);
    item.widget = widget;
    auto* text = new TokenLabel(item.sentence, Theme::label(), Typography::systemFont(11.5), widget);
    text->setElided(true);
    // The sentence alone has a stretch factor: it takes the spare width and elides when there is
    // too little, while the buttons keep theirs.
    group->addWidget(text, 1);
    auto* accept = new ProminentButton(overviewTr("Accept"), Theme::accent(), widget);
    accept->setIcon(Symbols::icon(QStringLiteral("checkmark")));
    accept->setObjectName(QStringLiteral("accept"));
    setSmallControlSize(accept);
    item.accept = accept;
    item.decline = bannerButton(QStringLiteral("decline"), overviewTr("Decline"), QStringLiteral("xmark"), widget);
    item.block = bannerButton(QStringLiteral("block"), overviewTr("Block"), QStringLiteral("hand.raised"), widget);
    item.block->setToolTip(overviewTr("Decline and stop this person from inviting you again"));
    for (QPushButton* button : { item.accept, item.decline, item.block }) {
        // Each answer says which invitation it answers, to one who hears it.
        button->setAccessibleName(spokenRow({ button->text(), invitation.groupName }));
        group->addWidget(button);
    }
    // Every click sends its own answer: the service refuses one that comes
    // after the invitation was settled, so the buttons stay enabled.
    const Respond respond = m_respond;
    // Holds copies of the callback and the invitation, because the reference passed to buildItem
    // need not outlive this call. An item that stays through later syncs therefore answers with
    // the invitation as it was when built.
    const auto answer = [respond, invitation](bool accept, bool block) { respond(invitation, accept, block); };
    connect(item.accept, &QPushButton::clicked, this, [answer] { answer(true, false); });
    connect(item.decline, &QPushButton::clicked, this, [answer] { answer(false, false); });
    // Blocking is sent as a decline with the second flag set, so the callback must look at both
    // flags to tell the two apart.
    connect(item.block, &QPushButton::clicked, this, [answer] { answer(false, true); });
    // Filed before the widget is returned, so that setPending finds the record when it compares
    // records with rows right after the sync.
    m_items.insert(item.id, item);
    return widget;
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
    // The ids of all members, including those without a circle: partnerColor takes the whole list
    // beside the member's own id, so passing only the shown ones could change the colours.
    QStringList ids;
    for (const GroupUserDTO& member : members)
        ids.append(member.userId);
    // mid stops at the end of the list: seven members give five circles, three give three, and an
    // empty list leaves the row empty.
    for (const GroupUserDTO& member : members.mid(0, kShown)) {
        auto* circle = new MemberCircle(DashboardFigures::memberInitial(member), member.userId, ids, this);
        // One two-argument arg: a "%2" typed in the name stays as typed.
        const QString tip
            = overviewTr("%1 · %2").arg(TextRules::isolated(DashboardFigures::memberDisplayName(member)), member.role);
        circle->setToolTip(typedText(tip));
        circle->setAccessibleName(DashboardFigures::memberDisplayName(member));
        circle->setAccessibleDescription(spokenText(tip)); // the tip as read, not as drawn
        m_circles.append(circle);
        row->addWidget(circle);
    }
}

} // namespace pennafor
