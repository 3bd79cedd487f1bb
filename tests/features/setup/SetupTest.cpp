/*
 * Tests the set-up screen a new user sees: first run, resuming a half-finished set-up, joining by
 * invitation and the closing examples page. The fixture runs a loopback service from a table of
 * handlers; open() restores a session, shows the view and clears the request log, so that a test
 * then counts only what its own actions cause. Tests press real buttons and compare three things:
 * the requests sent, the phase of the model and the error on the current page. Many replace a
 * handler between two presses to see that a repeated run picks up where the failed one stopped.
 * Loops over cases call TearDown, SetUp and open again for a new view.
 */
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "core/session/SessionTestSupport.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/TagKindPicker.h"
#include "features/Setup/CustomTagRow.h"
#include "features/Setup/FreshSetupPage.h"
#include "features/Setup/GettingStartedPage.h"
#include "features/Setup/InvitationsSection.h"
#include "features/Setup/ResumeSetupPage.h"
#include "features/Setup/SetupModel.h"
#include "features/Setup/SetupView.h"
#include "features/Setup/StarterTagToggle.h"
#include "features/Setup/StarterTags.h"
#include "support/CannedTokens.h"
#include "support/HostileText.h"
#include "support/ProminentControl.h"
#include "support/SmallControl.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace pennafor;
using pennafor::testing::CannedReply;
using pennafor::testing::LoopbackServer;
using pennafor::testing::NoBrowser;
using pennafor::testing::RecordedRequest;
using pennafor::testing::reply;
using pennafor::testing::waitUntil;

namespace {

using Handler = std::function<CannedReply(const RecordedRequest&)>;

// The reply is built once and copied for each request, so such a route gives the same answer
// however often it is asked.
Handler canned(int status, const QByteArray& body)
{
    return [r = reply(status, body)](const RecordedRequest&) { return r; };
}

/// A reply whose body breaks off: the service acted, the client never learns it.
Handler lostReply()
{
    // The status says 200, but after 3 bytes of the body the connection is reset. The client gets
    // a network failure although the service did its work.
    return [](const RecordedRequest&) {
        CannedReply r = reply(200, R"("some-id-that-never-arrives")");
        r.ending = CannedReply::Ending::ResetMidBody;
        r.sentBodyBytes = 3;
        return r;
    };
}

// Parsing throws on text that is not JSON, an empty body included, so a request without a proper
// body fails the test that reads it.
nlohmann::json body(const RecordedRequest& r)
{
    return nlohmann::json::parse(r.body.toStdString());
}

// Tests count on three entries here when they compare the size of the picker, and on CHF being
// among them when they choose it.
const QByteArray kCurrencies = R"([{"id":"c-eur","code":"EUR","description":"Euro"},)"
                               R"({"id":"c-usd","code":"USD","description":"US Dollar"},)"
                               R"({"id":"c-chf","code":"CHF","description":"Swiss Franc"}])";
// A bare object, as the reply to creating a group. Where a list of groups is due, it is wrapped in
// brackets.
const QByteArray kGroup = R"({"id":"g1","name":"My budget","createdOn":"2026-12-12T10:00:00Z"})";
const QByteArray kInvitation = R"([{"id":"inv1","groupId":"h1","groupName":"Household","status":"pending",)"
                               R"("role":"observer","invitedByUser":{"id":"u0","name":"Anna Weber","email":"a@x"}}])";

/// A signed-in user against a loopback service that records every request.
class SetupTest : public ::testing::Test {
protected:
    // Loops over cases call this again after TearDown. It replaces the routes, the client and the
    // session, but leaves `groups`, `groupTags` and `role` as the last round left them, so a case
    // that depends on one of these sets it after SetUp and before open().
    void SetUp() override
    {
        QSettings().clear();
        Keychain::setStore(&keychain);
        pennafor::testing::storeUnexpiredTokens();
        // Most entries are fixed replies. Those for groups, tags and members read a member of the
        // fixture at the moment of the request, so a test can change the data without replacing
        // the route.
        routes = {
            { "GET /users/me", canned(200, R"({"id":"u1","email":"dora@example.com","name":"Dora"})") },
            { "GET /groups/my", [this](const RecordedRequest&) { return reply(200, groups); } },
            { "GET /users/me/terms-accepted", canned(200, R"({"isAccepted":true})") },
            { "GET /users/me/initial-setup", canned(200, R"({"currencyCompleted":false,"tagsCompleted":false})") },
            { "GET /users/u1/preferences", canned(200, R"({"preferredCurrencies":[]})") },
            { "PUT /users/u1/preferences", canned(204, "") },
            { "GET /currencies", canned(200, kCurrencies) },
            { "GET /invitations/pending", canned(200, "[]") },
            { "POST /groups",
                [this](const RecordedRequest&) {
                    // From now on the list of groups holds the new one too. The run reads that
                    // list as its last step and has to find the group there.
                    groups = "[" + kGroup + "]";
                    return reply(200, kGroup);
                } },
            { "POST /groups/g1/transactionAccounts", canned(200, R"("a1")") },
            { "POST /groups/g1/tags", canned(200, R"("t1")") },
            { "POST /users/me/initial-setup/currency", canned(204, "") },
            { "POST /users/me/initial-setup/tags-complete", canned(204, "") },
            { "GET /groups/g1/transactionAccounts", canned(200, "[]") },
            { "GET /groups/g1/tags", [this](const RecordedRequest&) { return reply(200, groupTags); } },
            { "GET /groups/g1/users",
                [this](const RecordedRequest&) {
                    // The role is spliced into the text between two raw strings, so the value of
                    // the member ends up as the JSON string after "role".
                    return reply(200,
                        QByteArray(
                            R"([{"id":"m1","groupId":"g1","addedOn":"2026-12-12T10:00:00Z","userId":"u1","role":")")
                            + role + R"(","user":{"id":"u1","name":"Dora","email":"dora@example.com"}}])");
                } },
        };
        server.setHandler([this](const RecordedRequest& r) {
            // For a key without an entry value() gives an empty function, which must not be
            // called; such a request gets a 404.
            const auto handler = routes.value(r.method + ' ' + r.path());
            return handler ? handler(r) : reply(404, R"({"message":"No route"})");
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        auth = std::make_unique<AuthService>(&browser);
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
    }
    void TearDown() override
    {
        // The view was built on the session and the client, so it goes first, before they are
        // replaced by another SetUp or destroyed with the fixture.
        view.reset();
        Keychain::setStore(nullptr);
    }

    /// Signs in, shows the screen and waits for its start-up task.
    void open()
    {
        // The task is followed through a callback and a flag, so that the event loop keeps running
        // while the loopback server answers it.
        bool restored = false;
        auto restoring = session->restore();
        restoring.then([&] { restored = true; });
        ASSERT_TRUE(waitUntil([&] { return restored; }));
        view = std::make_unique<SetupView>(*session, *api);
        // The model first tells of a change when its start-up task has ended.
        bool started = false;
        // Connected before the view is shown, so the first signal cannot be missed.
        const QMetaObject::Connection startWatch
            = QObject::connect(model(), &SetupModel::changed, view.get(), [&started] { started = true; });
        view->resize(480, 660);
        view->show();
        // The active group's context (members last) lands too, so that none
        // of its requests is counted as the test's own.
        const bool ready = waitUntil([&] {
            // Without a group there are no members to wait for. With one, the members are the last
            // part of its context, so once they are there the earlier parts have been asked for as
            // well.
            return started && server.to("/invitations/pending").size() == 1
                && (session->groups().isEmpty() || !session->members().isEmpty());
        });
        // The slot writes to `started`, a local variable, so it must be gone before this helper
        // returns.
        QObject::disconnect(startWatch);
        ASSERT_TRUE(ready);
        QCoreApplication::processEvents();
        // What the restore and the start-up asked for is dropped here; sent(), count() and posts()
        // start from zero in the test.
        server.requests.clear();
    }
    /// An invitation to "Household" (h1) that is accepted: the answer makes
    /// the user a member, whose group context is empty.
    void routeAJoin()
    {
        // Has to be called before open(), since the screen reads the pending invitations as it
        // starts.
        routes["GET /invitations/pending"] = canned(200, kInvitation);
        // The capture reaches the fixture and no local variable, so the handler can outlive this
        // helper. It changes `groups`, and that change also survives a new SetUp.
        routes["POST /invitations/inv1/respond"] = [&](const RecordedRequest&) {
            groups = R"([{"id":"h1","name":"Household","createdOn":"2025-11-02T09:20:00Z"}])";
            return reply(204, "");
        };
        for (const char* path : { "/groups/h1/transactionAccounts", "/groups/h1/tags", "/groups/h1/users" })
            routes[QByteArray("GET ") + path] = canned(200, "[]");
    }
    // The view owns the model, so this needs open() first, and a pointer kept from it is stale
    // after TearDown.
    SetupModel* model() const { return view->model(); }
    void press(QPushButton* button)
    {
        // The wait means something only if the click marks the model as working before it returns.
        // The short pause after it gives a stray request time to show up in the log.
        button->click();
        ASSERT_TRUE(waitUntil([&] { return !model()->isWorking(); }));
        // Nothing more may follow the run.
        QTest::qWait(20);
    }
    /// "METHOD path" of every request since the screen opened, skipping the
    /// background preference saves.
    QStringList sent() const
    {
        QStringList lines;
        for (const RecordedRequest& r : server.requests) {
            // Preferences are saved in the background at no fixed point of a run. Leaving their
            // path out keeps comparisons of the order stable; tests that care about them count
            // them directly.
            if (r.path() != "/users/u1/preferences")
                lines << QString::fromLatin1(r.method + ' ' + r.path());
        }
        return lines;
    }
    qsizetype count(const QByteArray& method, const QByteArray& path) const
    {
        return std::count_if(server.requests.begin(), server.requests.end(),
            [&](const RecordedRequest& r) { return r.method == method && r.path() == path; });
    }
    // Keeps the order of arrival, so posts(path)[1] is the second one sent. Reads of the same
    // path, such as the reload of the tags, are left out.
    QList<RecordedRequest> posts(const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& r : server.to(path)) {
            if (r.method == "POST")
                found << r;
        }
        return found;
    }
    QString shownError() const
    {
        // The resume page is asked only in the Resume phase; in the others, Done included, the
        // label of the first-run page counts. A label that is hidden gives an empty string,
        // whatever text it still holds.
        const InlineFailure* failure = model()->phase().kind == SetupModel::Phase::Kind::Resume
            ? view->resumePage()->errorLabel()
            : view->freshPage()->errorLabel();
        return failure->isVisibleTo(view.get()) ? failure->text() : QString();
    }

    MemoryKeychainStore keychain;
    NoBrowser browser;
    LoopbackServer server;
    QHash<QByteArray, Handler> routes;
    // The body of the answer to "GET /groups/my". "[]" stands for a user who has no group yet,
    // which leads to the first-run page.
    QByteArray groups = "[]";
    QByteArray groupTags = "[]";
    // The user's role in group g1, as the list of members reports it. Anything the screen allows
    // or hides by role follows from this.
    QByteArray role = "admin";
    // Declared in the order they are built and therefore destroyed in reverse: the view goes
    // before the session, and the session before the three objects it was given.
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;
    std::unique_ptr<SetupView> view;
};

TEST_F(SetupTest, ThePhaseFollowsTheGroupsAndTheProgress)
{
    open();
    using P = SetupModel::Phase;
    struct Case {
        const char* name;
        bool hasGroup;
        std::optional<InitialSetupProgressDTO> progress;
        P phase;
    };
    // Without a group the progress does not matter, not even a finished one. With a group, the two
    // step flags decide: the case "both done" ends in Done although its third flag is false. The
    // arguments of resume() name the steps still open, currency first, so open tags give
    // resume(false, true).
    const QList<Case> cases {
        { "no group, progress done", false, InitialSetupProgressDTO { true, true, true }, P::fresh() },
        { "no group, no progress", false, std::nullopt, P::fresh() },
        { "group, no progress", true, std::nullopt, P::done() },
        { "group, both done", true, InitialSetupProgressDTO { true, true, false }, P::done() },
        { "group, tags open", true, InitialSetupProgressDTO { true, false, false }, P::resume(false, true) },
        { "group, currency open", true, InitialSetupProgressDTO { false, true, false }, P::resume(true, false) },
        { "group, both open", true, InitialSetupProgressDTO { false, false, false }, P::resume(true, true) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groups = c.hasGroup ? QByteArray("[" + kGroup + "]") : QByteArray("[]");
        bool reloaded = false;
        // The groups go through the service and the progress is set directly. Both have to be in
        // place before resolvePhase(), which works out the phase from them.
        auto reloading = session->reloadGroups();
        reloading.then([&] { reloaded = true; });
        ASSERT_TRUE(waitUntil([&] { return reloaded; }));
        session->setSetupProgress(c.progress);
        model()->resolvePhase();
        EXPECT_EQ(model()->phase(), c.phase);
    }
    // Belongs to the last case of the table, which ends in Resume with both steps open.
    EXPECT_EQ(model()->subtitle(), "Almost there — just a couple of things to finish");
}

TEST_F(SetupTest, FirstDisplayShowsTheDefaultsAndASavedCurrencyBeatsTheLocale)
{
    // Set before open(), because the restore reads the preferences. With a saved base currency the
    // picker may not fall back to the one of the machine's locale.
    routes["GET /users/u1/preferences"] = canned(200, R"({"preferredCurrencies":[],"baseCurrency":"CHF"})");
    open();
    EXPECT_EQ(model()->phase(), SetupModel::Phase::fresh());
    EXPECT_EQ(view->subtitleLabel()->text(), "Let's set up your ledger");
    FreshSetupPage* page = view->freshPage();
    EXPECT_EQ(view->currentPage(), page);
    EXPECT_EQ(page->groupField()->text(), "My budget");
    EXPECT_EQ(page->accountField()->text(), "Cash");
    EXPECT_EQ(model()->currencyCode(), "CHF");
    EXPECT_EQ(page->currencyPicker()->currentText(), "CHF — Swiss Franc");
    QStringList ticked;
    for (StarterTagToggle* toggle : page->starterToggles()) {
        if (toggle->isChecked())
            ticked << toggle->name();
    }
    // Five of the ten starter tags are ticked at first, in the order in which the page shows them.
    // The default run below sends these five.
    EXPECT_EQ(ticked, (QStringList { "Groceries", "Transport", "Eating out", "Home", "Fun" }));
    EXPECT_EQ(page->starterToggles().size(), 10);
    EXPECT_FALSE(page->invitations()->isVisibleTo(view.get()));

    // Blank names disable the button; a line break alone is not blank.
    for (const auto& [group, account, enabled] : QList<std::tuple<QString, QString, bool>> {
             { "   ", "Cash", false }, { "My budget", "", false }, { "\t", "\n", false }, { "\n", "Cash", true } }) {
        // In the third pair it is the tab in the group name that disables the button; the line
        // break in the account name would pass, as the fourth pair shows for the group.
        model()->setGroupName(group);
        model()->setAccountName(account);
        EXPECT_EQ(page->startButton()->isEnabled(), enabled) << group.toStdString() << "/" << account.toStdString();
    }
}

TEST_F(SetupTest, TheDefaultRunSendsEveryStepInOrder)
{
    open();
    // Chosen by hand, because the default depends on the locale of the machine that runs the test.
    model()->setCurrencyCode(QStringLiteral("EUR"));
    press(view->freshPage()->startButton());
    // Reading the members ends the activation of the new group. Waiting for it makes the counts
    // below final.
    ASSERT_TRUE(waitUntil([&] { return count("GET", "/groups/g1/users") == 1; }));
    QStringList expected { "POST /groups", "POST /groups/g1/transactionAccounts" };
    for (int i = 0; i < 5; ++i)
        expected << "POST /groups/g1/tags";
    expected << "POST /users/me/initial-setup/currency"
             << "POST /users/me/initial-setup/tags-complete"
             << "GET /groups/my";
    // Only the first 2 + 5 + 3 = 10 requests are compared. The reads of the new group's context
    // follow them, and their order is not part of the rule.
    EXPECT_EQ(sent().first(expected.size()), expected);
    // The activation loads the new group's context.
    EXPECT_EQ(session->activeGroupID(), "g1");
    // One read for the whole run: creating five tags does not reload the list after each of them.
    EXPECT_EQ(count("GET", "/groups/g1/tags"), 1);

    EXPECT_EQ(body(posts("/groups").first()), nlohmann::json::parse(R"({"name":"My budget"})"));
    const auto account = body(posts("/groups/g1/transactionAccounts").first());
    EXPECT_EQ(account["currencyId"], "c-eur");
    EXPECT_EQ(account["name"], "Cash");
    EXPECT_EQ(account["description"], "");
    QStringList tagLines;
    for (const RecordedRequest& r : posts("/groups/g1/tags")) {
        const auto tag = body(r);
        // A starter tag is an ordinary category, so neither the kind nor the icon flag is sent for
        // it.
        EXPECT_FALSE(tag.contains("kind"));
        EXPECT_FALSE(tag.contains("isPriorityIcon"));
        // Equal to its own lower-case form, so the id goes out without capital letters.
        EXPECT_EQ(QString::fromStdString(tag["id"]), QString::fromStdString(tag["id"]).toLower());
        tagLines << QString::fromStdString(tag["name"].get<std::string>() + ":" + tag["icon"].get<std::string>());
    }
    EXPECT_EQ(tagLines,
        (QStringList { "Groceries:groceries", "Transport:public-transport", "Eating out:dining", "Home:housing",
            "Fun:entertainment" }));
    EXPECT_EQ(
        body(posts("/users/me/initial-setup/currency").first()), nlohmann::json::parse(R"({"currencyCode":"EUR"})"));
    EXPECT_EQ(posts("/users/me/initial-setup/tags-complete").first().body, "{}");
    EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
    EXPECT_EQ(view->currentPage(), view->gettingStartedPage());
    EXPECT_EQ(view->subtitleLabel()->text(), "You're all set");
    // The session's copy of the preferences knows the base currency the service now holds.
    EXPECT_EQ(session->preferences()->baseCurrency, "EUR");
}

TEST_F(SetupTest, AFailedTagStopsTheRunAndTheNextPressSendsOnlyWhatIsMissing)
{
    open();
    int tagPosts = 0;
    routes["POST /groups/g1/tags"] = [&](const RecordedRequest&) {
        // The count goes on over both presses. Groceries and Transport are stored, the third tag,
        // "Eating out", is refused, and the calls from the fourth on succeed.
        return ++tagPosts == 3 ? reply(400, R"({"message":"Tag names must be shorter."})") : reply(200, R"("t")");
    };
    press(view->freshPage()->startButton());
    EXPECT_EQ(shownError(), "Tag names must be shorter.");
    EXPECT_EQ(model()->phase(), SetupModel::Phase::fresh());
    EXPECT_TRUE(view->freshPage()->startButton()->isEnabled());
    EXPECT_EQ(view->freshPage()->startButton()->text(), "Start Tracking");
    // The run stops at the refusal, so no later step may have been sent.
    EXPECT_EQ(count("POST", "/users/me/initial-setup/currency"), 0);
    // Index 2 is the refused third tag. Its id is kept to see whether the next press uses it
    // again.
    const QString failedID = QString::fromStdString(body(posts("/groups/g1/tags")[2])["id"]);

    server.requests.clear();
    press(view->freshPage()->startButton());
    EXPECT_EQ(count("POST", "/groups"), 0);
    EXPECT_EQ(count("POST", "/groups/g1/transactionAccounts"), 0);
    const auto tags = posts("/groups/g1/tags");
    // Five tags less the two already stored leave three. The refused one goes first and under its
    // old id, so the service could recognise it if it had been stored after all.
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(QString::fromStdString(body(tags[0])["id"]), failedID);
    EXPECT_EQ(body(tags[0])["name"], "Eating out");
    EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
    EXPECT_EQ(shownError(), QString());
}

TEST_F(SetupTest, AFailedAccountKeepsTheGroupItMadeWhenTheNameChanges)
{
    open();
    routes["POST /groups/g1/transactionAccounts"] = canned(400, R"({"message":"Name is required."})");
    press(view->freshPage()->startButton());
    EXPECT_EQ(shownError(), "Name is required.");
    // The model remembers what was created before the failure. That is what lets the next press go
    // on with the account.
    EXPECT_EQ(model()->created().groupID, "g1");

    routes["POST /groups/g1/transactionAccounts"] = canned(200, R"("a1")");
    QTest::keyClicks(view->freshPage()->groupField(), QStringLiteral(" renamed"));
    EXPECT_EQ(model()->groupName(), "My budget renamed");
    server.requests.clear();
    press(view->freshPage()->startButton());
    // The changed name must not be taken for a new group: nothing more is created, and the account
    // goes into g1.
    EXPECT_EQ(count("POST", "/groups"), 0);
    ASSERT_EQ(posts("/groups/g1/transactionAccounts").size(), 1);
    EXPECT_EQ(body(posts("/groups/g1/transactionAccounts").first())["groupId"], "g1");
    EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
}

TEST_F(SetupTest, ALostReplyIsRepeatedWithTheSameIdAndA409CountsAsDone)
{
    const QByteArray held = R"({"error":"conflict","message":"A record with this id already exists."})";
    for (const QByteArray& path : { QByteArray("/groups/g1/transactionAccounts"), QByteArray("/groups/g1/tags") }) {
        // Stored, but the connection closes without a reply: the network
        // layer sends the request again at once, and the re-send's 409
        // "conflict" means the first got there. The one press goes through.
        // A 409 with another code is a refusal, shown as it is.
        for (const QByteArray& refusal : { held, QByteArray(R"({"error":"limit_reached","message":"Too many."})") }) {
            // The code in the body decides, not the status: "conflict" says that a record with
            // this id is there, which is what the run wanted, while "limit_reached" is a real
            // refusal.
            const bool stored = refusal == held;
            SCOPED_TRACE(path.toStdString() + " sent again by the network layer, " + refusal.toStdString());
            TearDown();
            SetUp();
            open();
            QStringList ids;
            // The first id to arrive is noted and its connection closed without a reply. When the
            // same id comes again it gets the 409. Ids that come later, such as those of the other
            // tags, are answered with a 200 at once.
            routes["POST " + path] = [&](const RecordedRequest& r) {
                const QString id = QString::fromStdString(body(r)["id"]);
                if (ids.contains(id))
                    return reply(409, refusal);
                ids << id;
                CannedReply dropped;
                dropped.ending = CannedReply::Ending::CloseWithoutReply;
                return ids.size() == 1 ? dropped : reply(200, R"("x")");
            };
            press(view->freshPage()->startButton());
            EXPECT_EQ(shownError(), stored ? QString() : QStringLiteral("Too many."));
            EXPECT_EQ(model()->phase() == SetupModel::Phase::done(), stored);
            // At least two, because the repeated request was sent within the one press. The second
            // has to carry the id of the first, or the service would store a second record.
            ASSERT_GE(posts(path).size(), 2);
            EXPECT_EQ(QString::fromStdString(body(posts(path)[1])["id"]), ids.first());
        }
    }
    for (const QByteArray& path : { QByteArray("/groups/g1/transactionAccounts"), QByteArray("/groups/g1/tags") }) {
        // Stored, but the reply is cut: the press fails, the next repeats the id.
        SCOPED_TRACE(path.toStdString() + " pressed again");
        TearDown();
        SetUp();
        open();
        // Here part of the reply has arrived before the connection breaks, so the press ends with
        // an error and it is up to the user to press again.
        routes["POST " + path] = lostReply();
        press(view->freshPage()->startButton());
        // The wording comes from the network layer, so the test only asks that there is some
        // error.
        EXPECT_FALSE(shownError().isEmpty());
        const QString firstID = QString::fromStdString(body(posts(path).first())["id"]);

        // The service has it now: the same id again is a conflict.
        routes["POST " + path] = [&](const RecordedRequest& r) {
            // The service refuses the id it has stored and accepts others, so the run gets through
            // only if it repeats the id and reads the conflict as done.
            return QString::fromStdString(body(r)["id"]) == firstID ? reply(409, held) : reply(200, R"("x")");
        };
        server.requests.clear();
        press(view->freshPage()->startButton());
        EXPECT_EQ(QString::fromStdString(body(posts(path).first())["id"]), firstID);
        EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
        EXPECT_EQ(shownError(), QString());
    }
}

TEST_F(SetupTest, ACreateWhoseReplyIsNotAJsonStringFailsAndIsRepeated)
{
    // The service answers a new account or tag with its id as a JSON string;
    // anything else is a reply the set-up cannot read.
    for (const QByteArray& path : { QByteArray("/groups/g1/transactionAccounts"), QByteArray("/groups/g1/tags") }) {
        // Three ways to be unreadable: text that is not JSON, no body at all, and valid JSON that
        // is an object and not a string.
        for (const QByteArray& unreadable : { QByteArray("a1"), QByteArray(), QByteArray(R"({"id":"a1"})") }) {
            SCOPED_TRACE(path.toStdString() + " " + unreadable.toStdString());
            TearDown();
            SetUp();
            open();
            routes["POST " + path] = canned(200, unreadable);
            press(view->freshPage()->startButton());
            EXPECT_FALSE(shownError().isEmpty());
            EXPECT_NE(model()->phase(), SetupModel::Phase::done());
            ASSERT_FALSE(posts(path).isEmpty());
            // The record may exist in spite of the odd reply, so the id of the first attempt has
            // to come again with the second press.
            const QString firstID = QString::fromStdString(body(posts(path).first())["id"]);

            routes["POST " + path] = canned(200, R"("x")");
            server.requests.clear();
            press(view->freshPage()->startButton());
            ASSERT_FALSE(posts(path).isEmpty());
            EXPECT_EQ(QString::fromStdString(body(posts(path).first())["id"]), firstID);
            EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
        }
    }
}

TEST_F(SetupTest, AGroupOfUnknownOutcomeIsFoundInsteadOfMadeTwice)
{
    open();
    // The group is made, as the changed list shows, but the reply breaks off after 4 bytes and the
    // client never reads the id.
    routes["POST /groups"] = [&](const RecordedRequest&) {
        groups = "[" + kGroup + "]";
        CannedReply r = reply(200, kGroup);
        r.ending = CannedReply::Ending::ResetMidBody;
        r.sentBodyBytes = 4;
        return r;
    };
    press(view->freshPage()->startButton());
    EXPECT_FALSE(shownError().isEmpty());
    // The id was in the lost part of the reply, so the model cannot count the group as created and
    // has to find out on the next press.
    EXPECT_FALSE(model()->created().groupID);

    server.requests.clear();
    press(view->freshPage()->startButton());
    // A create of a group is not simply repeated: the list is read first, g1 turns up in it and
    // the run goes straight on to the account.
    EXPECT_EQ(sent().first(2), (QStringList { "GET /groups/my", "POST /groups/g1/transactionAccounts" }));
    EXPECT_EQ(count("POST", "/groups"), 0);
    EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
}

TEST_F(SetupTest, AFailedCurrencyStepIsShownAndRepeatedAlone)
{
    open();
    routes["POST /users/me/initial-setup/currency"] = canned(400, R"({"message":"Unknown currency code."})");
    press(view->freshPage()->startButton());
    EXPECT_EQ(shownError(), "Unknown currency code.");
    // The currency comes before the tags step, so a refusal of the first leaves the second unsent.
    EXPECT_EQ(count("POST", "/users/me/initial-setup/tags-complete"), 0);
    EXPECT_EQ(model()->phase(), SetupModel::Phase::fresh());

    routes["POST /users/me/initial-setup/currency"] = canned(204, "");
    server.requests.clear();
    press(view->freshPage()->startButton());
    // Group, account and tags are done and do not appear again. The run starts at the refused step
    // and goes on to its end.
    EXPECT_EQ(sent().first(3),
        (QStringList {
            "POST /users/me/initial-setup/currency", "POST /users/me/initial-setup/tags-complete", "GET /groups/my" }));
    EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
}

TEST_F(SetupTest, ARefusedCurrencyStepReadsAFailedCurrencyListAgain)
{
    // With the list failed the picker offers nothing: a refused currency step
    // would leave the user stuck, so the list is read again at once.
    enum class From { Fresh, Resume, Join };
    // The first three cases begin with a list that failed to load. The last is the counter-check:
    // with a loaded list the same refusal must not cause another read.
    const struct {
        const char* name;
        bool listFailed;
        From from;
    } cases[] = {
        { "first-run page", true, From::Fresh },
        { "resume page", true, From::Resume },
        { "joining", true, From::Join },
        { "first-run page, list loaded", false, From::Fresh },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        groups = "[]"; // the last case may have joined a group
        if (c.listFailed)
            routes["GET /currencies"] = canned(500, R"({"message":"Try again later."})");
        routes["POST /users/me/initial-setup/currency"] = canned(400, R"({"message":"Unknown currency code."})");
        // Only the currency step is open, so the resume page shows the picker and "Continue" sends
        // nothing for the tags.
        if (c.from == From::Resume) {
            groups = "[" + kGroup + "]";
            routes["GET /users/me/initial-setup"] = canned(200, R"({"currencyCompleted":false,"tagsCompleted":true})");
        }
        if (c.from == From::Join)
            routeAJoin();
        open();
        EXPECT_EQ(view->freshPage()->currencyPicker()->count(), c.listFailed ? 0 : 3);
        // The list can be read again from here on, but nothing asks for it until the currency step
        // is refused.
        routes["GET /currencies"] = canned(200, kCurrencies);
        // Each page's button that sends the steps is bordered prominent.
        QPushButton* send = nullptr;
        switch (c.from) {
        case From::Fresh:
            send = view->freshPage()->startButton();
            break;
        case From::Resume:
            send = view->resumePage()->continueButton();
            break;
        case From::Join:
            send = view->freshPage()->invitations()->joinButtons().first();
            break;
        }
        EXPECT_TRUE(pennafor::testing::isProminent(send));
        press(send);
        EXPECT_EQ(shownError(), "Unknown currency code.");
        // After a join the user has a group, so the open step is asked for on the resume page,
        // although the press was on the first-run page.
        QComboBox* picker
            = c.from == From::Fresh ? view->freshPage()->currencyPicker() : view->resumePage()->currencyPicker();
        ASSERT_TRUE(picker->isVisibleTo(view.get()));
        ASSERT_TRUE(waitUntil([&] { return picker->count() == 3; }));
        // Exactly one read where the list had failed, and none where it was there already.
        EXPECT_EQ(count("GET", "/currencies"), c.listFailed ? 1 : 0);
        // The user picks one and goes on.
        routes["POST /users/me/initial-setup/currency"] = canned(204, "");
        picker->setCurrentIndex(picker->findData(QStringLiteral("CHF")));
        // Setting the index from code does not emit activated(), which Qt sends only for a choice
        // by the user. The test emits it so that the page passes the currency on to the model.
        Q_EMIT picker->activated(picker->currentIndex());
        EXPECT_EQ(model()->currencyCode(), "CHF");
        press(c.from == From::Fresh ? view->freshPage()->startButton() : view->resumePage()->continueButton());
        EXPECT_EQ(body(posts("/users/me/initial-setup/currency").last())["currencyCode"], "CHF");
        EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
    }
}

TEST_F(SetupTest, ReturnOnTheFirstRunPageStartsTrackingExceptInTheTagFieldWhereItAddsTheTag)
{
    // The group is refused, so the page stays and each Return is counted.
    routes["POST /groups"] = canned(400, R"({"message":"Not now."})");
    open();
    // Keyboard focus is given to a widget only in an active window; without this the focus checks
    // below could not hold.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), test::kWaitLimitMs));
    FreshSetupPage* page = view->freshPage();
    const struct {
        // The cases cover both Return and the keypad's Enter, and kinds of widget that use these
        // keys in different ways: text fields, a picker, a toggle and the button.
        const char* name;
        QWidget* focus;
        Qt::Key key;
    } cases[] = {
        { "group name", page->groupField(), Qt::Key_Return },
        { "account name", page->accountField(), Qt::Key_Enter },
        { "currency picker", page->currencyPicker(), Qt::Key_Return },
        { "a starter tag", page->starterToggles().first(), Qt::Key_Return },
        { "the start button", page->startButton(), Qt::Key_Return },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        c.focus->setFocus();
        ASSERT_TRUE(c.focus->hasFocus());
        QTest::keyClick(c.focus, c.key);
        // Waiting for the end of the run as well keeps a late reply of this case from being
        // counted in the next.
        ASSERT_TRUE(waitUntil([&] { return count("POST", "/groups") == 1 && !model()->isWorking(); }));
        QTest::qWait(20);
        EXPECT_EQ(count("POST", "/groups"), 1);
        EXPECT_EQ(shownError(), "Not now.");
        // The first starter tag is ticked from the beginning, so a Return that toggled it would
        // show here as unticked.
        EXPECT_TRUE(page->starterToggles().first()->isChecked()); // Return ticks nothing
    }

    // In the custom tag's field Return adds the tag and starts nothing.
    server.requests.clear();
    QLineEdit* field = page->customTagRow()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Zqxv"));
    QTest::keyClick(field, Qt::Key_Return);
    // There is no event to wait for when nothing should happen, so the test gives a wrong start
    // some time to reach the server.
    QTest::qWait(50);
    EXPECT_TRUE(model()->tags().contains("Zqxv"));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(count("POST", "/groups"), 0);
}

TEST_F(SetupTest, CustomTagsFollowTheRowRules)
{
    open();
    CustomTagRow* row = view->freshPage()->customTagRow();
    EXPECT_FALSE(row->addButton()->isEnabled());
    // The field, "Add" and the kind picker: small controls.
    EXPECT_TRUE(pennafor::testing::isSmallControl(row->field())) << "field";
    EXPECT_TRUE(pennafor::testing::isSmallControl(row->addButton())) << "Add";
    EXPECT_TRUE(pennafor::testing::isSmallControl(row->kindPicker())) << "kind";
    // The kind is asked for only while a tag is being typed; with an empty field the picker stays
    // away.
    EXPECT_FALSE(row->kindPicker()->isVisibleTo(view.get()));

    struct Case {
        QString typed;
        bool accepted;
    };
    for (const Case& c : QList<Case> {
             { "groceries", false }, { "GROCERIES", false }, { "  Groceries  ", false }, { "Groceries2", true } }) {
        // Names are compared without regard to case and outer blanks, so three spellings of the
        // ticked "Groceries" are refused. One more character makes "Groceries2" a different tag.
        SCOPED_TRACE(c.typed.toStdString());
        QTest::keyClicks(row->field(), c.typed);
        row->addButton()->click();
        if (c.accepted) {
            EXPECT_FALSE(model()->tagError());
            EXPECT_TRUE(model()->tags().contains("Groceries2"));
            EXPECT_EQ(row->field()->text(), "");
        } else {
            EXPECT_EQ(model()->tagError(), "You already have that tag.");
            EXPECT_EQ(row->errorLabel()->text(), "You already have that tag.");
            // A refused name stays in the field for the user to correct. That is why the test
            // clears the field and the model itself before the next case.
            EXPECT_EQ(row->field()->text(), c.typed);
            row->field()->clear();
            model()->setNewTag(QString());
        }
    }

    // An unticked starter tag may be typed again, with a kind; unticking drops both.
    model()->setStarterTag(QStringLiteral("Fun"), false);
    // The blanks are typed on purpose: the tag has to be stored as "Fun", which is also what ties
    // it to the starter toggle of that name.
    QTest::keyClicks(row->field(), QStringLiteral(" Fun "));
    EXPECT_TRUE(row->kindPicker()->isVisibleTo(view.get()));
    // 3 between the row's lines and 6 more above the kind picker's own lines.
    QApplication::processEvents();
    // The field and the button share a line, so the lower of the two edges ends it.
    // QRect::bottom() is the last row inside the rectangle, which explains the extra 1 below: a
    // bottom of 29 and a top of 39 leave 39 - 29 - 1 = 9 free rows.
    const int fieldBottom = std::max(row->field()->geometry().bottom(), row->addButton()->geometry().bottom());
    // The layout's position is relative to the picker, so it is added to the picker's own position
    // within the row.
    const int kindTop = row->kindPicker()->geometry().top() + row->kindPicker()->layout()->geometry().top();
    EXPECT_EQ(kindTop - fieldBottom - 1, 3 + 6);
    // Set at its natural width, the picker still has room for every line of its footnote.
    QCoreApplication::processEvents();
    auto* footnote = row->kindPicker()->findChild<TokenLabel*>();
    ASSERT_TRUE(footnote);
    // The height the text needs at the width it was given; anything less would cut off its last
    // lines.
    EXPECT_GE(footnote->height(), footnote->heightForWidth(footnote->width()));
    model()->setNewTagKind(TagKind::Shop);
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_TRUE(model()->tags().contains("Fun"));
    EXPECT_EQ(model()->customTagKinds().value("Fun"), TagKind::Shop);
    // The chosen kind belongs to the one tag. After adding it, the picker is back at the default
    // for the next.
    EXPECT_EQ(model()->newTagKind(), TagKind::Category);
    const auto fun = std::find_if(view->freshPage()->starterToggles().begin(),
        view->freshPage()->starterToggles().end(), [](StarterTagToggle* t) { return t->name() == "Fun"; });
    // Adding the name by hand ticks the starter toggle again instead of making a second "Fun".
    EXPECT_TRUE((*fun)->isChecked());
    (*fun)->click();
    EXPECT_FALSE(model()->tags().contains("Fun"));
    EXPECT_FALSE(model()->customTagKinds().contains("Fun"));

    // A custom name with no catalogue match goes out with its kind and no icon.
    QTest::keyClicks(row->field(), QStringLiteral("Zqxv"));
    model()->setNewTagKind(TagKind::Place);
    row->addButton()->click();
    press(view->freshPage()->startButton());
    // Without the flag the loop would pass silently if the custom tag had not been sent at all.
    bool found = false;
    for (const RecordedRequest& r : posts("/groups/g1/tags")) {
        const auto tag = body(r);
        if (tag["name"] == "Zqxv") {
            found = true;
            EXPECT_EQ(tag["kind"], "place");
            EXPECT_FALSE(tag.contains("icon"));
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(StarterTags::iconForNewTag(QStringLiteral("Transport")), "public-transport");
}

TEST_F(SetupTest, ResumeSendsOnlyTheOpenSteps)
{
    struct Case {
        const char* name;
        QByteArray progress;
        QStringList sent;
        // Also tells which step is open: it has a value only where the currency step is the one to
        // be sent. The visibility of the two sections is checked against it.
        std::optional<QString> baseCurrency;
    };
    const QList<Case> cases {
        { "tags open", R"({"currencyCompleted":true,"tagsCompleted":false})",
            { "POST /users/me/initial-setup/tags-complete", "GET /users/me/initial-setup" }, std::nullopt },
        { "currency open", R"({"currencyCompleted":false,"tagsCompleted":true})",
            { "POST /users/me/initial-setup/currency", "GET /users/me/initial-setup" }, QStringLiteral("CHF") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        groups = "[" + kGroup + "]";
        routes["GET /users/me/initial-setup"] = canned(200, c.progress);
        open();
        ResumeSetupPage* page = view->resumePage();
        ASSERT_EQ(view->currentPage(), page);
        EXPECT_EQ(page->currencySection()->isVisibleTo(view.get()), c.baseCurrency.has_value());
        EXPECT_EQ(page->tagsSection()->isVisibleTo(view.get()), !c.baseCurrency.has_value());
        model()->setCurrencyCode(QStringLiteral("CHF"));
        // Replaced after open(), so the screen starts with one step open and the read that ends
        // the run finds both done.
        routes["GET /users/me/initial-setup"]
            = canned(200, R"({"currencyCompleted":true,"tagsCompleted":true,"isCompleted":true})");
        press(page->continueButton());
        // Just the open step and then the progress. With the tags open, the currency chosen above
        // is not sent.
        EXPECT_EQ(sent(), c.sent);
        EXPECT_TRUE(session->setupProgress()->isCompleted);
        EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
        if (c.baseCurrency) {
            EXPECT_EQ(session->preferences()->baseCurrency, c.baseCurrency);
        }
    }

    // A failed step stops before the progress read; a failed read counts as finished.
    routes["GET /users/me/initial-setup"] = canned(200, R"({"currencyCompleted":true,"tagsCompleted":false})");
    TearDown();
    SetUp();
    groups = "[" + kGroup + "]";
    routes["GET /users/me/initial-setup"] = canned(200, R"({"currencyCompleted":false,"tagsCompleted":false})");
    open();
    routes["POST /users/me/initial-setup/currency"] = canned(500, R"({"message":"Try again later."})");
    press(view->resumePage()->continueButton());
    // Both steps are open, but the refusal of the currency stops the run before the tags step and
    // before the progress is read.
    EXPECT_EQ(sent(), (QStringList { "POST /users/me/initial-setup/currency" }));
    EXPECT_EQ(shownError(), "Try again later.");
    EXPECT_EQ(view->resumePage()->continueButton()->text(), "Continue");
    routes["POST /users/me/initial-setup/currency"] = canned(204, "");
    routes["GET /users/me/initial-setup"] = canned(500, "");
    press(view->resumePage()->continueButton());
    // The failed read leaves the session without any progress. With a group in place that means
    // Done, as in the table of phases, so the user is not held up by it.
    EXPECT_FALSE(session->setupProgress());
    EXPECT_EQ(model()->phase(), SetupModel::Phase::done());
}

TEST_F(SetupTest, ReturnOnTheResumePageContinuesExceptInTheTagFieldWhereItAddsTheTag)
{
    groups = "[" + kGroup + "]";
    routes["GET /users/me/initial-setup"] = canned(200, R"({"currencyCompleted":false,"tagsCompleted":false})");
    routes["POST /groups/g1/tags"] = canned(200, R"("t-new")");
    open();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), test::kWaitLimitMs));
    ResumeSetupPage* page = view->resumePage();
    ASSERT_EQ(view->currentPage(), page);

    // In the custom tag's field Return adds the tag and nothing else.
    QLineEdit* field = page->customTagRow()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Zqxv"));
    // The count before the key press. The wait below looks for one more read, whatever was asked
    // earlier.
    const qsizetype reloads = count("GET", "/groups/g1/tags");
    QTest::keyClick(field, Qt::Key_Return);
    // Created, then the group's tags read again.
    ASSERT_TRUE(waitUntil([&] { return count("GET", "/groups/g1/tags") > reloads; }));
    QTest::qWait(20);
    EXPECT_EQ(body(posts("/groups/g1/tags").first())["name"], "Zqxv");
    // Neither step may have been sent: a Return meant for the tag must not reach "Continue" as
    // well.
    EXPECT_EQ(count("POST", "/users/me/initial-setup/currency"), 0);
    EXPECT_EQ(count("POST", "/users/me/initial-setup/tags-complete"), 0);
    EXPECT_EQ(model()->phase().kind, SetupModel::Phase::Kind::Resume);

    // Anywhere else on the page (here the currency picker, with Enter) it presses "Continue".
    routes["GET /users/me/initial-setup"]
        = canned(200, R"({"currencyCompleted":true,"tagsCompleted":true,"isCompleted":false})");
    server.requests.clear();
    page->currencyPicker()->setFocus();
    // The answer to the progress read has "isCompleted" false, yet the page has to end in Done,
    // since the two step flags are what counts.
    QTest::keyClick(page->currencyPicker(), Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return model()->phase() == SetupModel::Phase::done(); }));
    EXPECT_EQ(sent(),
        (QStringList { "POST /users/me/initial-setup/currency", "POST /users/me/initial-setup/tags-complete",
            "GET /users/me/initial-setup" }));
}

TEST_F(SetupTest, RemovingATagAsksTheServiceFirst)
{
    groups = "[" + kGroup + "]";
    // Beyond the plain letters: a full-width letter (U+FF21) and an emoji (U+1F600, two UTF-16 units).
    groupTags
        = R"([{"id":"t-fun","name":"Fun"},{"id":"t-smile","name":"\ud83d\ude00"},{"id":"t-bills","name":"Bills"},)"
          R"({"id":"t-wide","name":"\uff21"},{"id":"t-apple","name":"apple"}])";
    routes["GET /users/me/initial-setup"] = canned(200, R"({"currencyCompleted":true,"tagsCompleted":false})");
    routes["GET /groups/g1/tags/t-fun/deletePreCheck"]
        = canned(200, R"({"orphanedEventCount":0,"hasOrphanedEvents":false})");
    routes["GET /groups/g1/tags/t-bills/deletePreCheck"]
        = canned(200, R"({"orphanedEventCount":4,"hasOrphanedEvents":true})");
    // The check for this tag fails, so the screen cannot know whether events depend on it.
    routes["GET /groups/g1/tags/t-apple/deletePreCheck"] = canned(500, "");
    routes["DELETE /groups/g1/tags/t-fun"] = canned(204, "");
    open();
    ASSERT_TRUE(waitUntil([&] { return view->resumePage()->removeButtons().size() == 5; }));
    // The object names carry the ids, which makes the order readable. By code point U+FF21 comes
    // before U+1F600. By UTF-16 unit it would be the other way round, because the emoji starts
    // with D83D, which is less than FF21.
    QStringList order;
    for (QToolButton* button : view->resumePage()->removeButtons())
        order << button->objectName();
    // Code points, upper case before lower case, the emoji after the full-width letter.
    EXPECT_EQ(
        order, (QStringList { "remove-t-bills", "remove-t-fun", "remove-t-apple", "remove-t-wide", "remove-t-smile" }));

    QStringList handedOff;
    // Replaces the dialog that asks about a tag's events. The test sees which tags are handed to
    // it, and nothing is shown or deleted.
    view->setTagDeleteFlow([&](const TagDTO& tag) { handedOff << tag.id; });
    auto click = [&](const QString& id) {
        for (QToolButton* button : view->resumePage()->removeButtons()) {
            if (button->objectName() == "remove-" + id)
                button->click();
        }
    };

    // A tag on no events goes at once: no question, no dialog.
    click("t-fun");
    ASSERT_TRUE(waitUntil([&] { return count("DELETE", "/groups/g1/tags/t-fun") == 1; }));
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(top) && top->isVisible()) << "no dialog asks";
    // No events depend on the tag, yet the request still has to name a strategy for them.
    EXPECT_EQ(body(server.to("/groups/g1/tags/t-fun").first()),
        nlohmann::json::parse(R"({"id":"t-fun","groupId":"g1","orphanStrategy":"delete"})"));
    // Four events depend on "Bills", and the check of "apple" fails. Both have to end with a
    // question to the user; an unknown answer is treated like a tag in use.
    click("t-bills");
    click("t-apple");
    ASSERT_TRUE(waitUntil([&] { return handedOff.size() == 2; }));
    // Both checks run at once: their replies may come back in either order.
    handedOff.sort();
    EXPECT_EQ(handedOff, (QStringList { "t-apple", "t-bills" }));
    // Handing over is all that may happen: neither tag is deleted by the screen itself.
    EXPECT_EQ(count("DELETE", "/groups/g1/tags/t-bills") + count("DELETE", "/groups/g1/tags/t-apple"), 0);

    // The resume row creates a tag at once, with its kind and the catalogue's icon (none here).
    CustomTagRow* row = view->resumePage()->customTagRow();
    // The DELETE route does not change `groupTags`, so the service still lists "Fun". The
    // lower-case spelling counts as the same name here too.
    QTest::keyClicks(row->field(), QStringLiteral("fun"));
    row->addButton()->click();
    EXPECT_EQ(model()->tagError(), "You already have that tag.");
    routes["POST /groups/g1/tags"] = canned(200, R"("t-new")");
    row->field()->clear();
    model()->setNewTag(QString());
    QTest::keyClicks(row->field(), QStringLiteral("Zqxv"));
    model()->setNewTagKind(TagKind::Shop);
    // Taken before the click as the base for the wait, since the tags are read again once the new
    // one is created.
    const qsizetype reloads = count("GET", "/groups/g1/tags");
    row->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return count("GET", "/groups/g1/tags") > reloads; }));
    const auto created = body(posts("/groups/g1/tags").first());
    EXPECT_EQ(created["name"], "Zqxv");
    EXPECT_EQ(created["kind"], "shop");
    EXPECT_FALSE(created.contains("icon"));
    EXPECT_FALSE(created.contains("isPriorityIcon"));

    // An observer sees the chips without remove buttons and no row to add tags.
    TearDown();
    SetUp();
    groups = "[" + kGroup + "]";
    groupTags = R"([{"id":"t-fun","name":"Fun"}])";
    // Read by the members route, so it has to be set before open() loads the group.
    role = "observer";
    routes["GET /users/me/initial-setup"] = canned(200, R"({"currencyCompleted":true,"tagsCompleted":false})");
    open();
    QTest::qWait(50);
    EXPECT_TRUE(view->resumePage()->removeButtons().isEmpty());
    EXPECT_FALSE(view->resumePage()->customTagRow()->isVisibleTo(view.get()));
}

TEST_F(SetupTest, JoiningRespondsThenFinishesTheSetUpSteps)
{
    routeAJoin();
    open();
    InvitationsSection* section = view->freshPage()->invitations();
    ASSERT_TRUE(section->isVisibleTo(view.get()));
    ASSERT_EQ(section->joinButtons().size(), 1);
    model()->setCurrencyCode(QStringLiteral("EUR"));
    press(section->joinButtons().first());
    QStringList steps;
    // The reads of the joined group's context run beside the steps and can fall between them.
    // Without them the order of the rest is fixed.
    for (const QString& line : sent()) {
        if (!line.startsWith("GET /groups/h1/"))
            steps << line;
    }
    EXPECT_EQ(steps,
        (QStringList { "POST /invitations/inv1/respond", "GET /groups/my", "POST /users/me/initial-setup/currency",
            "POST /users/me/initial-setup/tags-complete" }));
    EXPECT_EQ(
        body(posts("/invitations/inv1/respond").first()), nlohmann::json::parse(R"({"accept":true,"block":false})"));
    // The group just joined becomes the active one without a choice by the user.
    EXPECT_EQ(session->activeGroupID(), "h1");
    EXPECT_EQ(model()->phase(), SetupModel::Phase::done());

    // The service took the currency as the base currency; joining saves no
    // preferences, yet the session's copy follows, so the next save of any
    // preference keeps it instead of writing the old one back.
    EXPECT_EQ(count("PUT", "/users/u1/preferences"), 0);
    EXPECT_EQ(session->preferences()->baseCurrency, "EUR");
    // Changes an unrelated preference, because a save sends the base currency along: an outdated
    // copy in the session would show in this body.
    session->savePreferences([](UserPreferencesDTO& preferences) { preferences.showHints = false; });
    ASSERT_TRUE(waitUntil([&] { return count("PUT", "/users/u1/preferences") == 1; }));
    const auto saved = body(server.to("/users/u1/preferences").last());
    // value() gives null for a missing key, so a body without the currency fails the comparison
    // instead of throwing.
    EXPECT_EQ(saved.value("baseCurrency", nlohmann::json()), "EUR");
    EXPECT_EQ(saved["showHints"], false);
}

TEST_F(SetupTest, AnInvitationShowsOnBothPagesWhileAnotherRefreshOverlapsTheScreens)
{
    // The launch gate refreshes the invitations at sign-in too: whichever of
    // the two answers comes first, the screen lists what its own asked for.
    using P = SetupModel::Phase;
    struct Case {
        const char* name;
        bool hasGroup;
        bool screensAnswerFirst;
        P phase;
    };
    const QList<Case> cases {
        { "first run, the screen's answer first", false, true, P::fresh() },
        { "first run, the other answer first", false, false, P::fresh() },
        { "resume, the screen's answer first", true, true, P::resume(true, true) },
        { "resume, the other answer first", true, false, P::resume(true, true) },
    };
    // The handler below refers to these three, so they are declared outside the loop and outlive a
    // single round.
    std::shared_ptr<pennafor::testing::ReplyHold> screens;
    std::shared_ptr<pennafor::testing::ReplyHold> other;
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        groups = c.hasGroup ? QByteArray("[" + kGroup + "]") : QByteArray("[]");
        screens = std::make_shared<pennafor::testing::ReplyHold>();
        other = std::make_shared<pennafor::testing::ReplyHold>();
        asked = 0;
        // Tells the two requests apart by their order: the first belongs to the screen, the next
        // to the refresh. Each reply waits for its own release, which lets the test decide which
        // arrives first.
        routes["GET /invitations/pending"] = [&](const RecordedRequest&) {
            CannedReply r = reply(200, kInvitation);
            r.hold = asked++ == 0 ? screens : other;
            return r;
        };
        // The steps of open() are repeated here, as open() waits until the start-up is over, and
        // that cannot happen while the screen's answer is held back.
        bool restored = false;
        auto restoring = session->restore();
        restoring.then([&] { restored = true; });
        ASSERT_TRUE(waitUntil([&] { return restored; }));
        view = std::make_unique<SetupView>(*session, *api);
        bool started = false;
        const QMetaObject::Connection startWatch
            = QObject::connect(model(), &SetupModel::changed, view.get(), [&started] { started = true; });
        view->resize(480, 660);
        view->show();
        // The screen's request has to be in before the other refresh starts, otherwise the holds
        // would be swapped.
        ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
        invitations->refresh();
        ASSERT_TRUE(waitUntil([&] { return asked == 2; }));
        if (c.screensAnswerFirst) {
            screens->release();
            ASSERT_TRUE(waitUntil([&] { return started; }));
            other->release();
        } else {
            other->release();
            // Makes sure that the other answer has been taken in before the screen's is released;
            // releasing both in a row would leave the order open.
            ASSERT_TRUE(waitUntil([&] { return invitations->pending().size() == 1; }));
            screens->release();
            ASSERT_TRUE(waitUntil([&] { return started; }));
        }
        QObject::disconnect(startWatch);
        ASSERT_TRUE(waitUntil([&] { return session->groups().isEmpty() || !session->members().isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(model()->phase(), c.phase);
        InvitationsSection* section = c.hasGroup ? view->resumePage()->invitations() : view->freshPage()->invitations();
        EXPECT_TRUE(section->isVisibleTo(view.get()));
        ASSERT_EQ(section->joinButtons().size(), 1);
        QPushButton* join = section->joinButtons().first();
        EXPECT_EQ(join->text(), "Join");
        EXPECT_TRUE(join->isVisibleTo(view.get()));
        EXPECT_TRUE(join->isEnabled());
    }
}

TEST_F(SetupTest, AJoinRefusedOrHalfDoneIsShown)
{
    routes["GET /invitations/pending"] = canned(200, kInvitation);
    routes["POST /invitations/inv1/respond"] = canned(400, R"({"message":"gone"})");
    open();
    // Removes what may be left from the start-up, so that the check below is about the join alone.
    invitations->clearError();
    press(view->freshPage()->invitations()->joinButtons().first());
    EXPECT_EQ(shownError(), "That invitation is no longer valid — it was withdrawn or already answered elsewhere.");
    // The page shows the message, so the store may not keep it as well, or it could turn up a
    // second time elsewhere.
    EXPECT_FALSE(invitations->error());
    EXPECT_EQ(model()->phase(), SetupModel::Phase::fresh());
    EXPECT_EQ(count("POST", "/users/me/initial-setup/currency"), 0);

    // The join stands but the service did not record the tags step: the resume page asks for it.
    routes["POST /invitations/inv1/respond"] = canned(204, "");
    // The currency step succeeds and the tags step does not, so exactly the tags stay open:
    // resume(false, true). The error has to move with the user to the resume page.
    routes["POST /users/me/initial-setup/tags-complete"] = canned(500, R"({"message":"Try again later."})");
    press(view->freshPage()->invitations()->joinButtons().first());
    EXPECT_EQ(model()->phase(), SetupModel::Phase::resume(false, true));
    EXPECT_EQ(view->currentPage(), view->resumePage());
    EXPECT_EQ(shownError(), "Try again later.");
}

TEST_F(SetupTest, GettingStartedShowsTheExactExamplesAndFinishes)
{
    groups = "[" + kGroup + "]";
    routes["GET /users/me/initial-setup"] = canned(200, R"({"currencyCompleted":true,"tagsCompleted":true})");
    open();
    ASSERT_EQ(view->currentPage(), view->gettingStartedPage());
    QStringList amounts;
    for (TokenLabel* label : view->gettingStartedPage()->findChildren<TokenLabel*>(QStringLiteral("exampleAmount")))
        amounts << label->text();
    // U+2212 is the real minus sign, not the hyphen of the keyboard; a hyphen in the examples
    // would fail here.
    EXPECT_EQ(amounts, (QStringList { QStringLiteral("\u22123.50"), QStringLiteral("\u221252.80"), "+2 400", "+120" }));
    QStringList positives;
    for (const auto& example : GettingStartedPage::examples()) {
        if (example.positive)
            positives << example.label;
    }
    EXPECT_EQ(positives, (QStringList { "Salary", "Sold the old bike" }));

    int changes = 0;
    QObject::connect(session.get(), &Session::setupFinishedChanged, [&] { ++changes; });
    EXPECT_TRUE(pennafor::testing::isProminent(view->gettingStartedPage()->startButton()));
    // Two presses, by key and by mouse: the second must not announce the end of the set-up again,
    // so one change is expected.
    QTest::keyClick(view->gettingStartedPage()->startButton(), Qt::Key_Return);
    view->gettingStartedPage()->startButton()->click();
    EXPECT_TRUE(session->setupFinished());
    EXPECT_EQ(changes, 1);
    // Finishing is a matter of the session only; the service had recorded both steps before.
    EXPECT_TRUE(server.requests.isEmpty());
}

/// Saves the three pages in light and dark under <build>/tests/screenshots.
TEST_F(SetupTest, ScreenshotsInLightAndDark)
{
    initDesignResources();
    BrandFonts::registerFonts();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The palette belongs to the whole application, so it is kept and put back after the last
    // picture.
    const QPalette original = QApplication::palette();
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    struct Shot {
        const char* name;
        QByteArray groups;
        QByteArray progress;
        QString typed; ///< into the resume page's custom tag row, which then shows its kind picker
    };
    // Where `typed` is left out it is empty, and the row is pictured untouched. The second and
    // third shots differ in nothing else.
    const QList<Shot> shots {
        { "setup-fresh", "[]", R"({"currencyCompleted":false,"tagsCompleted":false})" },
        { "setup-resume", "[" + kGroup + "]", R"({"currencyCompleted":false,"tagsCompleted":false})" },
        { "setup-resume-custom-tag", "[" + kGroup + "]", R"({"currencyCompleted":false,"tagsCompleted":false})",
            QStringLiteral("Gym") },
        { "setup-done", "[" + kGroup + "]", R"({"currencyCompleted":true,"tagsCompleted":true})" },
    };
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        for (const Shot& shot : shots) {
            TearDown();
            SetUp();
            groups = shot.groups;
            // One of the three tags has no icon, so the pictures show chips of both sorts.
            groupTags = R"([{"id":"t1","name":"Rent","icon":"housing"},{"id":"t2","name":"Cleaning"},)"
                        R"({"id":"t3","name":"Groceries","icon":"groceries"}])";
            routes["GET /users/me/initial-setup"] = canned(200, shot.progress);
            // Every shot gets an invitation, so the first-run and resume pages are pictured with
            // that section as well.
            routes["GET /invitations/pending"] = canned(200, kInvitation);
            open();
            QTest::qWait(50);
            if (!shot.typed.isEmpty()) {
                QTest::keyClicks(view->resumePage()->customTagRow()->field(), shot.typed);
                QTest::qWait(50);
            }
            QCoreApplication::processEvents();
            EXPECT_TRUE(
                view->grab().toImage().save(dir.filePath(QString::fromLatin1(shot.name) + "-" + suffix + ".png")));
            // A tag being typed brings its kind picker among the row's small controls.
            if (view->currentPage() == view->resumePage()) {
                QTest::keyClicks(view->resumePage()->customTagRow()->field(), QStringLiteral("Pets"));
                QCoreApplication::processEvents();
                EXPECT_TRUE(view->grab().toImage().save(
                    dir.filePath(QString::fromLatin1(shot.name) + "-custom-tag-" + suffix + ".png")));
            }
        }
    }
    QApplication::setPalette(original);
}

} // namespace

TEST(StarterTagToggle, TypedNamesShowWhole)
{
    for (const QString& hostile : pennafor::testing::kHostileTexts) {
        QWidget host;
        // The host owns the toggle and deletes it at the end of each round.
        auto* toggle = new StarterTagToggle(hostile, QString(), &host);
        pennafor::testing::expectShownAsTyped(host, hostile, "starter tag");
        // The name has to come back exactly as it was given, since it is also what goes into the
        // list of tags; only the display may treat special characters differently.
        EXPECT_EQ(toggle->name(), hostile);
    }
}
