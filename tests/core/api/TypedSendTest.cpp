/*
 * Checks how typed calls turn reply bodies into values, and what they report and log when a body
 * does not fit. The local server answers with a chosen body, fetch runs a GET for the wanted type,
 * and the outcome holds either the value or the error. A capture object takes over Qt's message
 * handler for the length of a scope and collects the lines of the "api" category. With it the
 * tests show that a failed decode is logged once, without private content, and that other outcomes
 * log nothing.
 */
#include "ApiTestSupport.h"

#include "core/models/EventDTO.h"
#include "core/models/GroupDTO.h"
#include "core/models/PageDTO.h"

#include <QtGlobal>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Collects what the "api" category writes while a test runs.
class SendLogCapture {
public:
    // Clears the shared list before taking over the handler, so a new capture starts empty even
    // though the list outlives the previous one. The destructor puts the previous handler back, so
    // captures have to end in the reverse order of their start.
    SendLogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&SendLogCapture::handle);
    }
    ~SendLogCapture() { qInstallMessageHandler(m_previous); }
    // Static because Qt's message handler is a plain function pointer and has no object to reach.
    // It follows that two captures alive together would share one list.
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped while a capture is active. A kept line starts
        // with the number of its message type, so a critical message begins with "2 ", and a test
        // can check the severity as well as the text.
        if (qstrcmp(context.category, "api") == 0)
            lines().append(QString::number(int(type)) + QLatin1Char(' ') + message);
    }
    QtMessageHandler m_previous;
};

using TypedSend = ApiTest;

// The field kind selects the C++ type to read, and logged is the name that the log line must give
// for that type.
struct DecodeCase {
    const char* kind;
    int status;
    QByteArray body;
    QString logged;
};

// Lets a test name the result type once and get an outcome for it, with the error held in the
// outcome and not thrown.
template <class R>
Outcome<R> fetch(APIClient& client, const QString& path)
{
    return run(client.get<R>(path));
}

} // namespace

// One handler serves the four kinds by path: a number, a string, a list and, for other paths, a
// page. The string comes with status 201 to show that the value is read for success codes other
// than 200 too.
TEST_F(TypedSend, ReadsEachResponseKind)
{
    onApi = [](const RecordedRequest& r) {
        if (r.path() == "/count")
            return json(200, "42");
        if (r.path() == "/id")
            return json(201, R"("abc")");
        if (r.path() == "/groups/my")
            return json(200, R"([{"id":"g1","name":"Home","createdOn":"2026-01-01T00:00:00Z"}])");
        return json(200, R"({"items":[],"page":0,"size":50})");
    };
    EXPECT_EQ(fetch<qint64>(*client, QStringLiteral("/count")).value, 42);
    EXPECT_EQ(fetch<QString>(*client, QStringLiteral("/id")).value, QStringLiteral("abc"));
    const auto page = fetch<PageDTO<EventDTO>>(*client, QStringLiteral("/paged"));
    ASSERT_TRUE(page.value);
    EXPECT_EQ(page.value->size, 50);
    const auto groups = fetch<QList<GroupDTO>>(*client, QStringLiteral("/groups/my"));
    ASSERT_TRUE(groups.value);
    ASSERT_EQ(groups.value->size(), 1);
    EXPECT_EQ(groups.value->first().name, QStringLiteral("Home"));
}

TEST_F(TypedSend, ADecodeFailureIsCodeDecodeWithTheStatusAndOneLogLineWithoutBodyOrQuery)
{
    // The values are near misses: "42" in quotes and 42.5 are not whole numbers, and abc without
    // quotes is not a JSON string. An empty 204 is an error when a value was asked for, and null
    // does not pass as an empty list.
    const DecodeCase cases[] = {
        { "Int", 200, R"("42")", "Int" },
        { "Int", 200, "42.5", "Int" },
        { "String", 200, "abc", "String" },
        { "String", 204, "", "String" },
        { "Array", 200, R"({"items":[{"secret-subject":"Rent"}]})", "Array<GroupDTO>" },
        { "Page", 200, R"({"items":[{"subject":"Secret dinner"}],"page":0})", "PageDTO<EventDTO>" },
        { "Array", 200, "null", "Array<GroupDTO>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged.toStdString() + " " + c.body.toStdString());
        onApi = [&c](const RecordedRequest&) { return json(c.status, c.body); };
        // The path carries a query with a search text, so that the checks below can show that the
        // log line stops at the path.
        const QString path = QStringLiteral("/groups/g1/transactions/search?query=Secret%20dinner");
        // Created inside the loop, so each case starts with an empty list and the count of one
        // line belongs to that case alone.
        SendLogCapture log;
        // The fetched types differ from case to case, so only the error is copied into this common
        // outcome.
        Outcome<std::monostate> outcome;
        const QByteArray kind = c.kind;
        if (kind == "Int")
            outcome.error = fetch<qint64>(*client, path).error;
        else if (kind == "String")
            outcome.error = fetch<QString>(*client, path).error;
        else if (kind == "Array")
            outcome.error = fetch<QList<GroupDTO>>(*client, path).error;
        else
            outcome.error = fetch<PageDTO<EventDTO>>(*client, path).error;

        const auto error = outcome.errorAs<APIError>();
        ASSERT_TRUE(error);
        // A decode failure keeps the real status of the reply, 200 or 204, unlike a transport
        // failure, which reports 0. The code "decode" is what marks it as an error in spite of the
        // success status.
        EXPECT_EQ(error->status(), c.status);
        EXPECT_EQ(error->code(), QStringLiteral("decode"));
        EXPECT_TRUE(error->message().startsWith(QStringLiteral("Unexpected response from the server: ")));
        ASSERT_EQ(SendLogCapture::lines().size(), 1);
        const QString line = SendLogCapture::lines().first();
        // For the first case the line must begin with "2 decode failed for Int at
        // /groups/g1/transactions/search:". The colon straight after the path proves that the
        // query was cut off.
        EXPECT_TRUE(line.startsWith(QString::number(int(QtCriticalMsg)) + QStringLiteral(" decode failed for ")
            + c.logged + QStringLiteral(" at /groups/g1/transactions/search:")))
            << line.toStdString();
        // These words occur in the bodies and in the query of the cases. People's own texts must
        // not end up in a log, not even as part of the reason for the failure.
        EXPECT_FALSE(line.contains(QStringLiteral("Secret")));
        EXPECT_FALSE(line.contains(QStringLiteral("query")));
        EXPECT_FALSE(line.contains(QStringLiteral("Rent")));
    }
}

// patch and put are called without a result type, so the body is not parsed. Text that is not JSON
// must then cause neither an error nor a log line.
TEST_F(TypedSend, StatusOnlyReadsNothingAndLogsNothing)
{
    onApi = [](const RecordedRequest&) { return json(200, "this is not json"); };
    SendLogCapture log;
    EXPECT_FALSE(run(client->patch(QStringLiteral("/notifications/n1/markSeen"))).error);
    EXPECT_FALSE(run(client->put(QStringLiteral("/users/u1/preferences"), APIClient::EmptyBody {})).error);
    EXPECT_TRUE(SendLogCapture::lines().isEmpty());
}

TEST_F(TypedSend, AFailureStatusIsNotLogged)
{
    onApi = [](const RecordedRequest&) { return json(404, R"({"message":"Gone"})"); };
    SendLogCapture log;
    // A list is requested, yet the 404 must be reported as such. The body is not tried as a list,
    // which would give a decode error and a log line for an ordinary refusal.
    const auto error = fetch<QList<GroupDTO>>(*client, QStringLiteral("/groups/my")).errorAs<APIError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 404);
    EXPECT_TRUE(SendLogCapture::lines().isEmpty());
}

TEST_F(TypedSend, APageWithAnUnpairedSurrogateInOneRecordReadsWithTheReplacementCharacter)
{
    // As the service passes on what another member's client stored.
    onApi = [](const RecordedRequest&) {
        return json(200,
            R"({"items":[{"id":"e1","subject":"Lone \ud800 surrogate","tags":["Bad \udc00 tag"]},)"
            R"({"id":"e2","subject":"Rent"}],"page":0,"size":50})");
    };
    SendLogCapture log;
    const auto page = fetch<PageDTO<EventDTO>>(*client, QStringLiteral("/groups/g1/transactions"));
    ASSERT_FALSE(page.error);
    ASSERT_TRUE(page.value);
    ASSERT_EQ(page.value->items.size(), 2);
    const QString replacement(QChar(0xFFFD));
    EXPECT_EQ(page.value->items[0].subject, QStringLiteral("Lone ") + replacement + QStringLiteral(" surrogate"));
    EXPECT_EQ(page.value->items[0].tags, QStringList { QStringLiteral("Bad ") + replacement + QStringLiteral(" tag") });
    // The record after the damaged one must come through unchanged, and the replacement itself is
    // not worth a log line.
    EXPECT_EQ(page.value->items[1].subject, QStringLiteral("Rent"));
    EXPECT_TRUE(SendLogCapture::lines().isEmpty());
}
