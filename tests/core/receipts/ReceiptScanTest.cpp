/*
 * Checks how the JSON answer of a receipt scan is decoded and how the decoded parts are
 * interpreted. read() decodes a literal into a DTO, and failureOf() gives the message of a failed
 * decode, which names the path to the bad value. The tests separate three treatments of odd input:
 * missing or null parts that get a default, a few fields that are dropped when malformed, and the
 * other fields tested, whose wrong type fails the whole decode. Helpers such as amount() and
 * outcomeCase() are then checked on the decoded or hand-filled objects.
 */
#include "core/models/TestSupport.h"

#include "core/models/receipts/ReceiptScanResultDTO.h"

using namespace pennafor;
using namespace pennafor::test;

namespace {
constexpr std::optional<double> kNoAmount = std::nullopt;
}

TEST(ReceiptAmountFieldDTO, PrintedHasThreeStates)
{
    // A missing "printed" lets amount() fall back to value (12.5), a null one means no amount even
    // though value is there, and a number wins over value (11.9). A printed 0 is a real amount,
    // not a missing one.
    const struct {
        const char* json;
        bool printedGiven;
        std::optional<double> amount; // the amount shown, checked and taken
    } cases[] = {
        { R"({"value":12.5})", false, 12.5 },
        { R"({"value":12.5,"printed":null})", true, kNoAmount },
        { R"({"value":12.5,"printed":11.9})", true, 11.9 },
        { R"({"printed":0})", true, 0.0 },
        { R"({"value":null})", false, kNoAmount },
        { "{}", false, kNoAmount },
    };
    for (const auto& c : cases) {
        const ReceiptAmountFieldDTO a = read<ReceiptAmountFieldDTO>(c.json);
        EXPECT_EQ(a.printed.has_value(), c.printedGiven) << c.json;
        EXPECT_EQ(a.amount(), c.amount) << c.json;
    }
    // The outer optional says whether the key was given, the inner one whether it held a number.
    // Here the outer is set and the inner empty; a bare std::nullopt would empty the outer one and
    // mean a missing key.
    EXPECT_EQ(read<ReceiptAmountFieldDTO>(R"({"printed":null})").printed,
        std::optional<std::optional<double>>(std::optional<double>()));
    EXPECT_EQ(failureOf<ReceiptAmountFieldDTO>(R"({"value":12.5,"printed":"11.9"})"),
        "printed: expected a number, found text");
}

TEST(ReceiptAmountFieldDTO, PrintedReviewFlagWinsWhenPresent)
{
    // printedNeedsReview decides whenever it holds a Boolean, even false against a true
    // needsReview. Missing or null, it leaves the decision to needsReview, and with neither flag
    // nothing is marked.
    const struct {
        const char* json;
        bool marked;
    } cases[] = {
        { R"({"needsReview":true,"printedNeedsReview":false})", false },
        { R"({"needsReview":true})", true },
        { R"({"needsReview":true,"printedNeedsReview":null})", true },
        { R"({"needsReview":false,"printedNeedsReview":true})", true },
        { "{}", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(read<ReceiptAmountFieldDTO>(c.json).marksForReview(), c.marked) << c.json;
}

TEST(ReceiptHeaderDTO, LocationAndDiscountDropWhenMalformedOtherPartsFail)
{
    // The location is text instead of an object and the percent is text instead of a number. Both
    // parts become absent while the merchant and the payment beside them survive.
    const ReceiptHeaderDTO dropped = read<ReceiptHeaderDTO>(R"({"merchant":{"value":"Shop"},"location":"Main St",
        "discount":{"percent":"10"},"payment":{"method":"card","cardLast4":"4242"}})");
    EXPECT_FALSE(dropped.location);
    EXPECT_FALSE(dropped.discount);
    EXPECT_EQ(dropped.merchant->value, "Shop");
    EXPECT_EQ(dropped.payment->method, "card");

    // The message gives the dotted path down to the value of the wrong type, then the expected and
    // the found type.
    const struct {
        const char* json;
        const char* message;
    } failures[] = {
        { R"({"merchant":"Shop"})", "merchant: expected an object, found text" },
        { R"({"date":{"value":20250307}})", "date.value: expected text, found a number" },
        { R"({"currency":{"needsReview":"yes"}})", "currency.needsReview: expected a Boolean, found text" },
        { R"({"total":{"printed":"1"}})", "total.printed: expected a number, found text" },
        { R"({"payment":{"cardLast4":4242}})", "payment.cardLast4: expected text, found a number" },
        { R"({"account":{"proposal":{"name":7}}})", "account.proposal.name: expected text, found a number" },
    };
    for (const auto& f : failures) {
        EXPECT_EQ(failureOf<ReceiptHeaderDTO>(f.json), f.message);
        // The same header is wrapped in a full result: the failure must pass through and gain the
        // outer key, so "total.printed" becomes "receipt.total.printed".
        const std::string result = std::string(R"({"outcome":"ok","receipt":)") + f.json + "}";
        EXPECT_EQ(failureOf<ReceiptScanResultDTO>(result.c_str()), std::string("receipt.") + f.message);
    }

    // An empty object is a valid location with zero coordinates and blank texts, unlike the
    // malformed one above, which is dropped.
    const ReceiptLocationDTO empty = read<ReceiptLocationDTO>("{}");
    EXPECT_EQ(empty.latitude, 0);
    EXPECT_EQ(empty.longitude, 0);
    EXPECT_TRUE(empty.address.isEmpty() && empty.attribution.isEmpty());
}

TEST(ReceiptCurrencyDTO, ReviewCodeIsTrimmedUpperCaseAndKnown)
{
    // An empty known list sets no restriction, yet "EURO" and "" are still refused. With a list,
    // the code is compared after trimming and upper-casing, so "chf" matches "CHF" while "gbp" is
    // not among the known codes.
    const struct {
        const char* code;
        QStringList known;
        std::optional<QString> taken;
    } cases[] = {
        { " eur ", {}, QStringLiteral("EUR") },
        { "\tusd\n", {}, QStringLiteral("USD") },
        { "EURO", {}, std::nullopt },
        { "", {}, std::nullopt },
        { "chf", { QStringLiteral("EUR"), QStringLiteral("CHF") }, QStringLiteral("CHF") },
        { "gbp", { QStringLiteral("EUR") }, std::nullopt },
    };
    for (const auto& c : cases) {
        ReceiptCurrencyDTO currency;
        currency.code = QString::fromUtf8(c.code);
        EXPECT_EQ(currency.reviewCode(c.known), c.taken) << c.code;
    }
}

TEST(ReceiptEventCandidateDTO, EmptyObjectAndTrappedFields)
{
    // A null list is read as an empty one, so callers can loop over tags and items without a null
    // case.
    const ReceiptEventCandidateDTO empty = read<ReceiptEventCandidateDTO>(R"({"tags":null,"items":null})");
    EXPECT_TRUE(empty.candidateId.isEmpty() && empty.details.isEmpty() && empty.notes.isEmpty());
    EXPECT_FALSE(empty.subject || empty.amount || empty.measures || empty.discountPercent);
    EXPECT_TRUE(empty.tags.isEmpty() && empty.items.isEmpty());

    // Mixes tolerated oddities in one object: measures and discountPercent of the wrong type are
    // dropped, an iconId of 2.5 is dropped for not being whole, and the unknown key is ignored.
    // The other fields must come through untouched.
    const ReceiptEventCandidateDTO c = read<ReceiptEventCandidateDTO>(R"({"candidateId":"c1","subject":{},
        "measures":"2 kg","discountPercent":"10%","notes":"n",
        "tags":[{"tagId":null,"proposal":null},{"proposal":{"name":"Bakery","iconId":2.5}}],
        "items":[{"text":"Bread"}],"unknown":[1]})");
    EXPECT_FALSE(c.measures || c.discountPercent);
    EXPECT_EQ(c.notes, "n");
    // Asserted, not just expected, because the next lines dereference it. An empty subject object
    // counts as present with blank fields; only a null or missing one is absent.
    ASSERT_TRUE(c.subject);
    EXPECT_TRUE(c.subject->text.isEmpty() && c.subject->confidence.isEmpty());
    EXPECT_FALSE(c.subject->isExisting || c.subject->needsReview);
    EXPECT_FALSE(c.tags[0].tagId || c.tags[0].proposal);
    EXPECT_EQ(c.tags[1].proposal->name, "Bakery");
    EXPECT_FALSE(c.tags[1].proposal->iconId);
    EXPECT_FALSE(c.items[0].amount);
    EXPECT_FALSE(c.items[0].needsReview);
    EXPECT_EQ(read<ReceiptTagProposalDTO>(R"({"iconId":14})").iconId, 14);
    EXPECT_FALSE(read<ReceiptEventCandidateDTO>(R"({"subject":null})").subject);
}

TEST(ReceiptScanResultDTO, AnyFailingPartFailsTheWholeResult)
{
    // List positions in the path count from zero, so the 5 after {} is events[1]. One bad value
    // deep inside a tag or item is enough to lose the whole result, not just its event.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        { R"({"events":[{},5]})", "events[1]: expected an object, found a number" },
        { R"({"events":[{"candidateId":3}]})", "events[0].candidateId: expected text, found a number" },
        { R"({"events":[{"tags":[{"tagId":3}]}]})", "events[0].tags[0].tagId: expected text, found a number" },
        { R"({"events":[{"tags":[{"proposal":{"name":3}}]}]})",
            "events[0].tags[0].proposal.name: expected text, found a number" },
        { R"({"events":[{"items":[{"amount":"1.20"}]}]})", "events[0].items[0].amount: expected a number, found text" },
        { R"({"events":[{"amount":{"value":"1"}}]})", "events[0].amount.value: expected a number, found text" },
        { R"({"quality":{"legibility":"good"}})", "quality.legibility: expected an integer, found text" },
        { R"({"totalCheck":{"eventsTotal":"3"}})", "totalCheck.eventsTotal: expected a number, found text" },
        { R"({"warnings":[1]})", "warnings[0]: expected text, found a number" },
        { R"({"scanId":1})", "scanId: expected text, found a number" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf<ReceiptScanResultDTO>(c.json), c.message);
}

TEST(ReceiptScanResultDTO, OutcomeStatusAndIssueVocabularies)
{
    const ReceiptScanResultDTO ok = read<ReceiptScanResultDTO>(R"({"outcome":"ok","events":null})");
    EXPECT_TRUE(ok.scanId.isEmpty());
    EXPECT_FALSE(ok.quality || ok.receipt || ok.totalCheck);
    EXPECT_TRUE(ok.events.isEmpty() && ok.warnings.isEmpty());

    // Outcomes match exactly, case included: "OK" is not "ok". Whatever is not recognised counts
    // as Declined, so an unfamiliar outcome is never taken for success.
    const struct {
        const char* outcome;
        ReceiptScanOutcome expected;
    } outcomes[] = {
        { "ok", ReceiptScanOutcome::Ok },
        { "retake", ReceiptScanOutcome::Retake },
        { "not_receipt", ReceiptScanOutcome::NotReceipt },
        { "OK", ReceiptScanOutcome::Declined },
        { "", ReceiptScanOutcome::Declined },
        { "failed", ReceiptScanOutcome::Declined },
    };
    for (const auto& c : outcomes) {
        ReceiptScanResultDTO r;
        r.outcome = QString::fromUtf8(c.outcome);
        EXPECT_EQ(r.outcomeCase(), c.expected) << c.outcome;
    }

    const ReceiptTotalCheckDTO check = read<ReceiptTotalCheckDTO>(R"({"status":"mismatch"})");
    EXPECT_EQ(check.statusCase(), ReceiptTotalCheckStatus::Mismatch);
    EXPECT_EQ(check.eventsTotal, 0);
    EXPECT_FALSE(check.receiptTotal || check.difference);
    // An unknown or missing status falls back to TotalUnread, so a status in the wrong case does
    // not claim a mismatch.
    EXPECT_EQ(
        read<ReceiptTotalCheckDTO>(R"({"status":"Mismatch"})").statusCase(), ReceiptTotalCheckStatus::TotalUnread);
    EXPECT_EQ(read<ReceiptTotalCheckDTO>("{}").statusCase(), ReceiptTotalCheckStatus::TotalUnread);

    const ReceiptScanQualityDTO quality = read<ReceiptScanQualityDTO>(R"({"issues":["glare","smudge"]})");
    // Issues stay as raw text, so unknown ones survive decoding; only the conversion to the enum
    // rejects "smudge".
    EXPECT_EQ(quality.issues, (QStringList { QStringLiteral("glare"), QStringLiteral("smudge") }));
    EXPECT_EQ(enumFromRaw<ReceiptQualityIssue>(quality.issues[0]), ReceiptQualityIssue::Glare);
    EXPECT_FALSE(enumFromRaw<ReceiptQualityIssue>(quality.issues[1]));
    // Adding or removing an issue case has to be matched here.
    EXPECT_EQ(enumCases<ReceiptQualityIssue>().size(), 8);
}
