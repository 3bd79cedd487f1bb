/*
 * Builds event requests from a form or a stored event and compares the JSON they write. Creating,
 * duplicating, editing and toggling the hidden flag share nine core keys and differ in the
 * optional ones that follow: measures, discount and location. An edit weighs the form against the
 * stored event, and the discount draft against the draft the form was opened with, to leave out
 * what hasn't changed. The two fixtures describe the same purchase, so a test changes just the
 * fields it is about.
 */
#include "core/models/CreateEventRequest.h"

#include <QRegularExpression>

#include <limits>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

EventFormValues form()
{
    EventFormValues f;
    f.groupId = QStringLiteral("g1");
    f.transactionAccountId = QStringLiteral("a1");
    f.day = QDate(2025, 3, 9);
    f.subject = QStringLiteral("Groceries");
    // Positive although this is spending; the request adds the minus sign because isIncome isn't
    // set.
    f.amount = 12.5;
    f.notes = QStringLiteral("n");
    return f;
}

EventDTO storedEvent()
{
    EventDTO e;
    e.id = QStringLiteral("e1");
    e.userId = QStringLiteral("u1");
    e.groupId = QStringLiteral("g1");
    e.transactionAccountId = QStringLiteral("a1");
    e.forDate = QStringLiteral("2025-03-09");
    // The blanks around the subject let the hide test show that stored text goes back untrimmed.
    e.subject = QStringLiteral("  Groceries ");
    e.amount = -12.5;
    e.notes = QStringLiteral("n");
    e.tags = { QStringLiteral("t1"), QStringLiteral("t2") };
    // In order: quantity, weight in grams, volume in millilitres.
    e.measures = EventMeasuresDTO { 2, 1500, {} };
    e.location = GeoPointDTO { 52.5, 13.25 };
    e.discountPercent = 10;
    return e;
}

// Keys come out in the order they are written, so comparing two lists checks the order as well as
// the presence of keys.
QStringList keys(const Json& json)
{
    QStringList out;
    for (const auto& item : json.items())
        out.append(QString::fromStdString(item.key()));
    return out;
}

const QStringList coreKeys { "id", "groupId", "transactionAccountId", "forDate", "subject", "amount", "notes",
    "isHidden", "tags" };

TEST(CreateEventRequest, NewEventWritesTheNineCoreKeys)
{
    // Comparing the whole text also catches a changed key order, an extra null or a different
    // number format.
    const Json json = CreateEventRequest::create(form(), QStringLiteral("new-id")).toJson();
    EXPECT_EQ(json.dump(),
        R"({"id":"new-id","groupId":"g1","transactionAccountId":"a1","forDate":"2025-03-09",)"
        R"("subject":"Groceries","amount":-12.5,"notes":"n","isHidden":false,"tags":[]})");
}

TEST(CreateEventRequest, SignComesFromTheSpendingOrIncomeChoice)
{
    auto f = form();
    EXPECT_EQ(CreateEventRequest::create(f, QStringLiteral("x")).amount, -12.5);
    f.isIncome = true;
    EXPECT_EQ(CreateEventRequest::create(f, QStringLiteral("x")).amount, 12.5);
    f.amount = -12.5; // only the magnitude of the reading counts
    EXPECT_EQ(CreateEventRequest::create(f, QStringLiteral("x")).amount, 12.5);
}

TEST(CreateEventRequest, SubjectIsTrimmedOfBlanksAndTabsOnly)
{
    auto f = form();
    f.subject = QStringLiteral(" \tMilk\nand eggs \t");
    // Trimming works on the ends, so the newline between the words stays.
    EXPECT_EQ(CreateEventRequest::create(f, QStringLiteral("x")).subject, QStringLiteral("Milk\nand eggs"));
}

TEST(CreateEventRequest, CreateCarriesMeasuresAndDiscountFromTheForm)
{
    auto f = form();
    f.measures = EventMeasuresDTO { {}, {}, 750 };
    f.discount = TransactionDiscountRequest { 15, std::nullopt };
    f.tags = { QStringLiteral("t1") };
    const Json json = CreateEventRequest::create(f, QStringLiteral("x")).toJson();
    // No location key appears, since a new event has no source to take a place from. Inside a
    // record that is sent, values that aren't set are written as null.
    EXPECT_EQ(keys(json), (coreKeys + QStringList { "measures", "discount" }));
    EXPECT_EQ(json["measures"].dump(), R"({"quantity":null,"weightGrams":null,"volumeMl":750})");
    EXPECT_EQ(json["discount"].dump(), R"({"percent":15,"amount":null})");
    EXPECT_EQ(json["tags"].dump(), R"(["t1"])");
}

TEST(CreateEventRequest, DuplicateCarriesTheSourcePlace)
{
    // Only the place is taken from the source. Its measures, discount and tags stay behind,
    // because those come from the form, which has none here.
    const Json json = CreateEventRequest::duplicate(form(), storedEvent(), QStringLiteral("copy")).toJson();
    EXPECT_EQ(keys(json), coreKeys + QStringList { "location" });
    EXPECT_EQ(json["id"], "copy");
    EXPECT_EQ(json["location"].dump(), R"({"latitude":52.5,"longitude":13.25})");

    auto noPlace = storedEvent();
    noPlace.location.reset();
    EXPECT_EQ(keys(CreateEventRequest::duplicate(form(), noPlace, QStringLiteral("copy")).toJson()), coreKeys);
}

TEST(CreateEventRequest, EditSendsOnlyChangedMeasuresAndDiscount)
{
    const EventDTO original = storedEvent();
    // The draft as it stood when the form opened. An edit compares drafts to decide whether the
    // discount was touched.
    const Discount::Draft opened { QStringLiteral("10"), Discount::Mode::percent };

    // Only the subject changed: no measures, discount or place.
    auto f = form();
    f.subject = QStringLiteral("Market");
    // The weight is 0.0002 g off the stored 1500, which still counts as unchanged, so a tiny
    // difference doesn't send the record.
    f.measures = EventMeasuresDTO { 2, 1500.0002, {} };
    f.discountDraft = opened;
    f.discount = TransactionDiscountRequest { 10, std::nullopt };
    const Json unchanged = CreateEventRequest::edit(f, original, opened).toJson();
    EXPECT_EQ(keys(unchanged), coreKeys);
    EXPECT_EQ(unchanged["id"], "e1");
    EXPECT_EQ(unchanged["subject"], "Market");

    // Both removed: records of nulls.
    f.measures.reset();
    f.discountDraft = { QString(), Discount::Mode::percent };
    f.discount.reset();
    const Json removed = CreateEventRequest::edit(f, original, opened).toJson();
    EXPECT_EQ(keys(removed), (coreKeys + QStringList { "measures", "discount" }));
    EXPECT_EQ(removed["measures"].dump(), R"({"quantity":null,"weightGrams":null,"volumeMl":null})");
    EXPECT_EQ(removed["discount"].dump(), R"({"percent":null,"amount":null})");

    // Both changed: the new values.
    f.measures = EventMeasuresDTO { 3, {}, {} };
    // Switching from percent to amount writes percent as null next to the new 2.5, which leaves no
    // trace of the old 10.
    f.discountDraft = { QStringLiteral("2.5"), Discount::Mode::amount };
    f.discount = TransactionDiscountRequest { std::nullopt, 2.5 };
    const Json changed = CreateEventRequest::edit(f, original, opened).toJson();
    EXPECT_EQ(changed["measures"].dump(), R"({"quantity":3,"weightGrams":null,"volumeMl":null})");
    EXPECT_EQ(changed["discount"].dump(), R"({"percent":null,"amount":2.5})");

    // An event without measures whose form still holds none sends no measures.
    auto bare = original;
    // With nothing stored there is nothing to clear, so the record of nulls from the removal above
    // isn't wanted here.
    bare.measures.reset();
    f.measures.reset();
    EXPECT_FALSE(CreateEventRequest::edit(f, bare, opened).measures);
}

TEST(CreateEventRequest, HideToggleSendsTheNineCoreKeysAndNoOptionalOne)
{
    // A transfer leg with measures, a discount and a place: on a replace an
    // absent optional key keeps what is stored, so none goes back.
    auto leg = storedEvent();
    leg.transferFromAccountId = QStringLiteral("a1");
    leg.transferToAccountId = QStringLiteral("a2");
    const Json json = CreateEventRequest::hideToggle(leg).toJson();
    EXPECT_EQ(json.dump(),
        R"({"id":"e1","groupId":"g1","transactionAccountId":"a1","forDate":"2025-03-09",)"
        R"("subject":"  Groceries ","amount":-12.5,"notes":"n","isHidden":true,"tags":["t1","t2"]})");
    auto hidden = storedEvent();
    hidden.isHidden = true;
    EXPECT_EQ(keys(CreateEventRequest::hideToggle(hidden).toJson()), coreKeys);
    // The flag is inverted, not just set: a visible event is sent as hidden, and a hidden one as
    // visible.
    EXPECT_FALSE(CreateEventRequest::hideToggle(hidden).isHidden);
}

TEST(CreateEventRequest, NewIdIsALowerCaseUuid)
{
    // The fixed 4 is the version digit of a random UUID, and [89ab] is its variant digit. Braces,
    // which QUuid::toString adds by default, don't match.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString id = CreateEventRequest::newId();
    EXPECT_TRUE(uuid.match(id).hasMatch()) << id.toStdString();
    EXPECT_NE(id, CreateEventRequest::newId());
}

TEST(CreateEventRequest, AmountThatIsNotFiniteIsNotWritten)
{
    auto request = CreateEventRequest::create(form(), QStringLiteral("x"));
    // Set after the request is built, so it is toJson that has to refuse it. JSON has no notation
    // for infinity.
    request.amount = std::numeric_limits<double>::infinity();
    EXPECT_THROW(request.toJson(), EncodeError);
}

} // namespace
