// Hostile input from the service or the hub: no body text in errors or logs,
// no header built from a value with control characters, no dot segment as an id.

#include "ApiTestSupport.h"

#include "core/auth/TokenResponse.h"
#include "core/models/EventDTO.h"

#include <QLoggingCategory>
#include <QMutex>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Every log line written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The list is static because a Qt message handler is a plain function pointer, so its
        // lambda cannot capture. Clearing it drops the lines of an earlier capture, which also
        // means that two captures must not live at the same time.
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_lines.append(text); });
    }
    // Puts the former handler back, so later messages no longer end up in the list.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

struct BodyCase {
    const char* name;
    QByteArray body;
    const char* secret; ///< text of the body that must appear nowhere
    const char* message = nullptr; ///< what the user reads, a whole sentence
};

} // namespace

TEST_F(ApiTest, DecodeFailuresNameOnlyThePathAndTheKind)
{
    // Turns the category's critical lines on, because the test requires a failure line. With an
    // empty log the search for the secret would pass without proving anything.
    QLoggingCategory::setFilterRules(QStringLiteral("api.critical=true"));
    // The first three bodies fail in the parser: 1e400 is beyond the largest double, about
    // 1.8e308. The last one is valid JSON and fails only when it is read as an integer, so its
    // message differs.
    const BodyCase cases[] = {
        { "cut inside a text", R"({"id":"e1","subject":"SECRET-SUBJECT)", "SECRET",
            "Unexpected response from the server: not valid JSON" },
        { "text after the record", R"({"id":"e1"} SECRET-TAIL)", "SECRET",
            "Unexpected response from the server: not valid JSON" },
        { "number overflow", R"({"id":"e1","amount":1e400})", "1e400",
            "Unexpected response from the server: not valid JSON" },
        { "fraction for an integer", "98765.25", "98765", "Unexpected response from the server: expected an integer" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        onApi = [&c](const RecordedRequest&) { return json(200, c.body); };
        LogCapture log;
        std::optional<APIError> failure;
        // The row's name picks the type to read: a name starting with "fraction" is read as
        // qint64, the others as an EventDTO. Renaming that row would change what it tests.
        if (QByteArray(c.name).startsWith("fraction"))
            failure = run(client->get<qint64>(QStringLiteral("/count"))).errorAs<APIError>();
        else
            failure = run(client->get<EventDTO>(QStringLiteral("/transactions/e1"))).errorAs<APIError>();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), QStringLiteral("decode"));
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
        EXPECT_FALSE(failure->message().contains(QLatin1String(c.secret))) << failure->message().toStdString();
        // Checked apart from message(), because code that catches a std::exception sees only this
        // text.
        EXPECT_FALSE(QString::fromUtf8(failure->what()).contains(QLatin1String(c.secret)));
        EXPECT_TRUE(log.all().contains(QStringLiteral("decode failed"))) << log.all().toStdString();
        EXPECT_FALSE(log.all().contains(QLatin1String(c.secret))) << log.all().toStdString();
    }
}

TEST_F(ApiTest, ARefreshReplyCutInsideTheTokenNeverCarriesItsText)
{
    // An expiry 60 seconds in the past forces a token request before the API request.
    storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -60);
    // The body ends in the middle of the token, so the parser fails just where an error text could
    // quote it.
    onToken = [](const RecordedRequest&) { return json(200, R"({"access_token":"eyJSECRETTOKENTEXT)"); };
    LogCapture log;
    const auto outcome = run(client->get<EventDTO>(QStringLiteral("/transactions/e1")));
    ASSERT_TRUE(outcome.error);
    // The type of the failure is left open and only its text is checked. Something not derived
    // from std::exception would leave this block and fail the test.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::exception& error) {
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("SECRET"))) << error.what();
    }
    EXPECT_FALSE(log.all().contains(QStringLiteral("SECRET")));
    // A refresh that fails has to stop the call: the API request is not sent with the old token.
    EXPECT_TRUE(apiRequests().isEmpty());
}

TEST_F(ApiTest, HeaderValuesWithControlCharactersAreRefused)
{
    struct Case {
        const char* name;
        QString connectionId;
        std::string accessToken;
    };
    // Each row spoils one value and keeps the other one valid, so an outcome can be traced to that
    // value.
    const Case cases[] = {
        { "CR LF in the connection id", QStringLiteral("abc\r\nX-Injected: yes"), "access-2" },
        { "LF in the connection id", QStringLiteral("abc\nX-Injected: yes"), "access-2" },
        { "NUL in the connection id", QStringLiteral("abc") + QChar(0) + QStringLiteral("def"), "access-2" },
        { "CR LF in the access token", QStringLiteral("conn-1"), "tok\r\nX-Injected: yes" },
        { "tab in the access token", QStringLiteral("conn-1"), "tok\tX-Injected" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        // Stored again for each row, because a row whose grant succeeds replaces these tokens. The
        // last check below also relies on access-1 being the value from before the grant.
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -60); // a grant first
        client->setSignalrConnectionID(c.connectionId);
        // dump writes the control characters as JSON escapes, so the reply itself is valid and
        // they appear only once the token is decoded. Put in raw, they would break the JSON, and
        // the row would no longer test the token's own check.
        const QByteArray tokenReply = QByteArray(R"({"access_token":)")
            + QByteArray::fromStdString(Json(c.accessToken).dump())
            + R"(,"refresh_token":"refresh-2","token_type":"Bearer","expires_in":300})";
        onToken = [&tokenReply](const RecordedRequest&) { return json(200, tokenReply); };
        const auto outcome
            = run(client->post<APIClient::Empty>(QStringLiteral("/transactions"), APIClient::EmptyBody {}));
        for (const auto& request : server.requests) {
            EXPECT_FALSE(request.has("X-Injected"));
            // Looks into the values as well, because the text could also arrive as part of another
            // header without forming one of its own.
            for (const auto& [name, value] : request.headers)
                EXPECT_FALSE(value.contains("X-Injected")) << name.toStdString();
        }
        // The two kinds end differently. A bad connection id is dropped and the request goes out
        // without that header, while a bad token fails the call at the Parse step before an API
        // request is sent.
        const bool badId = QByteArray(c.name).contains("connection id");
        if (badId) {
            EXPECT_FALSE(outcome.error);
            EXPECT_FALSE(client->signalrConnectionID());
            ASSERT_EQ(apiRequests().size(), 1);
            EXPECT_FALSE(apiRequests()[0].has("X-Signalr-Connection-Id"));
        } else {
            const auto failure = outcome.errorAs<AuthFailure>();
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->step(), AuthFailure::Step::Parse);
            EXPECT_TRUE(apiRequests().isEmpty());
            EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("access-1")); // nothing stored
        }
    }
}

TEST_F(ApiTest, DotSegmentIdsFailBeforeSending)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<>()> call;
    };
    // In a URL, . and .. are steps in the path, so /groups/g1/limits/.. resolves to the group
    // itself and the delete would hit the wrong resource. Percent-encoding is no help, as dots are
    // unreserved characters, so such ids have to be refused.
    const Case cases[] = {
        { "limit ..", [this] { return client->deleteLimit(QStringLiteral("g1"), QStringLiteral("..")); } },
        { "limit .", [this] { return client->deleteLimit(QStringLiteral("g1"), QStringLiteral(".")); } },
        { "group ..", [this] { return client->deleteLimit(QStringLiteral(".."), QStringLiteral("l1")); } },
        { "event ..", [this] { return client->deleteEvent(QStringLiteral("..")); } },
        { "member .", [this] { return client->removeMember(QStringLiteral("g1"), QStringLiteral(".")); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        const auto failure = run(c.call()).errorAs<APIError>();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->status(), 0);
        EXPECT_EQ(failure->code(), QStringLiteral("badURL"));
        EXPECT_TRUE(server.requests.isEmpty());
    }
    // Dots inside an id are ordinary characters.
    EXPECT_FALSE(run(client->deleteLimit(QStringLiteral("g1"), QStringLiteral("..l1"))).error);
    // The last round of the loop cleared the list and sent nothing, so the one request counted
    // here comes from the call above.
    ASSERT_EQ(apiRequests().size(), 1);
    EXPECT_EQ(apiRequests()[0].target, "/groups/g1/limits/..l1");
}
