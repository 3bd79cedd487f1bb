/*
 * Runs a hints store against canned HTTP routes and checks the card it picks, the line it logs and
 * the requests it sends. The fixture installs a process-wide Qt message handler that copies
 * "hints" messages into one static list, and answers the three card reports with 204. A test sets
 * the GET route first and then loads, because the store fetches the list during load. Reports sent
 * by user actions return nothing to await, so those tests poll the service's request counts.
 */
#include "core/hints/HintsStore.h"
#include "support/SignedInService.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using test::awaitVoid;
using test::waitUntil;

namespace {

// The list is static because a Qt message handler is a plain function pointer and cannot carry the
// fixture with it.
QStringList& logLines()
{
    static QStringList lines;
    return lines;
}

void captureHints(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category may be null, so it is tested first. Wrapping it in a QByteArray compares the
    // text and not the pointers.
    if (context.category && QByteArray(context.category) == "hints")
        logLines().append(message);
}

class HintsStoreTest : public ::testing::Test {
protected:
    HintsStoreTest()
    {
        // The static list outlives each fixture, so lines from an earlier test must go first.
        logLines().clear();
        // The handler is global to the process. The one it replaces is kept so that the destructor
        // can put it back.
        previous = qInstallMessageHandler(captureHints);
        service.routes["POST /users/me/hints/insights/seen"] = json(204, "");
        service.routes["POST /users/me/hints/insights/expanded"] = json(204, "");
        service.routes["POST /users/me/hints/insights/dismiss"] = json(204, "");
    }
    ~HintsStoreTest() override { qInstallMessageHandler(previous); }

    void offer(const QByteArray& body) { service.routes["GET /users/me/hints"] = json(200, body); }
    int sent(const QByteArray& key) const { return service.count(key); }

    QtMessageHandler previous = nullptr;
    // Declared before the store, so the service is set up when the store takes the shared client
    // and is destroyed after it.
    SignedInService service;
    HintsStore store { APIClient::shared() };
};

} // namespace

TEST_F(HintsStoreTest, LoadTable)
{
    struct Case {
        const char* name;
        bool preference;
        std::optional<QByteArray> response; ///< none: the request fails
        std::optional<QString> card;
        QString line;
        int requests;
    };
    // In the tie case quick-add has the highest priority, 9, but is not a known card. That leaves
    // two at 5, and insights wins because it is listed first. In the last case calendar counts as
    // 0 and beats limits at -1, while "Insights" is dropped because ids are case-sensitive.
    const Case cases[] = {
        { "preference off", false, QByteArray(R"({"showHints":true,"hints":[{"id":"insights"}]})"), std::nullopt,
            "no card: showHints preference is off", 0 },
        { "request fails", true, std::nullopt, std::nullopt, "no card: /users/me/hints failed", 1 },
        { "server off", true, QByteArray(R"({"showHints":false,"hints":[{"id":"insights","priority":5}]})"),
            std::nullopt, "no card: server showHints=false", 1 },
        { "missing key reads as off", true, QByteArray(R"({"hints":[{"id":"insights"}]})"), std::nullopt,
            "no card: server showHints=false", 1 },
        { "empty list", true, QByteArray(R"({"showHints":true,"hints":[]})"), std::nullopt,
            "server eligible: [] → renderable: 0", 1 },
        { "ties keep the service's order, unknown ids skipped", true,
            QByteArray(
                R"({"showHints":true,"hints":[{"id":"insights","priority":5},{"id":"quick-add","priority":9},{"id":"calendar","priority":5}]})"),
            QStringLiteral("insights"), "server eligible: [insights,quick-add,calendar] → renderable: 2", 1 },
        { "missing priority is 0, negatives below it", true,
            QByteArray(
                R"({"showHints":true,"hints":[{"id":"limits","priority":-1},{"id":"calendar"},{"id":"Insights","priority":4}]})"),
            QStringLiteral("calendar"), "server eligible: [limits,calendar,Insights] → renderable: 2", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines().clear();
        if (c.response)
            offer(*c.response);
        else
            service.routes["GET /users/me/hints"] = json(500, R"({"error":"x","message":"down"})");
        // The service keeps counting across cases, so each case compares with the count before its
        // own load.
        const int before = sent("GET /users/me/hints");
        // Each case needs a new store, because one that has loaded does not fetch again.
        HintsStore fresh(APIClient::shared());
        awaitVoid(fresh.load(c.preference));
        EXPECT_EQ(sent("GET /users/me/hints") - before, c.requests);
        EXPECT_EQ(fresh.card() ? std::optional<QString>(fresh.card()->id) : std::nullopt, c.card);
        // Comparing the whole list also proves that a load logs exactly one line.
        EXPECT_EQ(logLines(), QStringList { c.line });
    }
}

TEST_F(HintsStoreTest, ShowsOneCardPerStoreAndReportsSeen)
{
    offer(R"({"showHints":true,"hints":[{"id":"insights","priority":5}]})");
    awaitVoid(store.load(true));
    ASSERT_TRUE(store.card());
    EXPECT_EQ(store.card()->headline, "Your money has patterns");
    EXPECT_EQ(store.card()->destination, "charts");
    // Checked without polling: the seen report has gone out by the time the load finishes.
    EXPECT_EQ(sent("POST /users/me/hints/insights/seen"), 1);

    // Neither a load with the preference off nor a further one asks the service again, so the
    // count stays at 1.
    awaitVoid(store.load(false));
    awaitVoid(store.load(true));
    EXPECT_EQ(sent("GET /users/me/hints"), 1);

    store.dismiss();
    EXPECT_FALSE(store.card());
    EXPECT_TRUE(waitUntil([&] { return sent("POST /users/me/hints/insights/dismiss") == 1; }));
    // The route still offers insights, yet a dismissed card must not return within the same store.
    awaitVoid(store.load(true));
    EXPECT_FALSE(store.card());
    EXPECT_EQ(sent("GET /users/me/hints"), 1);
}

TEST_F(HintsStoreTest, ExpandedIsReportedOnce)
{
    offer(R"({"showHints":true,"hints":[{"id":"insights"}]})");
    awaitVoid(store.load(true));
    store.expand();
    store.expand();
    EXPECT_TRUE(store.expanded());
    EXPECT_TRUE(waitUntil([&] { return sent("POST /users/me/hints/insights/expanded") == 1; }));
    store.takeCTA();
    EXPECT_FALSE(store.card());
    // Taking the action removes the card and reports a dismissal, but leaves the expanded flag as
    // it was.
    EXPECT_TRUE(store.expanded());
    EXPECT_TRUE(waitUntil([&] { return sent("POST /users/me/hints/insights/dismiss") == 1; }));
    // Counted last, after the dismissal has arrived, so that a second expanded report would have
    // had time to show up.
    EXPECT_EQ(sent("POST /users/me/hints/insights/expanded"), 1);
}

TEST_F(HintsStoreTest, WithoutACardActionsSendNothing)
{
    store.expand();
    EXPECT_TRUE(store.expanded());
    store.dismiss();
    store.takeCTA();
    // The predicate never holds, so this only gives a stray request time to arrive before the keys
    // are checked.
    waitUntil([] { return false; }, 150);
    for (const QByteArray& key : service.sent())
        EXPECT_FALSE(key.contains("/hints")) << key.toStdString();
}

TEST_F(HintsStoreTest, FailedSeenLeavesTheCard)
{
    // Replaces the 204 set by the fixture. It must come before the load, which is what sends the
    // seen report.
    service.routes["POST /users/me/hints/insights/seen"] = json(500, R"({"error":"x","message":"down"})");
    offer(R"({"showHints":true,"hints":[{"id":"insights"}]})");
    awaitVoid(store.load(true));
    EXPECT_TRUE(store.card());
}

TEST_F(HintsStoreTest, RegistryHoldsTheNineCards)
{
    const auto& registry = HintsStore::registry();
    EXPECT_EQ(registry.size(), 9);
    // This card opens the settings, so its destination is empty.
    EXPECT_TRUE(registry.value("predictions").opensSettings);
    EXPECT_TRUE(registry.value("predictions").destination.isEmpty());
    EXPECT_EQ(registry.value("share_wallet").destination, "groups");
    EXPECT_EQ(registry.value("limits").destination, "limits");
    EXPECT_EQ(registry.value("tap_convert").cta, "Got it");
}
