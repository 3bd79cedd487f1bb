#include "core/realtime/RealtimeDispatcher.h"

#include "core/AppNotices.h"
#include "core/api/APIError.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStringBuilder>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pennafor {

Q_LOGGING_CATEGORY(lcRealtime, "realtime", QtInfoMsg)

namespace {

const Json* lookUp(const Json& wire, const char* camel, const char* pascal)
{
    auto it = wire.find(camel);
    if (it != wire.end())
        return &*it;
    it = wire.find(pascal);
    return it == wire.end() ? nullptr : &*it;
}

std::optional<QString> nonEmptyText(const Json& wire, const char* camel, const char* pascal)
{
    const Json* value = lookUp(wire, camel, pascal);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

} // namespace

std::optional<RealtimePing> RealtimePing::fromWire(const Json& wire)
{
    if (!wire.is_object())
        return std::nullopt;
    const Json* action = lookUp(wire, "action", "Action");
    if (!action || !action->is_number())
        return std::nullopt;
    RealtimePing ping;
    if (action->is_number_float()) {
        const double value = std::trunc(action->get<double>());
        if (!std::isfinite(value) || std::abs(value) > 9.0e18)
            return std::nullopt;
        ping.action = qint64(value);
    } else if (action->is_number_unsigned() && action->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
        return std::nullopt;
    } else {
        ping.action = action->get<qint64>();
    }
    ping.entityId = nonEmptyText(wire, "subjectEntityId", "SubjectEntityId");
    ping.groupId = nonEmptyText(wire, "groupId", "GroupId");
    ping.actorUserId = nonEmptyText(wire, "actorUserId", "ActorUserId");
    return ping;
}

RealtimeDispatcher::RealtimeDispatcher(QObject* parent)
    : QObject(parent)
    , m_now([] { return std::chrono::steady_clock::now(); })
    , m_delay([](std::chrono::milliseconds wait, QObject* context, std::function<void()> action) {
        QTimer::singleShot(wait, Qt::PreciseTimer, context, std::move(action));
    })
{ }

RealtimeDispatcher& RealtimeDispatcher::shared()
{
    static RealtimeDispatcher dispatcher;
    return dispatcher;
}

void RealtimeDispatcher::dispatch(const QString& kind, const Json& wire)
{
    const auto ping = RealtimePing::fromWire(wire);
    if (!ping)
        return;
    const auto now = m_now();
    const bool notification = kind == QLatin1String("notification");
    // A storm whose quiet timer is late (a busy GUI thread) ends before this notice.
    if (m_storm && now - m_storm->lastNotice >= kStormQuiet)
        endStormIfQuiet();
    const auto type = DomainEvents::fromAction(ping->action);
    if (m_storm && !notification) {
        // Inside a lasting storm every change counts as part of it, repeats
        // too: the resync at its end brings them all.
        if (type)
            absorbIntoStorm(*ping, now);
        return;
    }

    // Deliveries are queued in time order, so pruning stops at the first one
    // still inside the window.
    while (!m_deliveryOrder.empty() && now - m_deliveryOrder.front().first >= kDedupeWindow) {
        const auto& [at, oldKey] = m_deliveryOrder.front();
        const auto it = m_recentDeliveries.constFind(oldKey);
        if (it != m_recentDeliveries.cend() && it.value() == at)
            m_recentDeliveries.erase(it);
        m_deliveryOrder.pop_front();
    }
    const QChar bar = QLatin1Char('|');
    QString key = kind % bar % QString::number(ping->action) % bar % ping->entityId.value_or(QString()) % bar
        % ping->groupId.value_or(QString()) % bar % ping->actorUserId.value_or(QString());
    if (!notification && type == DomainEventType::EventDeleted && ping->entityId)
        forgetRepeatsOfDeletedEvent(*ping->entityId);

    const auto found = m_recentDeliveries.constFind(key);
    if (found != m_recentDeliveries.cend() && now - found.value() < kDedupeWindow) {
        // A repeat within the window. A notification's could be counted twice
        // and is dropped; a change's goes out once the window closes, so the
        // last of quick successive changes is never lost.
        if (type && !notification) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(kDedupeWindow - (now - found.value()));
            hold(key, *type, *ping, left);
        }
        return;
    }
    if (const auto waiting = m_trailing.find(key); waiting != m_trailing.end())
        waiting->waiting = false; // this delivery brings the change a held repeat would
    noteDelivery(std::move(key), now);
    if (!type)
        return;

    if (notification) {
        broadcast({ DomainEventType::Notification, ping->groupId, ping->entityId, ping->actorUserId, std::nullopt });
        return;
    }

    if (stormTakes(*ping, now))
        return;
    deliver(*type, *ping);
}

bool RealtimeDispatcher::stormTakes(const RealtimePing& ping, std::chrono::steady_clock::time_point now)
{
    // The eleventh change within 5 s becomes one resync instead.
    m_recentTimes.removeIf([&](auto t) { return now - t >= kStormWindow; });
    const auto recent = m_recentTimes.size();
    m_recentTimes.append(now);
    if (recent < kStormLimit)
        return false;
    m_recentTimes.clear();
    if (m_lastStormResync && now - *m_lastStormResync < kStormWindow) {
        // Again so soon: fetching the ten in between would flood the service
        // and this thread, so the rest of the burst waits for one resync.
        m_lastStormResync.reset();
        for (Trailing& held : m_trailing)
            held.waiting = false;
        m_storm = LastingStorm { now, {}, false };
        absorbIntoStorm(ping, now);
        return true;
    }
    m_lastStormResync = now;
    broadcast(DomainBroadcast::resync(ping.groupId));
    return true;
}

void RealtimeDispatcher::absorbIntoStorm(const RealtimePing& ping, std::chrono::steady_clock::time_point now)
{
    m_storm->lastNotice = now;
    if (!m_storm->groups.contains(ping.groupId))
        m_storm->groups.append(ping.groupId);
    if (!m_storm->timerSet)
        awaitStormQuiet(kStormQuiet);
}

void RealtimeDispatcher::awaitStormQuiet(std::chrono::milliseconds wait)
{
    // One timer at a time, moved on when it finds notices still coming; one
    // left from an earlier storm finds its number taken.
    m_storm->timerSet = true;
    const quint64 timer = ++m_quietTimers;
    m_delay(wait, this, [this, timer] {
        if (!m_storm || timer != m_quietTimers)
            return;
        m_storm->timerSet = false;
        endStormIfQuiet();
    });
}

void RealtimeDispatcher::endStormIfQuiet()
{
    const auto sinceLast = m_now() - m_storm->lastNotice;
    if (sinceLast < kStormQuiet) {
        if (!m_storm->timerSet)
            awaitStormQuiet(std::chrono::ceil<std::chrono::milliseconds>(kStormQuiet - sinceLast));
        return;
    }
    const QList<std::optional<QString>> groups = m_storm->groups;
    // Counting starts afresh: the next burst gets the ordinary rule first.
    m_storm.reset();
    m_recentTimes.clear();
    for (const auto& group : groups)
        broadcast(DomainBroadcast::resync(group));
}

void RealtimeDispatcher::noteDelivery(QString key, std::chrono::steady_clock::time_point at)
{
    m_recentDeliveries.insert(key, at);
    m_deliveryOrder.emplace_back(at, std::move(key));
}

void RealtimeDispatcher::deliver(DomainEventType type, const RealtimePing& ping)
{
    if (type != DomainEventType::EventCreated && type != DomainEventType::EventUpdated) {
        broadcast({ type, ping.groupId, ping.entityId, ping.actorUserId, std::nullopt });
        return;
    }
    hydrate(type, ping);
}

void RealtimeDispatcher::hold(
    const QString& key, DomainEventType type, const RealtimePing& ping, std::chrono::milliseconds left)
{
    const auto held = m_trailing.find(key);
    if (held != m_trailing.end()) {
        // Its timer is set already; the latest repeat is the one that goes.
        *held = Trailing { type, ping, true };
        return;
    }
    m_trailing.insert(key, Trailing { type, ping, true });
    m_delay(left, this, [this, key] { deliverTrailing(key); });
}

void RealtimeDispatcher::deliverTrailing(const QString& key)
{
    const auto held = m_trailing.constFind(key);
    if (held == m_trailing.cend())
        return;
    const Trailing trailing = held.value();
    m_trailing.erase(held);
    if (!trailing.waiting || m_storm)
        return;
    // Not counted by the storm rule; repeats from here on wait for a new window.
    noteDelivery(key, m_now());
    deliver(trailing.type, trailing.ping);
}

void RealtimeDispatcher::forgetRepeatsOfDeletedEvent(const QString& entityId)
{
    // A fetched state still waiting its turn would bring the deleted event back.
    std::erase_if(m_hydrated, [&](const DomainBroadcast& held) { return held.entityId == entityId; });
    for (Trailing& held : m_trailing) {
        if ((held.type == DomainEventType::EventCreated || held.type == DomainEventType::EventUpdated)
            && held.ping.entityId == entityId)
            held.waiting = false;
    }
}

QCoro::Task<> RealtimeDispatcher::hydrate(DomainEventType type, RealtimePing ping)
{
    QPointer<RealtimeDispatcher> self(this);
    std::optional<EventDTO> event;
    QString failure;
    try {
        if (!m_fetchEvent)
            throw std::runtime_error("no event source");
        event = co_await m_fetchEvent(ping.entityId.value_or(QString()));
    } catch (const std::exception& error) {
        failure = safeFailureText(error);
    }
    if (!self)
        co_return;
    if (event) {
        releaseHydrated({ type, ping.groupId, ping.entityId, ping.actorUserId, std::move(event) });
    } else {
        qCInfo(lcRealtime).noquote() << QString(
            u"hydrate failed for " % ping.entityId.value_or(QStringLiteral("?")) % u": " % failure);
        broadcast(DomainBroadcast::resync(ping.groupId));
    }
}

void RealtimeDispatcher::releaseHydrated(DomainBroadcast hydrated)
{
    if (m_hydrated.empty() && (!m_lastHydrated || m_now() - *m_lastHydrated >= kHydratedRest)) {
        broadcast(hydrated);
        m_lastHydrated = m_now();
        return;
    }
    m_hydrated.push_back(std::move(hydrated));
    if (!m_hydratedTimerSet)
        awaitHydratedRest();
}

void RealtimeDispatcher::awaitHydratedRest()
{
    const auto rested = m_lastHydrated ? m_now() - *m_lastHydrated : kHydratedRest;
    const auto wait = std::max(std::chrono::milliseconds(0),
        std::chrono::ceil<std::chrono::milliseconds>(kHydratedRest - rested));
    m_hydratedTimerSet = true;
    m_delay(wait, this, [this] {
        m_hydratedTimerSet = false;
        if (m_hydrated.empty())
            return;
        const DomainBroadcast next = std::move(m_hydrated.front());
        m_hydrated.pop_front();
        broadcast(next);
        m_lastHydrated = m_now();
        if (!m_hydrated.empty())
            awaitHydratedRest();
    });
}

void RealtimeDispatcher::broadcast(const DomainBroadcast& broadcast)
{
    Q_EMIT broadcasted(broadcast);
    AppNotices::instance().postDomain(broadcast);
}

} // namespace pennafor
