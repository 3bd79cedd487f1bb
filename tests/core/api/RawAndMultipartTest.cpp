/*
 * Checks the exact bytes of raw and multipart requests, and how their failures reach the caller.
 * Each test sets a canned reply in onApi, runs one or more client calls to their end, and then
 * reads the requests the loopback server recorded. Multipart bodies are compared whole, with the
 * boundary taken from the recorded Content-Type header because it differs from one upload to the
 * next.
 */
#include "ApiTestSupport.h"

#include "core/models/EventDTO.h"

#include <QLocale>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

using RawAndMultipart = ApiTest;
using Part = APIClient::MultipartPart;

// Returns what follows the fixed prefix, or an empty array if the header is missing or has another
// form. For "multipart/form-data; boundary=B" it gives "B".
QByteArray boundaryOf(const RecordedRequest& r)
{
    const QByteArray type = r.header("Content-Type").value_or(QByteArray());
    const QByteArray prefix = "multipart/form-data; boundary=";
    return type.startsWith(prefix) ? type.mid(prefix.size()) : QByteArray();
}

// The system picks the port, and the probe stops listening when it goes out of scope, so a later
// connection to that port finds no listener.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

const QByteArray kAttachmentReply = R"({"id":"att-1","url":"/attachments/att-1.jpg"})";

} // namespace

TEST_F(RawAndMultipart, BytesReturnsTheBodyAsItIsWithRawHeadersOnly)
{
    client->setSignalrConnectionID(QStringLiteral("conn-7"));
    // The length is passed because the data has a zero byte in it. Without it the array would end
    // there, and the test would miss a body cut short at that point.
    const QByteArray pdf("%PDF-1.7\x00\xff binary", 18);
    onApi = [&pdf](const RecordedRequest&) { return CannedReply { 200, pdf, "application/pdf", {} }; };

    EXPECT_EQ(run(client->bytes(QStringLiteral("/groups/g1/reports/events.pdf?from=2026-01-01"))).value, pdf);
    EXPECT_EQ(run(client->bytes(QStringLiteral("/users/me/export"), "POST", Json { { "format", "xlsx" } })).value, pdf);

    ASSERT_EQ(server.requests.size(), 2);
    const RecordedRequest& get = server.requests[0];
    EXPECT_EQ(get.target, "/groups/g1/reports/events.pdf?from=2026-01-01");
    EXPECT_EQ(get.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(get.header("X-Platform"), "macos");
    EXPECT_EQ(get.header("X-App-Version"), "0");
    // A connection id was set on the client above, so its absence here shows that raw requests
    // leave it out, not that there was none to send.
    for (const auto& r : server.requests) {
        EXPECT_FALSE(r.has("Accept"));
        EXPECT_FALSE(r.has("X-Locale"));
        EXPECT_FALSE(r.has("X-Signalr-Connection-Id"));
    }
    // Only a request with a JSON body states a content type; the plain GET has neither.
    EXPECT_FALSE(get.has("Content-Type"));
    EXPECT_TRUE(get.body.isEmpty());
    const RecordedRequest& post = server.requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    EXPECT_EQ(post.body, R"({"format":"xlsx"})");
}

TEST_F(RawAndMultipart, BytesRefusesAServerGivenPathOffTheApiOrigin)
{
    for (const QString& path : { QStringLiteral("@evil.example/a.jpg"), QStringLiteral("https://evil.example/a.jpg"),
             QStringLiteral(".evil.example/a.jpg") }) {
        const auto error = run(client->bytes(path)).errorAs<APIError>();
        ASSERT_TRUE(error) << path.toStdString();
        EXPECT_EQ(error->code(), QStringLiteral("badURL"));
        EXPECT_EQ(error->message(), QStringLiteral("Bad URL for %1.").arg(path));
    }
    // The refusal comes before anything is sent, so the access token does not leave the client
    // either.
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(RawAndMultipart, OfflineBytesPassesTheTransportErrorAndUploadIsStatusZero)
{
    // Nothing listens on this port, so both calls below fail while connecting. The other endpoint
    // fields are left empty.
    APIClient offline({ QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())), QUrl(), QString() });
    const auto raw = run(offline.bytes(QStringLiteral("/attachments/a.jpg")));
    const auto transport = raw.errorAs<TransportError>();
    ASSERT_TRUE(transport);
    EXPECT_FALSE(raw.errorAs<APIError>());

    const auto upload = run(offline.upload<AttachmentDTO>(QStringLiteral("/groups/g/transactions/e/attachments"),
        QByteArray("jpeg"), QStringLiteral("image.jpg"), QStringLiteral("image/jpeg")));
    const auto error = upload.errorAs<APIError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 0);
    // The upload reports the same failure as the raw call, wrapped in an APIError: the transport's
    // number becomes text and its message is kept word for word.
    EXPECT_EQ(error->code(), QString::number(transport->code()));
    EXPECT_EQ(error->message(), transport->message());
}

TEST_F(RawAndMultipart, APhotoUploadIsByteExact)
{
    client->setSignalrConnectionID(QStringLiteral("conn-7"));
    onApi = [](const RecordedRequest&) { return json(200, kAttachmentReply); };
    // The sample holds a zero byte and a line break followed by "--", which looks like the start
    // of a delimiter. It must arrive unchanged, so the length of 16 is given explicitly.
    const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\r\n--\xff\xd9", 16);
    const auto outcome = run(client->upload<AttachmentDTO>(QStringLiteral("/groups/g1/transactions/e1/attachments"),
        QList<Part> {
            Part::file(QStringLiteral("file"), QStringLiteral("image.jpg"), QStringLiteral("image/jpeg"), jpeg) },
        false));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->id, QStringLiteral("att-1"));

    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& r = server.requests[0];
    const QByteArray boundary = boundaryOf(r);
    // The prefix "pennafor2-" takes 10 characters, which leaves 36 for the part that changes.
    EXPECT_EQ(boundary.size(), 46);
    EXPECT_TRUE(boundary.startsWith("pennafor2-"));
    // Upper-casing everything and then restoring the prefix gives the same text only if the part
    // after the prefix has no lower-case letters.
    EXPECT_EQ(boundary, boundary.toUpper().replace("PENNAFOR2-", "pennafor2-"));
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(r.header("X-Platform"), "macos");
    EXPECT_EQ(r.header("X-App-Version"), "0");
    EXPECT_FALSE(r.has("X-Locale"));
    EXPECT_FALSE(r.has("Accept"));
    EXPECT_FALSE(r.has("X-Signalr-Connection-Id"));
    // Each line ends in CRLF, an empty line separates the part's headers from its data, and the
    // closing delimiter has "--" on both sides of the boundary.
    const QByteArray expected = "--" + boundary + "\r\n"
        + "Content-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\n"
        + "Content-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(r.body, expected);
}

TEST_F(RawAndMultipart, AThreeSegmentScanIsByteExactWithTheLocale)
{
    // The three files share the name "segments". They must stay separate parts in list order, and
    // the plain fields get no Content-Type line.
    const QList<Part> parts {
        Part::field(QStringLiteral("scanId"), QStringLiteral("s-1")),
        Part::field(QStringLiteral("groupId"), QStringLiteral("Grüße")),
        Part::file(QStringLiteral("segments"), QStringLiteral("segment-1.jpg"), QStringLiteral("image/jpeg"), "one"),
        Part::file(QStringLiteral("segments"), QStringLiteral("segment-2.jpg"), QStringLiteral("image/jpeg"), "two"),
        Part::file(QStringLiteral("segments"), QStringLiteral("segment-3.jpg"), QStringLiteral("image/jpeg"), "three"),
    };
    // The last argument asks for the X-Locale header; the photo upload passes false and must not
    // have it.
    run(client->upload<Json>(QStringLiteral("/receipt-scans"), parts, true));
    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& r = server.requests[0];
    EXPECT_EQ(r.header("X-Locale"), QLocale().name().toUtf8());
    const QByteArray b = boundaryOf(r);
    QByteArray expected;
    expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"scanId\"\r\n\r\ns-1\r\n";
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, so "\x9fe" would be read as one escape. The bytes are the UTF-8 form of "Grüße".
    expected += "--" + b
        + "\r\nContent-Disposition: form-data; name=\"groupId\"\r\n\r\nGr\xc3\xbc\xc3\x9f"
          "e\r\n";
    for (const char* n : { "1", "2", "3" }) {
        const QByteArray data = QByteArray(n) == "1" ? "one" : QByteArray(n) == "2" ? "two" : "three";
        expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"segments\"; filename=\"segment-" + n
            + ".jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + data + "\r\n";
    }
    expected += "--" + b + "--\r\n";
    EXPECT_EQ(r.body, expected);
    // With no parts, only the closing delimiter remains.
    EXPECT_EQ(APIClient::multipartBody({}, "B"), "--B--\r\n");
}

TEST_F(RawAndMultipart, ARetriedUploadUsesANewBoundary)
{
    int calls = 0;
    // The first upload gets a 401 and the next one succeeds, so the client has to repeat it with a
    // new token, seen below as "access-2".
    onApi = [&calls](const RecordedRequest&) { return ++calls == 1 ? json(401, "") : json(200, kAttachmentReply); };
    const auto outcome = run(client->upload<AttachmentDTO>(QStringLiteral("/groups/g/transactions/e/attachments"),
        QByteArray("jpeg"), QStringLiteral("image.jpg"), QStringLiteral("image/jpeg")));
    ASSERT_TRUE(outcome.value);
    const auto sent = apiRequests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer access-2");
    const QByteArray first = boundaryOf(sent[0]);
    const QByteArray second = boundaryOf(sent[1]);
    EXPECT_NE(first, second);
    // Each body must open with the boundary from its own header. A retry that renewed only one of
    // the two could not be read by the server.
    EXPECT_TRUE(sent[0].body.startsWith(QByteArray("--" + first + "\r\n")));
    EXPECT_TRUE(sent[1].body.startsWith(QByteArray("--" + second + "\r\n")));
}

TEST_F(RawAndMultipart, AnUploadReplyThatDoesNotReadIsTheReadersErrorUnlogged)
{
    // The reply is valid JSON with status 200 but has no "url", which kAttachmentReply does have.
    // The failure therefore comes from reading the reply, and it reaches the caller as a
    // DecodeError, not wrapped in an APIError.
    onApi = [](const RecordedRequest&) { return json(200, R"({"id":"att-1"})"); };
    const auto outcome = run(client->upload<AttachmentDTO>(QStringLiteral("/groups/g/transactions/e/attachments"),
        QByteArray("jpeg"), QStringLiteral("image.jpg"), QStringLiteral("image/jpeg")));
    EXPECT_TRUE(outcome.errorAs<DecodeError>());
    EXPECT_FALSE(outcome.errorAs<APIError>());
}
