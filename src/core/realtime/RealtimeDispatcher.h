#pragma once

#include "core/realtime/DomainBroadcast.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace pennafor {

/// One change notice as the hub sends it in an invocation argument. Keys are
/// read in camel case, else in Pascal case (only when the first is absent).
struct RealtimePing {
    qint64 action = 0;
    std::optional<QString> entityId;
    std::optional<QString> groupId;
    std::optional<QString> actorUserId;

    /// None when the argument has no numeric action.
    static std::optional<RealtimePing> fromWire(const Json& wire);
};

/// Turns hub notices into app-wide broadcasts: drops repeats within 2.5 s,
/// collapses storms of change notices into one resync, and fetches the full
/// event for created and updated events.
class RealtimeDispatcher : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using EventFetcher = std::function<QCoro::Task<EventDTO>(QString id)>;

    static constexpr std::chrono::milliseconds kDedupeWindow { 2500 };
    static constexpr std::chrono::milliseconds kStormWindow { 5000 };
    static constexpr int kStormLimit = 10;

    explicit RealtimeDispatcher(QObject* parent = nullptr);

    /// The app's dispatcher; its fetcher and clock are set by the app's wiring.
    static RealtimeDispatcher& shared();

    void setEventFetcher(EventFetcher fetcher) { m_fetchEvent = std::move(fetcher); }
    void setClock(Clock clock) { m_now = std::move(clock); }

    /// `kind` is the invocation's target ("change" or "notification"), `wire`
    /// its first argument.
    void dispatch(const QString& kind, const Json& wire);

    /// Posts a broadcast on the app-wide notices and on `broadcasted`.
    void broadcast(const DomainBroadcast& broadcast);

Q_SIGNALS:
    void broadcasted(const pennafor::DomainBroadcast& broadcast);

private:
    QCoro::Task<> hydrate(DomainEventType type, RealtimePing ping);

    Clock m_now;
    EventFetcher m_fetchEvent;
    /// Each delivered notice's key and when it went out, for the repeat rule.
    QHash<QString, std::chrono::steady_clock::time_point> m_recentDeliveries;
    /// The same deliveries in time order, pruned from the front.
    std::deque<std::pair<std::chrono::steady_clock::time_point, QString>> m_deliveryOrder;
    QList<std::chrono::steady_clock::time_point> m_recentTimes;
};

} // namespace pennafor
