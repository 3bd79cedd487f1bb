// The code exchange against replies that break after their headers or carry
// hostile content: each fails the sign-in, and no message quotes the body.

#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "support/AwaitTask.h"
#include "support/FakeWebAuth.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::CannedReply;
using pennafor::testing::FakeWebAuth;
using pennafor::testing::LoopbackServer;
using pennafor::testing::RecordedRequest;
using Step = AuthFailure::Step;
using Ending = CannedReply::Ending;

namespace {

// Complete and well formed, so a reply built on it can fail only through the way its transfer
// ends. The word SECRET inside the token is what the message check in the test searches for.
const QByteArray kTokenBody
    = R"({"access_token":"acc-SECRET-1","refresh_token":"ref","token_type":"Bearer","expires_in":300})";

struct ReplyCase {
    const char* name;
    CannedReply reply;
    Step step;
};

// Status, type and body are those of a good reply; the ending alone differs. The first 30 bytes of
// the body are 17 up to the token's opening quote, 12 of token and the closing quote, so they hold
// the whole access token while the JSON object stays open.
CannedReply broken(Ending ending, qsizetype sent)
{
    CannedReply reply { 200, kTokenBody, "application/json", {} };
    reply.ending = ending;
    reply.sentBodyBytes = sent;
    return reply;
}

// Status 200 keeps the HTTP status out of it: a failure has to come from the body or the headers.
CannedReply withBody(QByteArray body, QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    return CannedReply { 200, std::move(body), "application/json", std::move(headers) };
}

} // namespace

TEST(AuthHostileReply, EachFailsTheSignInWithoutQuotingTheBody)
{
    // Step::Request goes with bytes that could not be received or unpacked, Step::Parse with a
    // body that arrived but gives no usable token. The gzip row has a valid ten-byte header, then
    // 0xff bytes that name a reserved deflate block type. In the raw strings \r and \n are JSON
    // escapes, so the line breaks appear only after decoding. 1e400 is beyond the largest double,
    // about 1.8e308.
    const ReplyCase cases[] = {
        { "reset mid-body", broken(Ending::ResetMidBody, 30), Step::Request },
        { "bad gzip",
            withBody(QByteArray::fromHex("1f8b0800000000000003") + QByteArray(64, '\xff'),
                { { "Content-Encoding", "gzip" } }),
            Step::Request },
        { "cut inside the token (complete transfer)", withBody(R"({"access_token":"acc-SECRET-1)"), Step::Parse },
        { "number overflow", withBody(R"({"access_token":"a","token_type":"Bearer","expires_in":1e400})"),
            Step::Parse },
        { "CR LF in the access token",
            withBody(R"({"access_token":"acc\r\nX-Injected: SECRET","token_type":"Bearer","expires_in":300})"),
            Step::Parse },
        { "LF in the refresh token",
            withBody(R"({"access_token":"a","refresh_token":"r\nSECRET","token_type":"Bearer","expires_in":300})"),
            Step::Parse },
    };
    LoopbackServer server;
    Config::overrideForTesting(std::nullopt, server.baseURL().resolved(QUrl(QStringLiteral("/realms/test"))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&c](const RecordedRequest&) { return c.reply; });
        FakeWebAuth browser;
        AuthService auth(&browser);
        auto task = auth.signIn();
        const QString state = browser.sentState();
        // The callback must carry the state sent to the browser, or the row would never reach its
        // reply.
        ASSERT_TRUE(auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=k&state=") + state)));
        std::optional<AuthFailure> failure;
        try {
            pennafor::test::awaitTask(task);
        } catch (const AuthFailure& error) {
            failure = error;
        }
        ASSERT_TRUE(failure) << "a broken or hostile reply signed the user in";
        EXPECT_EQ(failure->step(), c.step);
        EXPECT_FALSE(failure->message().contains(QStringLiteral("SECRET"))) << failure->message().toStdString();
        EXPECT_FALSE(failure->message().contains(QStringLiteral("1e400"))) << failure->message().toStdString();
    }
    // The override outlives this function, while the server it points at does not.
    Config::overrideForTesting(std::nullopt, std::nullopt);
}
