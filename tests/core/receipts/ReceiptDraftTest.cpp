/*
 * Follows a receipt draft from its two sources, a new scan through build and a saved batch through
 * fromBatch, over the user's edits to the commit or batch update request made from it. Two pieces
 * of state steer much of this: deletedEventIds is unset for a new scan and a list, possibly empty,
 * for an opened batch, while resplit decides whether a foreign receipt keeps its saved amounts or
 * divides the charge again. Amounts, problems and the total check are worked out from the current
 * texts on each call, so the tests change a field and simply ask again. Amount texts carry no
 * sign; isIncome supplies it.
 */
#include "core/receipts/ReceiptDraft.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Goes through the real reader, so a key that is null and a key that is missing reach build as
// they would from a reply. The amounts below depend on that difference.
ReceiptScanResultDTO scan(const char* json)
{
    return ReceiptScanResultDTO::fromJson(parseJson(json));
}

// The count sits behind a shared pointer, so copies of the returned function continue one
// sequence: id1, id2 and so on. Each call of counter() starts a new sequence at id1, which matters
// where a test calls it more than once.
ReceiptDraft::NewID counter()
{
    auto n = std::make_shared<int>(0);
    return [n] { return QStringLiteral("id%1").arg(++*n); };
}

TagDTO tag(const char* id, const char* name)
{
    TagDTO t;
    t.id = id;
    t.name = name;
    return t;
}

/// EUR (2 digits), USD (2), JPY (0); accounts a-eur, a-usd, a-jpy.
SessionCurrencies lookup()
{
    // An account points to its currency by id, and the code and digits come from the currency.
    // That makes two lookups, from a-eur to c-eur and from there to EUR with 2 digits.
    auto account = [](const char* id, const char* currency) {
        TransactionAccountDTO a;
        a.id = id;
        a.currencyId = QString::fromLatin1(currency);
        return a;
    };
    auto currency = [](const char* id, const char* code, int digits) {
        CurrencyDTO c;
        c.id = id;
        c.code = code;
        c.decimalDigits = digits;
        return c;
    };
    return SessionCurrencies({ account("a-eur", "c-eur"), account("a-usd", "c-usd"), account("a-jpy", "c-jpy") },
        { currency("c-eur", "EUR", 2), currency("c-usd", "USD", 2), currency("c-jpy", "JPY", 0) });
}

// The amount is given without a sign: "10" counts as -10 unless income is true. The subject, tag
// and date are filled in so that the event has no problem of its own until a test introduces one.
DraftEvent event(const char* id, const char* amount, bool income = false)
{
    DraftEvent e;
    e.id = id;
    e.candidateId = id;
    e.subject = QStringLiteral("Item ") + id;
    e.amountText = amount;
    e.isIncome = income;
    e.tagIds = { "t1" };
    e.date = "2025-03-07";
    return e;
}

// Passing nullptr for the account or currency leaves that optional unset, which is how tests get a
// draft with a missing header. deletedEventIds is left unset too, so the result counts as a new
// scan until a test assigns a list.
ReceiptDraft draft(const char* account, const char* currency, QList<DraftEvent> events)
{
    ReceiptDraft d;
    d.scanId = "s1";
    d.groupId = "g1";
    if (account)
        d.accountId = QString::fromLatin1(account);
    if (currency)
        d.receiptCurrency = QString::fromLatin1(currency);
    d.date = "2025-03-07";
    d.events = std::move(events);
    return d;
}

// The four events cover the ways an amount can arrive: c1 has both value and printed, c2 has
// printed set to null, c3 has no printed key, and c4 has no amount at all. The tag proposals
// repeat a name in another case, match a tag of the group and include a blank one.
const char* kGroceries = R"({"scanId":"s1","outcome":"ok",
  "receipt":{"merchant":{"value":"Market","confidence":"high","needsReview":false},
    "date":{"value":"2025-03-07","confidence":"high","needsReview":false},
    "currency":{"code":" usd","confidence":"high","needsReview":false,"evidence":"$"},
    "total":{"value":-30,"printed":-31.5,"confidence":"high","needsReview":false},
    "discount":{"percent":10,"amount":3.5},
    "account":{"accountId":"a-eur","proposal":{"name":"Travel card","currencyCode":"USD"}}},
  "events":[
    {"candidateId":"c1","subject":{"text":"Milk","isExisting":true,"confidence":"high","needsReview":true},
     "tags":[{"tagId":"t1"},{"proposal":{"name":"Fruit ","iconHint":"apple","iconId":7}},{"tagId":"t1"}],
     "amount":{"value":-12.0,"printed":-12.5,"confidence":"high","needsReview":false},
     "items":[{"text":"MILK 1L","amount":-12.5,"confidence":"high","needsReview":false}],
     "notes":"two packs","measures":{"quantity":2,"weightGrams":null,"volumeMl":null},"discountPercent":5},
    {"candidateId":"c2","subject":{"text":"  ","isExisting":false,"confidence":"low","needsReview":false},
     "tags":[{"proposal":{"name":"fruit"}},{"proposal":{"name":"dairy"}},{"proposal":{"name":"  "}}],
     "amount":{"value":4,"printed":null,"printedNeedsReview":true,"confidence":"low","needsReview":false}},
    {"candidateId":"c3","amount":{"value":3,"confidence":"low","needsReview":true}},
    {"candidateId":"c4"}]})";

} // namespace

TEST(ReceiptDraftBuild, ReadsEventsTagsAndHeader)
{
    // The order in which ids are drawn is part of the expected result: milk takes id1 before its
    // tags are looked at, so the proposed Fruit tag becomes id2. The group's tag is spelled "
    // Dairy " to show that names are matched without regard to case or outer spaces.
    const ReceiptDraft d = ReceiptDraft::build(scan(kGroceries), "g1", "2025-04-01", { tag("t9", " Dairy ") },
        MeasurementSystem::metric, QSet<QString> { "USD", "EUR" }, counter());
    ASSERT_EQ(d.events.size(), 4);
    const DraftEvent& milk = d.events[0];
    EXPECT_EQ(milk.id, "id1");
    EXPECT_EQ(milk.candidateId, "c1");
    EXPECT_EQ(milk.amountText, "12.5"); // printed wins over value
    EXPECT_FALSE(milk.isIncome);
    // The scan lists t1 twice around the proposal; the repeat is dropped and the order of first
    // appearance stays.
    EXPECT_EQ(milk.tagIds, QStringList({ "t1", "id2" }));
    EXPECT_EQ(milk.check, QList<ReviewField> { ReviewField::Subject });
    EXPECT_EQ(milk.items.size(), 1);
    EXPECT_EQ(milk.measures.quantityText, "2");
    EXPECT_EQ(milk.discountPercent, 5);
    EXPECT_EQ(milk.notes, "two packs");

    const DraftEvent& blank = d.events[1];
    // A subject of spaces counts as no subject. It is flagged as required, not listed in check,
    // because the scan did not ask for a review of it.
    EXPECT_TRUE(blank.subjectRequired);
    EXPECT_EQ(blank.amountText, ""); // printed null: no amount, no fallback
    EXPECT_EQ(blank.tagIds, QStringList({ "id2", "t9" })); // fruit shared; dairy is the group's tag
    // The scan marks the value as fine but the printed amount as needing review, and the second
    // mark is enough to put Amount on the list.
    EXPECT_EQ(blank.check, QList<ReviewField> { ReviewField::Amount });

    EXPECT_EQ(d.events[2].amountText, "3"); // no printed key: the value
    EXPECT_TRUE(d.events[2].isIncome);
    EXPECT_EQ(d.events[2].check, QList<ReviewField> { ReviewField::Amount });
    EXPECT_TRUE(d.events[3].subjectRequired);
    EXPECT_EQ(d.events[3].amountText, "");

    ASSERT_EQ(d.newTags.size(), 1);
    // Both events propose the tag, yet one entry results. It keeps the trimmed spelling and the
    // icon of the first proposal; dairy adds none because the group has it already, and the blank
    // name is ignored.
    EXPECT_EQ(d.newTags[0], (DraftTag { "id2", "Fruit", 7, std::nullopt }));
    EXPECT_EQ(d.scanId, "s1");
    EXPECT_EQ(d.accountId, "a-eur");
    EXPECT_EQ(d.proposalName, "Travel card");
    EXPECT_EQ(d.proposalCurrency, "USD");
    EXPECT_EQ(d.receiptCurrency, "USD");
    EXPECT_FALSE(d.currencyUnknown);
    EXPECT_EQ(d.date, "2025-03-07");
    EXPECT_FALSE(d.dateNeedsReview);
    // As with the events, the printed total of -31.5 is preferred to the value of -30.
    EXPECT_EQ(d.receiptTotal, -31.5);
    EXPECT_EQ(d.receiptDiscountPercent, 10);
    EXPECT_EQ(d.receiptDiscountAmount, 3.5);
    EXPECT_TRUE(d.resplit);
    EXPECT_FALSE(d.deletedEventIds);
    for (const DraftEvent& e : d.events)
        EXPECT_EQ(e.date, "2025-03-07");
}

TEST(ReceiptDraftBuild, CurrencyCodes)
{
    struct Case {
        const char* code;
        std::optional<QSet<QString>> known;
        std::optional<QString> currency;
        bool unknown;
    };
    // A code is trimmed and put in capitals before it is compared. With a set of known codes it
    // must be in that set, so usd is refused when just EUR is known; without a set, a three-letter
    // code is accepted as it is, while USDT is not. A refused code leaves the currency unset but
    // does not count as unknown.
    const QList<Case> cases {
        { "usd ", QSet<QString> { "USD" }, QString("USD"), false },
        { "usd ", std::nullopt, QString("USD"), false },
        { "usd", QSet<QString> { "EUR" }, std::nullopt, false },
        { "USDT", std::nullopt, std::nullopt, false },
        { "", std::nullopt, std::nullopt, true },
        { "   ", std::nullopt, std::nullopt, false },
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"scanId":"s","outcome":"ok","receipt":{"currency":{"code":")") + c.code
            + R"("}},"events":[]})";
        const ReceiptDraft d = ReceiptDraft::build(
            ReceiptScanResultDTO::fromJson(parseJson(json)), "g", "2025-01-01", {}, MeasurementSystem::metric, c.known);
        EXPECT_EQ(d.receiptCurrency, c.currency) << c.code;
        EXPECT_EQ(d.currencyUnknown, c.unknown) << c.code;
    }
}

TEST(ReceiptDraftBuild, NoHeaderOrUnreadableDayTakesTodayForReview)
{
    // With no receipt header, the day passed in stands in for the date in the draft and in its
    // event, and it is marked for review because nothing on the receipt supports it.
    const ReceiptDraft bare
        = ReceiptDraft::build(scan(R"({"scanId":"s","outcome":"ok","events":[{"candidateId":"c"}]})"), "g",
            "2025-04-01", {}, MeasurementSystem::metric, std::nullopt);
    EXPECT_EQ(bare.date, "2025-04-01");
    EXPECT_EQ(bare.events[0].date, "2025-04-01");
    EXPECT_TRUE(bare.dateNeedsReview);
    EXPECT_TRUE(bare.currencyUnknown);
    EXPECT_FALSE(bare.accountId);

    // The scan says this date needs no review, but 07/03/2025 is not in the year-month-day form,
    // so the draft falls back to today and asks for a review regardless.
    const ReceiptDraft odd = ReceiptDraft::build(
        scan(R"({"scanId":"s","outcome":"ok","receipt":{"date":{"value":"07/03/2025","needsReview":false}},
                 "events":[{"candidateId":"c"}]})"),
        "g", "2025-04-01", {}, MeasurementSystem::metric, std::nullopt);
    EXPECT_EQ(odd.date, "2025-04-01");
    EXPECT_EQ(odd.events[0].date, "2025-04-01");
    EXPECT_TRUE(odd.dateNeedsReview);
}

TEST(ReceiptDraftBuild, AmountTexts)
{
    // The second argument is the largest number of decimals. The value is rounded to it and
    // trailing zeros are then dropped: 3.001 becomes 3.00 and so "3", and 9.7 with no decimals
    // becomes "10". Thousands are not grouped, which keeps 1234 readable as an amount again.
    EXPECT_EQ(ReceiptDraft::textOf(12.0, 2), "12");
    EXPECT_EQ(ReceiptDraft::textOf(12.5, 2), "12.5");
    EXPECT_EQ(ReceiptDraft::textOf(0.30000000000000004, 2), "0.3");
    EXPECT_EQ(ReceiptDraft::textOf(1234.0, 2), "1234");
    EXPECT_EQ(ReceiptDraft::textOf(9.7, 0), "10");
    EXPECT_EQ(ReceiptDraft::textOf(3.001, 2), "3");
}

TEST(ReceiptDraftBatch, ForeignBatchKeepsSavedAmountsAndShowsReceiptAmounts)
{
    // The events were saved in EUR but the receipt is in USD, so each has two amounts: -9.1 as
    // saved and -10 on the receipt.
    const auto batch = ReceiptScanBatchDTO::fromJson(parseJson(R"({"scanId":"s9","groupId":"g1",
        "currencyCode":" usd","receiptTotal":-30,"discountPercent":4,
        "receiptAmounts":{"e1":-10,"e2":-20},
        "events":[
          {"id":"e1","transactionAccountId":"a-eur","forDate":"2025-03-02","subject":"Coffee","amount":-9.1,
           "tags":["t1"],"isHidden":true,"measures":{"quantity":2,"weightGrams":null,"volumeMl":null}},
          {"id":"e2","transactionAccountId":"a-eur","forDate":"2025-03-01","subject":"Cake","amount":-18.2,
           "tags":[],"discountPercent":10}]})"));
    const ReceiptDraft d = ReceiptDraft::fromBatch(batch, "2025-04-01", lookup(), MeasurementSystem::metric);
    EXPECT_EQ(d.accountId, "a-eur");
    EXPECT_EQ(d.receiptCurrency, "USD");
    // The batch holds no charge of its own in this JSON; the text is the sum of the saved amounts,
    // 9.1 + 18.2, without its sign.
    EXPECT_EQ(d.chargedText, "27.3");
    EXPECT_EQ(d.date, "2025-03-02");
    EXPECT_EQ(d.receiptTotal, -30);
    EXPECT_EQ(d.receiptDiscountPercent, 4);
    EXPECT_FALSE(d.resplit);
    // An empty list rather than an unset one: this is what marks the draft as an opened batch in
    // which nothing has been deleted yet.
    EXPECT_EQ(d.deletedEventIds, QStringList());
    ASSERT_EQ(d.events.size(), 2);
    EXPECT_EQ(d.events[0].amountText, "10");
    EXPECT_TRUE(d.events[0].hidden);
    EXPECT_EQ(d.events[0].savedAmount, -9.1);
    EXPECT_EQ(d.events[0].accountId, "a-eur");
    EXPECT_EQ(d.events[1].discountPercent, 10);

    // Nothing edited: the saved amounts stay.
    const DraftAmounts a = d.amounts(lookup());
    EXPECT_EQ(a.saved.value("e1"), -9.1);
    EXPECT_EQ(a.saved.value("e2"), -18.2);
    EXPECT_DOUBLE_EQ(*a.charged, -27.3);
}

TEST(ReceiptDraftBatch, MixedAccountsEmptyBatchAndOwnCurrency)
{
    // The two events belong to accounts in different currencies, so the draft has no single
    // account, and the sum of -1 EUR and -2 USD would mean nothing as a charge.
    const auto mixed = ReceiptScanBatchDTO::fromJson(parseJson(R"({"scanId":"s","groupId":"g","currencyCode":"EUR",
        "events":[{"id":"e1","transactionAccountId":"a-eur","forDate":"2025-03-02","amount":-1},
                  {"id":"e2","transactionAccountId":"a-usd","forDate":"2025-03-02","amount":-2}]})"));
    const ReceiptDraft m = ReceiptDraft::fromBatch(mixed, "2025-04-01", lookup(), MeasurementSystem::metric);
    EXPECT_FALSE(m.accountId);
    EXPECT_EQ(m.chargedText, "");

    const auto empty
        = ReceiptScanBatchDTO::fromJson(parseJson(R"({"scanId":"s","groupId":"g","currencyCode":"EUR","events":[]})"));
    // Without events there is no saved day to take over, so the draft uses the day passed in.
    const ReceiptDraft e = ReceiptDraft::fromBatch(empty, "2025-04-01", lookup(), MeasurementSystem::metric);
    EXPECT_EQ(e.date, "2025-04-01");
    EXPECT_EQ(e.deletedEventIds, QStringList());
    EXPECT_EQ(e.receiptCurrency, "EUR");

    // Receipt and account are both in EUR, so what the receipt says is what was paid, and no
    // charge is filled in.
    const auto own = ReceiptScanBatchDTO::fromJson(parseJson(R"({"scanId":"s","groupId":"g","currencyCode":"EUR",
        "receiptAmounts":{"e1":-1},"events":[{"id":"e1","transactionAccountId":"a-eur","forDate":"2025-03-02","amount":-1}]})"));
    EXPECT_EQ(ReceiptDraft::fromBatch(own, "2025-04-01", lookup(), MeasurementSystem::metric).chargedText, "");
}

TEST(ReceiptDraftEditing, EditsFollowTheRules)
{
    ReceiptDraft d = draft("a-eur", "EUR", { event("e1", "1"), event("e2", "2") });
    d.events[0].check = { ReviewField::Subject, ReviewField::Amount };
    d.resplit = false;
    // An edit of an amount turns resplit on even if no event has the id, so the flag says that an
    // edit was asked for, not that a text changed.
    d.setEventAmount("nobody", "5");
    EXPECT_TRUE(d.resplit);
    // The sign, the space and the currency symbol are stripped, while the comma stays as typed.
    // Editing a field also settles its own review mark: Amount goes now, and Subject stays until
    // the subject is edited.
    d.setEventAmount("e1", "-12,50 €");
    EXPECT_EQ(d.events[0].amountText, "12,50");
    EXPECT_EQ(d.events[0].check, QList<ReviewField> { ReviewField::Subject });
    d.setEventSubject("e1", " Milk ");
    EXPECT_EQ(d.events[0].subject, " Milk ");
    EXPECT_TRUE(d.events[0].check.isEmpty());

    d.events[1].tagIds = { "t1", "t2" };
    d.toggleTagForAll("t2"); // only some have it: added to all
    EXPECT_EQ(d.events[0].tagIds, QStringList({ "t1", "t2" }));
    // Now that both events have t2, the same call removes it from both. A second call therefore
    // does not restore the earlier state, in which e2 alone had it.
    d.toggleTagForAll("t2");
    EXPECT_EQ(d.events[0].tagIds, QStringList({ "t1" }));
    EXPECT_EQ(d.events[1].tagIds, QStringList({ "t1" }));
    d.toggleEventTag("e2", "t3");
    EXPECT_EQ(d.tagsOnEveryEvent(), QStringList({ "t1" }));

    // Existing tags are searched first, then the draft's new ones, ignoring case and outer spaces,
    // so "  fOOD " finds Food and creates nothing. A blank name gives no id. When a name matches,
    // the kind passed in is not applied: bakery asked for as Place returns the tag made as Shop.
    const auto id = d.ensureTag({ tag("t1", "Food") }, "  fOOD ", TagKind::Shop, counter());
    EXPECT_EQ(id, "t1");
    EXPECT_TRUE(d.newTags.isEmpty());
    EXPECT_FALSE(d.ensureTag({}, "  ", TagKind::Shop, counter()));
    const auto fresh = d.ensureTag({}, " Bakery ", TagKind::Shop, counter());
    EXPECT_EQ(d.newTags, QList<DraftTag>({ DraftTag { "id1", "Bakery", std::nullopt, TagKind::Shop } }));
    EXPECT_EQ(d.ensureTag({}, "bakery", TagKind::Place, counter()), fresh);
    // A new tag counts as used once an event carries it. Until then it stays in newTags but is
    // kept out of the requests.
    EXPECT_TRUE(d.usedNewTags().isEmpty());
    d.toggleEventTag("e1", *fresh);
    EXPECT_EQ(d.usedNewTags().size(), 1);

    // A new scan has nothing saved to delete, so removing an event leaves the list unset. In an
    // opened batch the id is recorded, and that happens on each call, also when the event is
    // already gone.
    d.removeEvent("e2");
    EXPECT_FALSE(d.deletedEventIds);
    ReceiptDraft b = d;
    b.deletedEventIds = QStringList();
    b.removeEvent("e1");
    b.removeEvent("e1");
    EXPECT_EQ(b.deletedEventIds, QStringList({ "e1", "e1" }));
    EXPECT_TRUE(b.events.isEmpty());
    // With no events left the answer is false, although a plain check over an empty list would
    // come out true.
    EXPECT_FALSE(b.allHidden());
}

TEST(ReceiptDraftEditing, DigitsOnlyKeepsUnicodeNumbers)
{
    EXPECT_EQ(ReceiptDraft::digitsOnly("12,50 €"), "12,50");
    EXPECT_EQ(ReceiptDraft::digitsOnly("-3"), "3");
    // Digits are recognised by their Unicode class, so the two Arabic-Indic digits and the
    // fraction ½ stay along with the point, and just the letter x is dropped.
    EXPECT_EQ(ReceiptDraft::digitsOnly(QString::fromUtf8("\u0661\u0662.5x½")), QString::fromUtf8("\u0661\u0662.5½"));
}

TEST(ReceiptDraftAmounts, ValidAmountTexts)
{
    // Outer white space is ignored and a comma is read as the decimal point. A text with both a
    // point and a comma is refused instead of guessing which one groups thousands. The range is
    // open at zero, and 1e12 is still accepted while 1e13 is not.
    EXPECT_EQ(ReceiptDraft::validAmount(" 12,5\t"), 12.5);
    EXPECT_EQ(ReceiptDraft::validAmount("1e12"), 1e12);
    for (const char* bad : { "", "0", "-5", "1.234,5", "abc", "1e13", "inf" })
        EXPECT_FALSE(ReceiptDraft::validAmount(bad)) << bad;
}

TEST(ReceiptDraftAmounts, SameCurrencySavesTypedAmounts)
{
    // Receipt and account share a currency, so the typed amounts are saved directly and no charge
    // is asked for. The unreadable charge text must then be ignored and not reported as a problem.
    ReceiptDraft d = draft("a-eur", "EUR", { event("e1", "10"), event("e2", "2", true) });
    d.chargedText = "junk";
    const DraftAmounts a = d.amounts(lookup());
    EXPECT_EQ(a.receipt.value("e1"), -10);
    EXPECT_EQ(a.saved.value("e1"), -10);
    EXPECT_EQ(a.saved.value("e2"), 2);
    EXPECT_FALSE(a.charged);
    EXPECT_FALSE(d.problems(lookup()).chargedMissing);
    EXPECT_TRUE(d.problems(lookup()).ok);
}

TEST(ReceiptDraftAmounts, ForeignReceiptSplitsTheCharge)
{
    // The charge of 15 EUR is divided in proportion to the receipt amounts: 1500 cents over 10 and
    // 20 gives 500 and 1000, saved as -5 and -10.
    ReceiptDraft d = draft("a-eur", "USD", { event("e1", "10"), event("e2", "20") });
    d.chargedText = "15";
    DraftAmounts a = d.amounts(lookup());
    EXPECT_EQ(a.charged, -15);
    EXPECT_EQ(a.saved.value("e1"), -5);
    EXPECT_EQ(a.saved.value("e2"), -10);
    EXPECT_TRUE(d.problems(lookup()).ok);

    // One missing amount leaves the proportions open, so no event gets a share, not even e1. Both
    // ids stay in the map with empty values, and the charge itself is still read. The problem is
    // reported at e2 and not at the charge, which the user did fill in.
    d.events[1].amountText = "";
    a = d.amounts(lookup());
    EXPECT_EQ(a.charged, -15);
    EXPECT_FALSE(a.saved.value("e1"));
    EXPECT_TRUE(a.saved.contains("e2"));
    const DraftProblems p = d.problems(lookup());
    EXPECT_FALSE(p.chargedMissing);
    EXPECT_TRUE(p.events.value("e2").amount);
    EXPECT_FALSE(p.ok);

    d.events[1].amountText = "20";
    for (const char* bad : { "", "0", "-5" }) {
        d.chargedText = bad;
        EXPECT_TRUE(d.problems(lookup()).chargedMissing) << bad;
    }

    // Zero-digit account currency.
    ReceiptDraft jpy = draft("a-jpy", "USD", { event("e1", "1"), event("e2", "1"), event("e3", "1") });
    // The split works in the smallest unit of the account's currency, not the receipt's. Yen has
    // no decimals, so 100 over three equal amounts is 34, 33 and 33; with the two digits of USD
    // the first share would have been 33.34.
    jpy.chargedText = "100";
    EXPECT_EQ(jpy.amounts(lookup()).saved.value("e1"), -34);
}

TEST(ReceiptDraftAmounts, OpenedBatchKeepsSavedAmountsUntilEdited)
{
    // Builds by hand what opening a foreign batch leaves behind: a list of deletions, resplit off
    // and saved amounts on the events. The charge text of 100 deliberately disagrees with the
    // saved sum, to show which of them is used.
    ReceiptDraft d = draft("a-eur", "USD", { event("e1", "10"), event("e2", "20") });
    d.deletedEventIds = QStringList();
    d.resplit = false;
    d.events[0].savedAmount = -4.44;
    d.events[1].savedAmount = -8.89;
    d.chargedText = "100";
    DraftAmounts a = d.amounts(lookup());
    EXPECT_EQ(a.saved.value("e1"), -4.44);
    // While nothing is edited the charge is the sum of the saved amounts, 4.44 + 8.89, and not the
    // 100 in the text.
    EXPECT_DOUBLE_EQ(*a.charged, -13.33);
    // The text is the same as before, but the edit turns resplit on, so the 100 now counts. 10000
    // cents over 10 and 20 is 3333.33 and 6666.67; the spare cent goes to the larger remainder,
    // giving 33.33 and 66.67. The saved amounts no longer play a part.
    d.setEventAmount("e1", "10");
    a = d.amounts(lookup());
    EXPECT_DOUBLE_EQ(*a.saved.value("e1"), -33.33);
    EXPECT_DOUBLE_EQ(*a.saved.value("e2"), -66.67);
}

TEST(ReceiptDraftProblems, EventAndHeaderProblems)
{
    ReceiptDraft d = draft(nullptr, nullptr, { event("e1", "1"), event("e2", "1") });
    d.events[0].subject = "  \t";
    d.events[1].tagIds.clear();
    d.events[1].measures.quantityText = "x";
    DraftProblems p = d.problems(lookup());
    EXPECT_TRUE(p.accountMissing);
    EXPECT_TRUE(p.currencyMissing);
    // The first flag stands for the subject, since white space alone does not count as one. For e2
    // the last two are set, because it has neither a tag nor a readable number of pieces.
    EXPECT_EQ(p.events.value("e1"), (DraftProblems::EventProblems { true, false, false, false }));
    EXPECT_EQ(p.events.value("e2"), (DraftProblems::EventProblems { false, false, true, true }));
    EXPECT_FALSE(p.ok);

    // Only the measures: still not ok.
    ReceiptDraft m = draft("a-eur", "EUR", { event("e1", "1") });
    m.events[0].measures.weightText = "heavy";
    EXPECT_FALSE(m.problems(lookup()).ok);

    // The same empty list of events means two things. A new scan without events has nothing to
    // commit and is not ok. A batch whose events were removed still has deletions to send, so it
    // is ok, and the missing currency is not held against it.
    ReceiptDraft emptyScan = draft("a-eur", "EUR", {});
    EXPECT_FALSE(emptyScan.problems(lookup()).ok);
    ReceiptDraft emptiedBatch = draft("a-eur", nullptr, {});
    emptiedBatch.deletedEventIds = QStringList { "e1" };
    EXPECT_TRUE(emptiedBatch.problems(lookup()).ok);
    EXPECT_FALSE(emptiedBatch.problems(lookup()).currencyMissing);
}

TEST(ReceiptDraftTotal, ChecksInHundredths)
{
    // 1234 + 66 hundredths are exactly 1300, so the comparison is free of the rounding errors that
    // adding the doubles could bring.
    ReceiptDraft d = draft("a-eur", "EUR", { event("e1", "12.34"), event("e2", "0.66") });
    d.receiptTotal = -13.0;
    DraftTotalCheck c = d.totalCheck();
    EXPECT_EQ(c.status, DraftTotalCheck::Status::Matches);
    EXPECT_EQ(c.difference, 0);
    // The sign counts: expenses of -13 against a total of +13 do not match. The difference is the
    // events' total minus the receipt's, so -13 - 13 = -26.
    d.receiptTotal = 13.0;
    c = d.totalCheck();
    EXPECT_EQ(c.status, DraftTotalCheck::Status::Mismatch);
    EXPECT_EQ(c.difference, -26);
    // A missing amount is reported ahead of a mismatch, because a comparison with an incomplete
    // sum would say nothing.
    d.events[1].amountText = "";
    EXPECT_EQ(d.totalCheck().status, DraftTotalCheck::Status::AmountsMissing);
    // A missing total comes before missing amounts. The sum of the readable amounts is still
    // given, here that of e1 alone, so there is a figure to show even without a comparison.
    d.receiptTotal.reset();
    c = d.totalCheck();
    EXPECT_EQ(c.status, DraftTotalCheck::Status::TotalNotRead);
    EXPECT_FALSE(c.difference);
    EXPECT_EQ(c.eventsTotal, -12.34);
    // Amounts too many to sum in 64 bits of hundredths leave the check as incomplete as a missing one.
    d.events = QList<DraftEvent>(std::numeric_limits<qint64>::max() / qint64(1e14) + 1, event("e", "1e12"));
    // The list now has 92,234 events of 1e14 hundredths each, about 9.2234e18, just above the
    // qint64 limit of about 9.2233e18. One event fewer would still fit.
    d.receiptTotal = -13.0;
    c = d.totalCheck();
    EXPECT_EQ(c.status, DraftTotalCheck::Status::AmountsMissing);
    EXPECT_FALSE(c.difference);
}

TEST(ReceiptDraftRequests, CommitInAccountCurrency)
{
    ReceiptDraft d = draft("a-eur", "EUR", { event("e1", "2.5"), event("e2", "1", true) });
    d.events[0].subject = "  Milk\t";
    d.events[0].notes = "fresh\n";
    d.events[0].measures.quantityText = "2";
    d.events[1].discountPercent = 10;
    // No event uses n1, so it must be missing from the request, while n2 is sent because e2 is
    // given it below.
    d.newTags
        = { DraftTag { "n1", "Unused", 3, std::nullopt }, DraftTag { "n2", "Bakery", std::nullopt, TagKind::Shop } };
    d.events[1].tagIds = { "n2" };
    const auto request = d.commitRequest(lookup());
    ASSERT_TRUE(request);
    // The whole text is compared because it fixes several rules at once: subject and notes are
    // trimmed, the expense is negative and the income positive, and measures and discountPercent
    // appear only at the event that has them. There is no chargedAmount, as receipt and account
    // use the same currency.
    EXPECT_EQ(request->toJson().dump(),
        R"({"groupId":"g1","newTags":[{"id":"n2","name":"Bakery","iconId":null,"kind":"shop"}],"newAccounts":[],)"
        R"("events":[{"id":"e1","subject":"Milk","amount":-2.5,"forDate":"2025-03-07","notes":"fresh",)"
        R"("transactionAccountId":"a-eur","tags":["t1"],"isHidden":false,"receiptAmount":-2.5,)"
        R"("measures":{"quantity":2,"weightGrams":null,"volumeMl":null}},)"
        R"({"id":"e2","subject":"Item e2","amount":1,"forDate":"2025-03-07","notes":"",)"
        R"("transactionAccountId":"a-eur","tags":["n2"],"isHidden":false,"receiptAmount":1,"discountPercent":10}],)"
        R"("receiptCurrencyCode":"EUR"})");
    EXPECT_FALSE(draft(nullptr, "EUR", {}).commitRequest(lookup()));
}

TEST(ReceiptDraftRequests, CommitOfForeignReceiptWritesSharesAndCharge)
{
    ReceiptDraft d = draft("a-eur", "USD", { event("e1", "10"), event("e2", "20") });
    d.chargedText = "15";
    const auto request = d.commitRequest(lookup());
    ASSERT_TRUE(request);
    // Here amount is the event's share in the account's EUR, and receiptAmount is what the receipt
    // shows in USD. Both are sent, and chargedAmount is the sum of the shares.
    EXPECT_EQ(request->events[0].amount, -5);
    EXPECT_EQ(request->events[0].receiptAmount, -10);
    EXPECT_EQ(request->events[1].amount, -10);
    EXPECT_EQ(request->chargedAmount, -15);
    EXPECT_EQ(request->receiptCurrencyCode, "USD");
}

TEST(ReceiptDraftRequests, BatchUpdateMeasuresRuleAndDeletions)
{
    // The draft has no account of its own, as after opening a batch with mixed accounts. Each
    // event then falls back on the account it was saved with.
    ReceiptDraft d = draft(nullptr, "EUR", { event("e1", "1"), event("e2", "2") });
    d.deletedEventIds = QStringList();
    d.events[0].accountId = "a-eur";
    d.events[1].accountId = "a-eur";
    EventMeasuresDTO two;
    two.quantity = 2;
    // Sets the three fields that work together: the saved values, the inputs shown for them, and a
    // copy of those inputs as opened. Comparing the inputs with the copy tells whether the user
    // touched them.
    for (DraftEvent& e : d.events) {
        e.originalMeasures = two;
        e.measures = Measures::draft(two, MeasurementSystem::metric);
        e.openedMeasures = e.measures;
    }
    d.events[1].measures = {}; // cleared by the user: empty inputs
    auto request = d.batchUpdateRequest(lookup());
    ASSERT_TRUE(request);
    // Untouched inputs leave the measures out, so the saved ones stay. For e2 the emptied inputs
    // are a change and are sent as nulls, which clears what was saved.
    EXPECT_FALSE(request->events[0].measures);
    ASSERT_TRUE(request->events[1].measures);
    EXPECT_EQ(
        request->events[1].toJson()["measures"].dump(), R"({"quantity":null,"weightGrams":null,"volumeMl":null})");
    EXPECT_EQ(request->events[0].transactionAccountId, "a-eur");

    // With both events gone a request is still made, since the deletions have to be sent. The ids
    // keep the order in which the events were removed.
    d.removeEvent("e1");
    d.removeEvent("e2");
    request = d.batchUpdateRequest(lookup());
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->events.isEmpty());
    EXPECT_EQ(request->deletedEventIds, QStringList({ "e1", "e2" }));
    EXPECT_EQ(request->toJson().dump(),
        R"({"groupId":"g1","newTags":[],"events":[],"deletedEventIds":["e1","e2"],"receiptCurrencyCode":"EUR"})");

    // Neither the draft nor the event names an account, so there is nothing to write as the
    // event's transactionAccountId and no request is made.
    ReceiptDraft orphan = draft(nullptr, "EUR", { event("e1", "1") });
    EXPECT_FALSE(orphan.batchUpdateRequest(lookup()));
}

TEST(ReceiptDraftRequests, UntouchedMeasuresKeepTheScannedOrSavedValues)
{
    // The inputs show a weight or volume in the user's units, rounded: read
    // back, 500 g shown as 1.102 lb would be 499.859 g, 1234.567 g shown as
    // 1.235 kg 1235 g, 750 ml shown as 1.32 pt 750.105 ml. While an event's
    // inputs are as the review opened them, a new scan's commit sends the
    // scanned values and a batch update leaves the key out; an input left as
    // it opened keeps its value exactly beside one that changed.
    const Json none = nullptr;
    // Changed: all inputs replaced by 1.2 lb. Pieces: only the pieces set to 5.
    // Volume: only the volume set to 1.5 in the unit it shows.
    enum class Touch { None, ChangedBack, Changed, Pieces, Volume };
    // The changed rows show the conversion, rounded to three decimals: 1.2 lb is 1.2 * 453.59237 =
    // 544.311 g, and 1.5 UK pints are 1.5 * 568.26125 = 852.392 ml. The rows with pieces check
    // that an untouched weight is sent as 1234.567 and not as the 1235 its rounded input would
    // give.
    const struct {
        const char* name;
        bool batch;
        MeasurementSystem system;
        const char* measures; // as scanned or saved
        Touch touch;
        Json sent; // null: no "measures" key
    } cases[] = {
        { "scan, 500 g, US", false, MeasurementSystem::us, R"({"weightGrams":500})", Touch::None,
            parseJson(R"({"quantity":null,"weightGrams":500,"volumeMl":null})") },
        { "scan, 1234.567 g, metric", false, MeasurementSystem::metric, R"({"quantity":2,"weightGrams":1234.567})",
            Touch::None, parseJson(R"({"quantity":2,"weightGrams":1234.567,"volumeMl":null})") },
        { "scan, 750 ml, UK, changed back", false, MeasurementSystem::uk, R"({"volumeMl":750})", Touch::ChangedBack,
            parseJson(R"({"quantity":null,"weightGrams":null,"volumeMl":750})") },
        { "scan, 500 g, US, changed", false, MeasurementSystem::us, R"({"weightGrams":500})", Touch::Changed,
            parseJson(R"({"quantity":null,"weightGrams":544.311,"volumeMl":null})") },
        { "batch, 500 g, US", true, MeasurementSystem::us, R"({"weightGrams":500})", Touch::None, none },
        { "batch, 1234.567 g, metric", true, MeasurementSystem::metric, R"({"weightGrams":1234.567})", Touch::None,
            none },
        { "batch, 500 g, US, changed back", true, MeasurementSystem::us, R"({"weightGrams":500})", Touch::ChangedBack,
            none },
        { "batch, 500 g, US, changed", true, MeasurementSystem::us, R"({"weightGrams":500})", Touch::Changed,
            parseJson(R"({"quantity":null,"weightGrams":544.311,"volumeMl":null})") },
        { "scan, 500 g, US, pieces added", false, MeasurementSystem::us, R"({"weightGrams":500})", Touch::Pieces,
            parseJson(R"({"quantity":5,"weightGrams":500,"volumeMl":null})") },
        { "scan, 750 ml, UK, pieces changed", false, MeasurementSystem::uk, R"({"quantity":3,"volumeMl":750})",
            Touch::Pieces, parseJson(R"({"quantity":5,"weightGrams":null,"volumeMl":750})") },
        { "batch, 1234.567 g, metric, pieces changed", true, MeasurementSystem::metric,
            R"({"quantity":2,"weightGrams":1234.567})", Touch::Pieces,
            parseJson(R"({"quantity":5,"weightGrams":1234.567,"volumeMl":null})") },
        { "batch, 750 ml, UK, pieces added", true, MeasurementSystem::uk, R"({"volumeMl":750})", Touch::Pieces,
            parseJson(R"({"quantity":5,"weightGrams":null,"volumeMl":750})") },
        { "batch, 750 ml, UK, volume changed", true, MeasurementSystem::uk, R"({"quantity":3,"volumeMl":750})",
            Touch::Volume, parseJson(R"({"quantity":3,"weightGrams":null,"volumeMl":852.392})") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string measures = c.measures;
        ReceiptDraft d;
        // Both branches use the real entry points, because these are what store the original
        // values and the inputs as opened, the two things the rule depends on. The account, tag
        // and currency are filled in so that a request can be made.
        if (c.batch) {
            d = ReceiptDraft::fromBatch(
                ReceiptScanBatchDTO::fromJson(parseJson(R"({"scanId":"s9","groupId":"g1","events":[{"id":"e1",)"
                                                        R"("transactionAccountId":"a-eur","forDate":"2025-03-02",)"
                                                        R"("subject":"Flour","amount":-2,"tags":["t1"],"measures":)"
                    + measures + "}]}")),
                "2025-04-01", lookup(), c.system);
        } else {
            d = ReceiptDraft::build(scan((R"({"scanId":"s1","outcome":"ok","receipt":{"account":{"accountId":"a-eur"},)"
                                          R"("currency":{"code":"EUR","confidence":"high","needsReview":false}},)"
                                          R"("events":[{"candidateId":"c1","subject":{"text":"Flour",)"
                                          R"("isExisting":true,"confidence":"high","needsReview":false},)"
                                          R"("tags":[{"tagId":"t1"}],"amount":{"value":-2,"confidence":"high",)"
                                          R"("needsReview":false},"measures":)"
                                        + measures + "}]}")
                                             .c_str()),
                "g1", "2025-04-01", { tag("t1", "Baking") }, c.system, QSet<QString> { "EUR" }, counter());
        }
        ASSERT_EQ(d.events.size(), 1);
        // Taken before the inputs are touched, so that ChangedBack can restore exactly what the
        // review opened with.
        const MeasuresDraft opened = d.events[0].measures;
        if (c.touch == Touch::Changed || c.touch == Touch::ChangedBack)
            d.events[0].measures = { "", "1.2", WeightUnit::lb, "", VolumeUnit::ml };
        if (c.touch == Touch::Pieces)
            d.events[0].measures.quantityText = "5";
        if (c.touch == Touch::Volume)
            d.events[0].measures.volumeText = "1.5";
        // Has to come after the change above: this case first replaces the inputs and then puts
        // them back, so it shows that the final state counts and not the fact that an edit took
        // place.
        if (c.touch == Touch::ChangedBack)
            d.events[0].measures = opened;
        // A batch update may leave the measures unset, which the comparison below turns into JSON
        // null to match the rows that expect no key.
        const std::optional<EventMeasuresDTO> sent = c.batch ? d.batchUpdateRequest(lookup())->events[0].measures
                                                             : d.commitRequest(lookup())->events[0].measures;
        EXPECT_EQ(sent ? sent->toJson() : none, c.sent);
    }
}

TEST(ReceiptDraftRequests, EqualDraftsGiveEqualCanonicalTexts)
{
    ReceiptDraft d = draft("a-eur", "EUR", { event("e1", "1") });
    d.deletedEventIds = QStringList();
    const QString before = ReceiptDraft::canonical(*d.batchUpdateRequest(lookup()));
    EXPECT_FALSE(before.isEmpty());
    // Changing the subject must change the text, and typing the old subject again must bring back
    // the first text exactly. Comparing two texts therefore shows whether a draft differs from an
    // earlier state, however many edits lie between.
    d.setEventSubject("e1", "Other");
    EXPECT_NE(ReceiptDraft::canonical(*d.batchUpdateRequest(lookup())), before);
    d.setEventSubject("e1", "Item e1");
    EXPECT_EQ(ReceiptDraft::canonical(*d.batchUpdateRequest(lookup())), before);
    // An event without an amount cannot be written: no text.
    d.setEventAmount("e1", "");
    // The request itself is still built, as the dereference shows; it is the writing that fails on
    // the missing amount, and the result is then an empty text instead of an exception.
    EXPECT_EQ(ReceiptDraft::canonical(*d.batchUpdateRequest(lookup())), QString());
}

TEST(ReceiptDraftRequests, LandingIsTheFirstOfTheLatestDay)
{
    // Only the id and the day are set, since the choice depends on nothing else here. Days in
    // year-month-day form sort as text in the order of the calendar.
    auto r = [](const char* id, const char* day) {
        ReceiptCommitEventRequest e;
        e.id = id;
        e.forDate = day;
        return e;
    };
    // No events means nowhere to land. Otherwise b and c share the latest day and b wins because
    // it comes first in the list; the earlier position of a does not help it.
    EXPECT_FALSE(ReceiptDraft::landingEvent({}));
    EXPECT_EQ(ReceiptDraft::landingEvent({ r("a", "2024-05-01"), r("b", "2024-05-02"), r("c", "2024-05-02") }),
        (LandingEvent { "b", "2024-05-02" }));
}
