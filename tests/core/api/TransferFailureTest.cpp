// Transfers that fail after the reply's headers arrived: each must fail,
// whatever status came first, and a time limit must read as a timeout.

#include "ApiTestSupport.h"
#include "support/AwaitTask.h"

#include "core/auth/TokenResponse.h"
#include "core/models/EventDTO.h"

#include <QNetworkReply>

using namespace pennafor;
using namespace pennafor::testing;
using namespace std::chrono_literals;
using Ending = CannedReply::Ending;

namespace {

// Selects the client call that meets the broken reply. Refresh also makes a typed call, but with
// an expired token, so that it is the grant's reply that breaks and not the API's.
enum class TransferCall { Typed, Raw, Upload, Refresh };

struct TransferCase {
    const char* name;
    TransferCall call;
    CannedReply reply;
    /// The failure's code as the client reports it (empty: any).
    QString code;
};

const QByteArray kEvent = R"({"id":"e1","subject":"A long enough subject to be cut short","amount":12.5})";

// Builds a reply that announces success with a full body but sends just the first bytes of it
// before the given ending. With kEvent and 20 bytes, the client receives the text up to the end of
// the key "subject" and nothing more.
CannedReply cut(Ending ending, qsizetype sent, QByteArray body = kEvent)
{
    CannedReply reply { 200, std::move(body), "application/json", {} };
    reply.ending = ending;
    reply.sentBodyBytes = sent;
    return reply;
}

CannedReply badGzip()
{
    // A gzip header followed by bytes that do not inflate.
    const QByteArray body = QByteArray::fromHex("1f8b0800000000000003") + QByteArray(64, '\xff');
    return CannedReply { 200, body, "application/json", { { "Content-Encoding", "gzip" } } };
}

// GoogleTest finds this by argument lookup and uses it to print the parameter. Without it a failed
// case would be shown as a dump of the struct's bytes.
void PrintTo(const TransferCase& c, std::ostream* os)
{
    *os << c.name;
}

// The client reports a transport failure's code as the decimal text of Qt's error number, so the
// expected value is built in the same form.
const QString kTimeout = QString::number(int(QNetworkReply::TimeoutError));

class TransferFailure : public ApiTest, public ::testing::WithParamInterface<TransferCase> {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // The first limit is kept short so that stalled replies end after 400 ms. The second one,
        // for a whole upload, is far away and cannot interfere with the other calls.
        client->setTimeLimits({ 400ms, 10'000ms });
    }
};

} // namespace

// Installs the broken reply on the token endpoint or on the API, makes the call, then checks the
// type of the error as well as its content. Typed calls and uploads must give an APIError, raw
// calls a TransportError and a failed grant an AuthFailure.
TEST_P(TransferFailure, FailsWhateverStatusArrived)
{
    const TransferCase& c = GetParam();
    if (c.call == TransferCall::Refresh) {
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -60); // expired: a grant first
        onToken = [&c](const RecordedRequest&) { return c.reply; };
    } else {
        onApi = [&c](const RecordedRequest&) { return c.reply; };
    }
    // The limits swap roles for this case. With 10 seconds on the first one, only the 600 ms limit
    // for the whole upload can end the stalled transfer in time.
    if (c.call == TransferCall::Upload)
        client->setTimeLimits({ 10'000ms, 600ms }); // the whole upload's limit ends it

    // The calls return outcomes of different types, but their errors share this one type, so the
    // checks below can be common to them.
    std::exception_ptr error;
    switch (c.call) {
    case TransferCall::Typed:
    case TransferCall::Refresh:
        error = run(client->get<EventDTO>(QStringLiteral("/transactions/e1"))).error;
        break;
    case TransferCall::Raw:
        error = run(client->bytes(QStringLiteral("/attachments/a1.jpg"))).error;
        break;
    case TransferCall::Upload:
        error = run(client->uploadAttachment(QStringLiteral("g1"), QStringLiteral("e1"), QByteArray(4096, 'j'))).error;
        break;
    }
    ASSERT_TRUE(error) << c.name << ": a broken transfer came back as success";

    try {
        // An exception_ptr cannot be inspected directly. Throwing it again lets the catch clauses
        // sort it by type, and each clause then confirms that this type fits the call.
        std::rethrow_exception(error);
    } catch (const APIError& failure) {
        EXPECT_NE(c.call, TransferCall::Raw) << c.name;
        // The server had already sent 200, but a transfer that broke counts as having no usable
        // reply, so the status must read 0.
        EXPECT_EQ(failure.status(), 0) << c.name;
        if (!c.code.isEmpty()) {
            // Compared only where the case names a code. A reset or a bad gzip stream leaves it
            // empty and merely has to fail, while the stalled cases must report the timeout.
            EXPECT_EQ(failure.code(), c.code) << c.name;
        }
        if (c.code == kTimeout) {
            EXPECT_TRUE(failure.message().contains(QStringLiteral("timed out"))) << c.name;
        }
    } catch (const TransportError& failure) {
        EXPECT_EQ(c.call, TransferCall::Raw) << c.name; // raw requests pass it on as it is
        if (!c.code.isEmpty()) {
            EXPECT_EQ(QString::number(failure.code()), c.code) << c.name;
        }
    } catch (const AuthFailure& failure) {
        EXPECT_EQ(c.call, TransferCall::Refresh) << c.name;
        EXPECT_EQ(failure.step(), AuthFailure::Step::Request) << c.name;
        if (c.code == kTimeout) {
            EXPECT_TRUE(failure.message().contains(QStringLiteral("timed out"))) << c.name;
        }
        // A grant that broke on the way is not a rejection, so the session must survive it. The 30
        // bytes sent hold the complete field for access-2, and even that must not be taken as a
        // usable grant.
        EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("refresh-1")) << c.name;
    } catch (...) {
        ADD_FAILURE() << c.name << ": unexpected error type";
    }
}

// The cases are named by index, such as case0, because GoogleTest allows only letters, digits and
// underscores in a test name. The readable names with spaces and commas are used in the failure
// messages.
INSTANTIATE_TEST_SUITE_P(AfterTheHeaders, TransferFailure,
    ::testing::Values(TransferCase { "typed, reset mid-body", TransferCall::Typed, cut(Ending::ResetMidBody, 20), {} },
        TransferCase { "typed, bad gzip", TransferCall::Typed, badGzip(), {} },
        TransferCase { "typed, timeout after headers", TransferCall::Typed, cut(Ending::StallMidBody, 20), kTimeout },
        TransferCase { "raw photo, reset mid-body", TransferCall::Raw,
            cut(Ending::ResetMidBody, 100, QByteArray(4000, '\xd8')), {} },
        TransferCase { "raw photo, bad gzip", TransferCall::Raw, badGzip(), {} },
        TransferCase { "raw photo, timeout after headers", TransferCall::Raw,
            cut(Ending::StallMidBody, 100, QByteArray(4000, '\xd8')), kTimeout },
        TransferCase { "upload aborted by its time limit after headers", TransferCall::Upload,
            cut(Ending::StallMidBody, 10, R"({"id":"att-1","url":"/attachments/att-1.jpg"})"), kTimeout },
        TransferCase { "upload, reset mid-body", TransferCall::Upload,
            cut(Ending::ResetMidBody, 10, R"({"id":"att-1","url":"/attachments/att-1.jpg"})"), {} },
        TransferCase { "refresh grant, reset mid-body", TransferCall::Refresh,
            cut(Ending::ResetMidBody, 30,
                R"({"access_token":"access-2","refresh_token":"refresh-2","token_type":"Bearer","expires_in":300})"),
            {} },
        TransferCase { "refresh grant, timeout after headers", TransferCall::Refresh,
            cut(Ending::StallMidBody, 30,
                R"({"access_token":"access-2","refresh_token":"refresh-2","token_type":"Bearer","expires_in":300})"),
            kTimeout }),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(ApiTest, ARequestStillRunningWhenItsClientGoesEndsAsACancel)
{
    onApi = [](const RecordedRequest&) { return cut(Ending::StallMidBody, 0); };
    auto task = capture(client->get<EventDTO>(QStringLiteral("/transactions/e1")));
    // Waits until the server has the request, so that the client is destroyed while a transfer is
    // really running and not before it has begun.
    ASSERT_TRUE(test::waitUntil([&] { return !apiRequests().isEmpty(); }));
    client.reset();
    // The task that awaited the request ends instead of waiting for good.
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    // The task is ready at this point, so this collects its result without a further wait. The
    // coroutine must end with an error, because the client it belonged to no longer exists.
    const auto failure = QCoro::waitFor(std::move(task)).errorAs<APIError>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QString::number(int(QNetworkReply::OperationCanceledError)));
}

TEST_F(ApiTest, AStalledRequestIsATimeoutNotACancel)
{
    // Just the first limit is short, so the stall ends after about 300 ms.
    client->setTimeLimits({ 300ms, 10'000ms });
    onApi = [](const RecordedRequest&) { return cut(Ending::StallMidBody, 0); };
    const auto failure = run(client->get<EventDTO>(QStringLiteral("/transactions/e1"))).errorAs<APIError>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), kTimeout);
    // A reply that is aborted in Qt ends with OperationCanceledError, the code of the test above.
    // The client has to keep the two apart, so that a slow server is not mistaken for a cancelled
    // call.
    EXPECT_NE(failure->code(), QString::number(int(QNetworkReply::OperationCanceledError)));
    EXPECT_EQ(failure->message(), QStringLiteral("The request timed out."));
}
