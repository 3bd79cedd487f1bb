/*
 * Builds two dashboard cards in their constructors, each filling the row layout that the scrolling
 * card hands back through `rows`. One draws a bar per tag on a shared scale and reports clicks by
 * tag id; the other wraps a single events list, which gets the caller's callback and saved state.
 */
#include "features/Overview/TagsCard.h"

#include "core/Format.h"
#include "design/charts/ChartCard.h"
#include "design/charts/HBarRow.h"
#include "design/theme/Theme.h"
#include "features/Charts/TopEventsList.h"
#include "features/Overview/OverviewParts.h"

#include <QVBoxLayout>

namespace pennafor {

TagsCard::TagsCard(
    const QList<TagSpendingDTO>& tags, const QString& currency, IconOf iconOf, OpenTag open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewTags"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    layout->addWidget(OverviewParts::scrollingCard(overviewTr("Top tags this month"), 9, 2, rows, this));
    const double scale = DashboardFigures::tagBarScale(tags);
    const QList<ThemeColor>& slots = Theme::seriesSlots();
    for (const TagSpendingDTO& tag : tags) {
        HBarRow::Data data;
        data.label = tag.tagName;
        // The bar's length uses the magnitude while the text keeps the sign: an amount of -40
        // gives a value of 40 but is formatted from -40.
        data.value = std::abs(tag.amount);
        data.maxValue = scale;
        data.formatted = Format::amount(tag.amount, currency);
        // Hashing the id ties the colour to the tag, not its position, so reordering keeps it. The
        // remainder stays in range: hash 21 with 8 slots gives slot 5. Two tags can share a
        // colour.
        data.color = slots.at(int(Theme::fnv1a(tag.tagId) % quint32(slots.size())));
        data.emphasized = true;
        data.iconID = iconOf ? iconOf(tag.tagId) : std::nullopt;
        auto* bar = new HBarRow(data, this);
        bar->setObjectName(QStringLiteral("tagBar"));
        bar->setToolTip(overviewTr("Tag insights"));
        connect(bar, &HBarRow::clicked, this, [open, id = tag.tagId] {
            if (open)
                open(id);
        });
        m_bars.append(bar);
        rows->addWidget(bar);
    }
}

TopEventsCard::TopEventsCard(const QList<TopEventDTO>& events, const QString& currency,
    const QList<GroupUserDTO>& members, FeedSession* session, OpenEvent open, const TopEventsList::State& state,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewTopEvents"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    layout->addWidget(OverviewParts::scrollingCard(overviewTr("Top events"), 0, 2, rows, this));
    m_list = new TopEventsList(events, currency, std::nullopt, members, session, std::move(open), state, this);
    rows->addWidget(m_list);
}

} // namespace pennafor
