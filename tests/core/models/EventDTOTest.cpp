/*
 * Checks how events, pages of events and plain JSON values are read and written. Reading is strict
 * for the id and for the types of the main fields, but a few optional fields become absent when
 * their value is unusable. Writing leaves absent optionals out and keeps a fixed key order, so a
 * full event comes back as the same text. A failure carries the path of the key at fault, which
 * the failure cases compare word for word.
 */
#include "core/models/EventDTO.h"
#include "core/models/PageDTO.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

EventDTO readEvent(const char* text)
{
    return EventDTO::fromJson(parseJson(text));
}

// Returns the error text, or a sentence of its own when reading succeeds, so that a missing
// failure shows up as a readable mismatch.
std::string failureOf(const char* text)
{
    try {
        readEvent(text);
    } catch (const DecodeError& error) {
        return error.what();
    }
    return "read without failure";
}

} // namespace

TEST(EventDTO, OnlyIdReadsAsZeroEvent)
{
    const EventDTO e = readEvent(R"({"id":"e1"})");
    EXPECT_EQ(e.id, "e1");
    EXPECT_TRUE(e.subject.isEmpty());
    EXPECT_EQ(e.amount, 0);
    EXPECT_TRUE(e.tags.isEmpty());
    EXPECT_FALSE(e.isHidden);
    EXPECT_FALSE(e.transferFromAccountId || e.transferToAccountId || e.attachments || e.receiptScanId || e.measures
        || e.location || e.discountPercent);
    EXPECT_FALSE(e.isTransfer());
}

TEST(EventDTO, NullsTakeZeroValues)
{
    // Null counts as missing for these keys: the event equals one read from the id alone. The id
    // itself may not be null.
    const EventDTO e = readEvent(R"({"id":"e1","subject":null,"amount":null,"tags":null,"isHidden":null,
                                     "attachments":null})");
    EXPECT_EQ(e, readEvent(R"({"id":"e1"})"));
}

struct EventFailureCase {
    const char* json;
    const char* message;
    // GoogleTest finds this by argument lookup and names a failing case by its JSON.
    friend void PrintTo(const EventFailureCase& c, std::ostream* os) { *os << c.json; }
};

class EventDTOFailure : public ::testing::TestWithParam<EventFailureCase> { };

TEST_P(EventDTOFailure, NamesTheKeyPath)
{
    EXPECT_EQ(failureOf(GetParam().json), GetParam().message);
}

// List positions count from 0, so the 3 in ["a",3] is tags[1]. A fault in the outermost value has
// no key, and the message starts without a path.
INSTANTIATE_TEST_SUITE_P(Cases, EventDTOFailure,
    ::testing::Values(EventFailureCase { R"({"subject":"x"})", "id: key missing" },
        EventFailureCase { R"({"id":null})", "id: value is null" },
        EventFailureCase { R"({"id":7})", "id: expected text, found a number" },
        EventFailureCase { R"({"id":"e","amount":"12"})", "amount: expected a number, found text" },
        EventFailureCase { R"({"id":"e","tags":["a",3]})", "tags[1]: expected text, found a number" },
        EventFailureCase { R"({"id":"e","attachments":[{"id":"a"}]})", "attachments[0].url: key missing" },
        EventFailureCase { R"({"id":"e","transferToAccountId":5})", "transferToAccountId: expected text, found a number" },
        EventFailureCase { R"([1])", "expected an object, found a list" }));

TEST(EventDTO, TrappedFieldsOnlyGoAbsent)
{
    // Text in place of the measures, the latitude or the discount only drops that field, while
    // text as an amount fails the event. One bad coordinate drops the whole location, and unknown
    // keys are ignored.
    const EventDTO e = readEvent(R"({"id":"e1","subject":"Bread","measures":"2 kg",
        "location":{"latitude":"north","longitude":3},"discountPercent":"10%","unknown":{"x":[1]}})");
    EXPECT_EQ(e.subject, "Bread");
    EXPECT_FALSE(e.measures);
    EXPECT_FALSE(e.location);
    EXPECT_FALSE(e.discountPercent);
}

TEST(EventDTO, EmptyLocationIsOrigin)
{
    const EventDTO e = readEvent(R"({"id":"e1","location":{}})");
    // An empty object is still a location, and its missing coordinates read as 0.
    ASSERT_TRUE(e.location);
    EXPECT_EQ(*e.location, (GeoPointDTO { 0, 0 }));
}

TEST(EventDTO, MeasuresFieldsAreTrappedOneByOne)
{
    // Quantity takes whole numbers only, so 2.5 is dropped, as is the text weight. The good volume
    // stays, and so does the measures object.
    const EventDTO e = readEvent(R"({"id":"e1","measures":{"quantity":2.5,"weightGrams":"heavy","volumeMl":750}})");
    ASSERT_TRUE(e.measures);
    EXPECT_FALSE(e.measures->quantity);
    EXPECT_FALSE(e.measures->weightGrams);
    EXPECT_EQ(e.measures->volumeMl, 750);
}

TEST(EventDTO, WritesElevenKeysInOrderWithoutOptionals)
{
    EventDTO e;
    e.id = "e1";
    e.amount = -12.0;
    e.tags = { "t2", "t1" };
    // A whole amount is written without a fraction, -12 and not -12.0, and the tags keep the order
    // they were given in.
    EXPECT_EQ(e.toJson().dump(),
        R"({"id":"e1","userId":"","groupId":"","transactionAccountId":"","forDate":"","createdOn":"",)"
        R"("subject":"","amount":-12,"notes":"","tags":["t2","t1"],"isHidden":false})");
}

TEST(EventDTO, MeasuresWriteThreeKeysWithNulls)
{
    EventMeasuresDTO m;
    m.quantity = 2;
    m.volumeMl = 750;
    // Unlike the optional fields of an event, an empty measure keeps its key and is written as
    // null.
    EXPECT_EQ(m.toJson().dump(), R"({"quantity":2,"weightGrams":null,"volumeMl":750})");
}

TEST(EventDTO, RoundTripKeepsEveryField)
{
    const char* full = R"({"id":"e1","userId":"u","groupId":"g","transactionAccountId":"a","forDate":"2026-01-02",)"
                       R"("createdOn":"2026-01-02T10:00:00Z","subject":"S","amount":-3.25,"notes":"n","tags":["t"],)"
                       R"("isHidden":true,"transferFromAccountId":"a","transferToAccountId":"b",)"
                       R"("attachments":[{"id":"p","url":"/x/p"}],"receiptScanId":"r",)"
                       R"("measures":{"quantity":1,"weightGrams":0.5,"volumeMl":null},)"
                       R"("location":{"latitude":1.5,"longitude":-2},"discountPercent":12.5})";
    const EventDTO e = readEvent(full);
    // The text must match to the last character, so the literal above has its keys in writing
    // order and a null volume.
    EXPECT_EQ(e.toJson().dump(), full);
    EXPECT_EQ(EventDTO::fromJson(e.toJson()), e);
    EXPECT_EQ(std::hash<EventDTO> {}(EventDTO::fromJson(e.toJson())), std::hash<EventDTO> {}(e));
}

TEST(EventDTO, TagOrderMatters)
{
    EventDTO a;
    a.id = "e";
    a.tags = { "x", "y" };
    EventDTO b = a;
    b.tags = { "y", "x" };
    EXPECT_NE(a, b);
}

TEST(EventDTO, NonFiniteAmountIsNotWritten)
{
    EventDTO e;
    e.id = "e";
    // JSON has no way to write infinity, so the writer throws instead of producing a number no
    // reader could take.
    e.amount = std::numeric_limits<double>::infinity();
    EXPECT_THROW(e.toJson(), EncodeError);
}

TEST(PageDTO, OneBadEventFailsThePage)
{
    EXPECT_THROW(PageDTO<EventDTO>::fromJson(parseJson(R"({"items":[{"id":"a"},{"subject":"b"}],"page":0,"size":2})")),
        DecodeError);
    // The page size is required, even when the list of items is empty.
    EXPECT_THROW(PageDTO<EventDTO>::fromJson(parseJson(R"({"items":[],"page":0})")), DecodeError);
    const auto page = PageDTO<EventDTO>::fromJson(parseJson(R"({"items":[{"id":"a"}],"page":3,"size":50})"));
    EXPECT_EQ(page.items.size(), 1);
    EXPECT_EQ(page.page, 3);
    EXPECT_EQ(page.size, 50);
}

TEST(JsonFields, IntegerAcceptsWholeNumbersOnly)
{
    EXPECT_EQ(fromJson<qint64>(parseJson("2.0")), 2);
    EXPECT_THROW(fromJson<qint64>(parseJson("2.5")), DecodeError);
    // This is 2^64 - 1, above the largest qint64, 2^63 - 1. It must fail and not wrap round to -1.
    EXPECT_THROW(fromJson<qint64>(parseJson("18446744073709551615")), DecodeError);
    EXPECT_THROW(fromJson<qint64>(parseJson("true")), DecodeError);
}

TEST(JsonFields, SortedTextIsStable)
{
    // The keys differ in order at both levels, so sorting only the outer object would not make the
    // two texts equal.
    const Json a = parseJson(R"({"b":1,"a":{"d":2,"c":3}})");
    const Json b = parseJson(R"({"a":{"c":3,"d":2},"b":1})");
    EXPECT_EQ(sortedJsonText(a), sortedJsonText(b));
    EXPECT_EQ(sortedJsonText(a), R"({"a":{"c":3,"d":2},"b":1})");
}
