#include "core/realtime/RealtimeDispatcher.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace std::chrono_literals;

namespace {

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dispatcher.setClock([this] { return now; });
        dispatcher.setEventFetcher([this](QString id) -> QCoro::Task<EventDTO> {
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
    now += 2499ms;
    dispatcher.dispatch("change", change(102, "E"));
    EXPECT_EQ(seen.size(), 1);
    now += 1ms; // exactly 2.5 s after the first
    dispatcher.dispatch("change", change(102, "E"));
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(DispatcherTest, KeyCoversTargetAndActor)
{
    dispatcher.dispatch("change", change(102, "E"));
    dispatcher.dispatch("notification", change(102, "E"));
    dispatcher.dispatch("change", change(102, "E", "G", "B"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[1].type, DomainEventType::Notification);
}

TEST_F(DispatcherTest, StormElevenBecomesResyncTwelfthPasses)
{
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
    dispatcher.dispatch("change", change(101, "gone", "G7"));
    dispatcher.dispatch("change", Json { { "action", 100 }, { "groupId", "G8" } });
    EXPECT_EQ(fetched, (QStringList { "gone", "" }));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], DomainBroadcast::resync(QString("G7")));
    EXPECT_EQ(seen[1], DomainBroadcast::resync(QString("G8")));
}

TEST(RealtimePing, ReadingRules)
{
    const auto pascal
        = RealtimePing::fromWire(Json { { "Action", 102 }, { "SubjectEntityId", "E" }, { "GroupId", "G" } });
    ASSERT_TRUE(pascal);
    EXPECT_EQ(pascal->action, 102);
    EXPECT_EQ(pascal->entityId, "E");
    EXPECT_EQ(pascal->groupId, "G");

    EXPECT_FALSE(RealtimePing::fromWire(Json { { "action", "102" } }));
    EXPECT_FALSE(RealtimePing::fromWire(Json { { "action", nullptr }, { "Action", 100 } }));
    EXPECT_EQ(RealtimePing::fromWire(Json { { "action", 101.9 } })->action, 101);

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
    now += 100ms;
    dispatcher.dispatch("change", change(102, "A"));
    EXPECT_EQ(seen.size(), 4);
}

TEST_F(DispatcherTest, AFailedHydrationLogsNoBodyText)
{
    static QStringList lines;
    lines.clear();
    const auto previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    const std::function<void()> throwers[] = {
        [] { throw DecodeError("subject", "not valid JSON: syntax error; last read: '\"SECRET-SUBJECT'"); },
        [] { (void)Json::parse("{\"subject\":\"SECRET-SUBJECT"); },
    };
    for (const auto& thrower : throwers) {
        dispatcher.setEventFetcher([thrower](QString) -> QCoro::Task<EventDTO> {
            thrower();
            co_return EventDTO {};
        });
        now += 10s;
        dispatcher.dispatch("change", change(100, "E"));
    }
    qInstallMessageHandler(previous);
    const QString log = lines.join(QLatin1Char('\n'));
    // The entity, a colon, and the kind of failure only.
    EXPECT_TRUE(lines.contains(QStringLiteral("hydrate failed for E: subject: not valid JSON"))) << log.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("hydrate failed for E: unreadable reply"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("SECRET"))) << log.toStdString();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].type, DomainEventType::Resync);
}
