/*
 * Exercises the transfer editor against a local SignedInService, first through TransferEditorModel
 * alone and then through the widgets of TransferEditorView. A model test builds the model from a
 * create or edit target, calls seed() to fill the form, sets fields, and then reads validity and
 * changes or awaits save() and inspects the recorded request body. A view test shows the sheet,
 * types or emits picker signals, and reads back both the widgets and view.model(). Each test makes
 * its own service, whose session and route table the model shares, so a canned route has to be in
 * place before the load or save that asks for it.
 */
#include "core/Format.h"
#include "core/models/JsonFields.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/EventEditor/TagField.h"
#include "features/EventEditor/TransferEditorModel.h"
#include "features/EventEditor/TransferEditorView.h"
#include "support/DayTyping.h"
#include "support/HeardNotices.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/SignedInService.h"
#include "support/SmallControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

using namespace pennafor;
using pennafor::testing::CannedReply;
using pennafor::testing::HeardNotices;
using pennafor::testing::json;
using pennafor::testing::kLightAndDark;
using pennafor::testing::RecordedRequest;
using pennafor::testing::Screenshots;
using pennafor::testing::SignedInService;

namespace {

/// A new transfer of 5 between the first two accounts, tagged t1.
void fillNewTransfer(TransferEditorModel& model)
{
    // seed() goes first because it picks a1 and a2. The amount and the tag then supply what
    // isValid() still needs, so the result can be saved as it stands.
    model.seed();
    model.setAmountText("5");
    model.setSelectedTags({ "t1" });
}

// Ada's "Home" with a euro account (a1), a second euro account (a2) and a dollar account (a4).
void twoCurrencies(SignedInService& s)
{
    // The three routes are replaced before the session loads below, so those loads fetch this data
    // and not what the service answered earlier.
    s.routes.insert("GET /currencies",
        json(200,
            R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
            R"({"id":"c2","code":"USD","description":"Dollar","decimalDigits":2},)"
            R"({"id":"c3","code":"JPY","description":"Yen","decimalDigits":0}])"));
    // Two accounts are here for their edge cases: a3 is archived, and a5 has no currencyId, so its
    // currency can't be compared with another.
    s.routes.insert("GET /groups/g1/transactionAccounts",
        json(200,
            R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c1"},)"
            R"({"id":"a3","name":"Old","currencyId":"c1","archived":true},{"id":"a4","name":"Dollars","currencyId":"c2"},)"
            R"({"id":"a5","name":"Unknown"}])"));
    // A rate counts units of the currency per dollar, so converting divides by the source rate:
    // 100 EUR / 0.8 = 125 USD. The yen has no rate here.
    s.routes.insert("GET /currencies/currentRates",
        json(200,
            R"({"fetchedOn":"2026-03-01","rates":[{"currencyCode":"EUR","rateToUsd":0.8},)"
            R"({"currencyCode":"USD","rateToUsd":1}]})"));
    test::awaitVoid(s.session->loadCurrencies());
    test::awaitVoid(s.session->loadGroupContext());
    // The count includes the archived a3 and the currency-less a5, because the session keeps them
    // in its list. Waiting for all five makes sure a model built next sees the new accounts and
    // not the earlier ones.
    test::waitUntil([&] { return s.session->accounts().size() == 5; });
}

// Builds one side of a stored transfer. Both legs carry the same from and to accounts, while
// `account` says which side this one is. The sign follows the side: callers pass a negative amount
// for the debit leg and a positive one for the credit leg.
EventDTO leg(const QString& id, const QString& account, double amount, const QString& from, const QString& to)
{
    EventDTO e;
    e.id = id;
    e.userId = "u1";
    e.groupId = "g1";
    e.transactionAccountId = account;
    e.forDate = "2026-03-04";
    e.subject = "Transfer";
    e.amount = amount;
    e.notes = "rent share";
    // The tags are out of alphabetical order on purpose: a freshly seeded edit must still report
    // no changes.
    e.tags = { "t2", "t1" };
    e.transferFromAccountId = from;
    e.transferToAccountId = to;
    return e;
}

// Reads the body of the latest request recorded under a key made of method, space and path, the
// same form the route table uses. The result is a null Json if no such request was sent.
Json bodyOf(const SignedInService& s, const QByteArray& key)
{
    const auto request = s.last(key);
    return request ? parseJson(request->body.toStdString()) : Json();
}

} // namespace

// The defaults that seed() picks are part of the baseline, so hasChanges() stays false although
// the model has filled in two accounts.
TEST(TransferEditorModel, ANewTransferStartsFromTheFirstTwoActiveAccounts)
{
    SignedInService s;
    TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    model.seed();
    EXPECT_EQ(model.sourceID(), "a1");
    EXPECT_EQ(model.destinationID(), "a2");
    EXPECT_EQ(model.amountText(), "");
    EXPECT_FALSE(model.isCrossCurrency());
    EXPECT_FALSE(model.hasChanges());
}

TEST(TransferEditorModel, WithOneAccountTheDestinationIsEmptyAndSaveStaysOff)
{
    SignedInService s;
    s.routes.insert(
        "GET /groups/g1/transactionAccounts", json(200, R"([{"id":"a1","name":"Cash","currencyId":"c1"}])"));
    // The group context is loaded again so that the session drops its earlier accounts for the
    // single one in the new route. The model is built only after that list has arrived.
    test::awaitVoid(s.session->loadGroupContext());
    test::waitUntil([&] { return s.session->accounts().size() == 1; });
    TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    model.seed();
    EXPECT_EQ(model.sourceID(), "a1");
    EXPECT_EQ(model.destinationID(), "");
    // With an amount and a tag in place, the empty destination is the one rule left to fail, so a
    // false isValid() can be put down to it.
    model.setAmountText("5");
    model.setSelectedTags({ "t1" });
    EXPECT_FALSE(model.isValid());
}

/// Either leg, with or without the other, in one and in two currencies.
TEST(TransferEditorModel, SeedingFromEitherLeg)
{
    // openDebit says which leg the editor is opened on, and withCounterpart whether the other leg
    // is handed over too. The last two fields are the texts expected in the amount and arrival
    // fields after seeding.
    struct Row {
        const char* name;
        bool openDebit;
        bool withCounterpart;
        bool cross;
        const char* amount;
        const char* arrives;
    };
    // In one currency both sides hold the same figure, so either leg alone gives "40.00" and the
    // arrival stays empty. In two currencies a leg knows just its own side: the credit leg alone
    // fills the arrival with "43.50" and leaves the amount empty, and it takes both legs to fill
    // both fields.
    const Row rows[] = {
        { "debit alone, one currency", true, false, false, "40.00", "" },
        { "credit alone, one currency", false, false, false, "40.00", "" },
        { "credit with debit, one currency", false, true, false, "40.00", "" },
        { "debit alone, two currencies", true, false, true, "40.00", "" },
        { "credit alone, two currencies", false, false, true, "", "43.50" },
        { "credit with debit, two currencies", false, true, true, "40.00", "43.50" },
        { "debit with credit, two currencies", true, true, true, "40.00", "43.50" },
    };
    SignedInService s;
    twoCurrencies(s);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString to = r.cross ? "a4" : "a2";
        // The stored -40 has to appear as "40.00": the form shows the size of the amount with two
        // decimals and leaves the sign to the direction of the transfer.
        const EventDTO debit = leg("d1", "a1", -40, "a1", to);
        const EventDTO credit = leg("c1", to, r.cross ? 43.5 : 40, "a1", to);
        const EventDTO opened = r.openDebit ? debit : credit;
        std::optional<EventDTO> other;
        if (r.withCounterpart)
            other = r.openDebit ? credit : debit;
        TransferEditorModel model(*s.session, TransferEditorTarget::edit(opened), other);
        model.seed();
        // Source and destination come from the leg's transfer fields and not from its own account.
        // Opening the credit leg, which sits on the destination account, must therefore still give
        // a1 as the source.
        EXPECT_EQ(model.sourceID(), "a1");
        EXPECT_EQ(model.destinationID(), to);
        EXPECT_EQ(model.isCrossCurrency(), r.cross);
        EXPECT_EQ(model.amountText(), r.amount);
        EXPECT_EQ(model.destinationAmountText(), r.arrives);
        EXPECT_EQ(model.date(), QDate(2026, 3, 4));
        EXPECT_EQ(model.notes(), "rent share");
        EXPECT_EQ(model.selectedTags(), (QSet<QString> { "t1", "t2" }));
        // This holds for the row with an empty amount too, since the baseline is whatever seeding
        // produced, complete or not.
        EXPECT_FALSE(model.hasChanges());
    }
}

TEST(TransferEditorModel, ALegWithoutAWireDayOpensOnToday)
{
    SignedInService s;
    EventDTO e = leg("d1", "a1", -5, "a1", "a2");
    // The wire form is year, month, day with hyphens, as in leg(). This text doesn't parse as
    // that, and the editor falls back to today instead of guessing at the order of day and month.
    e.forDate = "04/03/2026";
    TransferEditorModel model(*s.session, TransferEditorTarget::edit(e), std::nullopt);
    model.seed();
    EXPECT_EQ(model.date(), QDate::currentDate());
}

TEST(TransferEditorModel, AnUnknownCurrencyMakesItOneCurrency)
{
    SignedInService s;
    twoCurrencies(s);
    TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    model.seed();
    // a5 has no currency, so there is nothing to compare with the euro of a1 and no second amount
    // is asked for. Moving on to the dollar account a4 turns the answer around, which shows it is
    // worked out anew for each choice.
    model.setDestinationID("a5");
    EXPECT_FALSE(model.isCrossCurrency());
    model.setDestinationID("a4");
    EXPECT_TRUE(model.isCrossCurrency());
}

/// Validity, rule by rule in order: each row breaks the first rule it names.
TEST(TransferEditorModel, ValidityRulesInOrder)
{
    struct Row {
        const char* name;
        const char* source;
        const char* destination;
        const char* amount;
        bool tags;
        const char* arrives;
        bool valid;
    };
    // A comma counts as the decimal mark, so "12,50" reads as 12.5, but "1.234,50" has two marks
    // and is refused rather than read as a grouped number. "1e999" is too large for a double. The
    // arrival matters just for a1 to a4, where it must be present and above zero.
    const Row rows[] = {
        { "no source", "", "a2", "5", true, "", false },
        { "no destination", "a1", "", "5", true, "", false },
        { "same account", "a1", "a1", "5", true, "", false },
        { "amount unread", "a1", "a2", "1.234,50", true, "", false },
        { "amount with a space", "a1", "a2", "1 234", true, "", false },
        { "amount zero", "a1", "a2", "0", true, "", false },
        { "amount comma", "a1", "a2", "12,50", true, "", true },
        { "amount exponent", "a1", "a2", "1e3", true, "", true },
        { "amount inf", "a1", "a2", "inf", true, "", false },
        { "amount nan", "a1", "a2", "nan", true, "", false },
        { "amount hex", "a1", "a2", "0x10", true, "", false },
        { "amount overflow", "a1", "a2", "1e999", true, "", false },
        { "no tags", "a1", "a2", "5", false, "", false },
        { "two currencies without arrival", "a1", "a4", "5", true, "", false },
        { "two currencies with zero arrival", "a1", "a4", "5", true, "0", false },
        { "two currencies with arrival", "a1", "a4", "5", true, "5,40", true },
    };
    SignedInService s;
    twoCurrencies(s);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
        model.seed();
        // The row's values replace the seeded ones. The destination is set after the source, so
        // the "same account" row really ends with a1 on both sides.
        model.setSourceID(r.source);
        model.setDestinationID(r.destination);
        model.setAmountText(r.amount);
        model.setSelectedTags(r.tags ? QSet<QString> { "t1" } : QSet<QString> {});
        model.setDestinationAmountText(r.arrives);
        EXPECT_EQ(model.isValid(), r.valid);
    }
}

/// The change check: a field-by-field snapshot, day only, tags unordered.
TEST(TransferEditorModel, AnAmountOfAQuadrillionOrMoreIsNotValid)
{
    SignedInService s;
    twoCurrencies(s);
    // The bound is exclusive: 1e15 is refused while 999999999999999, one less, passes. The two
    // huge values are finite doubles, so it is the bound that turns them away and not the overflow
    // check on reading.
    const std::pair<QString, bool> cases[] = {
        { "1e300", false },
        { "1.7e308", false },
        { "1e15", false },
        { "999999999999999", true },
        { "12,50", true },
    };
    for (const auto& [amount, valid] : cases) {
        TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
        model.seed();
        model.setSelectedTags({ "t1" });
        model.setAmountText(amount);
        EXPECT_EQ(model.isValid(), valid) << "source " << amount.toStdString();
        // Across currencies the arriving amount has the same bound.
        model.setDestinationID("a4");
        // An amount of 10 makes the source side valid whatever the case is, which leaves the
        // arriving amount alone to decide the result.
        model.setAmountText("10");
        model.setDestinationAmountText(amount);
        EXPECT_EQ(model.isValid(), valid) << "destination " << amount.toStdString();
    }
}

TEST(TransferEditorModel, TheChangeCheckComparesFieldsNotJoinedText)
{
    SignedInService s;
    EventDTO e = leg("d1", "a1", -5, "a1", "a2");
    // The note contains a "|" so that it would be ambiguous in any check that joined the fields
    // with that character.
    e.notes = "a|b";
    e.tags = { "t1", "t2" };
    TransferEditorModel model(*s.session, TransferEditorTarget::edit(e), std::nullopt);
    model.seed();
    // The same set picked in another order is no change.
    model.setSelectedTags({ "t2", "t1" });
    EXPECT_FALSE(model.hasChanges());
    // A "|" moved between notes and amount would join to the same text.
    model.setNotes("a");
    model.setAmountText("5.00|b");
    EXPECT_TRUE(model.hasChanges());
    // Putting the old values back makes hasChanges() false again. The check compares the present
    // state with the seeded snapshot and doesn't remember that an edit took place.
    model.setNotes("a|b");
    model.setAmountText("5.00");
    EXPECT_FALSE(model.hasChanges());
    // Tags "ab"+"c" and "a"+"bc" concatenate alike but are other tags.
    TransferEditorSnapshot one = model.currentState();
    TransferEditorSnapshot two = one;
    one.sortedTags = { "ab", "c" };
    two.sortedTags = { "a", "bc" };
    EXPECT_NE(one, two);
}

TEST(TransferEditorModel, UseMarketRateWritesTwoDecimalsAndALateReplyIsDropped)
{
    SignedInService s;
    twoCurrencies(s);
    TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    model.seed();
    model.setDestinationID("a4");
    model.setAmountText("100");
    // An edit of the amount while the rates load makes that reply stale.
    auto delayed = s.routes.value("GET /currencies/currentRates");
    // The delay keeps the rates request under way long enough for the amount to change before the
    // reply comes in.
    delayed.delayMs = 200;
    s.routes.insert("GET /currencies/currentRates", delayed);
    // The task is held and not awaited at once, so the edit to 50 lands between its start and its
    // reply. Had the late reply been used, the arrival would read 125.00 for an amount of 100 that
    // is no longer in the form.
    auto stale = model.fillMarketRate();
    model.setAmountText("50");
    test::awaitVoid(std::move(stale));
    EXPECT_EQ(model.destinationAmountText(), "");
    // Once rates are held, the reply comes at once: 100 EUR = 125 USD at these rates.
    model.setAmountText("100");
    test::awaitVoid(model.fillMarketRate());
    EXPECT_EQ(model.destinationAmountText(), "125.00");
    // The expected text goes through the same Format::amount as the app's amounts, so the test
    // fixes the sentence and the figure without spelling out how a dollar amount is written.
    EXPECT_EQ(model.destinationReceives(), "Destination receives " + Format::amount(125, QStringLiteral("USD")));
    // An exact half rounds as the C library's "%.2f" does, to the even digit: 2.50 EUR is 3.125 USD.
    model.setAmountText("2.5");
    test::awaitVoid(model.fillMarketRate());
    EXPECT_EQ(model.destinationAmountText(), "3.12");
}

TEST(TransferEditorModel, UnreadableAmountOrUnknownCurrencyLeavesTheArrivalAlone)
{
    SignedInService s;
    twoCurrencies(s);
    TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    model.seed();
    model.setDestinationID("a4");
    model.setDestinationAmountText("7");
    // A space inside the number makes it unreadable, as in the validity table. The model then
    // stops before asking for rates, which the request count of zero confirms, and the 7 typed by
    // hand isn't overwritten.
    model.setAmountText("1 000");
    test::awaitVoid(model.fillMarketRate());
    EXPECT_EQ(model.destinationAmountText(), "7");
    EXPECT_EQ(s.count("GET /currencies/currentRates"), 0);
}

TEST(TransferEditorModel, CreateAndEditBodies)
{
    SignedInService s;
    twoCurrencies(s);
    s.routes.insert("POST /transactions/transfer", json(200, R"({"debitId":"d9","creditId":"c9"})"));
    // The reply to a change has an empty body, so save() has to go by the status and must not
    // insist on JSON in return.
    s.routes.insert("PUT /transactions/transfer", json(200, ""));
    {
        TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
        model.seed();
        model.setDestinationID("a4");
        model.setAmountText("12,50");
        model.setDestinationAmountText("13.4");
        model.setSelectedTags({ "t1" });
        model.setDate(QDate(2026, 2, 1));
        model.setNotes("to the trip");
        model.setHidden(true);
        int saved = 0;
        int dismissed = 0;
        // A successful save calls both callbacks, one to report the save and one to close the
        // sheet. Each is counted, as running either twice would be as wrong as not running it.
        test::awaitVoid(model.save([&] { ++saved; }, [&] { ++dismissed; }));
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(dismissed, 1);
        const Json body = bodyOf(s, "POST /transactions/transfer");
        // The editor makes the id itself before sending, which is what lets a repeated create be
        // recognised. It is checked for lower case and for 36 characters, the length of a UUID
        // written with hyphens.
        const QString id = QString::fromStdString(body["id"].get<std::string>());
        EXPECT_EQ(id, id.toLower());
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(body["groupId"], "g1");
        EXPECT_EQ(body["sourceAccountId"], "a1");
        EXPECT_EQ(body["destinationAccountId"], "a4");
        // Amounts travel as JSON numbers and not as the typed text: "12,50" becomes 12.5, and the
        // day goes out in wire form.
        EXPECT_EQ(body["amount"], 12.5);
        EXPECT_EQ(body["destinationAmount"], 13.4);
        EXPECT_EQ(body["forDate"], "2026-02-01");
        EXPECT_EQ(body["notes"], "to the trip");
        EXPECT_EQ(body["isHidden"], true);
        EXPECT_EQ(body["tags"], Json::array({ "t1" }));
    }
    {
        // Opened from the credit leg in one currency: that leg's id is the debitId, no destination amount.
        TransferEditorModel model(
            *s.session, TransferEditorTarget::edit(leg("c1", "a2", 40, "a1", "a2")), std::nullopt);
        model.seed();
        model.setAmountText("41");
        // Both callbacks may be empty; save() must check them before calling.
        test::awaitVoid(model.save({}, {}));
        const Json body = bodyOf(s, "PUT /transactions/transfer");
        EXPECT_EQ(body["debitId"], "c1");
        // A change names its record by debitId alone. With both accounts in euros there is no
        // second figure, so destinationAmount is left out altogether and not sent as null or zero.
        EXPECT_FALSE(body.contains("id"));
        EXPECT_FALSE(body.contains("destinationAmount"));
        EXPECT_EQ(body["amount"], 41);
        EXPECT_EQ(body["destinationAccountId"], "a2");
    }
}

TEST(TransferEditorModel, ASavedTransferTellsTheRestOfTheAppOnce)
{
    // The hub tells every connection but the one that saved, so the app tells
    // itself: balances and reports elsewhere reload on this notice.
    SignedInService s;
    s.routes.insert("POST /transactions/transfer", json(200, R"({"debitId":"d9","creditId":"c9"})"));
    s.routes.insert("PUT /transactions/transfer", json(400, R"({"error":"bad","message":"Nope"})"));
    // The listener exists before the first save, so no notice can slip by, and it collects across
    // both models: the counts below are running totals.
    HeardNotices heard;
    TransferEditorModel created(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    fillNewTransfer(created);
    test::awaitVoid(created.save({}, {}));
    // Comparing the whole list, and not just its last entry, proves that one create gives exactly
    // one notice.
    EXPECT_EQ(heard.all, QList { DomainBroadcast::changedHere(DomainEventType::EventCreated, "g1") });

    TransferEditorModel edited(*s.session, TransferEditorTarget::edit(leg("c1", "a2", 40, "a1", "a2")), std::nullopt);
    edited.seed();
    edited.setAmountText("41");
    test::awaitVoid(edited.save({}, {}));
    ASSERT_TRUE(edited.error());
    EXPECT_EQ(heard.all.size(), 1); // a failed save changed nothing
    // The same model is saved again once the route succeeds. A failed save must leave it ready for
    // another try, and the notice goes out just for the attempt that worked.
    s.routes.insert("PUT /transactions/transfer", json(200, ""));
    test::awaitVoid(edited.save({}, {}));
    EXPECT_EQ(heard.all.size(), 2);
    EXPECT_EQ(heard.all.last(), DomainBroadcast::changedHere(DomainEventType::EventUpdated, "g1"));
    EXPECT_FALSE(heard.all.last().actorUserId); // no toast about one's own change
}

TEST(TransferEditorModel, ACreateAfterAGroupSwitchStillNamesItsOwnGroup)
{
    SignedInService s;
    s.routes.insert("POST /transactions/transfer", json(200, R"({"debitId":"d9","creditId":"c9"})"));
    TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    model.seed();
    model.setAmountText("5");
    model.setSelectedTags({ "t1" });
    // The active group changes after the form is filled and before it is saved. Reading the group
    // from the session at save time would post the transfer to g2, whereas the model keeps the one
    // from its target.
    s.session->setActiveGroupID(QStringLiteral("g2"));
    test::awaitVoid(model.save({}, {}));
    EXPECT_EQ(bodyOf(s, "POST /transactions/transfer")["groupId"], "g1");
}

TEST(TransferEditorModel, AFailedFirstSaveKeepsEverythingAndShowsTheMessage)
{
    SignedInService s;
    // The service's own message is shown word for word, so the text here is the text expected from
    // error().
    s.routes.insert("POST /transactions/transfer",
        json(400, R"({"error":"invalid_destinationAccountId","message":"A transfer needs two different accounts."})"));
    TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
    fillNewTransfer(model);
    int saved = 0;
    test::awaitVoid(model.save([&] { ++saved; }, {}));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(model.error(), "A transfer needs two different accounts.");
    // isSaving() has to fall back to false on failure too. Together with the kept amount and a
    // form that is still valid, this is what allows another attempt without typing anything again.
    EXPECT_FALSE(model.isSaving());
    EXPECT_EQ(model.amountText(), "5");
    EXPECT_TRUE(model.isValid());
}

TEST(TransferEditorModel, ACreateWhoseReplyIsLostIsRetriedWithItsIdAndStoredOnce)
{
    // The service stores each id once and answers 409 for a repeated one. The
    // first reply is lost after storing: cut off, so the save fails and the
    // user saves again; or never sent, the connection closed, so the network
    // layer sends the same request again at once. Either repeat meets 409,
    // which for the editor's own id means stored, and the form goes out as a
    // change of it.
    const struct {
        // firstEnding is how the first stored create loses its reply, and saves is how many times
        // the user has to press Save before it succeeds.
        const char* name;
        CannedReply::Ending firstEnding;
        int saves;
    } cases[] = {
        { "reply cut, saved again", CannedReply::Ending::ResetMidBody, 2 },
        { "connection closed, sent again by the network layer", CannedReply::Ending::CloseWithoutReply, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInService s;
        QStringList stored;
        // The handler takes over every request, so anything but the two transfer writes is passed
        // on to the route table to keep the rest of the session working.
        s.server.setHandler([&](const RecordedRequest& r) {
            if (r.method + ' ' + r.path() == "PUT /transactions/transfer")
                return json(200, "");
            if (r.method + ' ' + r.path() != "POST /transactions/transfer")
                return s.routes.value(
                    r.method + ' ' + r.path(), json(404, R"({"error":"not_found","message":"No route"})"));
            const QString id = QString::fromStdString(nlohmann::json::parse(r.body.toStdString())["id"]);
            // Looking for the id before storing it imitates a unique key. An editor that made a
            // new id for each attempt would never meet this answer and would leave two transfers
            // behind.
            if (stored.contains(id))
                return json(409, R"({"error":"conflict","message":"A record with this id already exists."})");
            stored << id;
            CannedReply reply = json(200, R"({"debitId":"d9","creditId":"c9"})");
            // Just the first stored create gets the damaged ending. Three bytes of the body are
            // sent before the reset, so the client sees that a reply had begun but can't read it.
            if (stored.size() == 1) {
                reply.ending = c.firstEnding;
                reply.sentBodyBytes = 3;
            }
            return reply;
        });
        TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
        fillNewTransfer(model);
        int saved = 0;
        for (int i = 1; i <= c.saves; ++i) {
            test::awaitVoid(model.save([&] { ++saved; }, {}));
            // An error is expected after each save but the last. With two saves that means the
            // first fails and the second succeeds; with one save no error may ever reach the user.
            EXPECT_EQ(model.error().has_value(), i < c.saves);
        }
        EXPECT_EQ(stored.size(), 1);
        EXPECT_EQ(saved, 1);
        // Both cases produce the same traffic, two creates with one id and then one change,
        // although the repeat comes from the user in one and from the network layer in the other.
        EXPECT_EQ(s.count("POST /transactions/transfer"), 2);
        EXPECT_EQ(s.count("PUT /transactions/transfer"), 1);
        EXPECT_FALSE(model.error());
    }
}

TEST(TransferEditorModel, AFormChangedAfterALostCreateReplyIsWhatTheServiceKeeps)
{
    // The service keeps the transfer it is sent by its debit leg's id; the
    // first create's reply is cut after storing. A change goes out whole.
    for (const bool replaceFails : { false, true }) {
        SignedInService s;
        // Stands for the service's storage: the key is the id from the create, and the value is
        // the rest of the body. Both handlers take the id out first, so a change replaces a record
        // with one of the same shape.
        std::map<std::string, Json> kept;
        s.server.setHandler([&](const RecordedRequest& r) {
            const QByteArray key = r.method + ' ' + r.path();
            if (key == "POST /transactions/transfer") {
                Json record = parseJson(r.body.toStdString());
                const std::string id = record["id"];
                if (kept.contains(id))
                    return json(409, R"({"error":"conflict","message":"A record with this id already exists."})");
                record.erase("id");
                kept[id] = record;
                CannedReply reply
                    = json(200, R"({"debitId":")" + QByteArray::fromStdString(id) + R"(","creditId":"c9"})");
                // The size is 1 just after the first create. A repeated id has already been
                // answered with 409 above, so this ending is used once per round.
                if (kept.size() == 1) {
                    reply.ending = CannedReply::Ending::ResetMidBody;
                    reply.sentBodyBytes = 3;
                }
                return reply;
            }
            if (key == "PUT /transactions/transfer") {
                if (replaceFails)
                    return json(500, R"({"error":"server","message":"Try again later."})");
                Json record = parseJson(r.body.toStdString());
                // A change has to carry as debitId the id that the editor generated for its
                // create. The lost reply never delivered it, so the editor can know it just from
                // its own side, and any other value ends in 404.
                const std::string id = record["debitId"];
                if (!kept.contains(id))
                    return json(404, R"({"error":"not_found","message":"No such event."})");
                record.erase("debitId");
                kept[id] = record;
                return json(200, "");
            }
            return s.routes.value(key, json(404, R"({"error":"not_found","message":"No route"})"));
        });
        TransferEditorModel model(*s.session, TransferEditorTarget::create("g1"), std::nullopt);
        fillNewTransfer(model);
        int saved = 0;
        test::awaitVoid(model.save([&] { ++saved; }, {}));
        ASSERT_TRUE(model.error());
        // Four fields are changed between the two saves. The second create is refused because its
        // id is known, so these values can reach the service only through the change that follows.
        model.setAmountText("7");
        model.setNotes("rent share");
        model.setHidden(true);
        model.setSelectedTags({ "t2" });
        test::awaitVoid(model.save([&] { ++saved; }, {}));

        // Other requests of the session are filtered out, which leaves the transfer writes in the
        // order they were sent.
        QList<QByteArray> writes;
        for (const QByteArray& key : s.sent()) {
            if (key.endsWith(" /transactions/transfer"))
                writes << key;
        }
        EXPECT_EQ(writes,
            (QList<QByteArray> {
                "POST /transactions/transfer", "POST /transactions/transfer", "PUT /transactions/transfer" }))
            << replaceFails;
        ASSERT_EQ(kept.size(), 1u);
        const Json& copy = kept.begin()->second;
        if (replaceFails) {
            // Not saved until the service holds the change.
            EXPECT_EQ(model.error(), "Try again later.");
            EXPECT_EQ(saved, 0);
            EXPECT_FALSE(model.isSaving());
            // The service still holds the first version with its amount of 5. Calling the transfer
            // saved at this point would lose the 7 without the user knowing, hence the error and
            // the saved count of zero.
            EXPECT_EQ(copy["amount"], 5);
            continue;
        }
        EXPECT_FALSE(model.error());
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(copy["amount"], 7);
        EXPECT_EQ(copy["notes"], "rent share");
        EXPECT_EQ(copy["isHidden"], true);
        EXPECT_EQ(copy["tags"], Json::array({ "t2" }));
        // The accounts weren't edited, yet they must be in the change as well, because it replaces
        // the whole record.
        EXPECT_EQ(copy["sourceAccountId"], "a1");
        EXPECT_EQ(copy["destinationAccountId"], "a2");
    }
}

TEST(TransferEditorView, ShowingTheSheetAgainKeepsTheEdits)
{
    SignedInService s;
    TransferEditorView view(*s.session, TransferEditorTarget::create("g1"), std::nullopt, [] {});
    view.show();
    EXPECT_EQ(view.sourcePicker()->currentData().toString(), "a1");
    EXPECT_EQ(view.destinationPicker()->currentData().toString(), "a2");
    // Key clicks go through the real field, so this also covers the link from the widget to the
    // model.
    QTest::keyClicks(view.amountField(), "12,50");
    view.tagField()->choose("t1");
    EXPECT_TRUE(view.saveButton()->isEnabled());
    view.hide();
    // Showing the sheet a second time must not seed it again, or the typed amount and the chosen
    // tag would be gone.
    view.show();
    EXPECT_EQ(view.amountField()->text(), "12,50");
    EXPECT_EQ(view.model().selectedTags(), QSet<QString> { "t1" });
    EXPECT_TRUE(view.model().hasChanges());
}

TEST(TransferEditorView, ALegDatedTomorrowShowsAndSavesTomorrow)
{
    // Another member's time zone can be a day ahead: the stored day shows
    // as it is and goes back unchanged; a new transfer still stops at today.
    SignedInService s;
    s.routes.insert("PUT /transactions/transfer", json(200, ""));
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    EventDTO e = leg("d1", "a1", -40, "a1", "a2");
    e.forDate = Format::wireDay().format(tomorrow);
    bool saved = false;
    TransferEditorView view(*s.session, TransferEditorTarget::edit(e), std::nullopt, [&] { saved = true; });
    view.show();
    EXPECT_EQ(view.dateField()->date(), tomorrow);
    EXPECT_EQ(view.model().date(), tomorrow);
    // The latest day allowed is the stored one here, as it lies after today. With the limit left
    // at today, the date field would pull the value back and the edit would look changed at once.
    EXPECT_EQ(view.dateField()->maximumDate(), tomorrow);
    EXPECT_FALSE(view.model().hasChanges());
    // Save is available on an edit nobody has touched: it depends on the form being valid and not
    // on there being changes.
    ASSERT_TRUE(view.saveButton()->isEnabled());
    view.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved; }));
    EXPECT_EQ(bodyOf(s, "PUT /transactions/transfer")["forDate"], Format::wireDay().format(tomorrow).toStdString());

    TransferEditorView fresh(*s.session, TransferEditorTarget::create("g1"), std::nullopt, [] {});
    fresh.show();
    EXPECT_EQ(fresh.dateField()->maximumDate(), today);
}

TEST(TransferEditorView, NoDayAfterTodayCanBeTypedOrStepped)
{
    SignedInService s;
    TransferEditorView view(*s.session, TransferEditorTarget::create("g1"), std::nullopt, [] {});
    view.show();
    // The limit is asserted first, as the typing and stepping check that follows takes today as
    // the last day the field can hold.
    ASSERT_EQ(view.dateField()->maximumDate(), QDate::currentDate());
    pennafor::testing::expectHeldAtTheLatestDay(*view.dateField(), QDate::currentDate());
}

TEST(TransferEditorView, TheDestinationNeverListsTheSourceAndPickingItEmptiesTheChoice)
{
    SignedInService s;
    TransferEditorView view(*s.session, TransferEditorTarget::create("g1"), std::nullopt, [] {});
    view.show();
    QTest::keyClicks(view.amountField(), "3");
    view.tagField()->choose("t1");
    // Of the two accounts on offer, a1 is the source and is left out, which leaves a2.
    EXPECT_EQ(view.destinationPicker()->count(), 1);
    EXPECT_EQ(view.destinationPicker()->findData("a1"), -1);
    // The source becomes the current destination: "To" shows no choice and Save goes off.
    view.sourcePicker()->setCurrentIndex(view.sourcePicker()->findData("a2"));
    // QComboBox emits activated for a choice made by the user but not for setCurrentIndex(), so
    // the test emits it by hand to stand for the click.
    Q_EMIT view.sourcePicker()->activated(view.sourcePicker()->currentIndex());
    // a2 is now the source and just a1 is left in the list. It isn't picked on the user's behalf,
    // and the index of -1 shows an empty choice.
    EXPECT_EQ(view.destinationPicker()->currentIndex(), -1);
    EXPECT_FALSE(view.saveButton()->isEnabled());
    // Only the signal is sent here, without moving the current index first, so the view has to use
    // the index it is given.
    Q_EMIT view.destinationPicker()->activated(view.destinationPicker()->findData("a1"));
    EXPECT_EQ(view.model().destinationID(), "a1");
    EXPECT_TRUE(view.saveButton()->isEnabled());
}

TEST(TransferEditorView, TwoCurrenciesShowArrivesAsAndTheMarketRate)
{
    SignedInService s;
    twoCurrencies(s);
    bool saved = false;
    s.routes.insert("POST /transactions/transfer", json(200, R"({"debitId":"d9","creditId":"c9"})"));
    TransferEditorView view(*s.session, TransferEditorTarget::create("g1"), std::nullopt, [&] { saved = true; });
    view.show();
    EXPECT_FALSE(view.destinationAmountField()->isVisible());
    Q_EMIT view.destinationPicker()->activated(view.destinationPicker()->findData("a4"));
    EXPECT_TRUE(view.destinationAmountField()->isVisible());
    QTest::keyClicks(view.amountField(), "100");
    view.tagField()->choose("t1");
    // Amount and tag are there, but between two currencies the arriving amount is required as
    // well, so Save waits for it.
    EXPECT_FALSE(view.saveButton()->isEnabled());
    view.marketRateButton()->click();
    // The click starts a request for the rates, so the text turns up later and has to be waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return view.destinationAmountField()->text() == "125.00"; }));
    EXPECT_TRUE(view.receivesLabel()->isVisible());
    EXPECT_EQ(view.saveButton()->text(), "Transfer");
    ASSERT_TRUE(view.saveButton()->isEnabled());
    view.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved; }));
    // The sheet closes itself after a save. This is waited for separately, because the saved
    // callback and the hiding of the window need not happen in the same step.
    EXPECT_TRUE(test::waitUntil([&] { return !view.isVisible(); }));
    EXPECT_EQ(bodyOf(s, "POST /transactions/transfer")["destinationAmount"], 125);
}

TEST(TransferEditorView, AnUntouchedEditClosesWithoutAsking)
{
    SignedInService s;
    TransferEditorView view(
        *s.session, TransferEditorTarget::edit(leg("d1", "a1", -40, "a1", "a2")), std::nullopt, [] {});
    view.show();
    EXPECT_EQ(view.windowTitle(), "Edit Transfer");
    EXPECT_EQ(view.saveButton()->text(), "Save");
    EXPECT_EQ(view.amountField()->text(), "40.00");
    view.cancelButton()->click();
    EXPECT_FALSE(view.isVisible());
    // Cancel puts up a question just when something would be lost. No dialog and a hidden window
    // mean that the untouched edit went straight through.
    EXPECT_FALSE(view.cancelButton()->dialog());
}

TEST(TransferEditorView, ControlsTakeTheirSizeAndStyle)
{
    SignedInService s;
    // A stored leg gives a valid form without any typing, so Save is enabled by the time its style
    // is looked at.
    TransferEditorView view(
        *s.session, TransferEditorTarget::edit(leg("d1", "a1", -40, "a1", "a2")), std::nullopt, [] {});
    view.show();
    // Small: "Use Market Rate". Bordered prominent: Save.
    EXPECT_TRUE(pennafor::testing::isSmallControl(view.marketRateButton())) << "Use Market Rate";
    ASSERT_TRUE(view.saveButton()->isEnabled());
    EXPECT_TRUE(pennafor::testing::isProminent(view.saveButton())) << "Save";
}

/// The transfer editor in light and dark, across two currencies.
TEST(Screenshots, TransferEditorInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        // The appearance is switched before the view is built, so its widgets are created under
        // the right theme. The returned suffix keeps the two image files apart.
        const QString suffix = Screenshots::use(appearance);
        SignedInService s;
        twoCurrencies(s);
        TransferEditorView view(*s.session, TransferEditorTarget::create("g1"), std::nullopt, [] {});
        view.show();
        Q_EMIT view.destinationPicker()->activated(view.destinationPicker()->findData("a4"));
        QTest::keyClicks(view.amountField(), "100");
        view.tagField()->choose("t1");
        view.marketRateButton()->click();
        test::waitUntil([&] { return !view.destinationAmountField()->text().isEmpty(); });
        // The condition is never true, so this simply runs for its full 50 ms and gives the window
        // time to settle after the rate has arrived.
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("transfer-editor-" + suffix + ".png")));
    }
}
