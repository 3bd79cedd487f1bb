#include "ApiTestSupport.h"

#include "core/models/GroupDTO.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Where and when reply records are read: every read notes its thread, and
/// when `hold` is set the next read on a worker waits at the gate until the
/// test opens it (on the GUI thread nothing could open it, so none waits there).
struct ReadWatch {
    std::atomic<QThread*> thread { nullptr };
    std::atomic<bool> holding { false };
    std::atomic<bool> hold { false };
    QSemaphore gate;

    void reset()
    {
        thread = nullptr;
        holding = false;
        hold = false;
        gate.acquire(gate.available());
    }
    bool onWorker() const { return thread && thread != QCoreApplication::instance()->thread(); }
};

ReadWatch& watch()
{
    static ReadWatch instance;
    return instance;
}

/// A group read through a watched reader.
struct WatchedGroup {
    GroupDTO group;

    static WatchedGroup fromJson(const Json& json)
    {
        ReadWatch& w = watch();
        w.thread = QThread::currentThread();
        if (w.onWorker() && w.hold.exchange(false)) {
            w.holding = true;
            w.gate.tryAcquire(1, test::kWaitLimitMs);
        }
        return WatchedGroup { pennafor::fromJson<GroupDTO>(json) };
    }
};

} // namespace

namespace pennafor {
template <>
struct ResponseName<WatchedGroup> {
    static QString name() { return QStringLiteral("WatchedGroup"); }
};
} // namespace pennafor

namespace {

using Groups = QList<WatchedGroup>;

QByteArray groupJson(int n)
{
    return QStringLiteral(R"({"id":"g%1","name":"Home %1","createdOn":"2026-01-01T00:00:00Z"})").arg(n).toUtf8();
}

/// A list of groups, the first `count` of them well formed, then `tail`.
QByteArray groupsJson(int count, const QByteArray& tail = {})
{
    QByteArray out = "[";
    for (int n = 0; n < count; ++n)
        out += (n > 0 ? "," : "") + groupJson(n);
    if (!tail.isEmpty())
        out += (count > 0 ? "," : "") + tail;
    return out + "]";
}

/// Enough groups that their list is above the bound.
int largeCount()
{
    return int(APIClient::kWorkerReadBytes / groupJson(0).size()) + 50;
}

class WorkerRead : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        watch().reset();
        onApi = [this](const RecordedRequest& r) {
            const auto body = bodies.find(r.path());
            return body == bodies.end() ? json(404, R"({"message":"No route"})") : json(200, *body);
        };
    }
    void TearDown() override
    {
        // A read still held on a worker ends before the next test.
        watch().gate.release(1);
        QThreadPool::globalInstance()->waitForDone(test::kWaitLimitMs);
        ApiTest::TearDown();
    }

    /// Waits until a held read has reached its gate on a worker.
    static bool heldOnWorker()
    {
        return test::waitUntil([] { return watch().holding.load(); }) && watch().onWorker();
    }

    QHash<QByteArray, QByteArray> bodies;
};

// Collects what the "api" category writes while a test runs.
class ApiLog {
public:
    ApiLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&ApiLog::handle);
    }
    ~ApiLog() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (qstrcmp(context.category, "api") == 0)
            lines().append(message);
    }
    QtMessageHandler m_previous;
};

} // namespace

TEST_F(WorkerRead, AReplyAboveTheBoundIsReadOnAWorkerAndASmallerOneAtOnce)
{
    struct Case {
        const char* name;
        int count;
        bool onWorker;
    };
    const Case cases[] = { { "small", 3, false }, { "large", largeCount(), true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch().reset();
        bodies["/groups/my"] = groupsJson(c.count);
        ASSERT_EQ(bodies["/groups/my"].size() > APIClient::kWorkerReadBytes, c.onWorker);
        const auto groups = run(client->get<Groups>(QStringLiteral("/groups/my")));
        ASSERT_FALSE(groups.error);
        ASSERT_EQ(groups.value->size(), c.count);
        EXPECT_EQ(groups.value->last().group.name, QStringLiteral("Home %1").arg(c.count - 1));
        EXPECT_EQ(watch().onWorker(), c.onWorker);
    }
}

TEST_F(WorkerRead, AFailedReadIsReportedAlikeAboveAndBelowTheBound)
{
    struct Case {
        const char* name;
        QByteArray tail; ///< what follows the first two groups
        QString failure; ///< the error's text after "Unexpected response from the server: "
    };
    const Case cases[] = {
        { "malformed", R"({"id":"g9","na)", {} },
        // The reader's key path says where: the third group's name.
        { "wrong type", R"({"id":"g9","name":5,"createdOn":"2026-01-01T00:00:00Z"})", QStringLiteral("[2].name: ") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList messages;
        QStringList logged;
        for (const bool large : { false, true }) {
            watch().reset();
            // A large body holds the same start and failure, padded after it.
            QByteArray body = groupsJson(2, c.tail);
            if (large) {
                body.chop(1);
                body += QByteArray(APIClient::kWorkerReadBytes, ' ') + "]";
            }
            bodies["/groups/my"] = body;
            ApiLog log;
            const auto error = run(client->get<Groups>(QStringLiteral("/groups/my?q=1"))).errorAs<APIError>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->status(), 200);
            EXPECT_EQ(error->code(), QStringLiteral("decode"));
            EXPECT_TRUE(error->message().startsWith(
                QStringLiteral("Unexpected response from the server: ") + c.failure))
                << error->message().toStdString();
            messages.append(error->message());
            ASSERT_EQ(ApiLog::lines().size(), 1);
            logged.append(ApiLog::lines().first());
            if (!c.failure.isEmpty()) {
                EXPECT_EQ(watch().onWorker(), large);
            }
        }
        EXPECT_EQ(messages[0], messages[1]);
        EXPECT_EQ(logged[0], logged[1]);
        EXPECT_TRUE(logged[1].startsWith(QStringLiteral("decode failed for Array<WatchedGroup> at /groups/my:")))
            << logged[1].toStdString();
    }
}

TEST_F(WorkerRead, ASmallReplyAskedForAfterALargeOneMayEndFirst)
{
    bodies["/groups/large"] = groupsJson(largeCount());
    bodies["/groups/small"] = groupsJson(1);
    watch().hold = true;
    auto large = capture(client->get<Groups>(QStringLiteral("/groups/large")));
    ASSERT_TRUE(heldOnWorker());

    auto small = capture(client->get<QList<GroupDTO>>(QStringLiteral("/groups/small")));
    ASSERT_TRUE(test::waitUntil([&] { return small.isReady(); }));
    EXPECT_FALSE(large.isReady());
    const auto smallGroups = QCoro::waitFor(std::move(small));
    ASSERT_TRUE(smallGroups.value);
    EXPECT_EQ(smallGroups.value->size(), 1);

    watch().gate.release(1);
    ASSERT_TRUE(test::waitUntil([&] { return large.isReady(); }));
    const auto largeGroups = QCoro::waitFor(std::move(large));
    ASSERT_TRUE(largeGroups.value);
    EXPECT_EQ(largeGroups.value->size(), largeCount());
}

TEST_F(WorkerRead, AReadRunningWhenItsClientGoesEndsAsACancel)
{
    bodies["/groups/my"] = groupsJson(largeCount());
    watch().hold = true;
    auto task = capture(client->get<Groups>(QStringLiteral("/groups/my")));
    ASSERT_TRUE(heldOnWorker());

    client.reset();
    // The awaiting task ends while the worker is still held.
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    const auto failure = QCoro::waitFor(std::move(task)).errorAs<APIError>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QString::number(int(QNetworkReply::OperationCanceledError)));

    // The worker runs on to its end and finds nothing of the client to touch.
    watch().gate.release(1);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(test::kWaitLimitMs));
    test::nextTurn();
}

TEST_F(WorkerRead, AnOwnerGoneWhileItsReplyIsReadIsNeverTouched)
{
    bodies["/groups/my"] = groupsJson(largeCount());
    watch().hold = true;
    auto owner = std::make_unique<QObject>();
    int landed = 0;
    bool ended = false;
    auto request = client->get<Groups>(QStringLiteral("/groups/my"));
    auto awaiting = [](QPointer<QObject> self, QCoro::Task<Groups> reply, int& landed, bool& ended) -> QCoro::Task<> {
        const Groups groups = co_await std::move(reply);
        ended = true;
        if (self)
            landed = int(groups.size());
    }(owner.get(), std::move(request), landed, ended);
    ASSERT_TRUE(heldOnWorker());

    owner.reset();
    watch().gate.release(1);
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    EXPECT_EQ(landed, 0);
}
