/*
 * Exercises the delete models for accounts and tags against a fake service. Each flow starts with
 * a pre-check whose answer sets the status, the default strategy and whether deleting is allowed;
 * request() then turns the current choices into the body that performDelete() sends. The fixture's
 * handler stands for the service's answer, so it has to be set before the call that needs it.
 * Models copy their choices from the session's records, hence the reload() after a list is
 * changed.
 */
#include "InventoryFixture.h"

#include "features/Inventory/AccountDeleteModel.h"

using namespace pennafor;
using namespace pennafor::testing;

namespace {

class DeleteFlowTest : public InventoryFixture {
protected:
    // Replaces the whole handler, so an earlier override is gone after this call. Requests other
    // than the pre-check get no answer from it.
    void preCheckAnswers(const QByteArray& json)
    {
        handler = [json](const RecordedRequest& r) -> std::optional<CannedReply> {
            if (r.path().endsWith("/deletePreCheck"))
                return reply(200, json);
            return std::nullopt;
        };
    }
    // hasEvents is derived from the event count, so the two can't contradict each other: pre(12,
    // 3, false, false) reports 12 events, 3 of them foreign, and hasEvents true.
    static QByteArray pre(int events, int foreign, bool admin, bool last)
    {
        return QStringLiteral(R"({"eventCount":%1,"foreignEventCount":%2,"requiresAdmin":%3,"hasEvents":%4,)"
                              R"("isLastActiveAccount":%5})")
            .arg(events)
            .arg(foreign)
            .arg(admin ? "true" : "false", events > 0 ? "true" : "false", last ? "true" : "false")
            .toUtf8();
    }
};

TEST_F(DeleteFlowTest, AccountStatusPrecedenceAndCanDelete)
{
    using S = AccountDeleteModel::Status;
    struct Case {
        QByteArray answer;
        S status;
        bool canDelete;
    };
    // The rows run from strongest to weakest status. The first has events, needs an admin and is
    // the last active account, yet only LastActive shows; with that flag off, the same counts give
    // RequiresAdmin. Only the last two may be deleted.
    const QList<Case> cases {
        { pre(3, 1, true, true), S::LastActive, false },
        { pre(3, 1, true, false), S::RequiresAdmin, false },
        { pre(12, 3, false, false), S::HasEvents, true },
        { pre(0, 0, false, false), S::NoEvents, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        preCheckAnswers(c.answer);
        AccountDeleteModel model(session->accounts().first(), session.get());
        // Until the pre-check has answered, the model stays in Checking and refuses to delete.
        EXPECT_EQ(model.status(), S::Checking);
        EXPECT_FALSE(model.canDelete());
        test::awaitVoid(model.checkDelete());
        EXPECT_EQ(model.status(), c.status);
        EXPECT_EQ(model.canDelete(), c.canDelete);
    }
}

TEST_F(DeleteFlowTest, AccountBodiesAndTargets)
{
    // "a2" is archived and "a3" uses another currency, which separates the two rules for targets:
    // the first is left out and the second is kept.
    accounts = list({ account("a1", "Cash"), account("a2", "Old", true), account("a3", "Dollars", false, "u1", 0, "c2"),
        account("a4", "Bank") });
    reload();
    preCheckAnswers(pre(0, 0, false, false));
    AccountDeleteModel none(session->accounts().first(), session.get());
    test::awaitVoid(none.checkDelete());
    QStringList targets;
    for (const auto& a : none.moveTargets())
        targets << a.id;
    // Neither the deleted nor the archived account; any currency.
    EXPECT_EQ(targets, (QStringList { "a3", "a4" }));
    EXPECT_EQ(none.moveTargetID(), QStringLiteral("a3"));
    // With no events the strategy is delete, yet the preselected target "a3" still goes into the
    // body.
    EXPECT_EQ(none.request().toJson(),
        parseJson(R"({"id":"a1","groupId":"g1","eventStrategy":"delete","moveToAccountId":"a3"})"));

    preCheckAnswers(pre(12, 3, false, false));
    AccountDeleteModel held(session->accounts().first(), session.get());
    test::awaitVoid(held.checkDelete());
    // Twelve events turn the default to move. Choosing delete by hand afterwards leaves the target
    // out of the body, unlike the default delete above.
    EXPECT_EQ(held.request().toJson(),
        parseJson(R"({"id":"a1","groupId":"g1","eventStrategy":"move","moveToAccountId":"a3"})"));
    held.setStrategy(QStringLiteral("delete"));
    EXPECT_EQ(held.request().toJson(), parseJson(R"({"id":"a1","groupId":"g1","eventStrategy":"delete"})"));
    held.setStrategy(QStringLiteral("move"));
    // Moving without a target is not a complete choice, so deletion is blocked until "a4" is set
    // below.
    held.setMoveTargetID(std::nullopt);
    EXPECT_FALSE(held.canDelete());

    int finished = 0;
    QObject::connect(&held, &AccountDeleteModel::finished, [&] { ++finished; });
    held.setMoveTargetID(QStringLiteral("a4"));
    // Drops the requests made so far, so the counts below cover only the delete and the reload
    // after it.
    server.requests.clear();
    test::awaitVoid(held.performDelete());
    ASSERT_EQ(writes(), (QList<QByteArray> { "DELETE /groups/g1/transactionAccounts/a1" }));
    EXPECT_EQ(body(writeRequests().first()).value("moveToAccountId").toString(), "a4");
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reloads(), 1);
}

TEST_F(DeleteFlowTest, PreCheckFailureKeepsCheckingAndShowsTheError)
{
    // One answer is valid JSON with fields missing, the other is not JSON. Both leave the account
    // in Checking, so an unreadable pre-check never unlocks the delete.
    for (const QByteArray& answer : { QByteArray(R"({"eventCount":2})"), QByteArray("<html>") }) {
        preCheckAnswers(answer);
        AccountDeleteModel model(session->accounts().first(), session.get());
        test::awaitVoid(model.checkDelete());
        EXPECT_EQ(model.status(), AccountDeleteModel::Status::Checking);
        EXPECT_FALSE(model.canDelete());
        ASSERT_TRUE(model.error().has_value());
        EXPECT_TRUE(model.error()->startsWith("Unexpected response from the server: ")) << model.error()->toStdString();
    }
    // A refusal in the service's own error format shows its message as it is, without the prefix
    // used for unreadable answers.
    handler = [](const RecordedRequest&) -> std::optional<CannedReply> {
        return reply(403, R"({"error":"forbidden","message":"Not a member."})");
    };
    TagDeleteModel tagModel(session->tags().first(), session.get());
    test::awaitVoid(tagModel.checkDelete());
    EXPECT_EQ(tagModel.status(), TagDeleteModel::Status::Checking);
    EXPECT_EQ(tagModel.error(), QStringLiteral("Not a member."));
    EXPECT_FALSE(tagModel.canDelete());
}

TEST_F(DeleteFlowTest, TagFlowBodiesAndTargets)
{
    tags = list({ tag("t1", "Food"), tag("t2", "Travel"), tag("t3", "Shop") });
    reload();
    preCheckAnswers(R"({"orphanedEventCount":5,"hasOrphanedEvents":true})");
    // The middle tag is the one deleted, so the default target is the first of the other two,
    // "t1".
    TagDeleteModel model(session->tags()[1], session.get());
    test::awaitVoid(model.checkDelete());
    EXPECT_EQ(model.status(), TagDeleteModel::Status::HasOrphans);
    EXPECT_EQ(model.moveTargetID(), QStringLiteral("t1"));
    EXPECT_EQ(model.moveTargets().size(), 2);
    EXPECT_TRUE(model.canDelete());
    EXPECT_EQ(model.request().toJson(),
        parseJson(R"({"id":"t2","groupId":"g1","orphanStrategy":"move","moveToTagId":"t1"})"));
    // As with accounts, a delete chosen by hand drops the move target.
    model.setStrategy(QStringLiteral("delete"));
    EXPECT_EQ(model.request().toJson(), parseJson(R"({"id":"t2","groupId":"g1","orphanStrategy":"delete"})"));

    preCheckAnswers(R"({"orphanedEventCount":0,"hasOrphanedEvents":false})");
    TagDeleteModel safe(session->tags()[0], session.get());
    test::awaitVoid(safe.checkDelete());
    EXPECT_EQ(safe.status(), TagDeleteModel::Status::Safe);
    // The default delete of a tag without orphans keeps "t2" in the body.
    EXPECT_EQ(safe.request().toJson(),
        parseJson(R"({"id":"t1","groupId":"g1","orphanStrategy":"delete","moveToTagId":"t2"})"));

    // The group's only tag with orphans: nothing to re-tag with.
    tags = list({ tag("t1", "Food") });
    reload();
    preCheckAnswers(R"({"orphanedEventCount":5,"hasOrphanedEvents":true})");
    // The default here is to move the orphans, and with no other tag that can't be done; switching
    // to delete needs no target and unlocks the button.
    TagDeleteModel only(session->tags()[0], session.get());
    test::awaitVoid(only.checkDelete());
    EXPECT_FALSE(only.canDelete());
    only.setStrategy(QStringLiteral("delete"));
    EXPECT_TRUE(only.canDelete());
}

TEST_F(DeleteFlowTest, FailedDeleteChangesOnlyErrorAndWorking)
{
    preCheckAnswers(pre(0, 0, false, false));
    AccountDeleteModel model(session->accounts().first(), session.get());
    test::awaitVoid(model.checkDelete());
    // Set after the pre-check has passed, so only the DELETE is refused.
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        if (r.method == "DELETE")
            return reply(400, R"({"error":"invalid_moveToAccountId","message":"Pick another account."})");
        return std::nullopt;
    };
    server.requests.clear();
    test::awaitVoid(model.performDelete());
    EXPECT_EQ(model.error(), QStringLiteral("Pick another account."));
    EXPECT_FALSE(model.isWorking());
    // The pre-check result survives the refusal, so the user can try again without a new check,
    // and nothing is reloaded because nothing changed.
    EXPECT_TRUE(model.canDelete());
    EXPECT_EQ(reloads(), 0);
}

} // namespace
