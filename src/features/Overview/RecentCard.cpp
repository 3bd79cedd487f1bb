#include "features/Overview/RecentCard.h"

#include "core/Format.h"
#include "core/events/EventRowModel.h"
#include "design/AmountButton.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "features/Charts/ChartCard.h"
#include "features/Events/TagChips.h"
#include "features/Overview/OverviewParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pennafor {

using OverviewParts::tr;

DashEventRow::DashEventRow(const RecentEventDTO& event, bool showDate, QWidget* parent)
    : QPushButton(parent)
    , m_event(event)
{
    setObjectName(QStringLiteral("recentRow"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Show in Events"));
    setAccessibleName(event.subject);
    setAttribute(Qt::WA_Hover);

    QStringList detail;
    if (showDate)
        detail << Format::eventDayLabel(event.forDate);
    if (!event.accountName.isEmpty())
        detail << event.accountName;
    const QString pieces = EventRowModel::piecesLabel(event.quantity);
    if (!pieces.isEmpty())
        detail << pieces;
    m_detail = detail.join(QStringLiteral(" · "));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* subject = new TokenLabel(event.subject, event.isHidden ? Theme::secondaryLabel() : Theme::label(),
        Typography::systemFont(12, QFont::Medium), this);
    subject->setElided(true);
    subject->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(subject);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    auto* facts = new TokenLabel(m_detail, Theme::tertiaryLabel(), Typography::systemFont(10.5), this);
    facts->setElided(true);
    facts->setAttribute(Qt::WA_TransparentForMouseEvents);
    second->addWidget(facts, 1);
    if (!event.tagNames.isEmpty()) {
        auto* chips = new TagChips(event.tagNames, 2, this);
        chips->setAttribute(Qt::WA_TransparentForMouseEvents);
        second->addWidget(chips);
    }
    texts->addLayout(second);
    row->addLayout(texts, 1);
    const ThemeColor tone = event.amount < 0 ? Theme::amountNegative() : Theme::amountPositive();
    m_amount = new AmountButton(
        event.amount, { event.currencyCode, Typography::systemFont(12, QFont::Medium), tone, false, {} }, this);
    m_amount->setObjectName(QStringLiteral("recentAmount"));
    row->addWidget(m_amount, 0, Qt::AlignVCenter);
}

QSize DashEventRow::sizeHint() const
{
    return layout()->sizeHint();
}

void DashEventRow::paintEvent(QPaintEvent*)
{
    if (!underMouse())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, Theme::subtleFill().resolve(this));
}

RecentCard::RecentCard(const QList<RecentEventDTO>& events, OpenEvent open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewRecent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    layout->addWidget(OverviewParts::scrollingCard(tr("Recent activity"), 5, rows, this));
    for (const RecentEventDTO& event : events) {
        auto* row = new DashEventRow(event, true, this);
        connect(row, &QPushButton::clicked, this, [open, id = event.id, day = event.forDate] {
            if (open)
                open(id, day);
        });
        m_rows.append(row);
        rows->addWidget(row);
    }
}

} // namespace pennafor
