#include "features/Budgets/LimitEditor.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ToggleChip.h"
#include "features/Budgets/AccountsPicker.h"
#include "features/EventEditor/TagField.h"
#include "support/FeatureEnv.h"
#include "support/ProminentControl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// A body that is not a JSON object gives an empty one, so its fields then read as empty texts and
// zeros.
QJsonObject body(const RecordedRequest& r)
{
    return QJsonDocument::fromJson(r.body).object();
}

/// A stand-in that keeps each budget by id, as the service does: a create for
/// an id it holds meets 409 with `conflict`; a create it stores is answered by
/// `storedReply` (which may cut the reply); a change fails with 500 while
/// `changeFails` holds.
struct LimitsKeptByID {
    std::map<QString, QJsonObject> kept;
    QByteArray conflict = R"({"error":"conflict","message":"A record with this id already exists."})";
    // Must be set before the first create is served, since calling an empty std::function throws.
    std::function<CannedReply(const QString& id)> storedReply;
    bool changeFails = false;

    void serve(SignedInService& service)
    {
        // The handler holds this object and the service by reference, so both have to be alive for
        // as long as requests are answered.
        service.server.setHandler([this, &service](const RecordedRequest& r) {
            // Built in the same form as the keys of the route table, "POST /groups/g1/limits", so
            // that requests not handled here can be looked up there.
            const QByteArray key = r.method + ' ' + r.path();
            const QJsonObject record = body(r);
            const QString id = record["id"].toString();
            if (key == "POST /groups/g1/limits") {
                if (kept.contains(id))
                    return json(409, conflict);
                // Stored before the reply is made. A reply that is cut or dropped therefore still
                // leaves the record behind, and storedReply already sees it in the map.
                kept[id] = record;
                return storedReply(id);
            }
            if (key == "PUT /groups/g1/limits") {
                // Refused before the map is touched, so the record keeps what the create stored.
                if (changeFails)
                    return json(500, R"({"error":"x","message":"Try later"})");
                if (!kept.contains(id))
                    return json(404, R"({"error":"not_found","message":"No such budget."})");
                kept[id] = record;
                return json(204, "");
            }
            return service.routes.value(key, json(404, R"({"error":"not_found","message":"No route"})"));
        });
    }
};

/// The creates and changes of budgets sent, in order.
QList<QByteArray> limitWrites(const SignedInService& service)
{
    QList<QByteArray> writes;
    for (const QByteArray& key : service.sent()) {
        if (key.endsWith(" /groups/g1/limits"))
            writes << key;
    }
    return writes;
}

// The trigger has a fraction, which the editor shows as 80 but must not lose on saving. Of the
// accounts "a3" is the archived one and "gone" is unknown to the group, so it has no chip to show
// for it.
LimitDTO stored()
{
    LimitDTO l;
    l.id = "l7";
    l.createdByUserId = "u1";
    l.name = "Food";
    l.amountLimit = 250.0;
    l.triggerPercentage = 80.6;
    l.type = "fixed";
    l.scope = "group";
    l.startDate = "2026-03-05";
    l.endDate = "2026-04-05";
    l.transactionAccountIds = { "a3", "gone" };
    l.tagIds = { "t1" };
    return l;
}

TEST(LimitEditor, NewBudgetStartsEmptyAndAddsWithANewLowerCaseId)
{
    SignedInService service;
    int saved = 0;
    LimitEditor editor(LimitEditor::Target::create(), *service.session, [&] { ++saved; });
    EXPECT_EQ(editor.typePicker()->currentText(), "Every month");
    EXPECT_EQ(editor.scopePicker()->currentText(), "Whole group");
    EXPECT_EQ(editor.triggerField()->value(), 80);
    EXPECT_EQ(editor.startField()->date(), QDate::currentDate());
    EXPECT_EQ(editor.primaryButton()->text(), "Add");
    EXPECT_EQ(editor.accessibleName(), "New Budget");
    EXPECT_TRUE(editor.windowTitle().isEmpty()) << "the sheet shows no title";
    EXPECT_FALSE(editor.primaryButton()->isEnabled());
    EXPECT_TRUE(editor.endField()->isHidden());
    // Archived accounts are not offered to a new budget.
    ASSERT_EQ(editor.accountsPicker()->chips().size(), 2);

    // The name alone is not enough, as the amount is still missing. The spaces around it are gone
    // from the request checked below.
    editor.nameField()->setText("  Groceries ");
    EXPECT_FALSE(editor.primaryButton()->isEnabled());
    editor.amountField()->setText("1,000");
    EXPECT_FALSE(editor.primaryButton()->isEnabled()) << "a thousand is not read as one";
    // A comma is accepted as the decimal sign, so this is 12.5. That is also why "1,000" above is
    // refused: it could be read as one or as a thousand.
    editor.amountField()->setText("12,5");
    EXPECT_TRUE(editor.primaryButton()->isEnabled());
    EXPECT_TRUE(pennafor::testing::isProminent(editor.primaryButton())) << "Add";
    // A level out of range is brought back to the nearest end, 150 to 100 and -3 to 0, and form,
    // field and slider must agree on it.
    editor.triggerField()->setValue(150);
    EXPECT_EQ(editor.form().trigger, 100);
    EXPECT_EQ(editor.triggerField()->value(), 100);
    editor.triggerField()->setValue(-3);
    EXPECT_EQ(editor.form().trigger, 0);
    EXPECT_EQ(editor.triggerSlider()->value(), 0);
    EXPECT_TRUE(editor.summaryLabel()->text().startsWith("You'll be warned at 0% of €12.50. Resets "));

    // The id in this reply is not the one the editor sent, and the save counts all the same.
    service.routes["POST /groups/g1/limits"] = json(200, R"("new-id")");
    editor.primaryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved == 1; }));
    const QJsonObject sent = body(*service.last("POST /groups/g1/limits"));
    // The id is made by the editor: lower-case hex digits in groups of 8, 4, 4, 4 and 12, without
    // braces.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(sent["id"].toString())
                    .hasMatch());
    EXPECT_EQ(sent["name"].toString(), "Groceries");
    EXPECT_EQ(sent["amountLimit"].toDouble(), 12.5);
    EXPECT_EQ(sent["triggerPercentage"].toDouble(), 0);
    // A monthly budget has no end to choose, its end field being hidden, so the start date is sent
    // for both.
    EXPECT_EQ(sent["startDate"].toString(), sent["endDate"].toString());
    EXPECT_EQ(sent["groupId"].toString(), "g1");
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST(LimitEditor, EditingSeedsPutsWithoutIdInThePathAndKeepsUnknownAccounts)
{
    SignedInService service;
    int saved = 0;
    LimitEditor editor(LimitEditor::Target::edit(stored()), *service.session, [&] { ++saved; });
    EXPECT_EQ(editor.target().identity(), "edit-l7");
    EXPECT_EQ(editor.amountField()->text(), "250");
    EXPECT_EQ(editor.triggerField()->value(), 80);
    EXPECT_EQ(editor.primaryButton()->text(), "Save");
    EXPECT_TRUE(pennafor::testing::isProminent(editor.primaryButton())) << "Save";
    EXPECT_EQ(editor.accessibleName(), "Edit Budget");
    EXPECT_FALSE(editor.hasChanges());
    EXPECT_FALSE(editor.endField()->isHidden());
    EXPECT_TRUE(editor.summaryLabel()->text().endsWith(". Ends April 5."));
    EXPECT_EQ(editor.tagField()->selected(), QSet<QString> { "t1" });

    // The archived account is offered while chosen; once dropped it is gone.
    QList<ToggleChip*> chips = editor.accountsPicker()->chips();
    // Two current accounts and the archived one. The unknown "gone" gets no chip, which is why the
    // count is three and not four.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[2]->text(), "Old");
    chips[2]->click();
    // Asked for again after the click and not read from the list above, because the picker has
    // dropped a chip since.
    EXPECT_EQ(editor.accountsPicker()->chips().size(), 2);
    EXPECT_TRUE(editor.hasChanges());

    // Editing back leaves no change to discard.
    editor.nameField()->setText("Food!");
    EXPECT_TRUE(editor.hasChanges());
    editor.nameField()->setText("Food");
    // Back to a monthly budget, which hides the end date and, as checked below, replaces the
    // stored end of 5 April with the start.
    editor.typePicker()->setCurrentIndex(0);
    EXPECT_TRUE(editor.endField()->isHidden());

    service.routes["PUT /groups/g1/limits"] = json(204, "");
    editor.primaryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved == 1; }));
    const QJsonObject sent = body(*service.last("PUT /groups/g1/limits"));
    EXPECT_EQ(sent["id"].toString(), "l7");
    EXPECT_EQ(sent["type"].toString(), "monthly");
    EXPECT_EQ(sent["startDate"].toString(), "2026-03-05");
    EXPECT_EQ(sent["endDate"].toString(), "2026-03-05");
    EXPECT_EQ(sent["transactionAccountIds"].toArray().size(), 1);
    // The click removed "a3", while "gone" stays although the user never saw it. Saving must not
    // drop accounts that the editor cannot name.
    EXPECT_EQ(sent["transactionAccountIds"].toArray()[0].toString(), "gone");
    // The field shows 80, but the level was not touched, so the stored 80.6 goes back as it was.
    EXPECT_EQ(sent["triggerPercentage"].toDouble(), 80.6);
}

TEST(LimitEditor, ARetryAfterALostReplyKeepsItsIdAndTheServiceKeepsTheForm)
{
    // The service keeps each budget by id (409 for one it holds); the first
    // create's reply is cut after storing. The user changes the amount and
    // saves again: the repeat meets 409 and the form goes out as a change.
    for (const bool changeFails : { false, true }) {
        SignedInService service;
        LimitsKeptByID budgets;
        budgets.changeFails = changeFails;
        budgets.storedReply = [&budgets](const QString& id) {
            CannedReply reply = json(200, '"' + id.toUtf8() + '"');
            // Holds for the one create that is stored. The repeat carries the same id, meets 409
            // in the handler and never reaches this function.
            if (budgets.kept.size() == 1) {
                reply.ending = CannedReply::Ending::ResetMidBody;
                reply.sentBodyBytes = 3;
            }
            return reply;
        };
        budgets.serve(service);
        const auto& kept = budgets.kept;
        int saved = 0;
        LimitEditor editor(LimitEditor::Target::create(), *service.session, [&] { ++saved; });
        editor.show();
        editor.nameField()->setText("Groceries");
        editor.amountField()->setText("200");
        editor.primaryButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return editor.error().has_value(); }));
        editor.amountField()->setText("300");
        editor.primaryButton()->click();
        // An error alone does not tell the second attempt from the first, so the wait also asks
        // that no save is running.
        ASSERT_TRUE(test::waitUntil([&] { return !editor.isSaving() && (saved > 0 || editor.error()); }));

        // One create for each click and then the change that follows the 409. The same three go
        // out whether or not the change succeeds.
        EXPECT_EQ(limitWrites(service),
            (QList<QByteArray> { "POST /groups/g1/limits", "POST /groups/g1/limits", "PUT /groups/g1/limits" }))
            << changeFails;
        ASSERT_EQ(kept.size(), 1u);
        // With the change refused the user sees its message and the editor stays open, and the
        // record still holds the 200 of the first create. Otherwise the 300 typed later replaces
        // it.
        if (changeFails) {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(editor.errorLabel()->text(), "Try later");
            EXPECT_TRUE(editor.isVisible());
            EXPECT_EQ(kept.begin()->second["amountLimit"].toDouble(), 200);
            continue;
        }
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(kept.begin()->second["amountLimit"].toDouble(), 300);
        EXPECT_EQ(kept.begin()->second["name"].toString(), "Groceries");
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
}

TEST(LimitEditor, AConflictOnTheFirstCreateMeansItIsStored)
{
    // The first create is stored, but its connection closes without a reply;
    // the network layer sends it again, and the re-send meets 409 "conflict".
    // The id is the editor's own, so the budget is there: the save counts,
    // with the form written over it, and no error is shown. A 409 with
    // another code is a refusal: shown, and nothing more is sent.
    const struct {
        const char* name;
        QByteArray answer;
        bool stored;
    } cases[] = {
        { "id held", R"({"error":"conflict","message":"A record with this id already exists."})", true },
        { "another 409", R"({"error":"limit_overlap","message":"A budget already covers this."})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInService service;
        LimitsKeptByID budgets;
        budgets.conflict = c.answer;
        // Runs once in each case: the create is stored and its connection closed, and the repeat
        // is answered with the case's 409 before it gets here.
        budgets.storedReply = [](const QString&) {
            CannedReply dropped;
            dropped.ending = CannedReply::Ending::CloseWithoutReply;
            return dropped;
        };
        budgets.serve(service);
        const auto& kept = budgets.kept;
        int saved = 0;
        LimitEditor editor(LimitEditor::Target::create(), *service.session, [&] { ++saved; });
        editor.show();
        editor.nameField()->setText("Groceries");
        editor.amountField()->setText("200");
        editor.primaryButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !editor.isSaving() && (saved > 0 || editor.error()); }));
        EXPECT_EQ(saved, c.stored ? 1 : 0);
        EXPECT_EQ(editor.error(), c.stored ? std::nullopt : std::optional<QString>("A budget already covers this."));
        EXPECT_EQ(editor.isVisible(), !c.stored);
        if (c.stored) {
            EXPECT_EQ(editor.result(), QDialog::Accepted);
        }
        // In both cases the first create was stored before the connection closed, so one record of
        // 200 exists even where the editor reports a refusal.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.begin()->second["amountLimit"].toDouble(), 200);
        // Both creates come from a single click, unlike in the retry test above. The change
        // follows only on the code "conflict"; the other 409 ends the save after the second
        // create.
        EXPECT_EQ(limitWrites(service),
            c.stored
                ? (QList<QByteArray> { "POST /groups/g1/limits", "POST /groups/g1/limits", "PUT /groups/g1/limits" })
                : (QList<QByteArray> { "POST /groups/g1/limits", "POST /groups/g1/limits" }));
    }
}

TEST(LimitEditor, CancelWithoutChangesClosesAtOnce)
{
    SignedInService service;
    LimitEditor editor(LimitEditor::Target::edit(stored()), *service.session, [] {});
    editor.show();
    // Changed and put back, so the form equals the stored budget again. Cancel then has nothing to
    // ask about: no dialog is made and the editor closes at once.
    editor.nameField()->setText("Other");
    editor.nameField()->setText("Food");
    editor.cancelButton()->click();
    EXPECT_EQ(editor.cancelButton()->dialog(), nullptr);
    EXPECT_FALSE(editor.isVisible());
}

TEST(LimitEditor, AFailedSaveStaysOpenWithTheServiceMessage)
{
    SignedInService service;
    int saved = 0;
    LimitEditor editor(LimitEditor::Target::edit(stored()), *service.session, [&] { ++saved; });
    editor.show();
    // The tags in the message must come through as plain characters of the label's text, neither
    // stripped nor escaped.
    service.routes["PUT /groups/g1/limits"] = json(403, R"({"error":"forbidden","message":"No <b>way</b>"})");
    editor.primaryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor.error().has_value(); }));
    EXPECT_EQ(editor.errorLabel()->text(), "No <b>way</b>");
    EXPECT_TRUE(editor.primaryButton()->isEnabled());
    EXPECT_TRUE(editor.isVisible());
    service.routes["PUT /groups/g1/limits"] = json(500, R"({"error":"x","message":"Try later"})");
    editor.primaryButton()->click();
    // Waits for the new text and not just for an error, since the first failure has already set
    // one.
    ASSERT_TRUE(test::waitUntil([&] { return editor.errorLabel()->text() == "Try later"; }));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(editor.nameField()->text(), "Food");
}

TEST(LimitEditor, AStartMovedPastTheEndLeavesTheEndAndTheServiceJudgesThePair)
{
    SignedInService service;
    LimitEditor editor(LimitEditor::Target::edit(stored()), *service.session, [] {});
    editor.show();
    EXPECT_EQ(editor.size(), QSize(480, 520));
    EXPECT_FALSE(editor.primaryButton()->icon().isNull());
    // Moves the start past the end of 5 April. A QDateEdit raises its date when its minimum is set
    // above it, so the end picker must not be bounded by this start, or the end would move
    // silently.
    editor.startField()->setDate(QDate(2026, 5, 1));
    EXPECT_EQ(editor.endField()->date(), QDate(2026, 4, 5));
    EXPECT_EQ(editor.form().endDate, QDate(2026, 4, 5));
    service.routes["PUT /groups/g1/limits"]
        = json(400, R"({"error":"invalid_endDate","message":"The end must not be before the start."})");
    editor.primaryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor.error().has_value(); }));
    const QJsonObject sent = body(*service.last("PUT /groups/g1/limits"));
    // The pair goes out exactly as the user left it, and the service's message is what tells them
    // that it is the wrong way round.
    EXPECT_EQ(sent["startDate"].toString(), "2026-05-01");
    EXPECT_EQ(sent["endDate"].toString(), "2026-04-05");
    EXPECT_EQ(editor.errorLabel()->text(), "The end must not be before the start.");

    // A start before the end bounds the end picker as before.
    editor.startField()->setDate(QDate(2026, 3, 20));
    // With the start back before the end the bound applies again, and the end, lying after it,
    // stays as it is.
    EXPECT_EQ(editor.endField()->minimumDate(), QDate(2026, 3, 20));
    EXPECT_EQ(editor.endField()->date(), QDate(2026, 4, 5));

    LimitEditor fresh(LimitEditor::Target::create(), *service.session, [] {});
    EXPECT_FALSE(fresh.primaryButton()->icon().isNull());
}

} // namespace
