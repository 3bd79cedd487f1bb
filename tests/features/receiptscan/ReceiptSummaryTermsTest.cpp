/*
 * Checks what the receipt summary says about a reading, and how the terms sheet behaves when the
 * member agrees, fails to get through or backs out. The summary tests parse small JSON readings
 * and compare either the view's static text functions or the labels of a built view, found by
 * object name. The terms tests run a real sheet against canned replies, where a route must be set
 * before the action that requests it. A last test photographs the terms sheet in both appearances.
 */
#include "core/Discount.h"
#include "core/Format.h"
#include "design/records/PurchaseLocationMap.h"
#include "features/ReceiptScan/ReceiptScanTermsSheet.h"
#include "features/ReceiptScan/ReceiptSummaryView.h"
#include "support/MemberTexts.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/SignedInService.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::isolating;
using pennafor::testing::json;
using pennafor::testing::SignedInService;

namespace {

// Parses a reading from a literal. Fields may be left out, down to an empty object, so each test
// spells out only what its case depends on.
ReceiptScanResultDTO result(const char* text)
{
    return ReceiptScanResultDTO::fromJson(Json::parse(text));
}

// Gives a text that no label is expected to have when the label is missing, so a missing label
// can't pass for an empty one. The date check below relies on this: it expects a label that exists
// and is empty.
QString shown(const QWidget& host, const QString& name)
{
    const auto* label = host.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The group knows only the tag t1. Any other tag id in a reading is therefore unknown to it.
QList<TagDTO> groupTags()
{
    TagDTO food;
    food.id = "t1";
    food.name = "Food";
    return { food };
}

} // namespace

// Follows the choice of the two totals named in the warning: the sum of the read amounts where it
// can be formed, otherwise the total the service sent.
TEST(ReceiptSummaryView, MismatchSumsTheReadAmountsInCentsInTheReceiptCurrency)
{
    // The amounts add up to 12.50 + 7.25 = 19.75. The service's eventsTotal of 99 is deliberately
    // far off, so the test fails if that number is shown instead of the sum.
    const auto r = result(R"({"outcome":"ok","receipt":{"currency":{"code":"EUR"},"total":{"value":20,"printed":20}},
        "events":[{"candidateId":"a","amount":{"value":12.5}},{"candidateId":"b","amount":{"value":7.25}}],
        "totalCheck":{"status":"mismatch","eventsTotal":99,"receiptTotal":20}})");
    EXPECT_EQ(ReceiptSummaryView::checkWarning(r),
        "The events add up to " + Format::amount(19.75, QString("EUR")) + ", but the receipt's total is "
            + Format::amount(20, QString("EUR")) + ". Check the amounts carefully in the next step.");
    // One amount missing: the service's own total stands; a null printed total falls back to the check's.
    const auto partial = result(R"({"receipt":{"total":{"value":5,"printed":null}},
        "events":[{"candidateId":"a","amount":{"value":12.5}},{"candidateId":"b"}],
        "totalCheck":{"status":"mismatch","eventsTotal":30.5,"receiptTotal":31}})");
    // Candidate b has no amount, so 30.5 is shown and not the partial sum 12.5. The printed total
    // is null, so 31 is taken from the check and the value of 5 is passed over. With no currency,
    // both appear as plain numbers with one decimal.
    EXPECT_EQ(ReceiptSummaryView::checkWarning(partial),
        "The events add up to 30.5, but the receipt's total is 31.0. Check the amounts carefully in the next step.");
    // Amounts whose sum in cents leaves 64 bits: the service's total stands, as for a missing one.
    const QStringList huge(
        std::numeric_limits<qint64>::max() / qint64(1e15) + 1, R"({"candidateId":"a","amount":{"value":1e13}})");
    // Each amount of 1e13 is 1e15 cents. The largest qint64 is about 9.22337e18, so 9223 of them
    // still fit and the list holds 9224, the smallest count that overflows.
    const std::string beyondText = R"({"events":[)" + huge.join(',').toStdString()
        + R"(],"totalCheck":{"status":"mismatch","eventsTotal":30.5,"receiptTotal":31}})";
    const auto beyond = result(beyondText.c_str());
    EXPECT_EQ(ReceiptSummaryView::checkWarning(beyond),
        "The events add up to 30.5, but the receipt's total is 31.0. Check the amounts carefully in the next step.");
    // An empty list is not the same as a missing amount: nothing is unread, so the sum is 0.0 and
    // the service's 4 is not used. With neither a printed total nor a receiptTotal, a question
    // mark takes its place.
    const auto none = result(R"({"events":[],"totalCheck":{"status":"mismatch","eventsTotal":4}})");
    EXPECT_EQ(ReceiptSummaryView::checkWarning(none),
        "The events add up to 0.0, but the receipt's total is ?. Check the amounts carefully in the next step.");
}

TEST(ReceiptSummaryView, TheOtherStatusesWarnOrNot)
{
    // The function returns an empty optional when there is nothing to warn about. A reading
    // without any totalCheck counts as such, just like the status "ok".
    EXPECT_FALSE(ReceiptSummaryView::checkWarning(result(R"({})")));
    EXPECT_FALSE(ReceiptSummaryView::checkWarning(result(R"({"totalCheck":{"status":"ok"}})")));
    EXPECT_TRUE(ReceiptSummaryView::checkWarning(result(R"({"totalCheck":{"status":"incomplete"}})"))
                    ->startsWith("Some amounts couldn't be read"));
    // An empty status and an unknown one get the same warning, so a status the view doesn't know
    // is never taken for "ok".
    for (const char* other : { R"({"totalCheck":{"status":""}})", R"({"totalCheck":{"status":"odd"}})" })
        EXPECT_TRUE(
            ReceiptSummaryView::checkWarning(result(other))->startsWith("The receipt's total couldn't be read"));
}

TEST(ReceiptSummaryView, DiscountAndPlainNumbers)
{
    // The discount is passed as a positive amount and shown as a reduction: 2.0 becomes -2 in EUR,
    // with the percentage in brackets. Where one of the two parts is missing, the other stands
    // alone.
    EXPECT_EQ(ReceiptSummaryView::receiptDiscountText({ 2.0, 10.0 }, QString("EUR")),
        Format::amount(-2, QString("EUR")) + " (" + Discount::formatPercent(10) + ")");
    EXPECT_EQ(
        ReceiptSummaryView::receiptDiscountText({ std::nullopt, 10.0 }, QString("EUR")), Discount::formatPercent(10));
    EXPECT_EQ(ReceiptSummaryView::receiptDiscountText({ 2.0, std::nullopt }, std::nullopt), "-2.0");
    EXPECT_EQ(ReceiptSummaryView::money(12.5, std::nullopt), "12.5");
    EXPECT_EQ(ReceiptSummaryView::money(std::nullopt, QString("EUR")), "?");
}

TEST(ReceiptSummaryView, ShowsHeaderRowsCandidatesAndTheirChecks)
{
    // The first candidate carries nearly every optional part and the second only a subject and an
    // amount, so one view covers both the presence and the absence of each row. The amounts, -1.5
    // and -8, make the -9.5 of the check.
    const auto r = result(R"({"outcome":"ok",
        "receipt":{"merchant":{"value":"","needsReview":true},"date":{"value":"","needsReview":false},
                   "currency":{"code":"EUR"},"total":{"value":9.5,"needsReview":true},
                   "location":{"latitude":0,"longitude":0,"address":"Null Island"},"discount":{"percent":10}},
        "events":[
          {"candidateId":"a","subject":{"text":"Milk","needsReview":true},"amount":{"value":-1.5},
           "tags":[{"tagId":"t1"},{"tagId":"gone"},{"proposal":{"name":"Dairy","iconHint":""}}],
           "items":[{"text":"MILK 1L","amount":-1.5}],"discountPercent":10,"notes":"Organic",
           "measures":{"quantity":2,"weightGrams":null,"volumeMl":null}},
          {"candidateId":"b","subject":{"text":"Bread"},"amount":{"value":-8}}],
        "totalCheck":{"status":"ok","eventsTotal":-9.5}})");
    ReceiptSummaryView view(r, groupTags(), MeasurementSystem::metric);
    view.resize(520, 700);
    view.show();
    EXPECT_FALSE(view.findChild<QWidget*>("receipt-total-warning"));
    EXPECT_TRUE(view.findChild<PurchaseLocationMap*>("receipt-location-map")); // 0,0 is a place
    // Two marks for two reasons: the first stands for the missing name, the second says that the
    // field needs review. The date is just as empty but needs no review, so it gets neither. The
    // total has a value and gets only the review mark.
    EXPECT_EQ(shown(view, "receipt-merchant-value"), "? ?");
    EXPECT_EQ(shown(view, "receipt-date-value"), "");
    EXPECT_EQ(shown(view, "receipt-total-value"), Format::amount(9.5, QString("EUR")) + " ?");
    EXPECT_EQ(shown(view, "receipt-discount-value"), Discount::formatPercent(10));
    EXPECT_EQ(shown(view, "receipt-total-ok-text"), "Adds up to the receipt's total.");
    // The rows are numbered from 1 in the object names, while r.events counts from 0.
    EXPECT_EQ(shown(view, "receipt-candidate-1-subject"), "Milk");
    EXPECT_EQ(shown(view, "receipt-candidate-1-check-text"), "Check the subject");
    EXPECT_TRUE(shown(view, "receipt-candidate-1-printed").startsWith("On the receipt: MILK 1L "));
    EXPECT_EQ(shown(view, "receipt-candidate-1-discount"), Discount::discountedLabel(10.0));
    // Only the quantity is set. The weight and volume are null in the reading and match the empty
    // members here.
    EXPECT_EQ(shown(view, "receipt-candidate-1-details"),
        Measures::format(EventMeasuresDTO { 2, {}, {} }, MeasurementSystem::metric));
    // Three tags go in and two names come out: t1 is looked up in the group, the unknown id "gone"
    // is dropped, and the proposal is marked as a new tag.
    EXPECT_EQ(ReceiptSummaryView::tagNames(r.events[0], groupTags()),
        QStringList({ "Food", isolating(QStringLiteral("New tag: {{Dairy}}")) }));
    // Bread needs no review and has no tags, so these widgets are not created at all, which is
    // stronger than being hidden.
    EXPECT_FALSE(view.findChild<QWidget*>("receipt-candidate-2-check"));
    EXPECT_FALSE(view.findChild<QWidget*>("receipt-candidate-2-tags"));
}

TEST(ReceiptSummaryView, NothingReadSaysSo)
{
    ReceiptSummaryView view(result(R"({"outcome":"ok","events":[]})"), {}, MeasurementSystem::metric);
    EXPECT_EQ(shown(view, "receipt-candidates-none"), "Nothing could be read from this receipt.");
    EXPECT_TRUE(view.findChild<QWidget*>("purchase-location-none") == nullptr); // no header, no section 2
}

// Runs one sheet through a refused attempt and then a successful one, to show that a failure
// leaves it open and usable.
TEST(ReceiptScanTermsSheet, AgreeingRecordsTheVersionCallsBackOnceAndCloses)
{
    SignedInService s;
    s.routes.insert("POST /receipt-scans/terms-accept", json(500, R"({"error":"boom","message":"Down"})"));
    s.routes.insert(
        "GET /receipt-scans/availability", json(200, R"({"state":"enabled","termsAccepted":true,"termsVersion":3})"));
    int accepted = 0;
    ReceiptScanTermsSheet sheet(*s.session, [&] { ++accepted; });
    sheet.show();
    for (int i = 0; i < 6; ++i) {
        // The widget names count from 1 and points() from 0. The accessible name repeats the
        // number, so a screen reader gets the order too.
        const auto* point = sheet.findChild<QWidget*>(QStringLiteral("receipt-terms-point-%1").arg(i + 1));
        ASSERT_TRUE(point);
        EXPECT_EQ(point->accessibleName(), QStringLiteral("%1. ").arg(i + 1) + ReceiptScanTermsSheet::points()[i]);
    }
    EXPECT_FALSE(sheet.findChild<QWidget*>("receipt-terms-failed")->isVisibleTo(&sheet));
    EXPECT_TRUE(pennafor::testing::isProminent(sheet.agreeButton())) << "I understand and agree";
    // The key goes to the sheet and not to the button, so this also proves that Return triggers
    // agreeing.
    QTest::keyClick(&sheet, Qt::Key_Return);
    // Checked before the event loop runs again, while the request is still under way. Both buttons
    // are off in that time, so the member can neither send it twice nor cancel halfway.
    EXPECT_TRUE(sheet.isAccepting());
    EXPECT_FALSE(sheet.agreeButton()->isEnabled());
    EXPECT_FALSE(sheet.cancelButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return sheet.hasFailed(); }));
    EXPECT_TRUE(sheet.findChild<QWidget*>("receipt-terms-failed")->isVisibleTo(&sheet));
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(sheet.isVisible());
    // The version sent is 1, not the termsVersion of 3 in the canned availability.
    EXPECT_EQ(s.last("POST /receipt-scans/terms-accept")->body, R"({"version":1})");

    // Inserting under the same key replaces the failing reply, so the second click meets a service
    // that works.
    s.routes.insert("POST /receipt-scans/terms-accept", json(200, "{}"));
    sheet.agreeButton()->click();
    // The failure notice goes away at the click, before the new reply is in.
    EXPECT_FALSE(sheet.findChild<QWidget*>("receipt-terms-failed")->isVisibleTo(&sheet));
    ASSERT_TRUE(test::waitUntil([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// No route is set for accepting, because Escape must close the sheet without a request and without
// the callback.
TEST(ReceiptScanTermsSheet, EscapeClosesWithoutAnyRequest)
{
    SignedInService s;
    int accepted = 0;
    ReceiptScanTermsSheet sheet(*s.session, [&] { ++accepted; });
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(s.count("POST /receipt-scans/terms-accept"), 0);
    EXPECT_EQ(accepted, 0);
}

TEST(Screenshots, ReceiptTermsInLightAndDark)
{
    pennafor::testing::Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : pennafor::testing::kLightAndDark) {
        const QString suffix = pennafor::testing::Screenshots::use(appearance);
        SignedInService s;
        ReceiptScanTermsSheet sheet(*s.session, [] {});
        sheet.show();
        // Runs the event loop briefly so that layout and painting are done before the grab.
        QTest::qWait(20);
        EXPECT_TRUE(sheet.grab().save(shots.dir().filePath("receipt-terms-" + suffix + ".png")));
    }
}
