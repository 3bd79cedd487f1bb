/*
 * Checks what the client's endpoint methods put on the wire and how they read the reply. A table
 * holds one row per call, with a canned reply and the expected method, target and body, and a
 * single loop runs the rows against the loopback server. Calls with more to prove, such as
 * multipart uploads, flattened events, the retry after a 401 and ids refused before sending, have
 * tests of their own. Within a test the client and the request log are shared, so the log is
 * cleared wherever a later check counts from zero.
 */
#include "ApiTestSupport.h"

using namespace pennafor;
using namespace pennafor::testing;

namespace {

using Call = std::function<QCoro::Task<>(APIClient&)>;

// Runs an endpoint method and drops its value: the table checks the wire.
template <class T>
Call calling(std::function<QCoro::Task<T>(APIClient&)> method)
{
    // A coroutine lambda reads its captures through the closure object, not from its own frame, so
    // the Call has to stay alive while its task runs. In the loops below it sits in a vector that
    // outlives each run.
    return [method](APIClient& client) -> QCoro::Task<> { co_await method(client); };
}

// The counterpart of calling for methods without a value. There is nothing to drop, so the
// function passes through unchanged and the rows keep one form.
Call callingVoid(std::function<QCoro::Task<>(APIClient&)> method)
{
    return method;
}

struct EndpointCase {
    const char* name;
    Call call;
    QByteArray reply; ///< a body the member's response reads
    QByteArray method;
    // The request target as it was sent, still percent-encoded and with its query.
    QByteArray target;
    std::optional<QByteArray> body; ///< absent: no body and no Content-Type
};

const QByteArray kMember
    = R"([{"id":"m1","userId":"u1","groupId":"g1","role":"admin","addedOn":"2026-01-01","user":{"id":"u1"}}])";
// Used by the event row and by the flattening test. The user entry has to keep exactly this
// spelling, because that test cuts it out with a text replace; if the text no longer matched,
// nothing would be removed and the event would decode without the expected error.
const QByteArray kFullEvent = R"({"id":"e1","user":{"id":"u1"},"group":{"id":"g1"},"transactionAccount":{"id":"a1"},
    "forDate":"2026-11-30","createdOn":"2026-11-30T10:00:00Z","subject":"Tea","amount":-3.5,"notes":"",
    "tags":[{"id":"t1","name":"Food"},{"id":"t2","name":"Out","color":"red"}],"isHidden":false})";
const QByteArray kGroup = R"({"id":"g9","name":"Home","createdOn":"2026-01-01"})";

// Bodies are compared byte for byte, so the key order in these literals is the order the client
// has to write. An optional field that is absent has to be left out, not sent as null.
std::vector<EndpointCase> endpointTable()
{
    using C = APIClient;
    // Some rows differ only in the text of an argument, to pin the encoding. The subject "Tea &
    // cake" has to arrive as Tea%20%26%20cake, since a bare & would start another query parameter,
    // and an empty subject still sends "subject=". An id such as "e1/../../users/me" has to stay
    // one path segment, with its slashes sent as %2F, or the delete would reach another resource.
    return {
        { "members", calling<QList<GroupUserDTO>>([](C& c) { return c.members("g1"); }), kMember, "GET",
            "/groups/g1/users", std::nullopt },
        { "accounts", calling<QList<TransactionAccountDTO>>([](C& c) { return c.accounts("g1"); }), R"([{"id":"a1"}])",
            "GET", "/groups/g1/transactionAccounts", std::nullopt },
        { "event", calling<EventDTO>([](C& c) { return c.event("e1"); }), kFullEvent, "GET", "/transactions/e1",
            std::nullopt },
        { "deleteEvent", callingVoid([](C& c) { return c.deleteEvent("e1"); }), "", "DELETE", "/transactions/e1",
            std::nullopt },
        { "subjectSuggestions", calling<QList<SubjectSuggestionDTO>>([](C& c) { return c.subjectSuggestions("g1"); }),
            "[{}]", "GET", "/groups/g1/subjectSuggestions", std::nullopt },
        { "tagFlavours", calling<QList<TagFlavourDTO>>([](C& c) { return c.tagFlavours("g1", "Tea & cake"); }), "[]",
            "GET", "/groups/g1/tagFlavours?subject=Tea%20%26%20cake", std::nullopt },
        { "tagFlavours empty", calling<QList<TagFlavourDTO>>([](C& c) { return c.tagFlavours("g1", ""); }), "[]", "GET",
            "/groups/g1/tagFlavours?subject=", std::nullopt },
        { "todaysPredictions", calling<TodayPredictionsResponseDTO>([](C& c) { return c.todaysPredictions("g1"); }),
            R"({"eligibility":{"eligible":true}})", "GET", "/groups/g1/transactions/predictions/today", std::nullopt },
        { "deleteAttachment", callingVoid([](C& c) { return c.deleteAttachment("g1", "e1", "p1"); }), "", "DELETE",
            "/groups/g1/transactions/e1/attachments/p1", std::nullopt },
        { "deleteTagPreCheck", calling<DeleteTagPreCheckResponse>([](C& c) { return c.deleteTagPreCheck("g1", "t1"); }),
            R"({"hasOrphanedEvents":false})", "GET", "/groups/g1/tags/t1/deletePreCheck", std::nullopt },
        { "setAccountArchived", callingVoid([](C& c) { return c.setAccountArchived("g1", "a1", false); }), "", "PUT",
            "/groups/g1/transactionAccounts/a1/archive", R"({"id":"a1","groupId":"g1","archived":false})" },
        { "deleteAccountPreCheck",
            calling<DeleteAccountPreCheckResponse>([](C& c) { return c.deleteAccountPreCheck("g1", "a1"); }),
            R"({"hasEvents":false})", "GET", "/groups/g1/transactionAccounts/a1/deletePreCheck", std::nullopt },
        { "createAccount", calling<QString>([](C& c) {
             // The currency is set, so currencyId appears in the expected body. The reply is a
             // bare JSON string, not an object, and has to read as a QString.
             return c.createAccount("g1", SaveAccountRequest { "a9", "g1", QStringLiteral("c1"), "Jar", "" });
         }),
            R"("a9")", "POST", "/groups/g1/transactionAccounts",
            R"({"id":"a9","groupId":"g1","currencyId":"c1","name":"Jar","description":""})" },
        { "updateAccount", callingVoid([](C& c) {
             // Without a currency the currencyId key is missing from the expected body. The id
             // travels in the body alone, as the target of an update ends at the collection.
             return c.updateAccount("g1", SaveAccountRequest { "a9", "g1", std::nullopt, "Jar", "x" });
         }),
            "", "PUT", "/groups/g1/transactionAccounts",
            R"({"id":"a9","groupId":"g1","name":"Jar","description":"x"})" },
        { "deleteAccount encoded", callingVoid([](C& c) {
             // The ids hold a slash and a space. The path has to carry them as g%2F1 and a%201,
             // while the JSON body keeps the raw text.
             return c.deleteAccount("g/1", "a 1", DeleteAccountRequest { "a 1", "g/1", "move", QStringLiteral("a2") });
         }),
            "", "DELETE", "/groups/g%2F1/transactionAccounts/a%201",
            R"({"id":"a 1","groupId":"g/1","eventStrategy":"move","moveToAccountId":"a2"})" },
        { "createTag", calling<QString>([](C& c) {
             // The kind is written as lower-case text, here "shop", and an icon that is set
             // appears between the name and isPriorityIcon.
             return c.createTag(
                 "g1", SaveTagRequest { "t9", "g1", "Fuel", QStringLiteral("fuel"), true, TagKind::Shop });
         }),
            R"("t9")", "POST", "/groups/g1/tags",
            R"({"id":"t9","groupId":"g1","name":"Fuel","icon":"fuel","isPriorityIcon":true,"kind":"shop"})" },
        { "updateTag", callingVoid([](C& c) {
             // A false flag is still written, unlike the missing icon, whose key disappears.
             return c.updateTag("g1", SaveTagRequest { "t9", "g1", "Fuel", std::nullopt, false, TagKind::Category });
         }),
            "", "PUT", "/groups/g1/tags",
            R"({"id":"t9","groupId":"g1","name":"Fuel","isPriorityIcon":false,"kind":"category"})" },
        { "deleteTag encoded", callingVoid([](C& c) {
             // An unescaped ? would end the path and start a query, so t?9 has to become t%3F9 in
             // the target. The nullopt at the end leaves no further key in the body.
             return c.deleteTag("g1", "t?9", DeleteTagRequest { "t?9", "g1", "delete", std::nullopt });
         }),
            "", "DELETE", "/groups/g1/tags/t%3F9", R"({"id":"t?9","groupId":"g1","orphanStrategy":"delete"})" },
        { "limits", calling<QList<LimitDTO>>([](C& c) { return c.limits("g1"); }), "[]", "GET", "/groups/g1/limits",
            std::nullopt },
        { "deleteLimit", callingVoid([](C& c) { return c.deleteLimit("g1", "l1"); }), "", "DELETE",
            "/groups/g1/limits/l1", std::nullopt },
        { "notificationsPaged", calling<QList<NotificationDTO>>([](C& c) { return c.notificationsPaged(0, 30); }), "[]",
            "GET", "/notifications/paged?pageIndex=0&pageSize=30", std::nullopt },
        { "dismissNotification", callingVoid([](C& c) { return c.dismissNotification("a1"); }), "", "POST",
            "/notifications/a1/dismiss", "{}" },
        { "markNotificationsSeen", callingVoid([](C& c) { return c.markNotificationsSeen("a1"); }), "", "PATCH",
            "/notifications/a1/markSeen", std::nullopt },
        { "inviteUser",
            calling<InvitationDTO>([](C& c) { return c.inviteUser("g1", "sam@example.com", "contributor"); }),
            R"({"id":"i1"})", "POST", "/groups/g1/invitations", R"({"email":"sam@example.com","role":"contributor"})" },
        { "groupInvitations", calling<QList<InvitationDTO>>([](C& c) { return c.groupInvitations("g1"); }), "[]", "GET",
            "/groups/g1/invitations", std::nullopt },
        { "cancelInvitation", callingVoid([](C& c) { return c.cancelInvitation("g1", "i1"); }), "", "DELETE",
            "/groups/g1/invitations/i1", std::nullopt },
        { "respondToInvitation", callingVoid([](C& c) { return c.respondToInvitation("42", false, true); }), "", "POST",
            "/invitations/42/respond", R"({"accept":false,"block":true})" },
        { "removeMember", callingVoid([](C& c) { return c.removeMember("g1", "u1"); }), "", "DELETE",
            "/groups/g1/users/u1", std::nullopt },
        { "leaveGroup", callingVoid([](C& c) { return c.leaveGroup("g1"); }), "", "POST", "/groups/g1/leave", "{}" },
        { "changeRole", callingVoid([](C& c) { return c.changeRole("g1", "u1", "observer"); }), "", "PUT",
            "/groups/g1/users/u1/role", R"({"role":"observer"})" },
        { "createGroup", calling<GroupDTO>([](C& c) { return c.createGroup("Home"); }), kGroup, "POST", "/groups",
            R"({"name":"Home"})" },
        { "renameGroup", calling<GroupDTO>([](C& c) { return c.renameGroup("g9", "Flat"); }), kGroup, "PUT",
            "/groups/g9", R"({"name":"Flat"})" },
        { "preferences", calling<UserPreferencesDTO>([](C& c) { return c.preferences("u1"); }), "{}", "GET",
            "/users/u1/preferences", std::nullopt },
        { "markHint", callingVoid([](C& c) { return c.markHint("events intro", "seen"); }), "", "POST",
            "/users/me/hints/events%20intro/seen", "{}" },
        { "markHint slash", callingVoid([](C& c) { return c.markHint("a/b", "expanded"); }), "", "POST",
            "/users/me/hints/a%2Fb/expanded", "{}" },
        { "completeSetupCurrency", callingVoid([](C& c) { return c.completeSetupCurrency("EUR"); }), "", "POST",
            "/users/me/initial-setup/currency", R"({"currencyCode":"EUR"})" },
        { "submitSupportInquiry",
            callingVoid([](C& c) { return c.submitSupportInquiry("Sam", "sam@example.com", "It \"broke\""); }), "",
            "POST", "/support/inquiry", R"({"name":"Sam","email":"sam@example.com","description":"It \"broke\""})" },
        { "discardReceiptScan", callingVoid([](C& c) { return c.discardReceiptScan("s1"); }), "", "DELETE",
            "/receipt-scans/s1", std::nullopt },
        { "id with slash", callingVoid([](C& c) { return c.deleteEvent("e1/../../users/me"); }), "", "DELETE",
            "/transactions/e1%2F..%2F..%2Fusers%2Fme", std::nullopt },
        { "id with query", calling<QList<LimitDTO>>([](C& c) { return c.limits("g1?x=1#f"); }), "[]", "GET",
            "/groups/g1%3Fx%3D1%23f/limits", std::nullopt },
    };
}

using Endpoints = ApiTest;

} // namespace

TEST_F(Endpoints, EachMemberSendsItsMethodPathAndBodyAndReadsItsReply)
{
    // Set once for all rows, so that the loop can show which requests carry it: those with a
    // method other than GET.
    client->setSignalrConnectionID(QStringLiteral("conn-1"));
    for (const auto& c : endpointTable()) {
        SCOPED_TRACE(c.name);
        // Makes the count and requests[0] below belong to this row alone.
        server.requests.clear();
        // The status follows the row: 200 for a GET, 204 for another method with an empty reply,
        // and 200 again when there is a reply to read. So createTag gets 200 with "t9" and
        // updateTag gets 204. The handler refers to the row itself, which holds because run
        // finishes the call within the same iteration.
        onApi = [&c](const RecordedRequest&) { return json(c.method == "GET" ? 200 : 204, c.reply); };
        if (c.method != "GET" && !c.reply.isEmpty())
            onApi = [&c](const RecordedRequest&) { return json(200, c.reply); };
        const auto outcome = run(c.call(*client));
        EXPECT_FALSE(outcome.error);
        // Stops before requests[0] is read if nothing was sent. Token requests land in the same
        // list, so a count of one also shows that the live token caused no refresh.
        ASSERT_EQ(server.requests.size(), 1);
        const RecordedRequest& r = server.requests[0];
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.has("X-Signalr-Connection-Id"), c.method != "GET");
        if (c.body) {
            EXPECT_EQ(r.header("Content-Type"), "application/json");
            EXPECT_EQ(r.body, *c.body);
        } else {
            // A call without a body must not announce a type either. markNotificationsSeen is such
            // a PATCH, while leaveGroup takes the branch above, because it sends an empty object.
            EXPECT_FALSE(r.has("Content-Type"));
            EXPECT_TRUE(r.body.isEmpty());
        }
    }
}

TEST_F(Endpoints, AnEmptyIdFailsBeforeSending)
{
    // The empty id is tried in different places of the path: as the group, in the middle and at
    // the end. Sent as it is, an empty event id would turn /transactions/e1 into /transactions/,
    // which is another address.
    const std::vector<Call> calls {
        callingVoid([](APIClient& c) { return c.deleteEvent(""); }),
        calling<QList<LimitDTO>>([](APIClient& c) { return c.limits(""); }),
        callingVoid([](APIClient& c) { return c.deleteAttachment("g1", "e1", ""); }),
        callingVoid([](APIClient& c) { return c.deleteTag("g1", "", DeleteTagRequest {}); }),
        callingVoid([](APIClient& c) { return c.deleteAccount("g1", "", DeleteAccountRequest {}); }),
        calling<QString>([](APIClient& c) { return c.createTag("", SaveTagRequest {}); }),
        calling<GroupDTO>([](APIClient& c) { return c.renameGroup("", "x"); }),
        calling<AttachmentDTO>([](APIClient& c) { return c.uploadAttachment("g1", "", "jpeg"); }),
    };
    for (const auto& call : calls) {
        const auto error = run(call(*client)).errorAs<APIError>();
        ASSERT_TRUE(error);
        // Status 0 stands for a failure without an HTTP reply, and the code badURL tells it from a
        // transport error, whose code is a number.
        EXPECT_EQ(error->status(), 0);
        EXPECT_EQ(error->code(), QStringLiteral("badURL"));
    }
    // Looks at the full list and not at apiRequests, so a token request would fail the test as
    // well.
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(Endpoints, EventIsFlattenedAndAMissingReferenceIsADecodeError)
{
    onApi = [](const RecordedRequest&) { return json(200, kFullEvent); };
    const auto event = run(client->event("e1"));
    ASSERT_TRUE(event.value);
    // Nested objects come back as plain ids: {"id":"a1"} under transactionAccount becomes
    // transactionAccountId "a1", and the two tags become "t1" and "t2" in their order, without
    // name or colour.
    EXPECT_EQ(event.value->userId, QStringLiteral("u1"));
    EXPECT_EQ(event.value->transactionAccountId, QStringLiteral("a1"));
    EXPECT_EQ(event.value->tags, (QStringList { "t1", "t2" }));
    // The body has no such key, and that reads as an empty optional and not as an error.
    EXPECT_FALSE(event.value->transferFromAccountId);

    // Works on a copy because kFullEvent is shared and constant.
    QByteArray withoutUser = kFullEvent;
    withoutUser.replace(R"("user":{"id":"u1"},)", "");
    onApi = [&withoutUser](const RecordedRequest&) { return json(200, withoutUser); };
    const auto error = run(client->event("e1")).errorAs<APIError>();
    ASSERT_TRUE(error);
    // The reply had status 200, so only the code shows that the body was at fault.
    EXPECT_EQ(error->code(), QStringLiteral("decode"));
}

TEST_F(Endpoints, UploadAttachmentIsOneJpegFilePartWithoutLocale)
{
    onApi = [](const RecordedRequest&) { return json(201, R"({"id":"p1","url":"/attachments/p1.jpg"})"); };
    const auto attachment = run(client->uploadAttachment("g1", "e1", "not really a jpeg"));
    ASSERT_TRUE(attachment.value);
    EXPECT_EQ(attachment.value->url, QStringLiteral("/attachments/p1.jpg"));
    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& r = server.requests[0];
    EXPECT_EQ(r.target, "/groups/g1/transactions/e1/attachments");
    // The locale header is left out here, whereas the receipt scan below has to send it.
    EXPECT_FALSE(r.has("X-Locale"));
    // Matches a fragment so that the boundary need not be known. The blank line between the part's
    // headers and its data is included, since without it the image bytes would be taken for
    // headers.
    EXPECT_TRUE(r.body.contains("name=\"file\"; filename=\"image.jpg\"\r\nContent-Type: image/jpeg\r\n\r\nnot really"));
}

TEST_F(Endpoints, ReceiptScanBatchReadAndDeleteShareThePathWithAndWithoutBody)
{
    // Both calls use the same path, so the method alone decides which of the two reply shapes is
    // returned.
    onApi = [](const RecordedRequest& r) {
        return json(200,
            r.method == "GET" ? R"({"scanId":"s1","groupId":"g1","events":[]})"
                              : R"({"scanId":"s1","deletedEventIds":["e1","e2"]})");
    };
    client->setSignalrConnectionID(QStringLiteral("conn-1"));
    const auto batch = run(client->receiptScanBatch("s1"));
    ASSERT_TRUE(batch.value);
    EXPECT_EQ(batch.value->groupId, QStringLiteral("g1"));
    const auto deleted = run(client->deleteReceiptScanBatch("s1"));
    ASSERT_TRUE(deleted.value);
    EXPECT_EQ(deleted.value->deletedEventIds, (QStringList { "e1", "e2" }));

    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[1].method, "DELETE");
    for (const auto& r : server.requests) {
        EXPECT_EQ(r.target, "/receipt-scans/s1/events");
        EXPECT_FALSE(r.has("Content-Type"));
        // A DELETE can carry a body in this client, as deleteTag does, so its absence is checked
        // here for both methods.
        EXPECT_TRUE(r.body.isEmpty());
    }
    EXPECT_TRUE(server.requests[1].has("X-Signalr-Connection-Id"));
}

TEST_F(Endpoints, ScanReceiptFramesItsFieldsAndSegmentsWithTheLocale)
{
    onApi = [](const RecordedRequest&) { return json(200, R"({"scanId":"s1","outcome":"ok"})"); };
    const auto result = run(client->scanReceipt("s1", "g1", { "one", "two", "three" }));
    ASSERT_TRUE(result.value);
    EXPECT_EQ(result.value->outcome, QStringLiteral("ok"));
    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& r = server.requests[0];
    EXPECT_EQ(r.target, "/receipt-scans");
    EXPECT_TRUE(r.has("X-Locale"));
    // With the header missing, the boundary below would come out empty and the body comparison
    // would fail without reading out of range.
    const QByteArray type = r.header("Content-Type").value_or(QByteArray());
    // The client picks the boundary, so it is read back from the header; 9 is the length of
    // "boundary=". All text after it is taken, which requires the boundary to be the last
    // parameter and unquoted.
    const QByteArray b = type.mid(type.indexOf("boundary=") + 9);
    // The whole body is rebuilt, so the order of the parts counts too: scanId, groupId, then the
    // segments. Each part opens with two hyphens and the boundary, and a blank line divides its
    // headers from its data.
    QByteArray expected = "--" + b + "\r\nContent-Disposition: form-data; name=\"scanId\"\r\n\r\ns1\r\n";
    expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"groupId\"\r\n\r\ng1\r\n";
    const QByteArray data[] = { "one", "two", "three" };
    for (int i = 0; i < 3; ++i) {
        // File names count from 1, so index 0 becomes segment-1.jpg. The part name "segments" is
        // the same for each file, and only the file name tells them apart.
        expected += "--" + b + "\r\nContent-Disposition: form-data; name=\"segments\"; filename=\"segment-"
            + QByteArray::number(i + 1) + ".jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + data[i] + "\r\n";
    }
    // Two more hyphens after the boundary mark the end of the multipart body.
    expected += "--" + b + "--\r\n";
    EXPECT_EQ(r.body, expected);

    server.requests.clear();
    // With no segments the request still goes out, and the part is left out instead of being sent
    // empty.
    run(client->scanReceipt("s2", "g1", {}));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(server.requests[0].body.contains("segments"));
}

TEST_F(Endpoints, ScanReceiptTwice401MakesTwoAttemptsAndOneRefresh)
{
    // Each attempt is refused. The first 401 leads to a token request, which the default onToken
    // grants, and the second 401 ends the call. That makes two API requests and one refresh; a
    // client that refreshed after each 401 would never finish here.
    onApi = [](const RecordedRequest&) { return json(401, R"({"message":"No"})"); };
    const auto error = run(client->scanReceipt("s1", "g1", { "one" })).errorAs<APIError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 401);
    EXPECT_EQ(apiRequests().size(), 2);
    EXPECT_EQ(server.to(kTokenPath).size(), 1);
}

TEST_F(Endpoints, ASupportInquiryRateLimitIsStatus429)
{
    onApi = [](const RecordedRequest&) { return json(429, R"({"message":"Too many requests"})"); };
    const auto error = run(client->submitSupportInquiry("Sam", "s@example.com", "Help")).errorAs<APIError>();
    ASSERT_TRUE(error);
    // The status reaches the caller unchanged, which lets it tell a rate limit from other
    // refusals.
    EXPECT_EQ(error->status(), 429);
}
