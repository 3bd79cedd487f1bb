/*
 * Tests the account and tag editors by saving forms against a fake service and reading back the
 * requests, and tests the icon picker's content on its own. A save writes the record, adds a
 * separate archive request when that flag changed, and on success reloads and reports that it has
 * finished; a failure keeps the form and shows an error. New records get their id in the editor,
 * so repeating a create can meet a 409 "conflict", which is then settled by an update with the
 * same id. Most cases clear the recorded requests first, since the fixture keeps them across
 * saves.
 */
#include "InventoryFixture.h"

#include "core/tagicons/TagIconLabels.h"
#include "features/Inventory/AccountEditorModel.h"
#include "features/Inventory/TagEditorModel.h"
#include "features/Inventory/TagIconPickerContent.h"

#include <QRegularExpression>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

class AccountSaveTest : public InventoryFixture {
protected:
    void failOn(const QByteArray& method, const QByteArray& pathEnd, int status = 500, int times = 1000,
        const QByteArray& answer = R"({"error":"x","message":"Nope"})")
    {
        // The count lives behind a shared pointer because the handler outlives this call and
        // captures by value. With times at 1, the first match gets the error and later ones get no
        // answer from here; the default of 1000 in effect fails every try.
        auto left = std::make_shared<int>(times);
        handler = [=](const RecordedRequest& r) -> std::optional<CannedReply> {
            if (*left > 0 && r.method == method && r.path().endsWith(pathEnd)) {
                --*left;
                return reply(status, answer);
            }
            return std::nullopt;
        };
    }
};

TEST_F(AccountSaveTest, CreateTrimsTheNameAndHandsTheClientIdToOnSaved)
{
    QStringList saved;
    AccountEditorModel model(
        AccountEditorTarget::create(), session.get(), std::nullopt, [&](const QString& id) { saved << id; });
    int finished = 0;
    QObject::connect(&model, &AccountEditorModel::finished, [&] { ++finished; });
    // The blanks around the name include a tab, a no-break space and an ideographic space; all of
    // them must be gone from the body, which holds just "Cash".
    model.setName(QStringLiteral(" \tCash\u00A0 \u3000"));
    EXPECT_FALSE(model.canSave()); // no currency yet
    model.setCurrencyID(QStringLiteral("c2"));
    EXPECT_TRUE(model.canSave());
    test::awaitVoid(model.save());

    ASSERT_EQ(writes(), (QList<QByteArray> { "POST /groups/g1/transactionAccounts" }));
    const auto sent = body(writeRequests().first());
    EXPECT_EQ(sent.value("name").toString(), "Cash");
    // The id is made by the editor, as a lower-case UUID without braces, and goes out with the
    // create.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(sent.value("id").toString())
                    .hasMatch());
    // onSaved gets the id that was sent, so the caller can pick the new account without looking
    // for it in the reloaded list.
    EXPECT_EQ(saved, QStringList { sent.value("id").toString() });
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(finished, 1);
}

TEST_F(AccountSaveTest, BlankNameAndInitialCurrency)
{
    AccountEditorModel model(AccountEditorTarget::create(), session.get(), QStringLiteral("c1"), {});
    // A currency given at opening is part of the starting state and doesn't count as an edit. It
    // also means that only the name decides whether the form can be saved below.
    EXPECT_FALSE(model.hasChanges());
    model.setName(QStringLiteral("   "));
    EXPECT_FALSE(model.canSave());
    model.setName(QStringLiteral("\u00A0\u2003\t")); // no-break and em spaces are blanks too
    EXPECT_FALSE(model.canSave());
    model.setName(QStringLiteral("Wallet"));
    EXPECT_TRUE(model.canSave());
}

TEST_F(AccountSaveTest, EditSendsWhatChanged)
{
    struct Case {
        const char* name;
        std::function<void(AccountEditorModel&)> edit;
        QList<QByteArray> expected;
    };
    // The archive flag has its own endpoint. If it alone changed, the record itself is not sent;
    // if the name changed too, the record goes first and the archive second. An untouched form
    // still sends the record once.
    const QList<Case> cases {
        { "only archived", [](auto& m) { m.setArchived(true); }, { "PUT /groups/g1/transactionAccounts/a1/archive" } },
        { "name and archived",
            [](auto& m) {
                m.setName("Cash box");
                m.setArchived(true);
            },
            { "PUT /groups/g1/transactionAccounts", "PUT /groups/g1/transactionAccounts/a1/archive" } },
        { "nothing", [](auto&) {}, { "PUT /groups/g1/transactionAccounts" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fake server, so the earlier requests are dropped to let each case
        // count its own writes and its single reload.
        server.requests.clear();
        QStringList saved;
        AccountEditorModel model(AccountEditorTarget::edit(session->accounts().first()), session.get(), std::nullopt,
            [&](const QString& id) { saved << id; });
        c.edit(model);
        test::awaitVoid(model.save());
        EXPECT_EQ(writes(), c.expected);
        EXPECT_EQ(saved, QStringList { "a1" });
        EXPECT_EQ(reloads(), 1);
    }
}

TEST_F(AccountSaveTest, FailedArchiveKeepsTheSheetOpenWithoutReload)
{
    // Only the second of the two writes fails: the new name is accepted, then the archive request
    // gets a 500.
    failOn("PUT", "/archive");
    AccountEditorModel model(AccountEditorTarget::edit(session->accounts().first()), session.get(), std::nullopt, {});
    int finished = 0;
    QObject::connect(&model, &AccountEditorModel::finished, [&] { ++finished; });
    model.setName(QStringLiteral("Cash box"));
    model.setArchived(true);
    test::awaitVoid(model.save());
    // Both writes went out, yet the save as a whole counts as failed: no finished signal, no
    // reload, and the typed name stays in the form.
    EXPECT_EQ(writes().size(), 2);
    EXPECT_EQ(model.error(), QStringLiteral("Nope"));
    EXPECT_FALSE(model.isSaving());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(reloads(), 0);
    EXPECT_EQ(model.name(), QStringLiteral("Cash box"));
}

// The first create is stored but its reply is lost; the user then changes
// the name and saves again. The repeated create meets 409, so the form as it
// is now is written over what was stored.
TEST_F(AccountSaveTest, ARetryAfterALostReplyWritesTheFormAsItIsNow)
{
    struct Case {
        const char* name;
        int updateStatus;
        bool saved;
    };
    const Case cases[] = { { "update lands", 204, true }, { "update fails", 500, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        // Declared inside the loop so that each case starts with a lost first create; all later
        // creates get the 409.
        int posts = 0;
        handler = [&](const RecordedRequest& r) -> std::optional<CannedReply> {
            if (r.method == "POST" && r.path().endsWith("/transactionAccounts"))
                return ++posts == 1
                    ? reply(502, R"({"error":"x","message":"Nope"})")
                    : reply(409, R"({"error":"conflict","message":"A record with this id already exists."})");
            // Matches the record's update only; whether it succeeds is what sets the two cases
            // apart.
            if (r.method == "PUT" && r.path().endsWith("/transactionAccounts"))
                return reply(c.updateStatus, c.updateStatus == 204 ? "" : R"({"error":"x","message":"Nope"})");
            return std::nullopt;
        };
        QString savedID;
        AccountEditorModel model(AccountEditorTarget::create(), session.get(), QStringLiteral("c1"),
            [&](const QString& id) { savedID = id; });
        int finished = 0;
        QObject::connect(&model, &AccountEditorModel::finished, [&] { ++finished; });
        model.setName(QStringLiteral("Jar"));
        test::awaitVoid(model.save());
        // The 502 ends the first save with an error, and the editor stays usable for the retry
        // below.
        ASSERT_EQ(model.error(), QStringLiteral("Nope"));

        model.setName(QStringLiteral("Tea jar"));
        // Samples the error each time the model reports a change while saving, so it ends up
        // holding the last error shown during the retry.
        std::optional<QString> shownWhileRetrying;
        QObject::connect(&model, &AccountEditorModel::changed, [&] {
            if (model.isSaving())
                shownWhileRetrying = model.error();
        });
        test::awaitVoid(model.save());
        // One create from the first save, then a create and an update from the second. The retry
        // starts with a create again because the editor can't know whether the first one was
        // stored.
        EXPECT_EQ(writes(),
            (QList<QByteArray> { "POST /groups/g1/transactionAccounts", "POST /groups/g1/transactionAccounts",
                "PUT /groups/g1/transactionAccounts" }));
        const auto sent = writeRequests();
        ASSERT_EQ(sent.size(), 3);
        // The id stays the same across tries, which is what lets the update reach the record
        // stored under it, while the name is the one typed last.
        EXPECT_EQ(body(sent[0]).value("id"), body(sent[2]).value("id"));
        EXPECT_EQ(body(sent[2]).value("name"), QStringLiteral("Tea jar"));
        // If the update fails too, the retry doesn't count as saved: no finished signal and no id
        // handed over.
        EXPECT_EQ(finished, c.saved ? 1 : 0);
        EXPECT_EQ(savedID, c.saved ? body(sent[0]).value("id").toString() : QString());
        // A new try leaves the last failure shown until a new one replaces it or the sheet closes.
        EXPECT_EQ(shownWhileRetrying, QStringLiteral("Nope"));
        // Holds in both cases: on success the old message is not cleared, and on failure the
        // update's error carries the same text.
        EXPECT_EQ(model.error(), QStringLiteral("Nope"));
        EXPECT_FALSE(model.isSaving());
    }
}

// The id is the editor's own, so the service's 409 "conflict" on the first
// try means a try stored it already: the network layer sends a request again
// once when a reused connection closes without an answer, and that re-send
// meets the record. The form is written over it and the save counts. A 409
// with another code is a refusal like any other.
TEST_F(AccountSaveTest, AConflictOnTheFirstCreateMeansItIsStored)
{
    // Both answers have status 409 and differ only in the error code, so the test fails if the
    // editor decides by status alone.
    const struct {
        const char* name;
        QByteArray answer;
        bool stored;
    } cases[] = {
        { "id held", R"({"error":"conflict","message":"A record with this id already exists."})", true },
        { "another 409", R"({"error":"account_limit","message":"Too many accounts."})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        // Limited to one failure, so a second create would not get the 409; the lists of writes
        // below show that none is sent.
        failOn("POST", "/transactionAccounts", 409, 1, c.answer);
        QString savedID;
        AccountEditorModel model(AccountEditorTarget::create(), session.get(), QStringLiteral("c1"),
            [&](const QString& id) { savedID = id; });
        int finished = 0;
        QObject::connect(&model, &AccountEditorModel::finished, [&] { ++finished; });
        model.setName(QStringLiteral("Jar"));
        test::awaitVoid(model.save());
        // A conflict that the update settles is never shown as an error, while the other code's
        // message reaches the user unchanged.
        EXPECT_EQ(model.error(), c.stored ? std::nullopt : std::optional<QString>("Too many accounts."));
        EXPECT_EQ(finished, c.stored ? 1 : 0);
        const auto sent = writeRequests();
        // After a plain refusal there must be no update, since it would write to a record that was
        // never stored.
        if (!c.stored) {
            EXPECT_EQ(writes(), (QList<QByteArray> { "POST /groups/g1/transactionAccounts" }));
            EXPECT_EQ(savedID, QString());
            continue;
        }
        // The conflict is followed by an update within the same save() call, without a second
        // action by the user.
        EXPECT_EQ(writes(),
            (QList<QByteArray> { "POST /groups/g1/transactionAccounts", "PUT /groups/g1/transactionAccounts" }));
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(body(sent[1]).value("id"), body(sent[0]).value("id"));
        EXPECT_EQ(savedID, body(sent[0]).value("id").toString());
    }
}

TEST_F(AccountSaveTest, ActsOnTheGroupItWasOpenedIn)
{
    AccountEditorModel model(AccountEditorTarget::create(), session.get(), QStringLiteral("c1"), {});
    model.setName(QStringLiteral("Jar"));
    // The switch happens between opening and saving. The editor keeps the group it was built with,
    // so both the path and the body still name "g1"; reading the active group at save time would
    // put the account in the wrong group.
    session->setActiveGroupID(QStringLiteral("g2"));
    test::awaitVoid(model.save());
    EXPECT_EQ(writes(), (QList<QByteArray> { "POST /groups/g1/transactionAccounts" }));
    EXPECT_EQ(body(writeRequests().first()).value("groupId").toString(), "g1");
}

TEST_F(AccountSaveTest, ASaveOutlivingItsSheetStillReloads)
{
    // The model is held by a raw pointer so that it can be deleted while its save is still
    // pending. The callback fails the test if it runs, as whatever it would touch may have gone
    // with the sheet.
    auto* model = new AccountEditorModel(AccountEditorTarget::create(), session.get(), QStringLiteral("c1"),
        [](const QString&) { ADD_FAILURE() << "onSaved after the sheet closed"; });
    model->setName(QStringLiteral("Jar"));
    auto saving = model->save();
    delete model;
    // The task must be able to finish without the model. The reload still has to happen, because
    // the account may have been stored and the session's list would otherwise miss it.
    test::awaitVoid(std::move(saving));
    EXPECT_EQ(reloads(), 1);
}

TEST_F(AccountSaveTest, LastActiveAccountLocksArchive)
{
    // "a2" is archived already, so "a1" is the only active account and can't be archived.
    accounts = list({ account("a1", "Cash"), account("a2", "Old", true) });
    reload();
    AccountEditorModel active(AccountEditorTarget::edit(session->accounts()[0]), session.get(), std::nullopt, {});
    EXPECT_TRUE(active.archiveLocked());
    EXPECT_EQ(
        active.archiveExplanation(), "This is the group's only active account — add another one before archiving it.");
    AccountEditorModel archived(AccountEditorTarget::edit(session->accounts()[1]), session.get(), std::nullopt, {});
    // The lock concerns active accounts only, so one that is already archived can still be brought
    // back.
    EXPECT_FALSE(archived.archiveLocked());
}

TEST_F(AccountSaveTest, UntrimmedNameCountsAsAChange)
{
    AccountEditorModel model(AccountEditorTarget::edit(session->accounts().first()), session.get(), std::nullopt, {});
    // This string is what changes are judged by. It holds the name as typed, so "Cash " differs
    // from "Cash" and counts as a change even though the request trims both to the same name.
    EXPECT_EQ(model.currentState(), "Cash||c1|false");
    model.setName(QStringLiteral("Cash "));
    EXPECT_TRUE(model.hasChanges());
    EXPECT_EQ(model.request().name, "Cash");
}

class TagSaveTest : public InventoryFixture { };

TEST_F(TagSaveTest, BodyRules)
{
    TagEditorModel create(TagEditorTarget::create(), session.get());
    create.setName(QStringLiteral("  Snacks\t"));
    const Json plain = create.request().toJson();
    // With no icon chosen the key is left out of the body altogether, while the priority flag is
    // still sent as false. A new tag is a category unless told otherwise.
    EXPECT_FALSE(plain.contains("icon"));
    EXPECT_EQ(plain.at("isPriorityIcon"), false);
    EXPECT_EQ(plain.at("kind"), "category");
    EXPECT_EQ(plain.at("name"), "Snacks");

    // A record claiming priority without an icon opens off and disabled.
    TagDTO odd = session->tags().first();
    // Puts the record in a state the form can't reach by itself: priority set with no icon to give
    // priority to.
    odd.isPriorityIcon = true;
    odd.icon.reset();
    TagEditorModel edit(TagEditorTarget::edit(odd), session.get());
    EXPECT_FALSE(edit.isPriorityIcon());
    EXPECT_FALSE(edit.priorityEnabled());
    // The flag is corrected on opening, yet this is not counted as an edit, so the user isn't
    // asked about changes they never made. The body carries the corrected value.
    EXPECT_FALSE(edit.hasChanges());
    const Json unchanged = edit.request().toJson();
    EXPECT_FALSE(unchanged.contains("icon"));
    EXPECT_EQ(unchanged.at("isPriorityIcon"), false);

    // Picking an icon only makes the switch available; it doesn't bring back the record's earlier
    // priority, which has to be set by hand.
    edit.pickIcon(QStringLiteral("fuel"));
    EXPECT_TRUE(edit.priorityEnabled());
    EXPECT_FALSE(edit.isPriorityIcon());
    edit.setPriorityIcon(true);
    edit.setKind(TagKind::Shop);
    const Json withIcon = edit.request().toJson();
    EXPECT_EQ(withIcon.at("icon"), "fuel");
    EXPECT_EQ(withIcon.at("isPriorityIcon"), true);
    EXPECT_EQ(withIcon.at("kind"), "shop");

    // Removing the icon also turns priority off, so the two can't get out of step again.
    edit.pickIcon(std::nullopt);
    EXPECT_FALSE(edit.isPriorityIcon());
    EXPECT_FALSE(edit.priorityEnabled());
}

TEST_F(TagSaveTest, EditSendsAPutThenReloadsAndFailureKeepsTheSheet)
{
    TagEditorModel model(TagEditorTarget::edit(session->tags().first()), session.get());
    int finished = 0;
    QObject::connect(&model, &TagEditorModel::finished, [&] { ++finished; });
    // Saved without any edit, and the record is sent all the same, as for accounts.
    test::awaitVoid(model.save());
    EXPECT_EQ(writes(), (QList<QByteArray> { "PUT /groups/g1/tags" }));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reloads(), 1);

    // Clears the first save's requests and reload, so that the zero at the end speaks for the
    // failing save alone.
    server.requests.clear();
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        if (r.method == "PUT")
            return reply(400, R"({"error":"invalid_name","message":"Name is required."})");
        return std::nullopt;
    };
    TagEditorModel failing(TagEditorTarget::edit(session->tags().first()), session.get());
    failing.setName(QStringLiteral("Groceries"));
    test::awaitVoid(failing.save());
    EXPECT_EQ(failing.error(), QStringLiteral("Name is required."));
    EXPECT_EQ(failing.name(), QStringLiteral("Groceries"));
    // After a refusal the form can be saved again at once, with the typed name still in place.
    EXPECT_TRUE(failing.canSave());
    EXPECT_EQ(reloads(), 0);
}

TEST_F(TagSaveTest, AConflictOnTheFirstCreateMeansItIsStored)
{
    // As for accounts: a 409 for the editor's own id is a try that got there.
    int posts = 0;
    handler = [&posts](const RecordedRequest& r) -> std::optional<CannedReply> {
        // The method is tested first, so only creates are counted; the update that follows gets no
        // answer from this handler.
        if (r.method == "POST" && ++posts == 1)
            return reply(409, R"({"error":"conflict","message":"A record with this id already exists."})");
        return std::nullopt;
    };
    TagEditorModel model(TagEditorTarget::create(), session.get());
    int finished = 0;
    QObject::connect(&model, &TagEditorModel::finished, [&] { ++finished; });
    model.setName(QStringLiteral("Snacks"));
    test::awaitVoid(model.save());
    EXPECT_FALSE(model.error());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(writes(), (QList<QByteArray> { "POST /groups/g1/tags", "PUT /groups/g1/tags" }));
    const auto sent = writeRequests();
    // The size is asserted before indexing, so a missing update ends the test here instead of
    // reading past the end of the list.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(body(sent[1]).value("id"), body(sent[0]).value("id"));
    EXPECT_EQ(body(sent[1]).value("name"), QStringLiteral("Snacks"));
}

TEST_F(TagSaveTest, ARetryAfterALostReplyWritesTheFormAsItIsNow)
{
    int posts = 0;
    handler = [&posts](const RecordedRequest& r) -> std::optional<CannedReply> {
        // The first create gets a 502 and each later one the 409, as if the first had been stored
        // and only its answer lost.
        if (r.method == "POST")
            return ++posts == 1
                ? reply(502, R"({"error":"x","message":"Nope"})")
                : reply(409, R"({"error":"conflict","message":"A record with this id already exists."})");
        return std::nullopt;
    };
    TagEditorModel model(TagEditorTarget::create(), session.get());
    int finished = 0;
    QObject::connect(&model, &TagEditorModel::finished, [&] { ++finished; });
    model.setName(QStringLiteral("Snacks"));
    test::awaitVoid(model.save());
    EXPECT_EQ(finished, 0);
    // Both the name and the kind change between the tries, to show that the update carries the
    // whole form as it now is and not the one first sent.
    model.setName(QStringLiteral("Sweets"));
    model.setKind(TagKind::Shop);
    test::awaitVoid(model.save());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(writes(), (QList<QByteArray> { "POST /groups/g1/tags", "POST /groups/g1/tags", "PUT /groups/g1/tags" }));
    const auto sent = writeRequests();
    ASSERT_EQ(sent.size(), 3);
    // All three requests carry one id; a new id for the retry would have created a second tag
    // instead of meeting the conflict.
    EXPECT_EQ(body(sent[0]).value("id"), body(sent[1]).value("id"));
    EXPECT_EQ(body(sent[0]).value("id"), body(sent[2]).value("id"));
    EXPECT_EQ(body(sent[2]).value("name"), QStringLiteral("Sweets"));
    EXPECT_EQ(body(sent[2]).value("kind"), QStringLiteral("shop"));
}

// ---- Icon picker content

QStringList rowIds(const TagIconPickerContent& content)
{
    QStringList out;
    for (const auto& s : content.sections) {
        for (const auto& r : s.rows)
            out << r.id.value_or(QStringLiteral("<none>"));
    }
    return out;
}

QStringList selectedIds(const TagIconPickerContent& content)
{
    // Collects every marked row rather than stopping at the first, so a double selection would
    // show up as a longer list.
    QStringList out;
    for (const auto& s : content.sections) {
        for (const auto& r : s.rows) {
            if (r.selected)
                out << r.id.value_or(QStringLiteral("<none>"));
        }
    }
    return out;
}

TEST(TagIconPickerContent, BrowseSearchAndNoMatches)
{
    // A query of spaces only counts as no query and gives the same browse list as an empty one.
    for (const QString& blank : { QString(), QStringLiteral("   ") }) {
        const auto browse = TagIconPickerContent::build(blank, std::nullopt);
        EXPECT_EQ(browse.mode, TagIconPickerContent::Mode::Browse);
        EXPECT_EQ(browse.sections.size(), 14);
        EXPECT_EQ(browse.sections.first().rows.first().label, "No icon");
        EXPECT_EQ(rowIds(browse).size(), 73);
        EXPECT_EQ(selectedIds(browse), QStringList { "<none>" });
    }
    const auto search = TagIconPickerContent::build(QStringLiteral("c"), std::nullopt);
    EXPECT_EQ(search.mode, TagIconPickerContent::Mode::Search);
    // Search results must keep the ids and the order that TagIconLabels::search gives. The "No
    // icon" row is left out of them, so with no icon chosen nothing is marked.
    QStringList expected;
    for (const auto& m : TagIconLabels::search(QStringLiteral("c")))
        expected << m.id;
    EXPECT_EQ(rowIds(search), expected);
    EXPECT_FALSE(rowIds(search).contains("<none>"));
    EXPECT_TRUE(selectedIds(search).isEmpty());

    // A lone combining accent is not a blank, so it must not fall back to browsing; it is a search
    // that finds nothing.
    EXPECT_EQ(TagIconPickerContent::build(QString::fromUtf8("\u0301"), std::nullopt).mode,
        TagIconPickerContent::Mode::NoMatches);
    EXPECT_EQ(TagIconPickerContent::build(QStringLiteral("zzzqqq"), std::nullopt).mode,
        TagIconPickerContent::Mode::NoMatches);
}

TEST(TagIconPickerContent, SelectionMarksExactlyOneRowInBothModes)
{
    // The same icon is marked once while browsing and once in the results for "fu".
    EXPECT_EQ(selectedIds(TagIconPickerContent::build({}, QStringLiteral("fuel"))), QStringList { "fuel" });
    EXPECT_EQ(
        selectedIds(TagIconPickerContent::build(QStringLiteral("fu"), QStringLiteral("fuel"))), QStringList { "fuel" });
    // An id that isn't in the list marks nothing, and neither does an empty one: a present but
    // empty id is not the same as std::nullopt, so "No icon" stays unmarked.
    EXPECT_TRUE(selectedIds(TagIconPickerContent::build({}, QStringLiteral("not-an-icon"))).isEmpty());
    EXPECT_TRUE(selectedIds(TagIconPickerContent::build({}, QString())).isEmpty());
}

} // namespace
