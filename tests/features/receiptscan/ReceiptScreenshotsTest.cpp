// The receipt views in light and dark, for a look by eye.

#include "core/receipts/ReceiptDraft.h"
#include "features/ReceiptScan/ReceiptPhotosStep.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptSaveProgress.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "features/ReceiptScan/ReceiptScanTermsSheet.h"
#include "features/ReceiptScan/ReceiptSummaryView.h"
#include "support/Screenshots.h"
#include "support/SignedInService.h"

#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::json;
using pennafor::testing::SignedInService;

namespace {

/// The café reading the stand-in gives: USD from a EUR account, a line to check, totals that differ.
const char* kCafe = R"({"scanId":"3f0c8d2e-1b7a-4c55-9a61-0d2f4b6e8a10","outcome":"ok",
  "receipt":{"merchant":{"value":"Blue Bean Cafe","confidence":"high","needsReview":false},
    "date":{"value":"2026-12-08","confidence":"high","needsReview":false},
    "currency":{"code":"USD","confidence":"high","needsReview":false,"evidence":"$"},
    "total":{"value":-12.0,"printed":-12.0,"confidence":"high","needsReview":false},
    "location":{"latitude":40.7243,"longitude":-74.008,"address":"214 Hudson St, New York, NY","attribution":"x"},
    "account":{"proposal":{"name":"Joint checking","currencyCode":"EUR"}}},
  "events":[
    {"candidateId":"c1","subject":{"text":"Flat white","isExisting":false,"confidence":"high","needsReview":false},
     "tags":[{"tagId":"t1"},{"proposal":{"name":"Restaurants","iconHint":""}}],
     "amount":{"value":-4.5,"printed":-4.5,"confidence":"high","needsReview":false},"items":[{"text":"FLAT WHITE","amount":-4.5}]},
    {"candidateId":"c2","subject":{"text":"Croissant","isExisting":false,"confidence":"high","needsReview":false},
     "tags":[{"proposal":{"name":"Restaurants","iconHint":""}},{"proposal":{"name":"Pastries","iconHint":""}}],
     "amount":{"value":-3.25,"printed":-3.25,"confidence":"high","needsReview":false},"items":[{"text":"CROISSANT","amount":-3.25}]},
    {"candidateId":"c3","subject":{"text":"Blueberry muffin","isExisting":false,"confidence":"medium","needsReview":false},
     "tags":[{"proposal":{"name":"Pastries","iconHint":""}}],
     "amount":{"value":-3.75,"printed":null,"printedNeedsReview":true,"confidence":"low","needsReview":true},
     "items":[{"text":"BLUEBERRY MUFFIN","amount":null}]}],
  "warnings":["The printed total differs from the sum of the lines."],
  "totalCheck":{"status":"mismatch","receiptTotal":-12.0,"eventsTotal":-11.5,"difference":0.5}})";

// Paints a till slip in memory, so the tests need no image file on disk. The baselines start at 60
// and step by 30, so the eighth and last line sits at 60 + 7 * 30 = 270, well inside the height of
// 520.
QImage receiptPhoto()
{
    QImage image(300, 520, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill has to come before any drawing.
    image.fill(QColor(246, 243, 236));
    QPainter p(&image);
    p.setPen(QColor(60, 60, 60));
    p.setFont(QFont(QStringLiteral("Monospace"), 11));
    const QStringList lines { "BLUE BEAN CAFE", "214 HUDSON ST", "", "FLAT WHITE      4.50", "CROISSANT       3.25",
        "BLUEBERRY MUFF  ?.??", "", "TOTAL          12.00" };
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(30, 60 + i * 30, lines[i]);
    return image;
}

/// Card (a2) in USD beside Cash in EUR.
void withDollars(SignedInService& s)
{
    // The canned answer has to be in place before loadCurrencies() asks for it. With both
    // currencies known, amounts in USD and in EUR can stand side by side in the views.
    s.routes.insert("GET /currencies",
        json(200,
            R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
            R"({"id":"c2","code":"USD","description":"US Dollar","decimalDigits":2}])"));
    test::awaitVoid(s.session->loadCurrencies());
}

// Shows the widget, lets it settle and writes what it looks like to the screenshot folder under
// the given name. The widget stays open afterwards, so a caller can move the same sheet on to its
// next page and call this again.
void save(QWidget& widget, const pennafor::testing::Screenshots& shots, const QString& name)
{
    widget.show();
    // The review form's sections settle over a few layout passes after the first show.
    QTest::qWait(250);
    // The ".png" ending of the name selects the image format. This is an EXPECT and not an ASSERT,
    // so one picture that can't be written doesn't keep the others from being taken.
    EXPECT_TRUE(widget.grab().save(shots.dir().filePath(name)));
}

} // namespace

// Photographs each view on its own, without the sheet around it. Every view lives in its own
// block, so it is destroyed before the next one is built and before the service whose session some
// of them refer to.
TEST(Screenshots, ReceiptViewsInLightAndDark)
{
    pennafor::testing::Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const auto result = ReceiptScanResultDTO::fromJson(Json::parse(kCafe));
    for (Appearance appearance : pennafor::testing::kLightAndDark) {
        // The appearance is switched before the service and the widgets are made, so they are
        // built under it from the start. The returned suffix keeps the light and dark files apart.
        const QString suffix = pennafor::testing::Screenshots::use(appearance);
        SignedInService s;
        withDollars(s);
        {
            ReceiptSummaryView view(result, s.session->tags(), MeasurementSystem::metric);
            view.resize(556, 600);
            save(view, shots, "receipt-summary-" + suffix + ".png");
        }
        {
            // The draft is declared before the form because the form's two callbacks capture it by
            // reference and use it for as long as the form lives.
            ReceiptDraft draft = ReceiptDraft::build(result, "g1", "2026-12-10", s.session->tags(),
                MeasurementSystem::metric, QSet<QString> { "EUR", "USD" });
            draft.accountId = "a1";
            // The third event is the muffin, whose printed amount is null in the reading. With
            // 3.75 typed in, the lines come to 4.50 + 3.25 + 3.75 = 11.50 against a printed total
            // of 12.00, so the mismatch of 0.50 remains in the picture.
            draft.events[2].amountText = "3.75";
            // Notes of one line and of two: the field grows with its text.
            draft.events[0].notes = "Oat milk\nAsk for the loyalty stamp next time";
            draft.events[1].notes = "Still warm";
            // The form doesn't own the draft: it reads it through the first callback and writes it
            // back through the second.
            ReceiptReviewForm form(*s.session, { [&] { return draft; }, [&](const ReceiptDraft& d) { draft = d; } },
                { false, std::nullopt, QString("USD") });
            // This changes the draft behind the form's back, so the form has to be told to read it
            // again with refresh(). Without that call the picture could show the state from before
            // the change.
            draft.chargedText = "10.62";
            form.refresh();
            // A grab covers only the widget's own area, so the height is set large to get the long
            // form into one picture.
            form.resize(556, 1300);
            save(form, shots, "receipt-review-" + suffix + ".png");
        }
        {
            ReceiptSaveProgress progress;
            // The state is set by hand with no save running, so the picture doesn't depend on
            // timing.
            progress.setState(24, ReceiptSaveProgress::Step::Placing, false);
            progress.resize(556, 400);
            // Paints the palette's window colour behind the view, which is shown here without a
            // parent that would supply a background.
            progress.setAutoFillBackground(true);
            save(progress, shots, "receipt-save-progress-" + suffix + ".png");
        }
        {
            ReceiptPhotosStep step;
            step.setPhotos({ receiptPhoto(), receiptPhoto() });
            step.setGroupName("Household");
            step.setLanguageName("English");
            step.setLanguageChange("Prefer another language? Change it in ", ".");
            step.resize(960, 560);
            save(step, shots, "receipt-photos-" + suffix + ".png");
        }
        {
            ReceiptSendingStep step(receiptPhoto());
            step.resize(960, 560);
            save(step, shots, "receipt-sending-" + suffix + ".png");
        }
        {
            ReceiptScanTermsSheet terms(*s.session, [] {});
            save(terms, shots, "receipt-terms-" + suffix + ".png");
        }
    }
}

// Walks one sheet through photos, sending, summary and review against canned replies, then opens a
// second sheet on a batch that is already saved. The steps depend on each other, so the page
// checks between them are ASSERTs.
TEST(Screenshots, ReceiptSheetInLightAndDark)
{
    pennafor::testing::Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    QTemporaryDir dir;
    const QString photo = dir.filePath("cafe.jpg");
    // The flow takes its photos as file URLs, so the drawn slip has to be written to disk first.
    // The temporary folder is declared outside the loop and therefore outlives every sheet that
    // reads from it.
    ASSERT_TRUE(receiptPhoto().save(photo, "JPEG", 90));
    // The amounts agree with the total: -1.5 for e1 and -4.5 for e2 make -6. The keys of
    // receiptAmounts are the ids of the events above them.
    const QByteArray batch = R"({"scanId":"s1","groupId":"g1","currencyCode":"EUR","receiptTotal":-6,
      "events":[{"id":"e1","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-03-04",
         "subject":"Milk","amount":-1.5,"notes":"","tags":["t1"],"isHidden":false,"receiptScanId":"s1","createdOn":"x",
         "location":{"latitude":48.1986,"longitude":16.3489}},
        {"id":"e2","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-03-04","subject":"Bread",
         "amount":-4.5,"notes":"Rye","tags":["t1","t2"],"isHidden":false,"receiptScanId":"s1","createdOn":"x",
         "location":{"latitude":48.1986,"longitude":16.3489}}],
      "receiptAmounts":{"e1":-1.5,"e2":-4.5}})";
    for (Appearance appearance : pennafor::testing::kLightAndDark) {
        const QString suffix = pennafor::testing::Screenshots::use(appearance);
        SignedInService s;
        withDollars(s);
        s.routes.insert("POST /receipt-scans", json(200, kCafe));
        s.routes.insert("GET /receipt-scans/s1/events", json(200, batch));
        {
            ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
            // The same file is added twice to get a page with two photos.
            sheet.flow()->addPhotos({ QUrl::fromLocalFile(photo), QUrl::fromLocalFile(photo) });
            save(sheet, shots, "receipt-sheet-photos-" + suffix + ".png");
            sheet.findChild<QPushButton*>("receipt-send")->click();
            // At once: the canned reading answers within a few milliseconds.
            ASSERT_EQ(sheet.pageName(), "sending");
            for (int i = 0; i < 3; ++i)
                QCoreApplication::sendPostedEvents(); // layout and deferred shows, not the reply
            // Grabbed directly and not through save(), whose wait of 250 ms runs the event loop
            // and would let the reply replace the sending page.
            EXPECT_TRUE(sheet.grab().save(shots.dir().filePath("receipt-sheet-sending-" + suffix + ".png")));
            // Only now does the event loop run freely, so the canned reading can arrive and turn
            // the page.
            ASSERT_TRUE(test::waitUntil([&] { return sheet.pageName() == "summary"; }));
            save(sheet, shots, "receipt-sheet-summary-" + suffix + ".png");
            sheet.findChild<QPushButton*>("receipt-review-next")->click();
            // Fills in what the reading left open, through the flow and not on a local draft as in
            // the test above. The index 2 relies on the draft holding the three events of the
            // reading.
            sheet.flow()->editDraft([](ReceiptDraft& d) {
                d.accountId = "a1";
                d.chargedText = "10.62";
                d.events[2].amountText = "3.75";
            });
            save(sheet, shots, "receipt-sheet-review-" + suffix + ".png");
        }
        {
            ReceiptScanSheet sheet(*s.session, ReceiptScanMode::batch("s1", "g1"), [](const ReceiptSaveOutcome&) {});
            sheet.show();
            // The review form doesn't exist until the batch has been fetched, so the picture has
            // to wait for it.
            ASSERT_TRUE(test::waitUntil([&] { return sheet.reviewForm() != nullptr; }));
            save(sheet, shots, "receipt-sheet-batch-" + suffix + ".png");
        }
    }
}
