#include "features/Charts/EventsSection.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/charts/ChartDerivations.h"
#include "design/AmountButton.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "features/Charts/Placard.h"
#include "features/Charts/TopEventsList.h"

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

QString tr(const char* text)
{
    return QCoreApplication::translate("Charts", text);
}

/// A subject group: subject, count, share and total over an accent bar.
class GroupLine : public QWidget {
public:
    GroupLine(
        const EventGroupItemDTO& group, QString currency, double share, bool expanded, ThemeColor tone, QWidget* parent)
        : QWidget(parent)
        , m_group(group)
        , m_currency(std::move(currency))
        , m_share(share)
        , m_expanded(expanded)
        , m_tone(std::move(tone))
    {
        setFixedHeight(30);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("eventGroup"));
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
        const bool many = m_group.eventCount >= 2;
        qreal right = width() - 8;
        if (many) {
            p.save();
            p.translate(right - 4, height() / 2.0);
            if (m_expanded)
                p.rotate(180);
            Symbols::paint(
                p, QStringLiteral("chevron.down"), QRectF(-4, -4, 8, 8), Theme::quaternaryLabel().resolve(this));
            p.restore();
            right -= 16;
        }
        const QFont amountFont = Typography::systemFont(12, QFont::DemiBold);
        const QString amount = Format::amount(m_group.totalAmountBase, m_currency);
        const qreal amountWidth = QFontMetricsF(amountFont).horizontalAdvance(amount);
        p.setFont(amountFont);
        p.setPen(m_tone.resolve(this));
        p.drawText(QRectF(right - amountWidth, 0, amountWidth, height()), Qt::AlignVCenter | Qt::AlignRight, amount);
        right -= amountWidth + 8;
        const QFont shareFont = Typography::systemFont(10);
        const QString share = ChartMath::percentText(m_group.percentage);
        const qreal shareWidth = QFontMetricsF(shareFont).horizontalAdvance(share);
        p.setFont(shareFont);
        p.setPen(Theme::quaternaryLabel().resolve(this));
        p.drawText(QRectF(right - shareWidth, 0, shareWidth, height()), Qt::AlignVCenter | Qt::AlignRight, share);
        right -= shareWidth + 8;
        const QFont subjectFont = Typography::systemFont(12, QFont::Medium);
        QString badge = many ? QStringLiteral("×%1").arg(m_group.eventCount) : QString();
        const QFont badgeFont = Typography::systemFont(9.5, QFont::DemiBold);
        const qreal badgeWidth = many ? QFontMetricsF(badgeFont).horizontalAdvance(badge) + 10 : 0;
        const qreal subjectRoom = std::max<qreal>(0, right - 8 - badgeWidth - 8);
        const QString subject = QFontMetricsF(subjectFont).elidedText(m_group.subject, Qt::ElideRight, subjectRoom);
        p.setFont(subjectFont);
        p.setPen(Theme::label().resolve(this));
        p.drawText(QRectF(8, 0, subjectRoom, height()), Qt::AlignVCenter | Qt::AlignLeft, subject);
        if (many) {
            const qreal x = 8 + QFontMetricsF(subjectFont).horizontalAdvance(subject) + 8;
            const QRectF pill(x, height() / 2.0 - 8, badgeWidth, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::subtleFill().resolve(this));
            p.drawRoundedRect(pill, 8, 8);
            p.setFont(badgeFont);
            p.setPen(Theme::tertiaryLabel().resolve(this));
            p.drawText(pill, Qt::AlignCenter, badge);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (onClick && rect().contains(event->position().toPoint()))
            onClick();
    }

private:
    EventGroupItemDTO m_group;
    QString m_currency;
    double m_share;
    bool m_expanded;
    ThemeColor m_tone;
};

} // namespace

EventsSection::EventsSection(ChartsStore& store, OpenEvent openEvent, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_open(std::move(openEvent))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new ChartCard(tr("By events"), this);
    outer->addWidget(m_card);
    auto* holder = new QWidget(m_card);
    m_rows = new QVBoxLayout(holder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    m_card->content()->addWidget(holder);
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
    return tr("Load %1 more").arg(std::min<qint64>(page->totalCount - m_visible, 10));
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
    if (m_itemsParams != params) { // rows of another query are not this query's rows
        m_items.clear();
        m_itemsParams = params;
    }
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
        if (!self || self->m_itemsParams != params)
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
        auto* placard = new Placard({ QStringLiteral("exclamationmark.triangle"), tr("Couldn't load these events"), {},
                                        tr("Try Again"), QStringLiteral("arrow.clockwise") },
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
        auto* empty
            = new TokenLabel(tr("Nothing in this period"), Theme::tertiaryLabel(), Typography::systemFont(11), this);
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
        const ThemeColor tone = page->measure == ReportMeasure::Balance ? signTone(g.totalAmountBase)
            : page->measure == ReportMeasure::Income                    ? Theme::amountPositive()
                                                                        : Theme::amountNegative();
        auto* line = new GroupLine(g, page->baseCurrencyCode,
            maxAmount > 0 ? std::abs(g.totalAmountBase) / maxAmount : 0, isExpanded(g.subject), tone, this);
        line->setToolTip(g.eventCount == 1 ? tr("Show in Events") : QString());
        line->onClick = [this, g] { toggle(g); };
        m_rows->addWidget(line);
        if (!isExpanded(g.subject))
            continue;
        const auto found = m_items.constFind(g.subject);
        if (found == m_items.cend()) {
            auto* wait = new TokenLabel(QStringLiteral("…"), Theme::tertiaryLabel(), Typography::systemFont(11), this);
            wait->setContentsMargins(26, 4, 4, 4);
            m_rows->addWidget(wait);
            continue;
        }
        for (const auto& item : *found) {
            TopEventDTO e;
            e.id = item.id;
            e.subject = item.subject;
            e.forDate = item.forDate;
            e.amount = item.amount;
            e.currencyCode = item.currencyCode;
            auto* row = TopEventsList::eventRow(e, page->baseCurrencyCode, m_open, this);
            row->setContentsMargins(22, 0, 0, 0);
            m_rows->addWidget(row);
        }
    }
    const QString more = loadMoreText();
    if (!more.isEmpty()) {
        auto* button = new QPushButton(more, this);
        button->setObjectName(QStringLiteral("loadMoreGroups"));
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, &EventsSection::loadMore);
        m_rows->addWidget(button);
    }
}

} // namespace pennafor
