/*
 * Shows several events with one subject as a single clickable row. The constructor builds the
 * labels from the group and gathers the same texts, in the same order, into one accessible name;
 * paintRow() adds the share bar and the chevron from the stored total, share and open state.
 * Nothing can be set afterwards, so a changed group or open state needs a new row.
 */
#include "features/Charts/TopEventGroupRow.h"

#include "core/charts/ChartsText.h"
#include "core/events/FeedSession.h"
#include "design/charts/ChartTone.h"
#include "design/keyboard/DisclosureAccessible.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/ColorDot.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventIconTile.h"
#include "design/records/TagChips.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/CutText.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pennafor {

TopEventGroupRow::TopEventGroupRow(const TopEventGroup& group, const QString& baseCurrency, double share, bool expanded,
    const QList<GroupUserDTO>& members, const FeedSession* session, QWidget* parent)
    : RowButton(parent)
    , m_total(group.totalBase)
    , m_share(share)
    , m_expanded(expanded)
{
    setObjectName(QStringLiteral("group-") + group.id);
    setFocusLook(FocusLook::Ring); // inside its padding
    setToolTip(chartsTr("Show the individual events"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8 + 16, 6); // the chevron is painted in the right margin
    row->setSpacing(10);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    if (const auto icon = session ? session->eventIconForTagNames(group.tagNames) : std::nullopt)
        title->addWidget(new EventIconTile(*icon, EventIconTile::Size::Row, this));
    if (group.allHidden) {
        auto* lock = new SymbolView(QStringLiteral("lock.fill"), Theme::quaternaryLabel(), 9, this);
        lock->setObjectName(QStringLiteral("hiddenMark"));
        title->addWidget(lock);
    }
    // Read as it shows: subject, count, account, partner, tags and amounts.
    QStringList shown;
    const QString subjectText = group.subject.trimmed().isEmpty() ? chartsTr("Untitled") : group.subject;
    auto* subject = new TokenLabel(subjectText, Theme::label(), Typography::systemFont(12, QFont::Medium), this);
    subject->setElided(true);
    // Cut, it keeps its first characters: the list's column gives way first.
    subject->setMinimumWidth(CutText::leastWidth(subjectText, subject->font()) + 1);
    title->addWidget(subject);
    const QString count = QStringLiteral("×%1").arg(group.eventIndexes.size());
    title->addWidget(new CountPill(count, CountPill::Tone::Muted, this));
    shown << subjectText << count;
    title->addStretch(1);
    texts->addLayout(title);

    auto* detail = new QHBoxLayout;
    detail->setSpacing(8);
    const QFont detailFont = Typography::systemFont(10.5);
    if (group.accountName && !group.accountName->isEmpty()) {
        auto* account = new TokenLabel(*group.accountName, Theme::tertiaryLabel(), detailFont, this);
        account->setElided(true);
        detail->addWidget(account);
        shown << *group.accountName;
    }
    if (group.partnerName && !group.partnerName->isEmpty()) {
        QStringList memberIDs;
        // The name itself serves as the colour's key until a member matches, so a partner outside
        // the group still gets a colour.
        QString partnerID = *group.partnerName;
        bool matched = false;
        // The loop goes on after a match because partnerColor() takes the IDs of all members;
        // `matched` makes the first of two members with the same name count.
        for (const auto& m : members) {
            memberIDs << m.userId;
            if (!matched && m.user.name == *group.partnerName) {
                partnerID = m.userId;
                matched = true;
            }
        }
        auto* partner = new QHBoxLayout;
        partner->setSpacing(4);
        // A member's colour when a member has that name, else the name's own.
        auto* dot = new ColorDot(Theme::partnerColor(partnerID, memberIDs), 6, this);
        dot->setObjectName(QStringLiteral("partnerDot"));
        partner->addWidget(dot);
        auto* name = new TokenLabel(*group.partnerName, Theme::tertiaryLabel(), detailFont, this);
        name->setElided(true);
        partner->addWidget(name);
        detail->addLayout(partner);
        shown << *group.partnerName;
    }
    if (!group.tagNames.isEmpty()) {
        // The limit of 3 must be the same in these three calls, or the spoken tags would no longer
        // agree with the chips on screen.
        detail->addWidget(new TagChips(group.tagNames, 3, this));
        shown << TagChips::shown(group.tagNames, 3);
        if (const QString more = TagChips::moreText(group.tagNames, 3); !more.isEmpty())
            shown << more;
    }
    detail->addStretch(1);
    texts->addLayout(detail);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto* amounts = new QVBoxLayout;
    amounts->setSpacing(2);
    // The figure is in the group's own currency, but its tone follows the sign of the base total.
    // The "≈" marks a group whose events have mixed currencies.
    auto* amount = new AmountButton(group.amount,
        { group.currencyCode, Typography::systemFont(12, QFont::DemiBold), signTone(group.totalBase), false,
            group.mixedCurrency ? QStringLiteral("≈ ") : QString(), 1, group.subject },
        this);
    // The row is one Tab stop reading its amounts; the mouse still converts them.
    amount->setFocusPolicy(Qt::NoFocus);
    amounts->addWidget(amount, 0, Qt::AlignRight);
    shown << amount->text();
    // The converted line appears only for a single foreign currency: a USD group in a EUR report
    // shows both amounts, a EUR group just the first. A mixed group is left with its one
    // approximate figure.
    if (!group.mixedCurrency && group.currencyCode != baseCurrency) {
        auto* base = new AmountButton(group.totalBase,
            { baseCurrency, Typography::systemFont(9.5), Theme::quaternaryLabel(), false, QStringLiteral("≈ "), 1,
                group.subject },
            this);
        base->setFocusPolicy(Qt::NoFocus);
        amounts->addWidget(base, 0, Qt::AlignRight);
        shown << base->text();
    }
    row->addLayout(amounts);
    // This has to come after the last text is added, since the name is put together from the list
    // as it stands.
    setAccessibleName(spokenRow(shown));
    // Built anew as it opens or closes: the row the keyboard comes to reads its state.
    setDisclosed(this, expanded);
}

void TopEventGroupRow::paintRow(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The bar covers the share of the width, at most all of it: a share of 0.25 fills 100 of 400
    // pixels, and 1.2 is cut to 400. A share of zero draws nothing.
    if (m_share > 0) {
        QColor wash = signTone(m_total).resolve(this);
        wash.setAlphaF(0.1);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, width() * std::min(1.0, m_share), height()), 8, 8);
        p.fillPath(bar, wash);
    }
    // The origin moves to the chevron's centre so that the half turn flips it in place. In a row
    // 400 wide it spans 384 to 392, inside the 24-pixel right margin that starts at 376. The bar
    // uses untranslated coordinates and so must be painted before this.
    p.translate(width() - 12, height() / 2.0);
    if (m_expanded)
        p.rotate(180);
    Symbols::paint(p, QStringLiteral("chevron.down"), QRectF(-4, -4, 8, 8), Theme::tertiaryLabel().resolve(this));
}

} // namespace pennafor
