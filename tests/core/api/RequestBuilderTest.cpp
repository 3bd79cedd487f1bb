/*
 * Drives the API client against a local recording server and checks what leaves the client and how
 * replies come back as values or errors. A test sets state on the fixture's client, runs a call to
 * its end, then reads the requests that the server kept. Replies come from the handler in onApi,
 * which a test replaces when it needs its own status or body. Counting the recorded requests is
 * how the tests prove that nothing was sent, repeated or redirected elsewhere. The test of the
 * shared client has to put that client's state back, because it outlives the test.
 */
#include "ApiTestSupport.h"

#include "core/api/Config.h"

#include <QLocale>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// A small body type with its own toJson. The fields are written name first, then amount, and the
// expected body text depends on that order.
struct Record {
    QString name;
    double amount = 0;
    Json toJson() const { return FieldWriter().always("name", name).always("amount", amount).take(); }
};

// None calls the client without a body argument, while Empty passes an EmptyBody, which goes out
// as the two characters {}. The two differ on the wire, since a request without a body must carry
// no Content-Type either.
enum class BodyKind { None, Empty, Record };

struct HeaderCase {
    const char* method;
    BodyKind body;
    bool connectionHeld;
};

class RequestHeaders : public ApiTest, public ::testing::WithParamInterface<HeaderCase> { };

} // namespace

TEST_P(RequestHeaders, CommonHeadersConnectionIdAndBody)
{
    const HeaderCase c = GetParam();
    if (c.connectionHeld)
        client->setSignalrConnectionID(QStringLiteral("conn-7"));
    // Held as a QByteArray so that the comparison with "GET" further down compares text. Comparing
    // the const char* directly would compare pointers.
    const QByteArray method = c.method;
    switch (c.body) {
    case BodyKind::None:
        run(client->sendPublic<APIClient::Empty>(QStringLiteral("/groups/g1/things"), method));
        break;
    case BodyKind::Empty:
        run(client->sendPublic<APIClient::Empty, APIClient::EmptyBody>(
            QStringLiteral("/groups/g1/things"), method, APIClient::EmptyBody {}));
        break;
    case BodyKind::Record:
        run(client->sendPublic<APIClient::Empty, Record>(
            QStringLiteral("/groups/g1/things"), method, Record { QStringLiteral("Café"), 5.0 }));
        break;
    }

    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& r = server.requests.first();
    EXPECT_EQ(r.method, method);
    EXPECT_EQ(r.target, "/groups/g1/things");
    EXPECT_EQ(r.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(r.header("Accept"), "application/json");
    // The expected value is computed the same way at run time, so the test does not depend on the
    // locale of the machine it runs on.
    EXPECT_EQ(r.header("X-Locale"), QLocale().name().toUtf8());
    EXPECT_EQ(r.header("X-Platform"), "macos");
    EXPECT_EQ(r.header("X-App-Version"), "0"); // no application version in tests
    // A held connection id goes out with POST, PUT, DELETE and PATCH but not with GET, so the GET
    // case that holds an id expects no header.
    if (c.connectionHeld && method != "GET")
        EXPECT_EQ(r.header("X-Signalr-Connection-Id"), "conn-7");
    else
        EXPECT_FALSE(r.has("X-Signalr-Connection-Id"));
    switch (c.body) {
    case BodyKind::None:
        EXPECT_FALSE(r.has("Content-Type"));
        EXPECT_TRUE(r.body.isEmpty());
        break;
    case BodyKind::Empty:
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.body, "{}");
        break;
    case BodyKind::Record:
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.body, R"({"name":"Café","amount":5})");
        break;
    }
}

// GET and PATCH run both with and without a held id. DELETE runs with and without a body, because
// the body and its Content-Type must follow the argument and not the method.
INSTANTIATE_TEST_SUITE_P(Methods, RequestHeaders,
    ::testing::Values(HeaderCase { "GET", BodyKind::None, true }, HeaderCase { "GET", BodyKind::None, false },
        HeaderCase { "POST", BodyKind::Empty, true }, HeaderCase { "POST", BodyKind::Record, false },
        HeaderCase { "PUT", BodyKind::Record, true }, HeaderCase { "DELETE", BodyKind::None, true },
        HeaderCase { "DELETE", BodyKind::Record, true }, HeaderCase { "PATCH", BodyKind::None, true },
        HeaderCase { "PATCH", BodyKind::None, false }));

using RequestBuilder = ApiTest;

TEST_F(RequestBuilder, ClearedConnectionIdIsNotSent)
{
    client->setSignalrConnectionID(QStringLiteral("conn-7"));
    // Passing nullopt must undo the id set just before. A DELETE is used because it would carry
    // the header if an id were still held.
    client->setSignalrConnectionID(std::nullopt);
    run(client->del(QStringLiteral("/transactions/e1")));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(server.requests[0].has("X-Signalr-Connection-Id"));
}

TEST_F(RequestBuilder, PathsThatCannotFormAnAddressOnTheApiOriginFailBeforeSending)
{
    // If such text were simply joined to the base address, what follows "@" would become the host
    // and ":99" would be read as part of the port. The first path lacks its leading slash, and the
    // last holds a space and a control character.
    for (const QString& path : { QStringLiteral("groups/my"), QStringLiteral("@evil.example/steal"),
             QStringLiteral(":99/x"), QStringLiteral("/a b\x01") }) {
        SCOPED_TRACE(path.toStdString());
        const auto outcome = run(client->get<Json>(path));
        const auto error = outcome.errorAs<APIError>();
        ASSERT_TRUE(error);
        // Status 0 marks an error that has no HTTP reply behind it. The code "badURL" tells this
        // one apart from a network failure.
        EXPECT_EQ(error->status(), 0);
        EXPECT_EQ(error->code(), QStringLiteral("badURL"));
        EXPECT_EQ(error->message(), QStringLiteral("Could not build a request URL for %1.").arg(path));
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

// JSON has no form for NaN, so writing the record fails before there is a request. The EncodeError
// reaches the caller as it is and is not wrapped in an APIError.
TEST_F(RequestBuilder, ABodyThatCannotBeWrittenFailsUnchangedAndSendsNothing)
{
    const auto outcome = run(
        client->post<APIClient::Empty>(QStringLiteral("/transactions"), Record { QStringLiteral("x"), std::nan("") }));
    EXPECT_TRUE(outcome.errorAs<EncodeError>());
    EXPECT_TRUE(apiRequests().isEmpty());
}

TEST_F(RequestBuilder, FailureStatusesBecomeTheErrorOfTheirBodyWithoutRetry)
{
    struct Case {
        int status;
        QByteArray body;
        QString message;
    };
    // A message in the body wins over the general text. With an empty body the message is built
    // from the status, as in "Request failed (HTTP 500)." The 304 and 300 cases show that statuses
    // below 400 fail too when they lie outside 2xx.
    const Case cases[] = { { 404, R"({"error":"NotFound","message":"No such event"})", "No such event" },
        { 500, "", "Request failed (HTTP 500)." }, { 304, "", "Request failed (HTTP 304)." },
        { 300, "", "Request failed (HTTP 300)." } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Emptied for each case so that the count of 1 at the end of the loop proves that this
        // case was not retried.
        server.requests.clear();
        onApi = [&c](const RecordedRequest&) { return json(c.status, c.body); };
        const auto error = run(client->del(QStringLiteral("/transactions/e1"))).errorAs<APIError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), c.status);
        EXPECT_EQ(error->message(), c.message);
        EXPECT_EQ(server.requests.size(), 1);
    }
}

TEST_F(RequestBuilder, SuccessStatusesAtTheEdgesSucceedForStatusOnly)
{
    // The body "not json" must not matter, because del has no result to read. 200 and 299 are the
    // two ends of the success range, and 204 comes with an empty body.
    for (int status : { 200, 204, 299 }) {
        onApi = [status](const RecordedRequest&) { return json(status, status == 204 ? "" : "not json"); };
        EXPECT_FALSE(run(client->del(QStringLiteral("/transactions/e1"))).error) << status;
    }
}

TEST_F(RequestBuilder, RedirectsAreFollowedOnlyWithinTheOrigin)
{
    LoopbackServer other;
    // "/moved" points to a path on the same server, which then answers 7. "/away" points to a
    // second server, and its different port alone makes it another origin.
    onApi = [&other](const RecordedRequest& r) {
        if (r.path() == "/moved")
            return CannedReply { 302, "", "", { { "Location", "/here" } } };
        if (r.path() == "/away")
            return CannedReply { 302, "", "", { { "Location", other.baseURL().toString().toUtf8() + "/steal" } } };
        return json(200, "7");
    };
    EXPECT_EQ(run(client->get<qint64>(QStringLiteral("/moved"))).value, 7);
    const auto away = run(client->get<qint64>(QStringLiteral("/away")));
    EXPECT_TRUE(away.error);
    EXPECT_TRUE(other.requests.isEmpty()); // the token never left the origin
}

TEST_F(RequestBuilder, OfflineTypedRequestIsAnAPIErrorOfStatusZero)
{
    quint16 port = 0;
    {
        // The system picks a free port, and the probe closes at the end of the block. The address
        // is then valid but nobody listens there, so the connection fails quickly without relying
        // on an outside network.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    APIClient offline({ QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QUrl(), QString() });
    const auto error = run(offline.get<Json>(QStringLiteral("/users/me"))).errorAs<APIError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 0);
    EXPECT_FALSE(error->code().value_or(QString()).isEmpty());
    EXPECT_FALSE(error->message().isEmpty());
}

TEST_F(RequestBuilder, TheSharedClientIsOneInstanceThatTestsCanRepoint)
{
    APIClient& first = APIClient::shared();
    APIClient& second = APIClient::shared();
    EXPECT_EQ(&first, &second);
    // Must be checked before the endpoints are replaced below, while the shared client still has
    // its configured address.
    EXPECT_EQ(first.endpoints().apiBaseURL, Config::API::baseURL());

    const APIClient::Endpoints deployment = first.endpoints();
    first.setEndpoints(client->endpoints());
    first.setSignalrConnectionID(QStringLiteral("conn-shared"));
    // Sent through the second reference after the setup through the first. The request reaching
    // this test's server with the id proves that both names share one state.
    run(second.del(QStringLiteral("/transactions/e1")));
    // The id and the endpoints are restored before the assertions, so a failed ASSERT cannot leave
    // the shared client pointing at a server that is gone.
    first.setSignalrConnectionID(std::nullopt);
    first.setEndpoints(deployment);

    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].header("X-Signalr-Connection-Id"), "conn-shared");
}
