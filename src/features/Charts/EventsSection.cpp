#include "features/Charts/EventsSection.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "core/events/FeedSession.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/keyboard/DisclosureAccessible.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/Placard.h"
#include "design/kit/RowButton.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/LazyRows.h"
#include "design/lists/LetGo.h"
#include "design/records/EventIconTile.h"
#include "design/records/EventRowView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/CutText.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {
/// How far a group's amount may shrink before it is cut, as figures on tiles do.
constexpr qreal kAmountLeastScale = 0.7;
} // namespace

/// A subject group: icon, subject, count, share and signed total over an accent bar.
class EventsSection::GroupLine : public RowButton {
public:
    /// Everything the row shows but whether it is expanded.
    struct Look {
        EventGroupItemDTO group;
        QString currency;
        double share = 0;
        double signedAmount = 0;
        ReportMeasure measure = ReportMeasure::Outgo;
        std::optional<QString> icon;
        bool operator==(const Look&) const = default;
    };

    GroupLine(Look look, bool expanded, QWidget* parent)
        : RowButton(parent)
        , m_look(std::move(look))
        , m_many(m_look.group.eventCount >= 2)
        , m_expanded(expanded)
    {
        const EventGroupItemDTO& group = m_look.group;
        setObjectName(QStringLiteral("eventGroup"));
        setFocusLook(FocusLook::Ring); // inside its padding
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, m_many ? 8 + 16 : 8, 6); // the chevron is painted in the right margin
        row->setSpacing(8);
        if (m_look.icon)
            row->addWidget(new EventIconTile(*m_look.icon, EventIconTile::Size::Row, this));
        auto* subject = new TokenLabel(group.subject, Theme::label(), Typography::systemFont(12, QFont::Medium), this);
        subject->setElided(true);
        // Cut, it keeps its first characters; where even that leaves too
        // little room, the amount gives way instead.
        subject->setMinimumWidth(CutText::leastWidth(group.subject, subject->font()) + 1);
        row->addWidget(subject, 1);
        const QString count = chartsTr("×%1").arg(group.eventCount);
        if (m_many)
            row->addWidget(new CountPill(count, CountPill::Tone::MutedBare, this));
        row->addStretch();
        const QString percent = ChartMath::percentText(group.percentage);
        row->addWidget(new TokenLabel(percent, Theme::quaternaryLabel(), Typography::systemFont(10), this));
        // Where the subject's first characters leave the amount too little room
        // (a narrow card, a figure near the service's bound), it shrinks whole,
        // and only past its least size is it cut.
        auto* amount = new AmountButton(m_look.signedAmount,
            { m_look.currency, Typography::systemFont(12, QFont::DemiBold),
                toneColor(ChartMath::measureTone(m_look.measure, m_look.signedAmount)), false, {}, kAmountLeastScale,
                group.subject },
            this);
        amount->setMinimumWidth(CutText::leastWidth(amount->text(), amount->font()) + 2);
        // The line is one Tab stop reading its amount; the mouse still converts it.
        amount->setFocusPolicy(Qt::NoFocus);
        row->addWidget(amount);
        // Read as it shows: subject, count, share and amount.
        QStringList shown { group.subject };
        if (m_many)
            shown << count;
        setAccessibleName(spokenRow(shown << percent << amount->text()));
        // A group of several events opens its rows under it; one event opens in Events.
        if (m_many)
            setDisclosed(this, m_expanded);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (onClick)
                onClick();
        });
    }
    const Look& look() const { return m_look; }
    void setExpanded(bool expanded)
    {
        if (expanded == m_expanded)
            return;
        m_expanded = expanded;
        update(); // the chevron turns
        if (m_many)
            setDisclosed(this, expanded);
    }
    std::function<void()> onClick;

protected:
    void paintRow(QPainter& p) override
    {
        p.setRenderHint(QPainter::Antialiasing);
        QColor wash = Theme::accent().resolve(this);
        wash.setAlphaF(0.07);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, width() * std::clamp(m_look.share, 0.0, 1.0), height()), 8, 8);
        p.fillPath(bar, wash);
        if (!m_many)
            return;
        p.translate(width() - 12, height() / 2.0);
        if (m_expanded)
            p.rotate(180);
        Symbols::paint(p, QStringLiteral("chevron.down"), QRectF(-4, -4, 8, 8), Theme::quaternaryLabel().resolve(this));
    }

private:
    Look m_look;
    bool m_many;
    bool m_expanded;
};

template <class Widget>
void EventsSection::discard(Widget*& widget)
{
    if (!widget)
        return;
    m_rows->removeWidget(widget);
    // Out of the section at once; an opened group's rows are deleted over the next frames.
    LetGo::widget(widget);
    widget = nullptr;
}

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
    connect(&m_store, &ChartsStore::reloadedAfterChange, this, &EventsSection::fetchOpenedAgain);
    // A reload starting or ending changes the card's busy look, not its rows.
    connect(&m_store, &ChartsStore::refreshingChanged, this, [this] { m_card->setBusy(m_store.refreshing()); });
    refresh();
}

void EventsSection::startOver()
{
    // Another query: its groups and their events are not the previous query's.
    // Until its page shows, the section keeps its height: the canvas around
    // it neither moves nor paints what would come into view meanwhile, and it
    // settles once, with the new page.
    const int kept = height();
    m_visible = 10;
    m_expanded.clear();
    m_items.clear();
    m_itemsBase.clear();
    m_itemsShown.clear();
    refresh();
    setMinimumHeight(kept);
    m_heightKept = true;
}

void EventsSection::settle()
{
    if (!m_heightKept)
        return;
    m_heightKept = false;
    setMinimumHeight(0);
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
    if (!m_items.contains(subject))
        requestItems(subject);
}

void EventsSection::fetchOpenedAgain()
{
    // The change may have added, changed or taken away any event: an opened
    // group's rows are asked for again, as a fresh load would, and stay as
    // they are until the answer; a closed group's are asked for when it opens.
    for (auto it = m_items.begin(); it != m_items.end();)
        it = m_expanded.contains(it.key()) ? std::next(it) : m_items.erase(it);
    for (const QString& subject : std::as_const(m_expanded))
        requestItems(subject);
}

void EventsSection::requestItems(const QString& subject)
{
    const auto params = m_store.params();
    if (!params)
        return;
    // The service converts the events into the user's base currency as it
    // stands when they are asked for; the page's says it when the session does not.
    std::optional<QString> base = m_session ? m_session->baseCurrency() : std::nullopt;
    if (!base && m_store.eventGroups() && !m_store.eventGroups()->baseCurrencyCode.isEmpty())
        base = m_store.eventGroups()->baseCurrencyCode;
    const quint64 request = ++m_itemsRequests;
    QPointer<EventsSection> self(this);
    [](QPointer<EventsSection> self, APIClient& api, ChartsStore::Params params, QString subject, quint64 request,
        std::optional<QString> base) -> QCoro::Task<> {
        std::optional<QList<TagTransactionItem>> rows;
        try {
            rows = co_await api.get<QList<TagTransactionItem>>(itemsPath(params, subject));
        } catch (const std::exception& error) {
            // The subject is the user's text: it stays out of the log.
            qCCritical(lcCharts).noquote()
                << QStringLiteral("By events: the rows of a group failed to load: %1").arg(safeFailureText(error));
        }
        if (!self || self->m_store.params() != params) // a late answer to an earlier query
            co_return;
        self->itemsArrived(subject, rows, request, base);
    }(self, m_store.api(), *params, subject, request, std::move(base));
}

void EventsSection::itemsArrived(const QString& subject, const std::optional<QList<TagTransactionItem>>& rows,
    quint64 request, const std::optional<QString>& base)
{
    // An answer overtaken by a later one for the subject says nothing new.
    if (request < m_itemsShown.value(subject))
        return;
    m_itemsShown.insert(subject, request);
    // A failure leaves the rows an earlier answer gave, in the currency they came in; without them, none.
    if (rows) {
        m_items.insert(subject, *rows);
        m_itemsBase.insert(subject, base);
    } else if (!m_items.contains(subject)) {
        m_items.insert(subject, {});
    }
    // Rows that read as they did stay; the keyboard stays on its event.
    refresh();
}

void EventsSection::refresh()
{
    // A notice in place of the groups, or an opened group's rows answered
    // again: the keyboard stays on what stands in place of its row.
    FocusKeeper keepFocus(this);
    const LetGo::Pass letGo;
    settle();
    m_card->setBusy(m_store.refreshing());
    const auto& page = m_store.eventGroups();
    if (!page)
        showNotice(Notice::Failed);
    else if (page->items.isEmpty())
        showNotice(Notice::Empty);
    else if (QWidget* line = showGroups(*page))
        keepFocus.enter(line); // once it stands where the group now is
}

void EventsSection::showNotice(Notice notice)
{
    for (Shown& shown : m_shown)
        discard(shown);
    m_shown.clear();
    discard(m_more);
    if (notice == m_noticeShown)
        return;
    discard(m_notice);
    m_noticeShown = notice;
    if (notice == Notice::Failed) {
        auto* placard = new Placard({ QStringLiteral("exclamationmark.triangle"),
                                        chartsTr("Couldn't load these events"), {}, chartsTr("Try Again"), {} },
            this);
        placard->setMinimumHeight(100);
        connect(placard, &Placard::actionTriggered, this, [this] {
            const auto params = m_store.params();
            if (params && params->mode == ChartsStore::Params::Mode::Full) {
                auto loading = m_store.loadAll(*params);
                Q_UNUSED(loading);
            }
        });
        m_notice = placard;
    } else {
        auto* empty = new TokenLabel(
            chartsTr("Nothing in this period"), Theme::tertiaryLabel(), Typography::systemFont(11), this);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(100);
        m_notice = empty;
    }
    arrange({ m_notice });
}

QWidget* EventsSection::showGroups(const EventGroupsPageDTO& page)
{
    QWidget* keyboardLine = nullptr;
    discard(m_notice);
    m_noticeShown = Notice::None;
    double maxAmount = 0;
    for (const auto& g : page.items)
        maxAmount = std::max(maxAmount, std::abs(g.totalAmountBase));

    QList<QWidget*> order;
    QHash<QString, Shown> kept;
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < std::min<qsizetype>(page.items.size(), m_visible); ++i) {
        const auto& g = page.items[i];
        // A subject the pages list twice (groups moved between two page loads)
        // shows twice, each with widgets of its own.
        const int repeat = seen[g.subject]++;
        const QString key = repeat == 0 ? g.subject : g.subject + QChar(0) + QString::number(repeat);
        Shown shown = m_shown.take(key);
        GroupLine::Look look { g, page.baseCurrencyCode, maxAmount > 0 ? std::abs(g.totalAmountBase) / maxAmount : 0,
            page.measure == ReportMeasure::Outgo ? -std::abs(g.totalAmountBase) : g.totalAmountBase, page.measure,
            m_session ? m_session->eventIcon(g.tagIds) : std::nullopt };
        const bool expanded = isExpanded(g.subject);
        if (!shown.line || !(shown.line->look() == look)) {
            // Made where the rows stand, so that arranging them moves nothing.
            auto* line = new GroupLine(std::move(look), expanded, m_rows->parentWidget());
            line->onClick = [this, g] { toggle(g); };
            // The keyboard on the group's old line goes to its new one,
            // wherever the group now stands.
            if (shown.line && window()->focusWidget() == shown.line)
                keyboardLine = line;
            discard(shown.line);
            shown.line = line;
        }
        shown.line->setExpanded(expanded);
        order << shown.line;

        const auto found = m_items.constFind(g.subject);
        if (!expanded || found != m_items.cend()) {
            discard(shown.spinner);
        } else if (!shown.spinner) {
            auto* wait = new BusySpinner(BusySpinner::Size::Mini, this);
            wait->setObjectName(QStringLiteral("groupSpinner"));
            shown.spinner = new QWidget(this);
            auto* centre = new QHBoxLayout(shown.spinner);
            centre->setContentsMargins(22 + 4, 4, 4, 4);
            centre->addWidget(wait, 0, Qt::AlignLeft);
        }
        if (!expanded || found == m_items.cend() || found->isEmpty()) {
            discard(shown.events);
            shown.rows = nullptr;
        } else {
            showEvents(shown, *found, m_itemsBase.value(g.subject));
        }
        if (shown.spinner)
            order << shown.spinner;
        if (shown.events)
            order << shown.events;
        kept.insert(key, shown);
    }
    for (Shown& gone : m_shown)
        discard(gone);
    m_shown = std::move(kept);

    const QString more = loadMoreText();
    if (more.isEmpty()) {
        discard(m_more);
    } else {
        if (!m_more) {
            m_more = new QPushButton(this);
            m_more->setObjectName(QStringLiteral("loadMoreGroups"));
            setSmallControlSize(m_more);
            connect(m_more, &QPushButton::clicked, this, &EventsSection::loadMore);
        }
        m_more->setText(more);
    }
    arrange(order);
    return keyboardLine;
}

void EventsSection::showEvents(Shown& shown, const QList<TagTransactionItem>& items, const std::optional<QString>& base)
{
    if (shown.events && shown.items == items && shown.base == base)
        return;
    if (!shown.events) {
        shown.events = new QWidget(this);
        auto* indent = new QVBoxLayout(shown.events);
        indent->setContentsMargins(22, 0, 0, 0);
        // Spacing 0 between rows each padded 3 above and below; a long list
        // builds only the rows near the view.
        shown.rows = new LazyRows(0, enclosingScroll(), shown.events);
        indent->addWidget(shown.rows);
        // As wide as it will be laid out, so its first rows are laid out once.
        shown.rows->resize(std::max(0, m_rows->parentWidget()->width() - indent->contentsMargins().left()), 0);
    }
    shown.items = items;
    shown.base = base;
    // A row reads as it did only under the same base currency as well.
    QList<FetchedEvent> records;
    records.reserve(items.size());
    for (const TagTransactionItem& item : items)
        records.append({ item, base });
    shown.rows->setRecords<FetchedEvent>(
        std::move(records), [](const FetchedEvent& record) { return record.item.id; },
        [this](const FetchedEvent& record, QWidget* parent) -> QWidget* {
            const TagTransactionItem& item = record.item;
            auto* row = new EventRowView(item, EventRowView::Flavor::dash(true), m_session, parent);
            row->setReplyBaseCurrency(record.base);
            row->setContentsMargins(0, 3, 0, 3);
            row->setToolTip(chartsTr("Show in Events"));
            connect(row, &EventRowView::clicked, this, [this, id = item.id, day = item.forDate] {
                if (m_open)
                    m_open(id, day);
            });
            return row;
        });
}

void EventsSection::arrange(const QList<QWidget*>& order)
{
    QList<QWidget*> wanted = order;
    if (m_more)
        wanted << m_more;
    QList<QWidget*> present;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget* w = m_rows->itemAt(i)->widget())
            present << w;
    }
    if (present == wanted)
        return;
    while (QLayoutItem* item = m_rows->takeAt(0))
        delete item; // the widgets stay
    for (QWidget* w : order)
        m_rows->addWidget(w);
    if (m_more) {
        // 6 below the last row: the stack's spacing of 2 and 4 more.
        m_rows->addSpacing(4);
        m_rows->addWidget(m_more);
    }
}

void EventsSection::discard(Shown& shown)
{
    discard(shown.line);
    discard(shown.spinner);
    discard(shown.events);
    shown.rows = nullptr;
    shown.items.clear();
}

QScrollArea* EventsSection::enclosingScroll() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w))
            return scroll;
    }
    return nullptr;
}

} // namespace pennafor
