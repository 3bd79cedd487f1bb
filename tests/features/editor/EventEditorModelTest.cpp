/*
 * Drives the event editor's model against a stub service, from seeding and validation to the
 * requests a save sends and what a failure leaves behind. A typical test builds a create, edit or
 * duplicate target, seeds the model, sets fields as a form would, and for a save compares the
 * recorded bodies, the callbacks and the error. The first save callback hands over the saved event
 * and the second closes the editor, so one can run without the other. Seeding comes first, because
 * change checks and exact measures refer to the form as it opened.
 */
#include "features/EventEditor/EventEditorModel.h"

#include "core/Format.h"
#include "support/HeardNotices.h"
#include "support/SignedInService.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

using namespace pennafor;
using pennafor::testing::CannedReply;
using pennafor::testing::HeardNotices;
using pennafor::testing::json;
using pennafor::testing::RecordedRequest;
using pennafor::testing::SignedInService;

namespace {

// Several values matter to the checks below. 33.333 percent is shown as 33.33, so a save that read
// the text back would lose digits. The tags are out of order. The user u2 is not the signed-in u1,
// so editing this event means editing another member's.
EventDTO sampleEvent()
{
    EventDTO e;
    e.id = "e1";
    e.userId = "u2";
    e.groupId = "g1";
    e.transactionAccountId = "a2";
    e.forDate = "2026-03-04";
    e.createdOn = "2026-03-04T10:00:00Z";
    e.subject = "Coffee";
    e.amount = -12.5;
    e.notes = "beans";
    e.tags = { "t2", "t1" };
    e.isHidden = true;
    e.attachments = QList<AttachmentDTO> { { "p1", "/x/p1" }, { "p2", "/x/p2" } };
    e.measures = EventMeasuresDTO { 2, 1500.0, std::nullopt };
    e.location = GeoPointDTO { 1.5, 2.5 };
    e.discountPercent = 33.333;
    return e;
}

// Parses the last request recorded under a key of method and path, such as "PUT /transactions".
// With no such request the result is a null value, on which contains() is false, so a test
// expecting a key to be absent also needs proof that something was sent.
nlohmann::json body(const SignedInService& s, const QByteArray& key)
{
    const auto r = s.last(key);
    return r ? nlohmann::json::parse(r->body.toStdString()) : nlohmann::json();
}

/// The service's own copy of the events it is sent: a create stores the body
/// under its id (409 for an id it holds) and the first create's reply is cut
/// after storing, or with `dropFirstConnection` its connection is closed
/// without a reply (the network layer then sends it again); a replace writes
/// the keys it carries, an absent key leaving the stored value and a record
/// of nulls removing it.
struct StoredEvents {
    std::map<std::string, nlohmann::json> byId;
    bool failReplaces = false;
    bool dropFirstConnection = false;
    /// The answer to a create whose id is held.
    QByteArray heldIdBody = R"({"error":"conflict","message":"A record with this id already exists."})";

    // Takes over the server's handler: creates and replaces of events go to the methods below,
    // while other requests still use the routes, with 404 where none is inserted. The handler
    // holds `this` and `s`, so the object must stay where it was built and be alive while requests
    // arrive.
    explicit StoredEvents(SignedInService& s)
    {
        s.server.setHandler([this, &s](const RecordedRequest& r) {
            const QByteArray key = r.method + ' ' + r.path();
            if (key == "POST /transactions")
                return create(nlohmann::json::parse(r.body.toStdString()));
            if (key == "PUT /transactions")
                return replace(nlohmann::json::parse(r.body.toStdString()));
            return s.routes.value(key, json(404, R"({"error":"not_found","message":"No route"})"));
        });
    }

    CannedReply create(const nlohmann::json& record)
    {
        const std::string id = record["id"];
        // A held id is refused before anything is written, so a repeated create cannot alter the
        // stored record. A changed form reaches it through replace().
        if (byId.contains(id))
            return json(409, heldIdBody);
        byId[id] = record;
        CannedReply reply = json(200, QByteArray::fromStdString(nlohmann::json(id).dump()));
        // The record is stored by now, so a size of one means this is the first create. The client
        // gets a failure although the service has the event, and a later try with the same id runs
        // into the 409 above.
        if (byId.size() == 1 && dropFirstConnection) {
            reply.ending = CannedReply::Ending::CloseWithoutReply;
        } else if (byId.size() == 1) {
            reply.ending = CannedReply::Ending::ResetMidBody;
            // Three bytes go out before the reset, so the client has seen a reply begin. Unlike
            // the closed connection above, this is not sent again by the network layer: the save
            // fails and the next try is up to the user.
            reply.sentBodyBytes = 3;
        }
        return reply;
    }

    CannedReply replace(const nlohmann::json& record)
    {
        if (failReplaces)
            return json(500, R"({"error":"server","message":"Try again later."})");
        const auto found = byId.find(record["id"]);
        if (found == byId.end())
            return json(404, R"({"error":"not_found","message":"No such event."})");
        for (const auto& [k, v] : record.items()) {
            // {"percent":null,"amount":null} is an object whose members are all null, so the
            // stored discount goes. An object with one value left, such as
            // {"percent":10,"amount":null}, is stored whole. The is_object() test has to come
            // first, as a string or number has no members to go through.
            const bool removes
                = v.is_object() && std::all_of(v.begin(), v.end(), [](const auto& x) { return x.is_null(); });
            if (removes)
                found->second.erase(k);
            else
                found->second[k] = v;
        }
        return json(200, "");
    }
};

/// What the editor's form holds at one save.
struct EventForm {
    QString subject, amount, quantity, discount;

    void fill(EventEditorModel& m) const
    {
        m.setSubject(subject);
        m.setAmountText(amount);
        // A draft made from the quantity alone replaces the whole draft and leaves weight and
        // volume empty. A copy of sampleEvent therefore loses its 1500 g here, which is why the
        // copy case further down expects a null weight.
        m.setMeasuresDraft({ quantity });
        m.setDiscountDraft({ discount, Discount::Mode::percent });
    }
};

// Lists the writes to the event route in the order they were sent. The space in the suffix ties
// the match to the full path, so "POST /groups/g1/transactions/e1/attachments" or "GET
// /transactions/e1" is not counted.
QList<QByteArray> eventWrites(const SignedInService& s)
{
    QList<QByteArray> writes;
    for (const QByteArray& key : s.sent()) {
        if (key.endsWith(" /transactions"))
            writes << key;
    }
    return writes;
}

} // namespace

TEST(EventEditorModel, SeedsAnEditAndADuplicate)
{
    SignedInService s;
    EventEditorModel edit(*s.session, EventEditorTarget::edit(sampleEvent()));
    edit.seed();
    EXPECT_EQ(edit.subject(), "Coffee");
    // The stored -12.5 is split in two: the text holds the size with two decimals and isExpense()
    // holds the sign. Saving joins them again.
    EXPECT_EQ(edit.amountText(), "12.50");
    EXPECT_TRUE(edit.isExpense());
    EXPECT_EQ(edit.date(), QDate(2026, 3, 4));
    EXPECT_EQ(edit.accountID(), "a2");
    EXPECT_TRUE(edit.isHidden());
    EXPECT_EQ(edit.selectedTags(), (QSet<QString> { "t1", "t2" }));
    EXPECT_EQ(edit.existingAttachments().size(), 2);
    EXPECT_EQ(edit.discountDraft().text, "33.33");
    EXPECT_EQ(edit.measuresDraft().quantityText, "2");
    // The form shows 33.33 for a stored 33.333, and still nothing counts as changed. The
    // comparison is with the form as it opened, not with the raw values of the event.
    EXPECT_FALSE(edit.hasChanges());

    EventEditorModel copy(*s.session, EventEditorTarget::duplicate(sampleEvent()));
    copy.seed();
    // A copy is dated today instead of 2026-03-04 and starts without photos, while its text is
    // taken over.
    EXPECT_EQ(copy.date(), QDate::currentDate());
    EXPECT_TRUE(copy.existingAttachments().isEmpty());
    EXPECT_EQ(copy.notes(), "beans");
    EXPECT_EQ(copy.focus(), EventEditorModel::Field::subject);
}

TEST(EventEditorModel, SeedsTheDiscountText)
{
    SignedInService s;
    // The text has at most two decimals and no trailing zeros, so 20.0 becomes "20" and 12.345
    // becomes "12.35". A stored 0 reads the same as no discount at all.
    const std::vector<std::pair<std::optional<double>, QString>> cases { { 33.333, "33.33" }, { 20.0, "20" },
        { 0.0, "" }, { std::nullopt, "" }, { 12.345, "12.35" } };
    for (const auto& [percent, text] : cases) {
        EventDTO e = sampleEvent();
        e.discountPercent = percent;
        EventEditorModel m(*s.session, EventEditorTarget::edit(e));
        m.seed();
        EXPECT_EQ(m.discountDraft().text, text) << text.toStdString();
        EXPECT_EQ(m.discountDraft().mode, Discount::Mode::percent);
    }
}

TEST(EventEditorModel, SeedsACreateTarget)
{
    SignedInService s;
    struct Case {
        std::optional<EventEditorSeed> seed;
        QString subject, amount, account;
        bool expense;
        EventEditorModel::Field focus;
        QDate day;
    };
    const QDate today = QDate::currentDate();
    // The seed's subject decides whether its amount is used. With an empty subject a 0 leaves the
    // amount blank and the event an expense, though the seed's date still applies. With "Rent" the
    // same 0 is written as "0.00" and, not being below zero, is no expense; the focus then moves
    // on to the amount.
    const std::vector<Case> cases {
        { std::nullopt, "", "", "a1", true, EventEditorModel::Field::subject, today },
        { EventEditorSeed { "", 0, std::nullopt, "2026-01-02", { "t1" } }, "", "", "a1", true,
            EventEditorModel::Field::subject, QDate(2026, 1, 2) },
        { EventEditorSeed { "Rent", 0, std::nullopt, std::nullopt, {} }, "Rent", "0.00", "a1", false,
            EventEditorModel::Field::amount, today },
        { EventEditorSeed { "Salary", 300, "a2", "junk", {} }, "Salary", "300.00", "a2", false,
            EventEditorModel::Field::amount, today },
        { EventEditorSeed { "Bus", -2.5, "a3", std::nullopt, {} }, "Bus", "2.50", "a1", true,
            EventEditorModel::Field::amount, today },
        { EventEditorSeed { "Bus", -2.5, "nope", std::nullopt, {} }, "Bus", "2.50", "a1", true,
            EventEditorModel::Field::amount, today },
    };
    for (const auto& c : cases) {
        EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1", c.seed));
        m.seed();
        const std::string label = c.subject.toStdString() + "/" + c.amount.toStdString();
        EXPECT_EQ(m.subject(), c.subject) << label;
        EXPECT_EQ(m.amountText(), c.amount) << label;
        // The seed's account is taken when it can be used, as a2 is. The archived a3 and the
        // unknown "nope" both fall back to the a1 of the target.
        EXPECT_EQ(m.accountID(), c.account) << label;
        EXPECT_EQ(m.isExpense(), c.expense) << label;
        EXPECT_EQ(m.focus(), c.focus) << label;
        // "junk" is not a date, so that seed opens on today like one without a date.
        EXPECT_EQ(m.date(), c.day) << label;
        EXPECT_FALSE(m.hasChanges()) << label;
    }
    // These targets differ in account and seed amount and still share an id, so the id cannot tell
    // two such requests to open the editor apart.
    EXPECT_EQ(EventEditorTarget::create("g1", "a1", EventEditorSeed { "X" }).id(),
        EventEditorTarget::create("g1", "a2", EventEditorSeed { "X", 4 }).id());
}

TEST(EventEditorModel, ChangeCheckComparesFieldsNotJoinedText)
{
    SignedInService s;
    EventDTO e = sampleEvent();
    e.tags = { "ab", "c" };
    e.subject = "X|y";
    EventEditorModel m(*s.session, EventEditorTarget::edit(e));
    m.seed();
    m.setSelectedTags({ "c", "ab" }); // another order
    EXPECT_FALSE(m.hasChanges());
    // Both sets run together to "abc", so a comparison of joined tags would miss this change.
    m.setSelectedTags({ "a", "bc" });
    EXPECT_TRUE(m.hasChanges());
    m.setSelectedTags({ "ab", "c" });
    // "X|y" + notes "beans" against "X" + notes "y|beans" would join alike
    m.setSubject("X");
    m.setNotes("y|beans");
    EXPECT_TRUE(m.hasChanges());
    m.setSubject("X|y");
    m.setNotes("beans");
    EXPECT_FALSE(m.hasChanges());
    // 12.500 and 12.50 are the same number, but the amount is compared as text, so the extra zero
    // counts as a change.
    m.setAmountText("12.500");
    EXPECT_TRUE(m.hasChanges());
    m.setAmountText("12.50");
    m.removeAttachment("p1");
    EXPECT_TRUE(m.hasChanges());
}

TEST(EventEditorModel, ValidityRulesInOrder)
{
    SignedInService s;
    EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
    m.seed();
    EXPECT_FALSE(m.isValid());
    m.setSubject("   ");
    EXPECT_FALSE(m.isValid());
    m.setSubject("Tea  ");
    m.setSelectedTags({ "t1" });
    // "0+0" can be worked out, so it is refused for its result, not for its form. From here on
    // each rule is broken alone and mended before the next one, which leaves a single cause for
    // each failed check.
    for (const char* bad : { "", "0", "abc", "0+0" }) {
        m.setAmountText(bad);
        EXPECT_FALSE(m.isValid()) << bad;
    }
    // A sum is valid before it is applied, and its result is offered beside it. Applying it puts
    // "7" into the amount, and a plain number offers no result, so the offer disappears.
    m.setAmountText("3+4");
    EXPECT_TRUE(m.isValid());
    EXPECT_EQ(m.expressionResult(), "7");
    m.applyExpressionResult();
    EXPECT_EQ(m.amountText(), "7");
    EXPECT_FALSE(m.expressionResult());
    m.setSelectedTags({});
    EXPECT_FALSE(m.isValid());
    m.setSelectedTags({ "t1" });
    // A quantity that cannot be read blocks the whole form, although measures are optional.
    // detailsHaveError() shows that the cause lies in the details and not in the main fields.
    m.setMeasuresDraft({ "x" });
    EXPECT_FALSE(m.isValid());
    EXPECT_TRUE(m.detailsHaveError());
    m.setMeasuresDraft({ "2" });
    // A discount of 150 percent is refused where 10 percent passes, so a readable number is not
    // enough.
    m.setDiscountDraft({ "150", Discount::Mode::percent });
    EXPECT_FALSE(m.isValid());
    m.setDiscountDraft({ "10", Discount::Mode::percent });
    EXPECT_TRUE(m.isValid());
    // With 2 pieces and 10 percent both set, the summary has two parts, and the dot is what joins
    // them.
    EXPECT_TRUE(m.detailsSummary().contains(QStringLiteral(" · ")));
    m.setAccountID("");
    EXPECT_FALSE(m.isValid());
}

TEST(EventEditorModel, AnAmountOfAQuadrillionOrMoreIsNotValidNorSent)
{
    SignedInService s;
    s.routes.insert("POST /transactions", json(200, "\"x\""));
    // The limit applies to the size of the amount in both directions: 999999999999999 passes with
    // either sign, and one more, 1e15, does not. The exponent form is readable, so 1e300 has to be
    // stopped by its size.
    const std::pair<QString, bool> cases[] = {
        { "1e300", false },
        { "1.7e308", false },
        { "1e15", false },
        { "-1e15", false },
        { "999999999999999", true },
        { "-999999999999999", true },
        { "12.5", true },
    };
    for (const auto& [amount, valid] : cases) {
        EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
        m.seed();
        m.setSubject("Tea");
        m.setSelectedTags({ "t1" });
        m.setAmountText(amount);
        EXPECT_EQ(m.isValid(), valid) << amount.toStdString();
        // The service is shared by all the cases, so each one counts from here. save() checks the
        // form itself: an invalid one sends nothing even when the caller did not ask isValid()
        // first.
        const int before = s.count("POST /transactions");
        test::awaitVoid(m.save([](const EventDTO&) {}, [] {}));
        EXPECT_EQ(s.count("POST /transactions"), before + (valid ? 1 : 0)) << amount.toStdString();
    }
}

TEST(EventEditorModel, SubjectRulesAndMoveToNotes)
{
    SignedInService s;
    EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
    m.seed();
    QString typed;
    // Each letter is added to what the model holds now, as a keystroke would be. The first "c"
    // comes back as "C" and the rest build on that, giving "Coffee".
    for (QChar c : QStringLiteral("coffee")) {
        typed = m.subject() + c;
        m.setSubject(typed);
    }
    EXPECT_EQ(m.subject(), "Coffee");
    m.setSubject("coffe"); // shorter: left alone
    EXPECT_EQ(m.subject(), "coffe");
    m.setSubject("");
    // The first character has no capital, and the rule does not move on to the "a" behind it.
    m.setSubject("1a");
    EXPECT_EQ(m.subject(), "1a");

    m.setNotes("milk");
    m.setSubject(" eggs, bread ");
    // The subject is trimmed, put on a new line after the existing notes and then cleared. The
    // cleared subject no longer counts as typed.
    m.moveSubjectToNotes();
    EXPECT_EQ(m.notes(), "milk\neggs, bread");
    EXPECT_EQ(m.subject(), "");
    EXPECT_FALSE(m.subjectTyped());
    m.setSubject("   ");
    // A subject of spaces has nothing to move, so the notes do not even gain an empty line.
    m.moveSubjectToNotes();
    EXPECT_EQ(m.notes(), "milk\neggs, bread");
    m.setNotes(QString(12000, QLatin1Char('x')));
    EXPECT_EQ(m.notes().size(), 10000);
}

TEST(EventEditorModel, NotesAreCutAfterTheirTenThousandthCharacterNeverInsideOne)
{
    // The emoji takes two UTF-16 units and so does the letter with its mark, but each is one
    // character to the reader. The limit counts such characters, not QString::size(): 10,000 emoji
    // are kept although they fill 20,000 units.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString e = QStringLiteral("e\u0301"); // é as a letter and its mark
    const auto repeated = [](const QString& piece, int times) { return piece.repeated(times); };
    const QString letters = QString(9999, QLatin1Char('x'));
    const struct {
        const char* what;
        QString typed;
        QString kept;
    } cases[] = {
        { "10,001 letters", QString(10001, QLatin1Char('x')), QString(10000, QLatin1Char('x')) },
        { "9,999 letters and an emoji", letters + emoji, letters + emoji },
        { "9,999 letters and a decomposed é", letters + e, letters + e },
        { "10,000 letters and an emoji", letters + QLatin1Char('x') + emoji, letters + QLatin1Char('x') },
        { "10,001 emoji", repeated(emoji, 10001), repeated(emoji, 10000) },
        { "9,999 letters and two decomposed é", letters + e + e, letters + e },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignedInService s;
        EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
        m.seed();
        m.setNotes(c.typed);
        EXPECT_EQ(m.notes(), c.kept);
        // A high surrogate at the end would be the first half of an emoji whose second half was
        // cut off.
        EXPECT_FALSE(m.notes().back().isHighSurrogate());
    }

    // Moved from the subject, the joined notes are cut the same way.
    const struct {
        const char* what;
        QString subject;
        QString kept;
    } moves[] = {
        { "ending in a decomposed É", QStringLiteral("E\u0301"),
            QString(9998, QLatin1Char('x')) + u'\n' + QStringLiteral("E\u0301") },
        { "ending in two emoji", emoji + emoji, QString(9998, QLatin1Char('x')) + u'\n' + emoji },
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.what);
        SignedInService s;
        EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
        m.seed();
        m.setNotes(QString(9998, QLatin1Char('x')));
        // The É is already a capital, so the first-letter rule leaves the subject as it is and the
        // test sees the effect of the cut alone.
        m.setSubject(c.subject);
        m.moveSubjectToNotes();
        EXPECT_EQ(m.notes(), c.kept);
    }
}

TEST(EventEditorModel, EditSendsOnlyChangedMeasuresAndDiscount)
{
    SignedInService s;
    s.routes.insert("PUT /transactions", json(200, "{}"));
    {
        EventEditorModel m(*s.session, EventEditorTarget::edit(sampleEvent()));
        m.seed();
        std::optional<EventDTO> saved;
        bool closed = false;
        test::awaitVoid(m.save([&](const EventDTO& e) { saved = e; }, [&] { closed = true; }));
        const auto b = body(s, "PUT /transactions");
        // An absent key tells the service to keep its stored value. Sending the discount as shown
        // would replace 33.333 with 33.33, although the user changed nothing.
        EXPECT_FALSE(b.contains("measures"));
        EXPECT_FALSE(b.contains("discount"));
        EXPECT_FALSE(b.contains("location"));
        EXPECT_EQ(b["amount"], -12.5);
        EXPECT_EQ(s.count("PUT /transactions"), 1);
        ASSERT_TRUE(saved);
        // The caller gets the exact stored percentage and both attachments, though neither the
        // discount nor the photos were part of the request.
        EXPECT_EQ(saved->discountPercent, 33.333);
        EXPECT_EQ(saved->attachments->size(), 2);
        EXPECT_TRUE(closed);
    }
    {
        EventEditorModel m(*s.session, EventEditorTarget::edit(sampleEvent()));
        m.seed();
        // Emptied inputs differ from untouched ones. They go out as records of nulls, because
        // leaving the keys out would keep the old measures and discount.
        m.setMeasuresDraft({});
        m.setDiscountDraft({});
        test::awaitVoid(m.save([](const EventDTO&) {}, [] {}));
        const auto b = body(s, "PUT /transactions");
        EXPECT_EQ(b["measures"], nlohmann::json::parse(R"({"quantity":null,"weightGrams":null,"volumeMl":null})"));
        EXPECT_EQ(b["discount"], nlohmann::json::parse(R"({"percent":null,"amount":null})"));
    }
}

TEST(EventEditorModel, UntouchedMeasuresSendTheValuesTheFormOpenedWith)
{
    // The inputs show a stored weight or volume in the user's units, rounded:
    // read back, 500 g shown as 1.102 lb would be 499.859 g, 1234.567 g shown
    // as 1.235 kg 1235 g, 750 ml shown as 1.32 pt 750.105 ml. While the inputs
    // are as they opened, an edit leaves the measures alone and a copy takes
    // them exactly; an input left as it opened keeps its value exactly beside
    // one that changed.
    using Kind = EventEditorTarget::Kind;
    // Used in two roles below. Inside a record it is a null that is really sent; as the whole of
    // `sent` it is the default that value() returns when the key is missing.
    const nlohmann::json none = nullptr;
    const EventMeasuresDTO halfKilo { std::nullopt, 500.0, std::nullopt };
    const EventMeasuresDTO odd { 2, 1234.567, std::nullopt };
    const EventMeasuresDTO bottle { 3, std::nullopt, 750.0 };
    // Changed: all inputs replaced by 1.2 lb. Pieces: only the pieces set to 5.
    // Volume: only the volume set to 1.5 in the unit it shows.
    enum class Touch { None, ChangedBack, Changed, Pieces, Volume };
    // A changed input is converted and rounded to thousandths. 1.2 lb is 1.2 × 453.59237 =
    // 544.310844 g, sent as 544.311, and 1.5 UK pints are 1.5 × 568.26125 = 852.391875 ml, sent as
    // 852.392. In the cases that touch the pieces alone, the weight or volume beside them must
    // keep its stored value and not pass through this conversion.
    const struct {
        const char* name;
        const char* system;
        EventMeasuresDTO stored;
        Kind kind;
        Touch touch;
        nlohmann::json sent; // null: no "measures" key
    } cases[] = {
        { "500 g, US, edit", "us", halfKilo, Kind::Edit, Touch::None, none },
        { "500 g, US, copy", "us", halfKilo, Kind::Duplicate, Touch::None,
            { { "quantity", none }, { "weightGrams", 500 }, { "volumeMl", none } } },
        { "1234.567 g, metric, edit", "metric", odd, Kind::Edit, Touch::None, none },
        { "1234.567 g, metric, copy", "metric", odd, Kind::Duplicate, Touch::None,
            { { "quantity", 2 }, { "weightGrams", 1234.567 }, { "volumeMl", none } } },
        { "750 ml, UK, copy", "uk", bottle, Kind::Duplicate, Touch::None,
            { { "quantity", 3 }, { "weightGrams", none }, { "volumeMl", 750 } } },
        { "500 g, US, edit changed and changed back", "us", halfKilo, Kind::Edit, Touch::ChangedBack, none },
        { "500 g, US, edit changed", "us", halfKilo, Kind::Edit, Touch::Changed,
            { { "quantity", none }, { "weightGrams", 544.311 }, { "volumeMl", none } } },
        { "500 g, US, copy changed", "us", halfKilo, Kind::Duplicate, Touch::Changed,
            { { "quantity", none }, { "weightGrams", 544.311 }, { "volumeMl", none } } },
        { "500 g, US, edit, pieces added", "us", halfKilo, Kind::Edit, Touch::Pieces,
            { { "quantity", 5 }, { "weightGrams", 500 }, { "volumeMl", none } } },
        { "1234.567 g, metric, edit, pieces changed", "metric", odd, Kind::Edit, Touch::Pieces,
            { { "quantity", 5 }, { "weightGrams", 1234.567 }, { "volumeMl", none } } },
        { "1234.567 g, metric, copy, pieces changed", "metric", odd, Kind::Duplicate, Touch::Pieces,
            { { "quantity", 5 }, { "weightGrams", 1234.567 }, { "volumeMl", none } } },
        { "750 ml, UK, edit, pieces changed", "uk", bottle, Kind::Edit, Touch::Pieces,
            { { "quantity", 5 }, { "weightGrams", none }, { "volumeMl", 750 } } },
        { "750 ml, UK, edit, volume changed", "uk", bottle, Kind::Edit, Touch::Volume,
            { { "quantity", 3 }, { "weightGrams", none }, { "volumeMl", 852.392 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInService s;
        s.routes.insert("PUT /users/u1/preferences", json(204, ""));
        s.routes.insert("PUT /transactions", json(200, ""));
        s.routes.insert("POST /transactions", json(200, "\"x\""));
        const QString system = QString::fromLatin1(c.system);
        // This has to come before seed(), which writes the stored grams and millilitres into the
        // inputs in the user's units.
        s.session->savePreferences([&](UserPreferencesDTO& p) { p.measurementSystem = system; });
        EventDTO event = sampleEvent();
        event.measures = c.stored;
        EventEditorModel m(
            *s.session, c.kind == Kind::Edit ? EventEditorTarget::edit(event) : EventEditorTarget::duplicate(event));
        m.seed();
        // Keeps the draft exactly as seed() made it, rounded texts and chosen units included. The
        // later edits start from it, so an input they do not touch still equals its opening text.
        const MeasuresDraft opened = m.measuresDraft();
        MeasuresDraft typed = opened;
        if (c.touch == Touch::Changed || c.touch == Touch::ChangedBack)
            typed = { "", "1.2", WeightUnit::lb, "", VolumeUnit::ml };
        if (c.touch == Touch::Pieces)
            typed.quantityText = "5";
        if (c.touch == Touch::Volume)
            typed.volumeText = "1.5";
        m.setMeasuresDraft(typed);
        // Putting the opening draft back must count as untouched. A flag raised at the first edit
        // would fail this case; comparing the drafts does not.
        if (c.touch == Touch::ChangedBack)
            m.setMeasuresDraft(opened);
        std::optional<EventDTO> saved;
        test::awaitVoid(m.save([&](const EventDTO& e) { saved = e; }, [] {}));
        ASSERT_TRUE(saved);
        const auto b = body(s, c.kind == Kind::Edit ? "PUT /transactions" : "POST /transactions");
        EXPECT_EQ(b.value("measures", none), c.sent);
        // The event given to the caller has to agree with the service: where the key was left out
        // it carries the stored measures, otherwise the ones that were sent.
        EXPECT_EQ(saved->measures, c.sent.is_null() ? c.stored : EventMeasuresDTO::fromJson(c.sent));
    }
}

TEST(EventEditorModel, DuplicateAndCreateBodies)
{
    SignedInService s;
    s.routes.insert("POST /transactions", json(200, "\"x\""));
    EventEditorModel dup(*s.session, EventEditorTarget::duplicate(sampleEvent()));
    dup.seed();
    // Spaces at both ends are cut, but the newline is not, so "Coffee\n" goes out. Trimming all
    // white space would fail the check below.
    dup.setSubject("  Coffee\n ");
    // The typed minus does not decide the sign. The size is 3 and setExpense(false) makes it
    // positive, while the "2" of the expense further down is sent as -2.
    dup.setAmountText("-3");
    dup.setExpense(false);
    test::awaitVoid(dup.save([](const EventDTO&) {}, [] {}));
    auto b = body(s, "POST /transactions");
    const QString id = QString::fromStdString(b["id"].get<std::string>());
    EXPECT_NE(id, "e1");
    EXPECT_EQ(id, id.toLower());
    // A copy is a new record with nothing stored to fall back on, so it must send the location
    // that an edit leaves out.
    EXPECT_EQ(b["location"]["latitude"], 1.5);
    EXPECT_EQ(b["subject"], "Coffee\n");
    EXPECT_EQ(b["amount"], 3.0);
    EXPECT_EQ(b["groupId"], "g1");

    // A create names the group it was opened for, whatever is active at save time.
    EventEditorModel create(*s.session, EventEditorTarget::create("g2", "a1"));
    create.seed();
    create.setSubject("Tea");
    create.setAmountText("2");
    create.setSelectedTags({ "t1" });
    s.session->setActiveGroupID(QStringLiteral("g1"));
    test::awaitVoid(create.save([](const EventDTO&) {}, [] {}));
    b = body(s, "POST /transactions");
    EXPECT_EQ(b["groupId"], "g2");
    EXPECT_FALSE(b.contains("location"));
    EXPECT_EQ(b["amount"], -2.0);
}

TEST(EventEditorModel, APhotoFailureKeepsTheSheetAndRetriesOnlyThatStep)
{
    SignedInService s;
    s.routes.insert("PUT /transactions", json(200, "{}"));
    s.routes.insert("DELETE /groups/g1/transactions/e1/attachments/p1", json(200, "{}"));
    s.routes.insert(
        "DELETE /groups/g1/transactions/e1/attachments/p2", json(500, R"({"error":"boom","message":"Storage down"})"));
    s.routes.insert("POST /groups/g1/transactions/e1/attachments", json(200, R"({"id":"p3","url":"/x/p3"})"));
    // Answers the read that follows the photo steps. It lists p2, whose deletion failed, and the
    // new p3, so the saved event can show photos that the editor's own copy did not have.
    s.routes.insert("GET /transactions/e1",
        json(200,
            R"({"id":"e1","user":{"id":"u2","name":"Ann"},"group":{"id":"g1","name":"Home"},)"
            R"("transactionAccount":{"id":"a2","name":"Card"},"forDate":"2026-03-04","createdOn":"x",)"
            R"("subject":"Coffee","amount":-12.5,"notes":"","tags":[{"id":"t1","name":"Food"}],"isHidden":false,)"
            R"("attachments":[{"id":"p2","url":"/x/p2"},{"id":"p3","url":"/x/p3"}]})"));
    EventEditorModel m(*s.session, EventEditorTarget::edit(sampleEvent()));
    m.seed();
    m.removeAttachment("p1");
    m.removeAttachment("p2");
    m.addPendingImage(QByteArray("jpeg"));
    int saves = 0;
    bool closed = false;
    std::optional<EventDTO> saved;
    // The event itself is written, then the photo steps run. The failure on p2 does not stop the
    // others: p1 is still deleted and the image still uploaded. That is why the first callback
    // runs while the editor stays open with an error.
    test::awaitVoid(m.save(
        [&](const EventDTO& e) {
            ++saves;
            saved = e;
        },
        [&] { closed = true; }));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(closed);
    ASSERT_TRUE(m.error());
    EXPECT_TRUE(m.error()->startsWith("Saved, but a photo failed: ")) << m.error()->toStdString();
    EXPECT_EQ(saved->attachments->at(1).id, "p3"); // read back from the service
    // Finished steps leave the lists and the failed one stays. What remains here is the work the
    // next save will do.
    EXPECT_EQ(m.removedAttachmentIDs(), QSet<QString> { "p2" });
    EXPECT_TRUE(m.pendingImages().isEmpty());
    EXPECT_FALSE(m.isSaving());

    // Inserting under the same key replaces the failing answer, so the retry can succeed.
    s.routes.insert("DELETE /groups/g1/transactions/e1/attachments/p2", json(200, "{}"));
    test::awaitVoid(m.save([&](const EventDTO&) { ++saves; }, [&] { closed = true; }));
    // The event is replaced again on the retry, which does no harm as a repeated replace writes
    // the same values. Photo steps are different: a second upload would add a second photo, so the
    // counts below allow one request for p1 and one upload, and two requests for p2.
    EXPECT_EQ(s.count("PUT /transactions"), 2);
    EXPECT_EQ(s.count("DELETE /groups/g1/transactions/e1/attachments/p1"), 1);
    EXPECT_EQ(s.count("DELETE /groups/g1/transactions/e1/attachments/p2"), 2);
    EXPECT_EQ(s.count("POST /groups/g1/transactions/e1/attachments"), 1);
    EXPECT_TRUE(closed);
}

TEST(EventEditorModel, ACreateWhosePhotoFailsBecomesAnEdit)
{
    SignedInService s;
    s.routes.insert("POST /transactions", json(200, "\"x\""));
    s.routes.insert("PUT /transactions", json(200, "{}"));
    EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
    m.seed();
    m.setSubject("Tea");
    m.setAmountText("2");
    m.setSelectedTags({ "t1" });
    m.addPendingImage(QByteArray("jpeg")); // the upload route answers 404
    test::awaitVoid(m.save([](const EventDTO&) {}, [] {}));
    ASSERT_TRUE(m.error());
    const auto first = body(s, "POST /transactions");
    // The event exists after the first save, so the editor has to go on as an edit of it; another
    // create would not fit. The service answered "x", yet the replace names the id that the first
    // request carried: the editor's own id counts, not the one in the reply.
    test::awaitVoid(m.save([](const EventDTO&) {}, [] {}));
    EXPECT_EQ(s.count("POST /transactions"), 1);
    EXPECT_EQ(body(s, "PUT /transactions")["id"], first["id"]);
}

TEST(EventEditorModel, ACreateWhoseReplyIsLostIsRetriedWithItsIdAndStoredOnce)
{
    SignedInService s;
    // Stores each id once, answers 409 for a repeated one, and drops the
    // first reply after storing.
    QStringList stored;
    QStringList uploads;
    // This handler has its own bookkeeping and accepts photo uploads, recording their paths. It
    // holds the two lists by reference, so clearing them below also resets what the service
    // remembers.
    s.server.setHandler([&](const RecordedRequest& r) {
        const QByteArray key = r.method + ' ' + r.path();
        if (key == "POST /transactions") {
            const QString id = QString::fromStdString(nlohmann::json::parse(r.body.toStdString())["id"]);
            if (stored.contains(id))
                return json(409, R"({"error":"conflict","message":"A record with this id already exists."})");
            stored << id;
            CannedReply reply = json(200, "\"" + id.toUtf8() + "\"");
            if (stored.size() == 1) {
                reply.ending = CannedReply::Ending::ResetMidBody;
                reply.sentBodyBytes = 3;
            }
            return reply;
        }
        if (key == "PUT /transactions")
            return json(200, "");
        if (r.method == "POST" && r.path().endsWith("/attachments")) {
            uploads << r.path();
            return json(200, R"({"id":"p9","url":"/att/p9"})");
        }
        return s.routes.value(key, json(404, R"({"error":"not_found","message":"No route"})"));
    });
    for (const bool duplicate : { false, true }) {
        // Clearing the ids arms the broken reply again, because the handler breaks it when exactly
        // one id is stored. Without this the second pass would not lose its first reply.
        stored.clear();
        uploads.clear();
        EventEditorModel m(*s.session,
            duplicate ? EventEditorTarget::duplicate(sampleEvent()) : EventEditorTarget::create("g1", "a1"));
        m.seed();
        m.setSubject("Tea");
        m.setAmountText("2");
        m.setSelectedTags({ "t1" });
        m.addPendingImage(QByteArray("jpeg"));
        std::optional<EventDTO> saved;
        bool closed = false;
        test::awaitVoid(m.save([&](const EventDTO& e) { saved = e; }, [&] { closed = true; }));
        // As far as the editor can tell, the create failed: there is an error and no saved event,
        // although the service has stored one.
        ASSERT_TRUE(m.error()) << duplicate;
        EXPECT_FALSE(saved);
        // The second save repeats the create with the same id, meets the 409, replaces the stored
        // event and then uploads the photo. A fresh id would have stored a second event, which the
        // size check below would show.
        test::awaitVoid(m.save([&](const EventDTO& e) { saved = e; }, [&] { closed = true; }));
        EXPECT_EQ(stored.size(), 1) << duplicate;
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->id, stored.value(0));
        EXPECT_TRUE(closed);
        EXPECT_FALSE(m.error());
        // The photo goes to the event that was stored.
        EXPECT_EQ(uploads, QStringList { "/groups/g1/transactions/" + stored.value(0) + "/attachments" });
    }
}

TEST(EventEditorModel, AFormChangedAfterALostCreateReplyIsWhatTheServiceKeeps)
{
    // The first create is stored but its reply lost; the user changes the form
    // and saves again. The repeat meets 409, and the whole form then goes out
    // as a replace of that id: the service's copy is the form, not the first try.
    const nlohmann::json none = nullptr;
    // The case that takes things off shows why the whole form must go out. The first try stored 3
    // pieces and 10 percent, so leaving those keys out of the replace would keep them; records of
    // nulls are needed. The form as it opened is no guide here, since the service holds the first
    // try and not the opening values.
    const struct {
        const char* name;
        bool duplicate;
        EventForm first, second;
        nlohmann::json measures, discount; // null: none stored
    } cases[] = {
        { "measures and a discount added", false, { "Tea", "2", "", "" }, { "Green tea", "5", "3", "10" },
            { { "quantity", 3 }, { "weightGrams", none }, { "volumeMl", none } },
            { { "percent", 10 }, { "amount", none } } },
        { "measures and a discount taken off", false, { "Tea", "2", "3", "10" }, { "Green tea", "5", "", "" }, none,
            none },
        { "a copy changed", true, { "Tea", "2", "2", "33.33" }, { "Green tea", "5", "4", "" },
            { { "quantity", 4 }, { "weightGrams", none }, { "volumeMl", none } }, none },
    };
    for (const auto& c : cases) {
        SignedInService s;
        StoredEvents service(s);
        EventEditorModel m(*s.session,
            c.duplicate ? EventEditorTarget::duplicate(sampleEvent()) : EventEditorTarget::create("g1", "a1"));
        m.seed();
        m.setSelectedTags({ "t1" });
        c.first.fill(m);
        std::optional<EventDTO> saved;
        bool closed = false;
        test::awaitVoid(m.save([&](const EventDTO& e) { saved = e; }, [&] { closed = true; }));
        ASSERT_TRUE(m.error()) << c.name;
        // The form changes while the editor still has an unanswered create behind it. The id must
        // survive this change, or the next request would not meet the stored event.
        c.second.fill(m);
        test::awaitVoid(m.save([&](const EventDTO& e) { saved = e; }, [&] { closed = true; }));

        // The first POST is the one whose reply was lost, the second is the repeat refused with
        // 409, and the PUT carries the changed form. The order matters: the editor learns from the
        // 409 that there is something to replace.
        EXPECT_EQ(
            eventWrites(s), (QList<QByteArray> { "POST /transactions", "POST /transactions", "PUT /transactions" }))
            << c.name;
        ASSERT_EQ(service.byId.size(), 1u) << c.name;
        const nlohmann::json& kept = service.byId.begin()->second;
        EXPECT_EQ(kept["subject"], "Green tea") << c.name;
        // A new event starts as an expense and the copied sample is one, so the typed "5" is
        // stored as -5 in all three cases.
        EXPECT_EQ(kept["amount"], -5) << c.name;
        EXPECT_EQ(kept.value("measures", none), c.measures) << c.name;
        EXPECT_EQ(kept.value("discount", none), c.discount) << c.name;
        EXPECT_FALSE(m.error()) << c.name;
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(saved->id.toStdString(), service.byId.begin()->first) << c.name;
        EXPECT_EQ(saved->subject, "Green tea") << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
}

TEST(EventEditorModel, ACreateStoredBeforeIsSavedOnlyOnceItsReplaceLands)
{
    SignedInService s;
    StoredEvents service(s);
    service.failReplaces = true;
    EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
    m.seed();
    m.setSelectedTags({ "t1" });
    EventForm { "Tea", "2", "", "" }.fill(m);
    int saves = 0;
    bool closed = false;
    test::awaitVoid(m.save([&](const EventDTO&) { ++saves; }, [&] { closed = true; }));
    EventForm { "Green tea", "5", "", "" }.fill(m);
    // This save meets the 409 and then a 500 on the replace. Taking the 409 alone for success
    // would close the editor while the service still holds "Tea", so neither callback may run yet.
    // The error shown is the one from the replace, not the conflict.
    test::awaitVoid(m.save([&](const EventDTO&) { ++saves; }, [&] { closed = true; }));
    EXPECT_EQ(m.error(), "Try again later.");
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(m.isSaving());
    EXPECT_EQ(service.byId.begin()->second["subject"], "Tea");

    // Once the service takes the replace, the same form is saved.
    service.failReplaces = false;
    // The failed replace left the editor able to try again, and no field has to be entered a
    // second time. Across all three saves the callback runs once.
    test::awaitVoid(m.save([&](const EventDTO&) { ++saves; }, [&] { closed = true; }));
    EXPECT_FALSE(m.error());
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(service.byId.begin()->second["subject"], "Green tea");
}

TEST(EventEditorModel, AConflictOnAFirstCreateMeansItIsStored)
{
    // The id is the editor's own: the service's 409 "conflict" means a try
    // already stored it. Here the first try's connection closes without a
    // reply, the network layer sends the request again, and that re-send
    // meets the stored event. The save goes through, as a replace of what the
    // first try stored. A 409 with another code is a refusal: it is shown and
    // nothing more is sent.
    const QByteArray held = R"({"error":"conflict","message":"A record with this id already exists."})";
    const QByteArray other = R"({"error":"event_locked","message":"This event cannot change now."})";
    const struct {
        const char* name;
        bool duplicate;
        QByteArray heldIdBody;
        bool stored;
    } cases[] = {
        { "new", false, held, true },
        { "copy", true, held, true },
        { "new, another 409", false, other, false },
        { "copy, another 409", true, other, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInService s;
        StoredEvents service(s);
        service.dropFirstConnection = true;
        // All four cases answer with status 409 and differ in this body alone, so the editor has
        // to read the error code and cannot go by the status.
        service.heldIdBody = c.heldIdBody;
        EventEditorModel m(*s.session,
            c.duplicate ? EventEditorTarget::duplicate(sampleEvent()) : EventEditorTarget::create("g1", "a1"));
        m.seed();
        m.setSelectedTags({ "t1" });
        EventForm { "Tea", "2", "3", "" }.fill(m);
        std::optional<EventDTO> saved;
        bool closed = false;
        test::awaitVoid(m.save([&](const EventDTO& e) { saved = e; }, [&] { closed = true; }));
        EXPECT_EQ(m.error(), c.stored ? std::nullopt : std::optional<QString>("This event cannot change now."));
        EXPECT_EQ(closed, c.stored);
        EXPECT_EQ(saved.has_value(), c.stored);
        // A single save() accounts for both POSTs, the second being the network layer's re-send.
        // With "conflict" the editor adds the replace by itself, without a second press of save;
        // with the other code it stops after the refusal.
        EXPECT_EQ(eventWrites(s),
            c.stored ? (QList<QByteArray> { "POST /transactions", "POST /transactions", "PUT /transactions" })
                     : (QList<QByteArray> { "POST /transactions", "POST /transactions" }));
        ASSERT_EQ(service.byId.size(), 1u);
        if (saved) {
            EXPECT_EQ(saved->id.toStdString(), service.byId.begin()->first);
        }
        // The first request stored the event before its connection closed, so it is there in the
        // refused cases too, even though the editor reports an error.
        EXPECT_EQ(service.byId.begin()->second["subject"], "Tea");
    }
}

TEST(EventEditorModel, ASavedEventTellsTheRestOfTheAppOnce)
{
    // The hub does not echo this window's own change; the app tells itself so
    // that balances and reports elsewhere reload.
    SignedInService s;
    s.routes.insert("POST /transactions", json(200, "\"x\""));
    s.routes.insert("PUT /transactions", json(400, R"({"error":"bad","message":"Nope"})"));
    // Created before the first save, so that it is there to hear the notice that the save gives.
    HeardNotices heard;
    EventEditorModel create(*s.session, EventEditorTarget::create("g2", "a1"));
    create.seed();
    create.setSubject("Tea");
    create.setAmountText("2");
    create.setSelectedTags({ "t1" });
    std::optional<EventDTO> created;
    test::awaitVoid(create.save([&](const EventDTO& e) { created = e; }, [] {}));
    ASSERT_TRUE(created);
    // As a hub notice would be: the new event, made by this user.
    EXPECT_EQ(heard.all, QList { DomainBroadcast::eventCreated(*created) });
    EXPECT_EQ(heard.all.first().groupId, "g2");

    EventEditorModel edit(*s.session, EventEditorTarget::edit(sampleEvent()));
    edit.seed();
    test::awaitVoid(edit.save([](const EventDTO&) {}, [] {}));
    EXPECT_EQ(heard.all.size(), 1); // a failed save changed nothing
    s.routes.insert("PUT /transactions", json(200, ""));
    std::optional<EventDTO> updated;
    // The same model saves again after its failure, so this also shows that a refused edit can be
    // repeated without seeding anew.
    test::awaitVoid(edit.save([&](const EventDTO& e) { updated = e; }, [] {}));
    ASSERT_TRUE(updated);
    // Another member's event edited here: no actor, so no toast about it.
    EXPECT_EQ(heard.all.last(), DomainBroadcast::changedHere(DomainEventType::EventUpdated, "g1", *updated));
    EXPECT_FALSE(heard.all.last().actorUserId);
}

TEST(EventEditorModel, AFailedSaveKeepsTheForm)
{
    SignedInService s;
    s.routes.insert("PUT /transactions", json(400, R"({"error":"bad","message":"Nope"})"));
    EventEditorModel m(*s.session, EventEditorTarget::edit(sampleEvent()));
    m.seed();
    bool called = false;
    // The 400 is a plain refusal. Neither callback runs, the service's message becomes the error,
    // and the target stays an edit, so the user can correct the form and save again.
    test::awaitVoid(m.save([&](const EventDTO&) { called = true; }, [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(m.error(), "Nope");
    EXPECT_FALSE(m.isSaving());
    EXPECT_EQ(m.target().kind, EventEditorTarget::Kind::Edit);
}

namespace {

// Twelve suggestions that differ in what they match: two begin with "Coffee", one names the
// archived account a3, and nine "Bread" entries exceed the eight that are shown. Amounts are
// signed, so the first is an expense of 3.20 and "Salary" is income.
QList<SubjectSuggestionDTO> someSuggestions()
{
    QList<SubjectSuggestionDTO> list;
    list.append({ "Coffee", -3.2, "a2", { "t1" }, 9 });
    list.append({ "Coffee beans", -12, "a1", { "t1", "t2" }, 5 });
    list.append({ "Salary", 2500, "a3", { "t2" }, 2 });
    for (int i = 0; i < 9; ++i)
        list.append({ QStringLiteral("Bread %1").arg(i), -1, "a1", { "t1" }, 1 });
    return list;
}

QStringList subjects(const QList<SubjectSuggestionDTO>& list)
{
    QStringList out;
    for (const auto& s : list)
        out << s.subject;
    return out;
}

} // namespace

TEST(EventEditorModel, SuggestionsShowTheBestEightOtherMatches)
{
    SignedInService s;
    EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
    m.seed();
    m.setSuggestions(someSuggestions());
    m.setSubject("C");
    EXPECT_FALSE(m.suggestionsShown(true)); // one character
    m.setSubject("Co");
    // Two characters are enough to open the list. The argument can still hold it back: with the
    // same subject, false keeps it closed.
    EXPECT_TRUE(m.suggestionsShown(true));
    EXPECT_FALSE(m.suggestionsShown(false));
    m.setSubject(QStringLiteral("cöffee"));
    // Case and accents are ignored, so "cöffee" finds both coffee entries. "Coffee" itself is left
    // out, as picking it would give the subject already typed.
    EXPECT_EQ(subjects(m.visibleSuggestions()), QStringList { "Coffee beans" });
    m.dismissSuggestions();
    EXPECT_FALSE(m.suggestionsShown(true));
    // A dismissal lasts until the subject changes; the next edit that has matches opens the list
    // again.
    m.setSubject(QStringLiteral("Coffee b"));
    EXPECT_TRUE(m.suggestionsShown(true));
    m.setSubject("Bread");
    // Nine entries match, and the ninth is cut off.
    EXPECT_EQ(m.visibleSuggestions().size(), 8);
}

TEST(EventEditorModel, AnEditOpensSuggestionsOnlyOnceTheSubjectChanges)
{
    SignedInService s;
    EventDTO e = sampleEvent();
    e.subject = "Coffee";
    EventEditorModel edit(*s.session, EventEditorTarget::edit(e));
    edit.seed();
    edit.setSuggestions(someSuggestions());
    EXPECT_FALSE(edit.suggestionsShown(true));
    // The subject now differs in case alone from the one the event was opened with, which does not
    // count as a change. "Coffee b" does.
    edit.setSubject("COFFEE");
    EXPECT_FALSE(edit.suggestionsShown(true));
    edit.setSubject("Coffee b");
    EXPECT_TRUE(edit.suggestionsShown(true));

    // A copy has the same opening subject as the edit above but offers suggestions at once,
    // without waiting for a change.
    EventEditorModel copy(*s.session, EventEditorTarget::duplicate(e));
    copy.seed();
    copy.setSuggestions(someSuggestions());
    EXPECT_TRUE(copy.suggestionsShown(true));
}

TEST(EventEditorModel, PickingASuggestionFillsWhatIsEmpty)
{
    SignedInService s;
    const auto list = someSuggestions();
    EventEditorModel empty(*s.session, EventEditorTarget::create("g1", "a1"));
    empty.seed();
    // Nothing has been entered, so the suggestion fills everything: -3.2 becomes "3.20" with the
    // expense side set, and its account and tag are taken over. The focus goes to the amount, and
    // the picked subject does not count as typed.
    empty.applySuggestion(list[0]);
    EXPECT_EQ(empty.subject(), "Coffee");
    EXPECT_EQ(empty.amountText(), "3.20");
    EXPECT_TRUE(empty.isExpense());
    EXPECT_EQ(empty.accountID(), "a2");
    EXPECT_EQ(empty.selectedTags(), QSet<QString> { "t1" });
    EXPECT_EQ(empty.focus(), EventEditorModel::Field::amount);
    EXPECT_FALSE(empty.subjectTyped());

    EventEditorModel typed(*s.session, EventEditorTarget::create("g1", "a1"));
    typed.seed();
    typed.setAmountText("7");
    typed.setExpense(false);
    typed.setSelectedTags({ "t2" });
    // The amount and the tags are already entered and must stay. The account a3 cannot be used, so
    // the editor keeps the a1 it was opened with.
    typed.applySuggestion(list[2]); // archived account
    EXPECT_EQ(typed.amountText(), "7");
    EXPECT_FALSE(typed.isExpense());
    EXPECT_EQ(typed.accountID(), "a1");
    EXPECT_EQ(typed.selectedTags(), QSet<QString> { "t2" });

    EventEditorModel edit(*s.session, EventEditorTarget::edit(sampleEvent()));
    edit.seed();
    // The suggestion names a1, but the stored event belongs to a2, and changing its subject must
    // not move it to another account.
    edit.applySuggestion(list[1]);
    EXPECT_EQ(edit.accountID(), "a2"); // an edit keeps its account
}

TEST(EventEditorModel, SuggestionsLoadFromTheEditorsGroupAndAFailureLeavesNone)
{
    SignedInService s;
    s.routes.insert("GET /groups/g1/subjectSuggestions",
        json(200, R"([{"subject":"Tea","amount":-2,"transactionAccountId":"a1","tagIds":["t1"],"rating":3}])"));
    EventEditorModel m(*s.session, EventEditorTarget::create("g1", "a1"));
    m.seed();
    test::awaitVoid(m.loadSuggestions());
    EXPECT_EQ(m.suggestions().size(), 1);
    // The request goes to the group the editor was opened for. No route is inserted for g2, so a
    // result here would mean that g1 had been asked instead.
    EventEditorModel other(*s.session, EventEditorTarget::create("g2", "a1"));
    other.seed();
    test::awaitVoid(other.loadSuggestions()); // 404
    EXPECT_TRUE(other.suggestions().isEmpty());
    // A failed load leaves an empty list and no message, because the form can be filled in and
    // saved without suggestions.
    EXPECT_FALSE(other.error());
}
