#include "core/events/EventOverviewModel.h"

#include "core/Format.h"
#include "core/SettingsStore.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <numeric>
#include <vector>

namespace pennafor {

QString EventOverviewModel::raw(Mode mode)
{
    switch (mode) {
    case Mode::Day:
        return QStringLiteral("day");
    case Mode::Month:
        return QStringLiteral("month");
    case Mode::Year:
        return QStringLiteral("year");
    case Mode::Custom:
        return QStringLiteral("custom");
    case Mode::All:
        return QStringLiteral("all");
    }
    return {};
}

std::optional<EventOverviewModel::Mode> EventOverviewModel::fromRaw(const QString& text)
{
    for (Mode m : modes()) {
        if (raw(m) == text)
            return m;
    }
    return std::nullopt;
}

QString EventOverviewModel::title(Mode mode)
{
    switch (mode) {
    case Mode::Day:
        return QCoreApplication::translate("EventOverview", "Day");
    case Mode::Month:
        return QCoreApplication::translate("EventOverview", "Month");
    case Mode::Year:
        return QCoreApplication::translate("EventOverview", "Year");
    case Mode::Custom:
        return QCoreApplication::translate("EventOverview", "Custom");
    case Mode::All:
        return QCoreApplication::translate("EventOverview", "All");
    }
    return {};
}

EventOverviewModel::EventOverviewModel(GroupID group, Fetch fetch, Clock clock, QObject* parent)
    : QObject(parent)
    , m_group(std::move(group))
    , m_fetch(std::move(fetch))
    , m_clock(std::move(clock))
{
    if (!m_fetch)
        m_fetch = [](QString path) { return APIClient::shared().get<QList<TagTransactionItem>>(std::move(path)); };
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    const QDate today = m_clock().date();
    m_customTo = today;
    m_customFrom = today.addMonths(-1);
}

void EventOverviewModel::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    SettingsStore::shared().setValue(QLatin1String(kModeKey), raw(mode));
    Q_EMIT changed();
    reloadIfNeeded();
}

void EventOverviewModel::restoreMode()
{
    const auto stored = fromRaw(SettingsStore::shared().value(QLatin1String(kModeKey)).toString());
    setMode(stored.value_or(Mode::Month));
}

void EventOverviewModel::setCustomRange(QDate from, QDate to)
{
    if (to < from)
        to = from;
    if (from == m_customFrom && to == m_customTo)
        return;
    m_customFrom = from;
    m_customTo = to;
    Q_EMIT changed();
    reloadIfNeeded();
}

void EventOverviewModel::setSubject(const QString& subject)
{
    if (subject == m_subject && m_loadedKey)
        return;
    m_subject = subject;
    Q_EMIT changed();
    reloadIfNeeded();
}

std::pair<QString, QString> EventOverviewModel::range(Mode mode, QDate today, QDate customFrom, QDate customTo)
{
    const auto& wire = Format::wireDay();
    switch (mode) {
    case Mode::Day:
        return { wire.format(today), wire.format(today) };
    case Mode::Month: {
        const QDate first(today.year(), today.month(), 1);
        return { wire.format(first), wire.format(first.addMonths(1).addDays(-1)) };
    }
    case Mode::Year: {
        const QDate first(today.year(), 1, 1);
        return { wire.format(first), wire.format(first.addYears(1).addDays(-1)) };
    }
    case Mode::Custom:
        return { wire.format(customFrom), wire.format(customTo) };
    case Mode::All:
        return { QStringLiteral("2000-01-01"), wire.format(today) };
    }
    return {};
}

std::pair<QString, QString> EventOverviewModel::range() const
{
    return range(m_mode, m_clock().date(), m_customFrom, m_customTo);
}

EventOverviewModel::Metrics EventOverviewModel::metrics(const QList<TagTransactionItem>& items)
{
    // In day order, items of one day as the service sent them; the order is
    // sorted, not the items, which are many for a long history.
    std::vector<qsizetype> order(std::size_t(items.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(
        order.begin(), order.end(), [&items](qsizetype a, qsizetype b) { return items[a].forDate < items[b].forDate; });
    Metrics m;
    m.points.reserve(items.size());
    double running = 0;
    for (const qsizetype at : order) {
        const TagTransactionItem& item = items[at];
        const double s = item.amount < 0 ? -item.amountBase : item.amountBase;
        if (s >= 0)
            m.totalIn += s;
        else
            m.totalOut += s;
        running += s;
        m.points.append({ item.forDate, running });
    }
    m.count = int(items.size());
    m.net = m.totalOut + m.totalIn;
    return m;
}

std::optional<QString> EventOverviewModel::path() const
{
    const auto group = m_group ? m_group() : std::nullopt;
    if (!group)
        return std::nullopt;
    const auto [from, to] = range();
    return QStringLiteral("/groups/") + PathEncoding::id(*group)
        + QStringLiteral("/reporting/events/grouped/items?from=") + from + QStringLiteral("&to=") + to
        + QStringLiteral("&subject=")
        + PathEncoding::queryValue(m_subject)
        // The service's reports count spending only unless asked for the balance.
        + QStringLiteral("&measure=balance");
}

QString EventOverviewModel::loadKey() const
{
    const auto& wire = Format::wireDay();
    return m_subject + QLatin1Char('|') + raw(m_mode) + QLatin1Char('|') + wire.format(m_customFrom) + QLatin1Char('|')
        + wire.format(m_customTo);
}

void EventOverviewModel::reloadIfNeeded()
{
    if (m_loadedKey == loadKey())
        return;
    m_refreshing = false;
    load();
}

void EventOverviewModel::notice(const DomainBroadcast& broadcast)
{
    switch (broadcast.type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
    case DomainEventType::EventDeleted:
    case DomainEventType::Resync:
        break;
    default:
        return;
    }
    // Nothing shown yet: the first load is still to come.
    if (!m_loadedKey)
        return;
    const auto group = m_group ? m_group() : std::nullopt;
    if (broadcast.groupId && (!group || *broadcast.groupId != *group))
        return;
    // A new event under another subject leaves this subject's history as it
    // is (an update may move an event out of it, so updates still ask).
    if (broadcast.type == DomainEventType::EventCreated && broadcast.event
        && broadcast.event->subject.trimmed().compare(m_subject.trimmed(), Qt::CaseInsensitive) != 0)
        return;
    // A receipt batch or a resync sends a burst of notices: they ask once, on
    // the next turn of the event loop.
    if (m_reloadQueued && m_reloadGeneration == m_generation)
        return;
    // The key has not changed, so the figures on screen stay until the answer
    // (a first load still running keeps its "Loading…" row). The running load
    // is overtaken now, so its answer no longer lands.
    m_refreshing = !showsLoadingRow();
    m_loading = true;
    m_reloadGeneration = ++m_generation;
    Q_EMIT changed();
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reloadQueued = false;
            // A load started after the last notice (a new key) already asks
            // after the change.
            if (m_reloadGeneration == m_generation)
                load();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> EventOverviewModel::load()
{
    m_loadedKey = loadKey();
    const quint64 generation = ++m_generation;
    const auto group = m_group ? m_group() : std::nullopt;
    if (!group || m_subject.isEmpty()) {
        // Nothing to ask; a load still running is overtaken, so it ends here.
        m_items.clear();
        m_metrics = {};
        m_loading = false;
        m_failed = false;
        m_refreshing = false;
        Q_EMIT changed();
        co_return;
    }
    m_loading = true;
    Q_EMIT changed();
    QPointer<EventOverviewModel> self(this);
    std::optional<QList<TagTransactionItem>> reply;
    std::optional<QString> fetchedBase = m_baseCurrency ? m_baseCurrency() : std::nullopt;
    try {
        const QString requestPath = *path();
        auto request = m_fetch(requestPath);
        reply = co_await request;
    } catch (...) { }
    // An overtaken load touches neither the items nor `loading`.
    if (!self || generation != self->m_generation)
        co_return;
    m_items = std::move(reply).value_or(QList<TagTransactionItem> {});
    m_metrics = metrics(m_items);
    m_metrics.baseCurrency = std::move(fetchedBase);
    m_failed = !reply;
    m_loading = false;
    m_refreshing = false;
    Q_EMIT changed();
}

} // namespace pennafor
