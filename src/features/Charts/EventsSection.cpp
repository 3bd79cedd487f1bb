#include "features/Charts/EventsSection.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "core/events/FeedSession.h"
#include "design/AmountButton.h"
#include "design/BusySpinner.h"
#include "design/ControlSize.h"
#include "design/EventIconTile.h"
#include "design/EventRowView.h"
#include "design/Placard.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

/// A subject group: icon, subject, count, share and signed total over an accent bar.
class GroupLine : public QWidget {
public:
    GroupLine(const EventGroupItemDTO& group, const QString& currency, double share, bool expanded, double signedAmount,
        ThemeColor tone, const FeedSession* session, QWidget* parent)
        : QWidget(parent)
        , m_share(share)
        , m_many(group.eventCount >= 2)
        , m_expanded(expanded)
    {
        setObjectName(QStringLiteral("eventGroup"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, m_many ? 8 + 16 : 8, 6); // the chevron is painted in the right margin
        row->setSpacing(8);
        if (const auto icon = session ? session->eventIcon(group.tagIds) : std::nullopt)
            row->addWidget(new EventIconTile(*icon, EventIconTile::Size::Row, this));
        auto* subject = new TokenLabel(group.subject, Theme::label(), Typography::systemFont(12, QFont::Medium), this);
        subject->setElided(true);
        row->addWidget(subject, 1);
        if (m_many)
            row->addWidget(
                new CountPill(QStringLiteral("×%1").arg(group.eventCount), CountPill::Tone::MutedBare, this));
        row->addStretch();
        row->addWidget(new TokenLabel(
            ChartMath::percentText(group.percentage), Theme::quaternaryLabel(), Typography::systemFont(10), this));
        row->addWidget(new AmountButton(
            signedAmount, { currency, Typography::systemFont(12, QFont::DemiBold), std::move(tone), false, {} }, this));
    }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor wash = Theme::accent().resolve(this);
        wash.setAlphaF(0.07);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, width() * std::clamp(m_share, 0.0, 1.0), height()), 8, 8);
        p.fillPath(bar, wash);
        if (!m_many)
            return;
        p.translate(width() - 12, height() / 2.0);
        if (m_expanded)
            p.rotate(180);
        Symbols::paint(p, QStringLiteral("chevron.down"), QRectF(-4, -4, 8, 8), Theme::quaternaryLabel().resolve(this));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick();
    }

private:
    double m_share;
    bool m_many;
    bool m_expanded;
};

} // namespace

EventsSection::EventsSection(ChartsStore& store, OpenEvent openEvent, FeedSession* session, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_open(std::move(openEvent))
    , m_session(session)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new ChartCard(chartsTr("By events"), this);
    outer->addWidget(m_card);
    auto* holder = new QWidget(m_card);
    m_rows = new QVBoxLayout(holder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    m_card->content()->addWidget(holder);
    connect(&m_store, &ChartsStore::paramsChanged, this, &EventsSection::startOver);
    refresh();
}

void EventsSection::startOver()
{
    // Another query: its groups and their events are not the previous query's.
    m_visible = 10;
    m_expanded.clear();
    m_items.clear();
    refresh();
}

QString EventsSection::itemsPath(const ChartsStore::Params& params, const QString& subject)
{
    return QStringLiteral("/groups/") + PathEncoding::pathSegment(params.groupID)
        + QStringLiteral("/reporting/events/grouped/items?from=") + PathEncoding::queryValue(params.from)
        + QStringLiteral("&to=") + PathEncoding::queryValue(params.to) + QStringLiteral("&subject=")
        + PathEncoding::queryValue(subject) + ChartsStore::filterPart(params) + measureQueryTail(params.measure);
}

QString EventsSection::loadMoreText() const
{
    const auto& page = m_store.eventGroups();
    if (!page || m_visible >= page->totalCount)
        return {};
    return chartsTr("Load %1 more").arg(std::min<qint64>(page->totalCount - m_visible, 10));
}

void EventsSection::loadMore()
{
    m_visible += 10;
    const auto& page = m_store.eventGroups();
    if (page && page->items.size() < m_visible) {
        auto more = m_store.loadMoreEventGroups();
        Q_UNUSED(more);
    }
    refresh();
}

void EventsSection::toggle(const EventGroupItemDTO& group)
{
    if (group.eventCount == 1 && group.singleEventId) {
        if (m_open)
            m_open(*group.singleEventId, group.singleEventDate.value_or(QString()));
        return;
    }
    if (!m_expanded.remove(group.subject)) {
        m_expanded.insert(group.subject);
        fetchItems(group.subject);
    }
    refresh();
}

void EventsSection::fetchItems(const QString& subject)
{
    const auto params = m_store.params();
    if (!params)
        return;
    if (m_items.contains(subject))
        return;
    QPointer<EventsSection> self(this);
    [](QPointer<EventsSection> self, APIClient& api, ChartsStore::Params params, QString subject) -> QCoro::Task<> {
        QList<TagTransactionItem> rows;
        try {
            rows = co_await api.get<QList<TagTransactionItem>>(itemsPath(params, subject));
        } catch (const std::exception& error) {
            // The subject is the user's text: it stays out of the log.
            qCCritical(lcCharts).noquote()
                << QStringLiteral("By events: the rows of a group failed to load: %1").arg(safeFailureText(error));
        }
        if (!self || self->m_store.params() != params) // a late answer to an earlier query
            co_return;
        self->m_items.insert(subject, rows);
        self->refresh();
    }(self, m_store.api(), *params, subject);
}

void EventsSection::refresh()
{
    m_card->setBusy(m_store.refreshing());
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* gone = item->widget()) {
            gone->hide(); // gone at once, deleted once its events are done
            gone->deleteLater();
        }
        delete item;
    }
    const auto& page = m_store.eventGroups();
    if (!page) {
        auto* placard
            = new Placard({ QStringLiteral("exclamationmark.triangle"), chartsTr("Couldn't load these events"), {},
                              chartsTr("Try Again"), QStringLiteral("arrow.clockwise") },
                this);
        placard->setMinimumHeight(100);
        connect(placard, &Placard::actionTriggered, this, [this] {
            const auto params = m_store.params();
            if (params && params->mode == ChartsStore::Params::Mode::Full) {
                auto loading = m_store.loadAll(*params);
                Q_UNUSED(loading);
            }
        });
        m_rows->addWidget(placard);
        return;
    }
    if (page->items.isEmpty()) {
        auto* empty = new TokenLabel(
            chartsTr("Nothing in this period"), Theme::tertiaryLabel(), Typography::systemFont(11), this);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(100);
        m_rows->addWidget(empty);
        return;
    }
    double maxAmount = 0;
    for (const auto& g : page->items)
        maxAmount = std::max(maxAmount, std::abs(g.totalAmountBase));
    for (qsizetype i = 0; i < std::min<qsizetype>(page->items.size(), m_visible); ++i) {
        const auto& g = page->items[i];
        const double amount = page->measure == ReportMeasure::Outgo ? -std::abs(g.totalAmountBase) : g.totalAmountBase;
        auto* line = new GroupLine(g, page->baseCurrencyCode,
            maxAmount > 0 ? std::abs(g.totalAmountBase) / maxAmount : 0, isExpanded(g.subject), amount,
            toneColor(ChartMath::measureTone(page->measure, amount)), m_session, this);
        line->setToolTip(g.eventCount == 1 ? chartsTr("Show in Events") : QString());
        line->onClick = [this, g] { toggle(g); };
        m_rows->addWidget(line);
        if (!isExpanded(g.subject))
            continue;
        const auto found = m_items.constFind(g.subject);
        if (found == m_items.cend()) {
            auto* wait = new BusySpinner(BusySpinner::Size::Mini, this);
            wait->setObjectName(QStringLiteral("groupSpinner"));
            auto* holder = new QWidget(this);
            auto* centre = new QHBoxLayout(holder);
            centre->setContentsMargins(22 + 4, 4, 4, 4);
            centre->addWidget(wait, 0, Qt::AlignLeft);
            m_rows->addWidget(holder);
            continue;
        }
        auto* items = new QWidget(this);
        auto* stack = new QVBoxLayout(items);
        stack->setContentsMargins(22, 3, 0, 3); // each row padded 3 above and below
        stack->setSpacing(6);
        for (const auto& item : *found) {
            auto* row = new EventRowView(item, EventRowView::Flavor::dash(true), m_session, items);
            row->setToolTip(chartsTr("Show in Events"));
            row->setCursor(Qt::PointingHandCursor);
            connect(row, &EventRowView::clicked, this, [this, id = item.id, day = item.forDate] {
                if (m_open)
                    m_open(id, day);
            });
            stack->addWidget(row);
        }
        if (!found->isEmpty())
            m_rows->addWidget(items);
        else
            items->deleteLater();
    }
    const QString more = loadMoreText();
    if (!more.isEmpty()) {
        auto* button = new QPushButton(more, this);
        button->setObjectName(QStringLiteral("loadMoreGroups"));
        setSmallControlSize(button);
        connect(button, &QPushButton::clicked, this, &EventsSection::loadMore);
        // 6 below the last row: the stack's spacing of 2 and 4 more.
        m_rows->addSpacing(4);
        m_rows->addWidget(button);
    }
}

} // namespace pennafor
