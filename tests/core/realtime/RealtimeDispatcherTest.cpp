/*
 * Checks how RealtimeDispatcher turns hub notices into broadcasts. A notice is read from JSON and
 * mapped to a kind, repeats are held back, bursts are folded into a resync, and created or updated
 * events are fetched before they go out. Three fixtures share one pattern: a clock moved by hand,
 * a fake event fetcher and a slot that records the broadcasts. The parameterised ones also replace
 * the delay with ManualTimers, so held deliveries run at exact moments without real waiting.
 */
#include "core/realtime/RealtimeDispatcher.h"

#include <QHash>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pennafor;
using namespace std::chrono_literals;

namespace {

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads the member at each call, so adding to `now` is all a test needs to move
        // the dispatcher's time.
        dispatcher.setClock([this] { return now; });
        dispatcher.setEventFetcher([this](QString id) -> QCoro::Task<EventDTO> {
            // The id is recorded before the check, so failed fetches show up in `fetched` too. The
            // coroutine never waits for anything, which lets tests look at the result right after
            // dispatch.
            fetched.append(id);
            if (id.isEmpty() || id == "gone")
                throw std::runtime_error("not found");
            EventDTO e;
            e.id = id;
            e.subject = "fetched";
            co_return e;
        });
        QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, &dispatcher,
            [this](const DomainBroadcast& b) { seen.append(b); });
    }

    // Builds a notice as the service sends it. Group and actor have defaults because most tests
    // vary just the action and the entity.
    static Json change(int action, const char* entity, const char* group = "G", const char* actor = "A")
    {
        return Json { { "action", action }, { "subjectEntityId", entity }, { "groupId", group },
            { "actorUserId", actor } };
    }

    std::chrono::steady_clock::time_point now {};
    RealtimeDispatcher dispatcher;
    QList<DomainBroadcast> seen;
    QStringList fetched;
};

} // namespace

TEST_F(DispatcherTest, RepeatWithinWindowIsDroppedAtTheBoundaryPasses)
{
    dispatcher.dispatch("change", change(102, "E"));
    // The window is open at its end: at 2499 ms the repeat is held back, at 2500 ms it passes.
    now += 2499ms;
    dispatcher.dispatch("change", change(102, "E"));
    EXPECT_EQ(seen.size(), 1);
    now += 1ms; // exactly 2.5 s after the first
    dispatcher.dispatch("change", change(102, "E"));
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(DispatcherTest, KeyCoversTargetAndActor)
{
    // These three share action, entity and group. They differ in the target ("change" or
    // "notification") or in the actor, and that is enough to make them distinct.
    dispatcher.dispatch("change", change(102, "E"));
    dispatcher.dispatch("notification", change(102, "E"));
    dispatcher.dispatch("change", change(102, "E", "G", "B"));
    ASSERT_EQ(seen.size(), 3);
    // The target decides the kind: action 102 on "notification" is a Notification and not an
    // EventDeleted.
    EXPECT_EQ(seen[1].type, DomainEventType::Notification);
}

TEST_F(DispatcherTest, StormElevenBecomesResyncTwelfthPasses)
{
    // The ids differ, so the repeat rule stays out of the way. Notices 0 to 9 pass, number 10 at
    // 1000 ms is the eleventh within 5 s and goes out as a resync of its group, and number 11
    // passes again.
    for (int i = 0; i < 12; ++i) {
        dispatcher.dispatch("change", change(200, qPrintable(QString::number(i)), "G1"));
        now += 100ms;
    }
    ASSERT_EQ(seen.size(), 12);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(seen[i].type, DomainEventType::TagChanged);
    EXPECT_EQ(seen[10], DomainBroadcast::resync(QString("G1")));
    EXPECT_EQ(seen[11].type, DomainEventType::TagChanged);
    EXPECT_EQ(seen[11].entityId, "11");
}

TEST_F(DispatcherTest, NotificationsDroppedAndUnmappedAreNeverCounted)
{
    // The clock stands still, so all these notices fall into one storm window. Twenty
    // notifications and ten account changes are delivered, and the six unmapped codes are not. If
    // any of the others were counted, the tenth change would already be the eleventh.
    for (int i = 0; i < 20; ++i)
        dispatcher.dispatch("notification", change(600, qPrintable(QString::number(i))));
    for (int i = 0; i < 5; ++i)
        dispatcher.dispatch("change", change(700, qPrintable(QString::number(i))));
    dispatcher.dispatch("change", change(50, "x"));
    for (int i = 0; i < 10; ++i)
        dispatcher.dispatch("change", change(300, qPrintable(QString::number(i))));
    EXPECT_EQ(seen.size(), 30);
    for (const auto& b : seen)
        EXPECT_NE(b.type, DomainEventType::Resync);
}

TEST_F(DispatcherTest, CreatedEventIsHydrated)
{
    dispatcher.dispatch("change", change(100, "E1"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].type, DomainEventType::EventCreated);
    ASSERT_TRUE(seen[0].event);
    EXPECT_EQ(seen[0].event->id, "E1");
    EXPECT_EQ(seen[0].actorUserId, "A");
}

TEST_F(DispatcherTest, FailedHydrationBecomesResyncOfItsGroup)
{
    // The fetch of "gone" throws, and the second notice has no entity, so the fetcher is called
    // with an empty id and throws as well. Each failure keeps its own group, so receivers can
    // still reload the right one.
    dispatcher.dispatch("change", change(101, "gone", "G7"));
    dispatcher.dispatch("change", Json { { "action", 100 }, { "groupId", "G8" } });
    EXPECT_EQ(fetched, (QStringList { "gone", "" }));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], DomainBroadcast::resync(QString("G7")));
    EXPECT_EQ(seen[1], DomainBroadcast::resync(QString("G8")));
}

TEST(RealtimePing, ReadingRules)
{
    // Keys are also accepted with a capital first letter.
    const auto pascal
        = RealtimePing::fromWire(Json { { "Action", 102 }, { "SubjectEntityId", "E" }, { "GroupId", "G" } });
    ASSERT_TRUE(pascal);
    EXPECT_EQ(pascal->action, 102);
    EXPECT_EQ(pascal->entityId, "E");
    EXPECT_EQ(pascal->groupId, "G");

    EXPECT_FALSE(RealtimePing::fromWire(Json { { "action", "102" } }));
    // The lower-case key wins as soon as it is present, even when null: there is no second look at
    // "Action". Text holding a number is refused too, while a fraction is cut, 101.9 to 101.
    EXPECT_FALSE(RealtimePing::fromWire(Json { { "action", nullptr }, { "Action", 100 } }));
    EXPECT_EQ(RealtimePing::fromWire(Json { { "action", 101.9 } })->action, 101);

    // An empty group id is read as absent, and a null one does not fall back to "GroupId".
    const auto empty = RealtimePing::fromWire(Json { { "action", 100 }, { "groupId", "" } });
    EXPECT_FALSE(empty->groupId);
    const auto nullFirst
        = RealtimePing::fromWire(Json { { "action", 100 }, { "groupId", nullptr }, { "GroupId", "G" } });
    EXPECT_FALSE(nullFirst->groupId);
}

TEST_F(DispatcherTest, ARepeatCountsFromItsLatestDeliveryWhileOlderOnesArePruned)
{
    dispatcher.dispatch("change", change(102, "A"));
    now += 3s;
    dispatcher.dispatch("change", change(102, "A")); // the first has expired: delivered again
    now += 2400ms;
    dispatcher.dispatch("change", change(102, "B")); // prunes A's first delivery, not its second
    dispatcher.dispatch("change", change(102, "A")); // 2.4 s after the second: a repeat
    EXPECT_EQ(seen.size(), 3);
    // Now 5500 ms, exactly 2.5 s after the delivery at 3000 ms, so the notice passes. Had the
    // window been counted from the first delivery at 0, the repeat at 5400 ms would have passed
    // too.
    now += 100ms;
    dispatcher.dispatch("change", change(102, "A"));
    EXPECT_EQ(seen.size(), 4);
}

TEST_F(DispatcherTest, AFailedHydrationLogsNoBodyText)
{
    // Static because a Qt message handler is a plain function pointer: the lambda can't capture a
    // local list. It is cleared since it outlives the test body.
    static QStringList lines;
    lines.clear();
    const auto previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    // Two ways a fetch can fail with body text in its message: a DecodeError that quotes what was
    // read, and the JSON parser's own exception for a string that never ends.
    const std::function<void()> throwers[] = {
        [] { throw DecodeError("subject", "not valid JSON: syntax error; last read: '\"SECRET-SUBJECT'"); },
        [] { [[maybe_unused]] const Json parsed = Json::parse("{\"subject\":\"SECRET-SUBJECT"); },
    };
    for (const auto& thrower : throwers) {
        // The thrower is copied into the fetcher. The co_return is not reached, but it makes the
        // lambda a coroutine, so the exception arrives through the awaited task as it would from a
        // real fetch.
        dispatcher.setEventFetcher([thrower](QString) -> QCoro::Task<EventDTO> {
            thrower();
            co_return EventDTO {};
        });
        // Moves well past the 2.5 s window, or the second notice for "E" would count as a repeat
        // of the first.
        now += 10s;
        dispatcher.dispatch("change", change(100, "E"));
    }
    // Restored before the checks, because ASSERT_EQ may leave the test early and the handler would
    // then stay installed.
    qInstallMessageHandler(previous);
    const QString log = lines.join(QLatin1Char('\n'));
    // The entity, a colon, and the kind of failure only.
    EXPECT_TRUE(lines.contains(QStringLiteral("hydrate failed for E: subject: not valid JSON"))) << log.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("hydrate failed for E: unreadable reply"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("SECRET"))) << log.toStdString();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].type, DomainEventType::Resync);
}

// ---- Repeats within the window: dropped for notifications, delivered once
// when the window closes for every change notice.

namespace {

/// One hub notice at a moment of the test's clock; `state` is what the service
/// holds for the entity from then on (what a fetch of it gives).
struct Notice {
    int atMs;
    const char* kind;
    int action;
    const char* entity;
    // Null leaves the stored state as it is, except for action 102, which removes the entity.
    const char* state = nullptr;
};

/// One broadcast: its kind, entity, when it went out and the fetched event's subject.
struct Heard {
    DomainEventType type;
    const char* entity;
    int atMs;
    // Null stands for an empty subject, as in broadcasts that carry no event.
    const char* subject = nullptr;
};

// A script of notices and the broadcasts expected from it. Notices must be in order of time, since
// the test's clock never runs backwards.
struct RepeatCase {
    const char* name;
    std::vector<Notice> notices;
    std::vector<Heard> heard;
};

/// Timers of the dispatcher that run when the test's clock passes them.
class ManualTimers {
public:
    // The returned function keeps a pointer to this object and a reference to the clock, so both
    // must outlive the dispatcher that uses it.
    RealtimeDispatcher::Delay delay(const std::chrono::steady_clock::time_point& now)
    {
        return [this, &now](std::chrono::milliseconds wait, QObject* context, std::function<void()> action) {
            // The due time is fixed when the timer is set. QPointer turns null when the context
            // object is destroyed, which cancels the timer.
            m_pending.push_back({ now + wait, QPointer<QObject>(context), std::move(action) });
        };
    }

    /// Moves `now` on to `to`, running each timer at its own moment, in order.
    void runUntil(std::chrono::steady_clock::time_point& now, std::chrono::steady_clock::time_point to)
    {
        for (;;) {
            // The earliest timer is looked up afresh on each pass, because an action may add
            // another that is also due before `to`. Of timers due at the same moment the one added
            // first runs first. A timer due exactly at `to` still runs.
            auto next = std::min_element(
                m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
            if (next == m_pending.end() || next->due > to)
                break;
            // Taken out of the list before it runs: the action may add timers, and the vector
            // could then move its elements.
            Pending due = std::move(*next);
            m_pending.erase(next);
            // The action must see its own due time as the present. The maximum keeps the clock
            // from going back for a timer that is already overdue.
            now = std::max(now, due.due);
            if (due.context)
                due.action();
        }
        now = std::max(now, to);
    }

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    std::vector<Pending> m_pending;
};

// Runs one RepeatCase on the test's clock. The fetcher answers from `state`, so a fetch made when
// a held repeat goes out sees the latest edit and not the one that was current when the notice
// came.
class DispatcherRepeats : public ::testing::TestWithParam<RepeatCase> {
protected:
    void SetUp() override
    {
        dispatcher.setClock([this] { return now; });
        dispatcher.setDelay(timers.delay(now));
        dispatcher.setEventFetcher([this](QString id) -> QCoro::Task<EventDTO> {
            if (!state.contains(id))
                throw std::runtime_error("not found");
            EventDTO e;
            e.id = id;
            e.subject = state.value(id);
            co_return e;
        });
        QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, &dispatcher, [this](const DomainBroadcast& b) {
            // Times are recorded as milliseconds since the start, to match those in the cases.
            heard.append({ b.type, b.entityId.value_or(QString()), int((now - start) / 1ms),
                b.event ? b.event->subject : QString() });
        });
    }

    // Holds strings by value so that the defaulted comparison compares text; the pointers in Heard
    // would be compared by address.
    struct Seen {
        DomainEventType type;
        QString entity;
        int atMs;
        QString subject;
        bool operator==(const Seen&) const = default;
    };

    const std::chrono::steady_clock::time_point start {};
    std::chrono::steady_clock::time_point now {};
    // Declared before the dispatcher and so destroyed after it, which keeps the delay function
    // valid for the dispatcher's whole life.
    ManualTimers timers;
    RealtimeDispatcher dispatcher;
    QHash<QString, QString> state;
    QList<Seen> heard;
};

// GoogleTest finds this by argument type and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const RepeatCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace

TEST_P(DispatcherRepeats, EachRepeatWithinTheWindowIsDeliveredOnceWhenItCloses)
{
    const RepeatCase& c = GetParam();
    for (const Notice& n : c.notices) {
        // Timers due up to and including this moment run before the notice. The state changes only
        // afterwards, so their fetches still see what the service held until then.
        timers.runUntil(now, start + std::chrono::milliseconds(n.atMs));
        if (n.state)
            state.insert(n.entity, n.state);
        else if (n.action == 102)
            state.remove(n.entity);
        dispatcher.dispatch(
            n.kind, Json { { "action", n.action }, { "subjectEntityId", n.entity }, { "groupId", "G" } });
    }
    // Long after the last notice of each case, so held deliveries have gone out and an unexpected
    // extra one would be caught.
    timers.runUntil(now, start + 30s);

    QList<Seen> expected;
    // Both lists are compared whole, so order, time and subject must match as well as the kinds.
    for (const Heard& h : c.heard)
        expected.append({ h.type, h.entity, h.atMs, h.subject ? QString(h.subject) : QString() });
    const auto describe = [](const QList<Seen>& list) {
        std::string text;
        for (const Seen& s : list)
            text += enumRawText(s.type).toStdString() + " " + s.entity.toStdString() + " @" + std::to_string(s.atMs)
                + " " + s.subject.toStdString() + "\n";
        return text;
    };
    EXPECT_EQ(heard, expected) << "heard:\n" << describe(heard) << "expected:\n" << describe(expected);
}

// A held repeat goes out when the window closes, and that delivery opens a new window: the tag
// renamed at 0, 500 and 900 ms is heard at 0 and 2500, the one at 3000 waits until 5000 and the
// one at 5200 until 7500. Actions have separate windows, so the first update at 100 ms passes
// after the creation at 0, and the later edits come once at 2600 with the last text. A deletion
// cancels the waiting delivery of the same entity.
INSTANTIATE_TEST_SUITE_P(Dispatcher, DispatcherRepeats,
    ::testing::Values(
        // An event created, then three edits (photos added one by one) within 0.4 s.
        RepeatCase { "event created then updated three times",
            { { 0, "change", 100, "E", "Ferry" }, { 100, "change", 101, "E", "Ferry +photo" },
                { 250, "change", 101, "E", "Ferry +2 photos" }, { 400, "change", 101, "E", "Ferry tickets" } },
            { { DomainEventType::EventCreated, "E", 0, "Ferry" },
                { DomainEventType::EventUpdated, "E", 100, "Ferry +photo" },
                { DomainEventType::EventUpdated, "E", 2600, "Ferry tickets" } } },
        // A tag renamed twice, then again and again: one delivery per window.
        RepeatCase { "tag renamed again and again",
            { { 0, "change", 201, "T" }, { 500, "change", 201, "T" }, { 900, "change", 201, "T" },
                { 3000, "change", 201, "T" }, { 5200, "change", 201, "T" } },
            { { DomainEventType::TagChanged, "T", 0 }, { DomainEventType::TagChanged, "T", 2500 },
                { DomainEventType::TagChanged, "T", 5000 }, { DomainEventType::TagChanged, "T", 7500 } } },
        RepeatCase { "an event deleted while its repeat waits",
            { { 0, "change", 101, "E", "Lunch" }, { 100, "change", 101, "E", "Lunch for two" },
                { 200, "change", 102, "E" } },
            { { DomainEventType::EventUpdated, "E", 0, "Lunch" }, { DomainEventType::EventDeleted, "E", 200 } } },
        RepeatCase { "another event's deletion leaves the repeat alone",
            { { 0, "change", 101, "E", "Lunch" }, { 100, "change", 101, "E", "Lunch for two" },
                { 200, "change", 102, "F" } },
            { { DomainEventType::EventUpdated, "E", 0, "Lunch" }, { DomainEventType::EventDeleted, "F", 200 },
                { DomainEventType::EventUpdated, "E", 2500, "Lunch for two" } } },
        // A receipt's fetched events, answered together: one goes out each
        // rest, in order, and one deleted meanwhile never comes back.
        RepeatCase { "fetched events answered together go out a rest apart",
            { { 0, "change", 100, "A", "Milk" }, { 0, "change", 100, "B", "Bread" }, { 0, "change", 100, "C", "Eggs" },
                { 0, "change", 100, "D", "Tea" }, { 5, "change", 102, "B" } },
            { { DomainEventType::EventCreated, "A", 0, "Milk" }, { DomainEventType::EventDeleted, "B", 5 },
                { DomainEventType::EventCreated, "C", 16, "Eggs" },
                { DomainEventType::EventCreated, "D", 32, "Tea" } } },
        RepeatCase { "notification repeats are still dropped",
            { { 0, "notification", 600, "N" }, { 100, "notification", 600, "N" }, { 2000, "notification", 600, "N" } },
            { { DomainEventType::Notification, "N", 0 } } },
        // Ten tags within a second and a repeat of the first: its delivery at
        // 2.5 s is not counted, so the next new tag is still the eleventh.
        RepeatCase { "a trailing delivery is not counted by the storm rule",
            { { 0, "change", 200, "T0" }, { 100, "change", 200, "T1" }, { 200, "change", 200, "T2" },
                { 300, "change", 200, "T3" }, { 400, "change", 200, "T4" }, { 500, "change", 200, "T5" },
                { 600, "change", 200, "T6" }, { 700, "change", 200, "T7" }, { 800, "change", 200, "T8" },
                { 900, "change", 200, "T9" }, { 950, "change", 200, "T0" }, { 2600, "change", 200, "T10" },
                { 2700, "change", 200, "T11" } },
            { { DomainEventType::TagChanged, "T0", 0 }, { DomainEventType::TagChanged, "T1", 100 },
                { DomainEventType::TagChanged, "T2", 200 }, { DomainEventType::TagChanged, "T3", 300 },
                { DomainEventType::TagChanged, "T4", 400 }, { DomainEventType::TagChanged, "T5", 500 },
                { DomainEventType::TagChanged, "T6", 600 }, { DomainEventType::TagChanged, "T7", 700 },
                { DomainEventType::TagChanged, "T8", 800 }, { DomainEventType::TagChanged, "T9", 900 },
                { DomainEventType::TagChanged, "T0", 2500 }, { DomainEventType::Resync, "", 2600 },
                { DomainEventType::TagChanged, "T11", 2700 } } }),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return "case" + std::to_string(info.index); });

// ---- Bursts: the eleventh change within 5 s is a resync; a burst that keeps
// going is one storm, ended by one resync once its notices stop.

namespace {

/// `count` notices, one every `everyMs` from `startMs`. Entities are "<prefix><i>";
/// with `repeatEvery` n, every n-th notice is about "<prefix>R" instead, so it
/// repeats within the window. With `notifications`, each change is followed
/// 1 ms later by its notification notice.
struct Burst {
    int startMs;
    int count;
    int everyMs;
    int action;
    const char* prefix;
    // Zero turns repeats off. One has no effect either, since the test looks for a remainder of 1.
    int repeatEvery = 0;
    bool notifications = false;
};

// Bursts and the totals expected once everything has settled. The counts show how much was
// suppressed, and the resync times show when a storm was noticed and when it was closed.
struct StormCase {
    const char* name;
    std::vector<Burst> bursts;
    int posted; ///< broadcasts of the notices' own kinds, resyncs and notifications aside
    int fetched;
    int notifications;
    std::vector<int> resyncsAtMs;
};

// Names the case in failure output, as for RepeatCase.
void PrintTo(const StormCase& c, std::ostream* out)
{
    *out << c.name;
}

// Counts broadcasts instead of listing them, since a case may send thousands of notices. Resyncs
// are kept with their times because their moment is what the storm rule decides.
class DispatcherStorms : public ::testing::TestWithParam<StormCase> {
protected:
    void SetUp() override
    {
        dispatcher.setClock([this] { return now; });
        dispatcher.setDelay(timers.delay(now));
        dispatcher.setEventFetcher([this](QString id) -> QCoro::Task<EventDTO> {
            // Counted at the call, so the total proves that events inside a storm are not even
            // fetched, not just that they are not broadcast.
            ++fetched;
            EventDTO e;
            e.id = id;
            co_return e;
        });
        QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, &dispatcher, [this](const DomainBroadcast& b) {
            if (b.type == DomainEventType::Resync) {
                // Checked on each resync: it must name group G and carry nothing else.
                EXPECT_EQ(b, DomainBroadcast::resync(QString("G")));
                resyncsAtMs.push_back(int((now - start) / 1ms));
            } else if (b.type == DomainEventType::Notification) {
                ++notifications;
            } else {
                ++posted;
            }
        });
    }

    const std::chrono::steady_clock::time_point start {};
    std::chrono::steady_clock::time_point now {};
    ManualTimers timers;
    RealtimeDispatcher dispatcher;
    int posted = 0;
    int fetched = 0;
    int notifications = 0;
    std::vector<int> resyncsAtMs;
};

} // namespace

TEST_P(DispatcherStorms, ALastingBurstIsOneStormEndedByOneResync)
{
    const StormCase& c = GetParam();
    for (const Burst& b : c.bursts) {
        for (int i = 0; i < b.count; ++i) {
            const int at = b.startMs + i * b.everyMs;
            // With repeatEvery 2 the notices 1, 3, 5 and so on are about one shared entity, while
            // the even ones keep their own number.
            const bool repeat = b.repeatEvery > 0 && i % b.repeatEvery == 1;
            const std::string entity = b.prefix + (repeat ? std::string("R") : std::to_string(i));
            const Json wire { { "action", b.action }, { "subjectEntityId", entity }, { "groupId", "G" } };
            timers.runUntil(now, start + std::chrono::milliseconds(at));
            dispatcher.dispatch("change", wire);
            if (b.notifications) {
                // The notification follows 1 ms later with the same body. A burst with
                // notifications needs a step of at least 1 ms, or the next change would be due
                // before it.
                timers.runUntil(now, start + std::chrono::milliseconds(at + 1));
                dispatcher.dispatch("notification", wire);
            }
        }
    }
    // Ten minutes is far beyond the longest burst, which ends at 39992 ms, so the closing resync
    // has gone out and any stray one would be counted.
    timers.runUntil(now, start + 600s);
    EXPECT_EQ(posted, c.posted);
    EXPECT_EQ(fetched, c.fetched);
    EXPECT_EQ(notifications, c.notifications);
    EXPECT_EQ(resyncsAtMs, c.resyncsAtMs);
}

// The eleventh change gives a resync, ten more pass, and the twenty-second would fire the rule
// again within 5 s, which starts a storm. A storm ends 3 s after its last notice: 5000 tags at 8
// ms steps give resyncs at 80 and at 39992 + 3000. With every other notice about "TR", the counted
// ones are T0, TR, T2, T4 and so on, so the eleventh is T18 at 180 ms. The held delivery of "TR",
// due at 2510 ms, falls into the storm and is dropped.
INSTANTIATE_TEST_SUITE_P(Dispatcher, DispatcherStorms,
    ::testing::Values(StormCase { "the eleventh within 5 s is a resync, the twelfth passes",
                          { { 0, 12, 100, 200, "T" } }, 11, 0, 0, { 1000 } },
        // Twenty-one notices: the rule fires once, and the ten after it pass.
        StormCase { "a burst that ends before the rule fires again", { { 0, 21, 100, 200, "T" } }, 20, 0, 0, { 1000 } },
        StormCase { "the rule firing again after 5 s is no storm",
            { { 0, 11, 100, 200, "T" }, { 6000, 12, 100, 200, "U" } }, 21, 0, 0, { 1000, 7000 } },
        // Another member makes 5,000 tags over 40 s: ten pass, the eleventh
        // is a resync, ten pass, and the rest is one storm.
        StormCase { "a long burst of tags", { { 0, 5000, 8, 200, "T" } }, 20, 0, 0, { 80, 39992 + 3000 } },
        // A receipt of 4,500 events: each created event and its notification.
        StormCase { "a long burst of created events with their notifications", { { 0, 4500, 2, 100, "E", 0, true } },
            20, 20, 4500, { 20, 8998 + 3000 } },
        // Every other notice repeats one tag; its delivery held for the
        // window's end falls inside the storm and is left to the resync.
        StormCase { "repeats held back before the storm are not delivered in it", { { 0, 1000, 10, 201, "T", 2 } }, 20,
            0, 0, { 180, 9990 + 3000 } },
        // Two late notices, each a little under the quiet interval after the last.
        StormCase { "notices within the quiet interval of one another keep one storm going",
            { { 0, 22, 10, 200, "T" }, { 2900, 1, 1, 200, "U" }, { 5800, 1, 1, 200, "V" } }, 20, 0, 0,
            { 100, 5800 + 3000 } },
        // After the storm the ordinary rule holds again.
        StormCase { "counting starts afresh after a storm", { { 0, 100, 10, 200, "T" }, { 20000, 12, 100, 200, "U" } },
            31, 0, 0, { 100, 990 + 3000, 21000 } }),
    [](const ::testing::TestParamInfo<StormCase>& info) { return "case" + std::to_string(info.index); });
