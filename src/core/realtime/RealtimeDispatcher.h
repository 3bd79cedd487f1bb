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

/// Turns hub notices into app-wide broadcasts: collapses storms of change
/// notices into one resync and fetches the full event for created and updated
/// events. A repeat of a notice within 2.5 s of its delivery is held back: a
/// notification's is dropped, a change's goes out once when the 2.5 s are up
/// (the latest of the repeats), so the last change always arrives.
///
/// The eleventh change within 5 s becomes a resync and counting starts again.
/// When that happens again within 5 s of the last time, the burst keeps going:
/// from then on its change notices are only noted, none fetched or posted,
/// until none came for `kStormQuiet`; then one resync per group covers them.
///
/// Fetched events go out one at a time, `kHydratedRest` apart: the answers to a
/// burst's fetches arrive together, and taking them in one go would keep the
/// GUI thread from input and paints for as long as all their changes take.
class RealtimeDispatcher : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using EventFetcher = std::function<QCoro::Task<EventDTO>(QString id)>;
    /// Runs `action` once after the wait unless `context` is gone by then.
    using Delay = std::function<void(std::chrono::milliseconds wait, QObject* context, std::function<void()> action)>;

    static constexpr std::chrono::milliseconds kDedupeWindow { 2500 };
    static constexpr std::chrono::milliseconds kStormWindow { 5000 };
    static constexpr int kStormLimit = 10;
    /// How long change notices must stop before a lasting storm ends. Longer
    /// than the repeat window, so every repeat held back falls inside the storm.
    static constexpr std::chrono::milliseconds kStormQuiet { 3000 };
    static_assert(kStormQuiet >= kDedupeWindow);
    /// The rest after one fetched event's broadcast before the next goes out:
    /// about a frame, so its changes are drawn and input comes in between.
    static constexpr std::chrono::milliseconds kHydratedRest { 16 };

    explicit RealtimeDispatcher(QObject* parent = nullptr);

    /// The app's dispatcher; its fetcher and clock are set by the app's wiring.
    static RealtimeDispatcher& shared();

    void setEventFetcher(EventFetcher fetcher) { m_fetchEvent = std::move(fetcher); }
    void setClock(Clock clock) { m_now = std::move(clock); }
    void setDelay(Delay delay) { m_delay = std::move(delay); }

    /// `kind` is the invocation's target ("change" or "notification"), `wire`
    /// its first argument.
    void dispatch(const QString& kind, const Json& wire);

    /// Posts a broadcast on the app-wide notices and on `broadcasted`.
    void broadcast(const DomainBroadcast& broadcast);

Q_SIGNALS:
    void broadcasted(const pennafor::DomainBroadcast& broadcast);

private:
    /// The latest repeat of a change notice, waiting for its key's window to close.
    struct Trailing {
        DomainEventType type;
        RealtimePing ping;
        bool waiting = true; ///< false once a fresh delivery or a deletion made it moot
    };

    void deliver(DomainEventType type, const RealtimePing& ping);
    void hold(const QString& key, DomainEventType type, const RealtimePing& ping, std::chrono::milliseconds left);
    void deliverTrailing(const QString& key);
    void forgetRepeatsOfDeletedEvent(const QString& entityId);
    void noteDelivery(QString key, std::chrono::steady_clock::time_point at);
    QCoro::Task<> hydrate(DomainEventType type, RealtimePing ping);
    /// True when the storm rule takes this change notice (it posted a resync or
    /// the notice joined a lasting storm).
    bool stormTakes(const RealtimePing& ping, std::chrono::steady_clock::time_point now);
    void absorbIntoStorm(const RealtimePing& ping, std::chrono::steady_clock::time_point now);
    void awaitStormQuiet(std::chrono::milliseconds wait);
    void endStormIfQuiet();
    /// Posts a fetched event's broadcast, or queues it behind those still resting.
    void releaseHydrated(DomainBroadcast broadcast);
    void awaitHydratedRest();

    Clock m_now;
    Delay m_delay;
    /// Fetched events waiting for their turn, in the order their fetches ended.
    std::deque<DomainBroadcast> m_hydrated;
    /// When the last fetched event's broadcast returned.
    std::optional<std::chrono::steady_clock::time_point> m_lastHydrated;
    bool m_hydratedTimerSet = false;
    EventFetcher m_fetchEvent;
    /// Each delivered notice's key and when it went out, for the repeat rule.
    QHash<QString, std::chrono::steady_clock::time_point> m_recentDeliveries;
    /// The same deliveries in time order, pruned from the front.
    std::deque<std::pair<std::chrono::steady_clock::time_point, QString>> m_deliveryOrder;
    QList<std::chrono::steady_clock::time_point> m_recentTimes;
    /// When the storm rule last turned a notice into a resync.
    std::optional<std::chrono::steady_clock::time_point> m_lastStormResync;
    /// A lasting storm: when its latest change notice came, and the groups its
    /// notices were about (each gets one resync when it ends).
    struct LastingStorm {
        std::chrono::steady_clock::time_point lastNotice;
        QList<std::optional<QString>> groups;
        bool timerSet = false;
    };
    std::optional<LastingStorm> m_storm;
    /// Numbers the storm's quiet timers; only the latest one acts.
    quint64 m_quietTimers = 0;
    /// Per key, the repeat to deliver when its window closes; an entry stays
    /// while its timer is set.
    QHash<QString, Trailing> m_trailing;
};

} // namespace pennafor
