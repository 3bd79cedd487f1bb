/*
 * Fixes the JSON that the receipt commit and batch update requests write, and the way the replies
 * and saved batches are read back. Requests are compared as whole texts where key order matters,
 * and by single keys elsewhere. The recurring question is what happens to a missing value: some
 * keys are left out, some are written as null, and a missing amount stops the writing with an
 * error. On the reading side, most gaps become empty values, while a wrong type either fails with
 * the path to the value or, for a few fields of a batch, just empties that field.
 */
#include "core/models/TestSupport.h"

#include "core/models/receipts/ReceiptBatchDTO.h"
#include "core/models/receipts/ReceiptCommitDTO.h"

using namespace pennafor;
using namespace pennafor::test;

namespace {

// A complete event with measures and discountPercent left unset, so tests can see that those two
// keys stay out. It is returned by value, so a test can change its copy and still compare it with
// a fresh one.
ReceiptCommitEventRequest bread()
{
    ReceiptCommitEventRequest e;
    e.id = QStringLiteral("e1");
    e.subject = QStringLiteral("Bread");
    e.amount = -2.5;
    e.forDate = QStringLiteral("2025-03-07");
    e.notes = QStringLiteral("fresh");
    e.transactionAccountId = QStringLiteral("a1");
    e.tags = { QStringLiteral("t1"), QStringLiteral("t2") };
    e.receiptAmount = -2.5;
    return e;
}

ReceiptCommitTagRequest bakeryTag()
{
    return { QStringLiteral("t2"), QStringLiteral("Bakery"), 14, std::nullopt };
}

// Built anew on each call, which lets the tests below compare two equal requests that share no
// object.
ReceiptScanBatchUpdateRequest update()
{
    ReceiptScanBatchUpdateRequest u;
    u.groupId = QStringLiteral("g1");
    u.newTags = { bakeryTag() };
    u.events = { bread() };
    u.receiptCurrencyCode = QStringLiteral("EUR");
    return u;
}

} // namespace

TEST(ReceiptCommitEventRequest, WritesKeysInOrderAndMeasuresWithNulls)
{
    EXPECT_EQ(bread().toJson().dump(),
        R"({"id":"e1","subject":"Bread","amount":-2.5,"forDate":"2025-03-07","notes":"fresh",)"
        R"("transactionAccountId":"a1","tags":["t1","t2"],"isHidden":false,"receiptAmount":-2.5})");

    ReceiptCommitEventRequest pieces = bread();
    pieces.measures = EventMeasuresDTO { 2, std::nullopt, std::nullopt };
    pieces.discountPercent = 10;
    EXPECT_EQ(pieces.toJson()["measures"].dump(), R"({"quantity":2,"weightGrams":null,"volumeMl":null})");
    EXPECT_EQ(pieces.toJson()["discountPercent"], 10);

    // Measures that are present but empty are still written, as three nulls. That differs from
    // unset measures, which write no key at all, so clearing the values and leaving them alone
    // remain two different messages.
    ReceiptCommitEventRequest cleared = bread();
    cleared.measures = EventMeasuresDTO {};
    EXPECT_EQ(cleared.toJson()["measures"].dump(), R"({"quantity":null,"weightGrams":null,"volumeMl":null})");
}

TEST(ReceiptCommitEventRequest, NoAmountIsNotWrittenAsZero)
{
    ReceiptCommitEventRequest missing = bread();
    missing.amount.reset();
    // Caught by hand because the message is checked too: it has to name the key that had no value.
    // Without the ADD_FAILURE, a toJson that returned normally would pass unnoticed.
    try {
        missing.toJson();
        ADD_FAILURE() << "an event without an amount was written";
    } catch (const EncodeError& error) {
        EXPECT_STREQ(error.what(), "no value to write for \"amount\"");
    }
    EXPECT_NE(missing, bread());

    // Zero is a real amount, so it is written and compares unequal to an event whose amount is
    // missing.
    ReceiptCommitEventRequest zero = bread();
    zero.amount = 0;
    EXPECT_EQ(zero.toJson()["amount"], 0);
    EXPECT_NE(zero, missing);
}

TEST(ReceiptCommitEventRequest, EqualityFollowsEveryFieldInOrder)
{
    ReceiptCommitEventRequest swapped = bread();
    swapped.tags = { QStringLiteral("t2"), QStringLiteral("t1") };
    EXPECT_NE(swapped, bread());
    EXPECT_EQ(bread(), bread());
    // Equal requests must hash alike, or a hashed container would fail to find one by an equal
    // copy.
    EXPECT_EQ(std::hash<ReceiptCommitEventRequest> {}(bread()), std::hash<ReceiptCommitEventRequest> {}(bread()));
}

TEST(ReceiptCommitTagRequest, IconIdIsNullWhenAbsentKindIsLeftOut)
{
    // The two optional fields behave differently: iconId is written even when absent, as null,
    // while kind gets a key only when it has a value.
    const struct {
        std::optional<qint64> iconId;
        std::optional<TagKind> kind;
        const char* written;
    } cases[] = {
        { std::nullopt, std::nullopt, R"({"id":"t","name":"Bakery","iconId":null})" },
        { 14, std::nullopt, R"({"id":"t","name":"Bakery","iconId":14})" },
        { std::nullopt, TagKind::Shop, R"({"id":"t","name":"Bakery","iconId":null,"kind":"shop"})" },
        { 3, TagKind::Place, R"({"id":"t","name":"Bakery","iconId":3,"kind":"place"})" },
    };
    for (const auto& c : cases) {
        const ReceiptCommitTagRequest tag { QStringLiteral("t"), QStringLiteral("Bakery"), c.iconId, c.kind };
        EXPECT_EQ(tag.toJson().dump(), c.written);
    }
}

TEST(ReceiptScanCommitRequest, EmptyListsAreWrittenOptionalKeysLeftOut)
{
    ReceiptScanCommitRequest commit;
    commit.groupId = QStringLiteral("g1");
    EXPECT_EQ(commit.toJson().dump(), R"({"groupId":"g1","newTags":[],"newAccounts":[],"events":[]})");

    commit.newAccounts = { { QStringLiteral("a2"), QStringLiteral("Card"), QStringLiteral("USD") } };
    commit.events = { bread() };
    commit.receiptCurrencyCode = QStringLiteral("USD");
    commit.chargedAmount = -2.31;
    const Json written = commit.toJson();
    EXPECT_EQ(written["newAccounts"].dump(), R"([{"id":"a2","name":"Card","currencyCode":"USD"}])");
    EXPECT_EQ(written["events"][0]["id"], "e1");
    EXPECT_EQ(written["receiptCurrencyCode"], "USD");
    EXPECT_EQ(written["chargedAmount"], -2.31);
    // The four keys that are written even when empty, plus receiptCurrencyCode and chargedAmount.
    // The count catches an extra key that the checks above would miss.
    EXPECT_EQ(written.size(), 6u);
}

TEST(ReceiptScanResults, OneReaderForScanIdAndIdLists)
{
    const ReceiptScanCommitResultDTO commit = read<ReceiptScanCommitResultDTO>("{}");
    EXPECT_TRUE(
        commit.scanId.isEmpty() && commit.eventIds.isEmpty() && commit.tagIds.isEmpty() && commit.accountIds.isEmpty());
    // The index in the message is zero-based: the number 1 stands second in the list, hence
    // eventIds[1].
    EXPECT_EQ(
        failureOf<ReceiptScanCommitResultDTO>(R"({"eventIds":["e",1]})"), "eventIds[1]: expected text, found a number");

    // A null list and a missing list both read as empty, so the caller needs no separate case for
    // them.
    const ReceiptScanBatchUpdateResultDTO updated
        = read<ReceiptScanBatchUpdateResultDTO>(R"({"scanId":"s","updatedEventIds":["e1"],"tagIds":null})");
    EXPECT_EQ(updated.updatedEventIds, QStringList { QStringLiteral("e1") });
    EXPECT_TRUE(updated.deletedEventIds.isEmpty() && updated.tagIds.isEmpty());
    EXPECT_TRUE(read<ReceiptScanBatchDeleteResultDTO>(R"({"scanId":"s"})").deletedEventIds.isEmpty());
    EXPECT_EQ(failureOf<ReceiptScanBatchDeleteResultDTO>(R"({"scanId":5})"), "scanId: expected text, found a number");
}

TEST(ReceiptScanBatchDTO, EmptyObjectAndTrappedFields)
{
    const ReceiptScanBatchDTO empty = read<ReceiptScanBatchDTO>("{}");
    EXPECT_TRUE(empty.scanId.isEmpty() && empty.groupId.isEmpty() && empty.events.isEmpty());
    EXPECT_FALSE(empty.currencyCode || empty.receiptTotal || empty.discountPercent || empty.location());
    EXPECT_TRUE(empty.receiptAmounts.isEmpty());

    // The amounts are read as a whole or not at all: one text or null among the numbers empties
    // the map, even though e1 alone was readable. The discount "5%" is text and is dropped in the
    // same way. Neither stops the rest of the batch, so scanId and the event must still arrive.
    const struct {
        const char* amounts;
        qsizetype entries;
    } cases[] = {
        { R"({"e1":-2.5,"e2":-1})", 2 },
        { "[1,2]", 0 },
        { R"({"e1":-2.5,"e2":"1"})", 0 },
        { R"({"e1":null})", 0 },
        { "null", 0 },
        { R"("e1")", 0 },
    };
    for (const auto& c : cases) {
        const std::string json = std::string(R"({"scanId":"s","discountPercent":"5%","receiptAmounts":)") + c.amounts
            + R"(,"events":[{"id":"e1"}]})";
        const ReceiptScanBatchDTO b = read<ReceiptScanBatchDTO>(json.c_str());
        EXPECT_EQ(b.receiptAmounts.size(), c.entries) << c.amounts;
        EXPECT_EQ(b.scanId, "s");
        EXPECT_EQ(b.events.size(), 1);
        EXPECT_FALSE(b.discountPercent);
    }
    EXPECT_EQ(read<ReceiptScanBatchDTO>(R"({"receiptAmounts":{"e1":-2.5}})").receiptAmounts.value("e1"), -2.5);
    // Outside the trap, the map names the entry that failed.
    using Amounts = QMap<QString, double>;
    EXPECT_EQ(failureOf<Amounts>(R"({"e1":-2.5,"e2":"1"})"), "e2: expected a number, found text");
    // Events get no such leniency: one event without an id fails the whole batch, and the error
    // names its position.
    EXPECT_EQ(failureOf<ReceiptScanBatchDTO>(R"({"events":[{"id":"e1"},{}]})"), "events[1].id: key missing");
}

TEST(ReceiptScanBatchDTO, CommonLocationIsExact)
{
    // Events without a location are passed over, so a, b and c still share one point when b has
    // none. The others must agree exactly: a difference of 0.000001 in either coordinate already
    // means there is no common location.
    const struct {
        const char* events;
        std::optional<GeoPointDTO> location;
    } cases[] = {
        { R"([{"id":"a"},{"id":"b"}])", std::nullopt },
        { R"([{"id":"a","location":{"latitude":1.5,"longitude":2}}])", GeoPointDTO { 1.5, 2 } },
        { R"([{"id":"a","location":{"latitude":1.5,"longitude":2}},{"id":"b"},
             {"id":"c","location":{"latitude":1.5,"longitude":2}}])",
            GeoPointDTO { 1.5, 2 } },
        { R"([{"id":"a","location":{"latitude":1.5,"longitude":2}},
             {"id":"b","location":{"latitude":1.500001,"longitude":2}}])",
            std::nullopt },
        { R"([{"id":"a","location":{"latitude":1.5,"longitude":2}},
             {"id":"b","location":{"latitude":1.5,"longitude":2.000001}}])",
            std::nullopt },
    };
    for (const auto& c : cases) {
        const std::string json = std::string(R"({"events":)") + c.events + "}";
        EXPECT_EQ(read<ReceiptScanBatchDTO>(json.c_str()).location(), c.location) << c.events;
    }
}

TEST(ReceiptScanBatchUpdateRequest, WritesEmptyListsAndLeavesUntouchedMeasuresOut)
{
    ReceiptScanBatchUpdateRequest none;
    none.groupId = QStringLiteral("g1");
    EXPECT_EQ(none.toJson().dump(), R"({"groupId":"g1","newTags":[],"events":[],"deletedEventIds":[]})");

    const Json written = update().toJson();
    // Unset measures must leave no key, since a null or empty object here would read as a change
    // to the saved values.
    EXPECT_FALSE(written["events"][0].contains("measures"));
    EXPECT_EQ(written["newTags"].dump(), R"([{"id":"t2","name":"Bakery","iconId":14}])");
}

TEST(ReceiptScanBatchUpdateRequest, SortedTextIsStableForEqualRequests)
{
    const std::string first = update().sortedText();
    EXPECT_EQ(first, update().sortedText());
    // Keys are sorted at every level, whatever the declaration order.
    EXPECT_LT(first.find("\"deletedEventIds\""), first.find("\"events\""));
    // toJson writes id before amount, so finding amount first shows that the keys inside an event
    // are sorted as well. Searching for the id together with its value e1 keeps the tag's id from
    // matching.
    EXPECT_LT(first.find("\"amount\""), first.find("\"id\":\"e1\""));

    // Texts that are equal for equal requests are useful only if a change shows, so one changed
    // amount and one added deletion must each give another text.
    ReceiptScanBatchUpdateRequest changed = update();
    changed.events[0].amount = -2.4;
    EXPECT_NE(changed.sortedText(), first);
    ReceiptScanBatchUpdateRequest withDeletion = update();
    withDeletion.deletedEventIds = { QStringLiteral("e9") };
    EXPECT_NE(withDeletion.sortedText(), first);

    // A number gives the same digits every time, including one that has no
    // exact binary form.
    ReceiptScanBatchUpdateRequest cents = update();
    // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3. The text has to keep all those digits,
    // so that two different numbers do not end up with the same text.
    cents.chargedAmount = 0.1 + 0.2;
    EXPECT_EQ(cents.sortedText(), cents.sortedText());
    EXPECT_NE(cents.sortedText().find("0.30000000000000004"), std::string::npos);
}
