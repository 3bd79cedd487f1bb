/*
 * Drives ReceiptScanSheet against canned service replies, through the scan path (photos, sending,
 * summary, review, save) and through batch mode, which opens straight on the review. A test
 * usually registers replies on a SignedInService, builds a sheet with a callback for the save
 * outcome, and then acts through named buttons or the sheet's flow. Replies come back through the
 * event loop, so a step that depends on one waits with waitUntil, while checks without a wait
 * cover what has to happen within the call itself. A reply has to be registered before the step
 * that sends its request.
 */
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "design/kit/DiscardGuard.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/AccountEditorModel.h"
#include "features/ReceiptScan/ReceiptPhotoPane.h"
#include "features/ReceiptScan/ReceiptPhotosStep.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptSaveProgress.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "support/BusySpinnerCheck.h"
#include "support/MemberTexts.h"
#include "support/Screenshots.h"
#include "support/SignedInService.h"
#include "support/TitleBarClose.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::isolating;
using pennafor::testing::json;
using pennafor::testing::SignedInService;
using pennafor::testing::SpinnerCheck;

namespace {

// A reading that needs no correction: nothing is flagged for review and the amounts add up, -1.5 +
// -4.5 = -6, the same as the printed total. That lets tests go from summary to review to save
// without fixing anything first. Tests that change the draft rely on "Bread" being the second
// event and "a1" the starting account.
const QByteArray kReading = R"({"scanId":"x","outcome":"ok",
  "receipt":{"merchant":{"value":"FreshMart","needsReview":false},"date":{"value":"2026-03-04","needsReview":false},
    "currency":{"code":"EUR"},"total":{"value":-6,"printed":-6},"account":{"accountId":"a1"}},
  "events":[{"candidateId":"c1","subject":{"text":"Milk","needsReview":false},"tags":[{"tagId":"t1"}],
     "amount":{"value":-1.5},"items":[{"text":"MILK","amount":-1.5}]},
    {"candidateId":"c2","subject":{"text":"Bread","needsReview":false},"tags":[{"tagId":"t1"}],
     "amount":{"value":-4.5},"items":[{"text":"BREAD","amount":-4.5}]}],
  "totalCheck":{"status":"ok","eventsTotal":-6,"receiptTotal":-6}})";

// The same receipt as already saved events, so these carry ids of their own. The batch test
// removes e1 and expects e2 back as updated, so its PUT reply has to name the same ids.
const QByteArray kBatch = R"({"scanId":"s1","groupId":"g1","currencyCode":"EUR","receiptTotal":-6,
  "events":[{"id":"e1","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-03-04","subject":"Milk",
     "amount":-1.5,"notes":"","tags":["t1"],"isHidden":false,"receiptScanId":"s1","createdOn":"x"},
    {"id":"e2","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-03-04","subject":"Bread",
     "amount":-4.5,"notes":"","tags":["t1"],"isHidden":false,"receiptScanId":"s1","createdOn":"x"}],
  "receiptAmounts":{"e1":-1.5,"e2":-4.5}})";

/// A photo file on disk.
QString photoFile(const QTemporaryDir& dir, const QString& name = QStringLiteral("r.jpg"))
{
    QImage image(300, 500, QImage::Format_RGB32);
    image.fill(QColor(245, 242, 235));
    QPainter p(&image);
    p.drawText(20, 40, QStringLiteral("MILK 1.50"));
    // Painting is ended before the save, so the file is written from a finished image and not from
    // one that still has an active painter.
    p.end();
    // Two calls with the same directory and the default name write to the same path, so a test
    // that needs two different photos has to pass a name.
    const QString path = dir.filePath(name);
    image.save(path, "JPEG", 85);
    return path;
}

// Gives null when no button of that name exists under `host`. The callers use the result at once,
// so the page that owns the button must already be built.
QAbstractButton* button(const QWidget& host, const char* name)
{
    return host.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

/// Shows the sheet and sends one photo of `dir` for processing.
void sendAPhoto(ReceiptScanSheet& sheet, const QTemporaryDir& dir)
{
    sheet.show();
    sheet.flow()->addPhotos({ QUrl::fromLocalFile(photoFile(dir)) });
    // click() does nothing on a disabled button, and sending stays disabled while there are no
    // photos, so the photo has to be added first.
    button(sheet, "receipt-send")->click();
}

/// Sends one photo and waits for the reading's summary.
void openToTheSummary(ReceiptScanSheet& sheet, const QTemporaryDir& dir)
{
    sendAPhoto(sheet, dir);
    // A failed ASSERT leaves only this helper, not the test that called it. Callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE so that they stop too, instead of going on to look for buttons of
    // a page that never came.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.pageName() == "summary"; }));
}

} // namespace

TEST(ReceiptScanSheet, ScanModeWalksThroughItsStepsWithHeaderPaneAndBar)
{
    SignedInService s;
    s.routes.insert("POST /receipt-scans", json(200, kReading));
    QTemporaryDir dir;
    ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
    sheet.show();
    EXPECT_EQ(sheet.size(), QSize(960, 660));
    EXPECT_EQ(sheet.pageName(), "photos");
    EXPECT_EQ(sheet.titleText(), "Send for processing");
    EXPECT_EQ(sheet.windowTitle(), "Send for processing") << "the window takes the heading";
    EXPECT_TRUE(sheet.badgeShown());
    EXPECT_FALSE(sheet.headerSpinnerShown());
    // In scan mode the pane exists from the start and is only hidden on the photos page.
    // isVisibleTo asks about the pane relative to the sheet, so it doesn't depend on the sheet
    // itself being on screen.
    EXPECT_FALSE(sheet.photoPane()->isVisibleTo(&sheet));
    EXPECT_FALSE(button(sheet, "receipt-send")->isEnabled());
    EXPECT_EQ(
        sheet.findChild<QLabel*>("receipt-send-group-name")->text(), isolating(QStringLiteral("Group: {{Home}}")));

    sheet.flow()->addPhotos({ QUrl::fromLocalFile(photoFile(dir)) });
    ASSERT_EQ(sheet.photosStep()->thumbCount(), 1);
    ASSERT_TRUE(button(sheet, "receipt-send")->isEnabled());
    button(sheet, "receipt-send")->click();
    // There is no wait here: the page has to change within the click itself. The checks down to
    // the next waitUntil describe the sheet before the reading has been taken in.
    EXPECT_EQ(sheet.pageName(), "sending");
    EXPECT_TRUE(sheet.headerSpinnerShown());
    EXPECT_TRUE(sheet.badgeShown());
    sheet.reject(); // refused while sending
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(button(sheet, "receipt-send")->isEnabled());
    EXPECT_FALSE(button(sheet, "receipt-cancel")->isEnabled());

    ASSERT_TRUE(test::waitUntil([&] { return sheet.pageName() == "summary"; }));
    EXPECT_EQ(sheet.titleText(), "Scanned receipt");
    EXPECT_EQ(sheet.windowTitle(), "Scanned receipt") << "the window takes the heading";
    EXPECT_FALSE(sheet.badgeShown());
    EXPECT_TRUE(sheet.photoPane()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.photoPane()->width(), 403);
    EXPECT_TRUE(sheet.findChild<QWidget*>("receipt-total-ok"));
    button(sheet, "receipt-review-next")->click();
    EXPECT_EQ(sheet.pageName(), "review");
    EXPECT_EQ(sheet.titleText(), "Review events");
    EXPECT_EQ(sheet.windowTitle(), "Review events") << "the window takes the heading";
    ASSERT_TRUE(sheet.reviewForm());
    EXPECT_TRUE(sheet.photoPane()->isVisibleTo(&sheet));
    button(sheet, "receipt-back")->click();
    EXPECT_EQ(sheet.pageName(), "summary");
    button(sheet, "receipt-close")->click();
    EXPECT_FALSE(sheet.isVisible());
    // Leaving after a reading without saving discards the scan on the service with exactly one
    // DELETE. The request arrives after the sheet has gone from view, hence the wait, and the id
    // is read from the sheet's own attempt, so the sheet must outlive it.
    ASSERT_TRUE(test::waitUntil(
        [&] { return s.count("DELETE /receipt-scans/" + sheet.flow()->attempt().scanID.toUtf8()) == 1; }));
}

TEST(ReceiptScanSheet, ProgressIndicatorsAreSmallSpinners)
{
    // A reply that stalls before the first byte of its body, which holds the sheet in its waiting
    // state for as long as a check needs to look at the spinner.
    CannedReply never = json(200, "{}");
    never.ending = CannedReply::Ending::StallMidBody;
    never.sentBodyBytes = 0;
    // Sending a photo or loading a batch, with the sheet's indicator of that state.
    const auto sending = [&](const char* name, const SpinnerCheck& check) {
        // Service and sheet live only as long as this lambda runs, so the check is passed in and
        // called here, while the spinner still exists, instead of the spinner being returned.
        SignedInService s;
        s.routes.insert("POST /receipt-scans", never);
        QTemporaryDir dir;
        ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
        sendAPhoto(sheet, dir);
        ASSERT_EQ(sheet.pageName(), "sending");
        check(pennafor::testing::shownChild(&sheet, QString::fromLatin1(name)));
    };
    const auto batchLoading = [&](const char* name, const SpinnerCheck& check) {
        SignedInService s;
        s.routes.insert("GET /receipt-scans/s1/events", never);
        ReceiptScanSheet sheet(*s.session, ReceiptScanMode::batch("s1", "g1"), [](const ReceiptSaveOutcome&) {});
        sheet.show();
        // The load has to be under way by the time show() returns. If it isn't, the ASSERT leaves
        // the lambda before the check is called.
        ASSERT_TRUE(sheet.flow()->batchLoading());
        check(pennafor::testing::shownChild(&sheet, QString::fromLatin1(name)));
    };
    // The two lambdas serve four rows, since each state shows one spinner in the header and one in
    // the page. The last row needs no service, because the progress widget is put into its state
    // directly.
    pennafor::testing::expectSpinners({
        { "header: sending", [&](const SpinnerCheck& check) { sending("receipt-header-spinner", check); } },
        { "sending step: \"Reading the receipt…\"",
            [&](const SpinnerCheck& check) { sending("receipt-send-spinner", check); } },
        { "header: a batch loading",
            [&](const SpinnerCheck& check) { batchLoading("receipt-header-spinner", check); } },
        { "review: a batch loading, centred",
            [&](const SpinnerCheck& check) { batchLoading("receipt-review-spinner", check); } },
        { "save progress: the running step",
            [](const SpinnerCheck& check) {
                // A new widget is built for each step, so findChild can't pick up a spinner left
                // over from the step before. This one row therefore calls its check twice.
                for (const auto step : { ReceiptSaveProgress::Step::Saving, ReceiptSaveProgress::Step::Placing }) {
                    ReceiptSaveProgress progress;
                    progress.setState(3, step, false);
                    progress.show();
                    check(progress.findChild<QWidget*>(QStringLiteral("spinner")));
                }
            } },
    });
}

TEST(ReceiptScanSheet, TheCloseButtonOnAScansReviewGoesBackKeepingTheScanAndTheEdits)
{
    SignedInService s;
    s.routes.insert("POST /receipt-scans", json(200, kReading));
    QTemporaryDir dir;
    ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
    ASSERT_NO_FATAL_FAILURE(openToTheSummary(sheet, dir));
    button(sheet, "receipt-review-next")->click();
    auto* subject = sheet.findChild<QLineEdit*>("receipt-edit-subject-2");
    ASSERT_TRUE(subject);
    subject->selectAll();
    QTest::keyClicks(subject, "Rye bread");

    // The helper answers false because the sheet turned the close down: on a scan's review, the
    // title bar button acts as a step back to the summary.
    EXPECT_FALSE(pennafor::testing::closeFromTitleBar(&sheet));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.pageName(), "summary");
    button(sheet, "receipt-review-next")->click();
    ASSERT_EQ(sheet.pageName(), "review");
    // The field is looked up again, as going back to the review may have built a new form and left
    // the earlier pointer dangling.
    subject = sheet.findChild<QLineEdit*>("receipt-edit-subject-2");
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->text(), "Rye bread");
    EXPECT_EQ(s.count("DELETE /receipt-scans/" + sheet.flow()->attempt().scanID.toUtf8()), 0);

    // A close the app makes itself still leaves as Close does.
    sheet.close();
    EXPECT_FALSE(sheet.isVisible());
    // The count covers the whole test, so exactly one DELETE after this second close also shows
    // that the title bar close sent none.
    ASSERT_TRUE(test::waitUntil(
        [&] { return s.count("DELETE /receipt-scans/" + sheet.flow()->attempt().scanID.toUtf8()) == 1; }));
}

TEST(ReceiptScanSheet, EscapeOnThePhotosLeavesWithoutAnyRequest)
{
    SignedInService s;
    ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    // Qt matches window shortcuts only in the active window, so the test waits for activation
    // before it sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet, test::kWaitLimitMs));
    // Signing in may already have made requests, so the test compares against this count and not
    // against zero.
    const auto before = s.server.requests.size();
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(s.server.requests.size(), before);
}

TEST(ReceiptScanSheet, SavingAScanHandsTheOutcomeOverOnceAndCloses)
{
    SignedInService s;
    s.routes.insert("POST /receipt-scans", json(200, kReading));
    QTemporaryDir dir;
    // A list and not a single value, so that a second call of the callback would show up in the
    // size check instead of overwriting the first.
    QList<ReceiptSaveOutcome> outcomes;
    ReceiptScanSheet sheet(
        *s.session, ReceiptScanMode::scan("g1"), [&](const ReceiptSaveOutcome& o) { outcomes.append(o); });
    // The save goes to the scan id the reading answered with ("x").
    s.routes.insert("POST /receipt-scans/x/commit",
        json(200, R"({"scanId":"x","eventIds":["a","b"],"tagIds":[],"accountIds":[]})"));
    // The commit reply carries only ids, so the sheet reads the saved events back afterwards.
    // Failing that read must not turn a completed save into a failure, and the outcome is still of
    // kind Saved.
    s.routes.insert("GET /receipt-scans/x/events", json(500, R"({"error":"x","message":"down"})"));
    ASSERT_NO_FATAL_FAILURE(openToTheSummary(sheet, dir));
    button(sheet, "receipt-review-next")->click();
    // A problem first: the blank subject shows its marker after the refused save.
    auto* subject = sheet.findChild<QLineEdit*>("receipt-edit-subject-2");
    ASSERT_TRUE(subject);
    subject->selectAll();
    QTest::keyClick(subject, Qt::Key_Delete);
    // The marker already exists while hidden, and it must not appear as soon as the subject is
    // emptied, only once a save has been tried.
    EXPECT_FALSE(sheet.findChild<QWidget*>("receipt-edit-subject-marker-2")->isVisibleTo(&sheet));
    button(sheet, "receipt-save")->click();
    EXPECT_EQ(sheet.pageName(), "review");
    EXPECT_TRUE(sheet.findChild<QWidget*>("receipt-edit-subject-marker-2")->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.findChild<QWidget*>("receipt-edit-blocked")->isVisibleTo(&sheet));
    // The field is empty by now, so the typed text becomes the whole subject. The pointer is still
    // good because the refused save never left the review page.
    QTest::keyClicks(subject, "Rye bread");
    button(sheet, "receipt-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !outcomes.isEmpty(); }));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].kind, ReceiptSaveOutcome::Kind::Saved);
    // The read-back failed: the events built from the committed request stand in.
    EXPECT_EQ(outcomes[0].events.size(), 2);
    ASSERT_TRUE(outcomes[0].landing.has_value());
    // The outcome is handed over before the sheet is known to be gone, so closing gets a wait of
    // its own.
    EXPECT_TRUE(test::waitUntil([&] { return !sheet.isVisible(); }));
}

TEST(ReceiptScanSheet, BatchModeLoadsAsksBeforeDiscardingAndConfirmsDeletions)
{
    SignedInService s;
    s.routes.insert("GET /receipt-scans/s1/events", json(200, kBatch));
    s.routes.insert("PUT /receipt-scans/s1/events",
        json(200, R"({"scanId":"s1","updatedEventIds":["e2"],"deletedEventIds":["e1"],"tagIds":[]})"));
    std::optional<ReceiptSaveOutcome> outcome;
    ReceiptScanSheet sheet(
        *s.session, ReceiptScanMode::batch("s1", "g1"), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    sheet.show();
    // A batch has no photos to show: the window is 640 wide instead of the 960 of a scan, and
    // photoPane() is null here, not merely hidden.
    EXPECT_EQ(sheet.size(), QSize(640, 660));
    EXPECT_EQ(sheet.titleText(), "Edit scanned batch");
    EXPECT_EQ(sheet.windowTitle(), "Edit scanned batch") << "the window takes the heading";
    EXPECT_FALSE(sheet.photoPane());
    // The form is null until the batch has arrived, so nothing on the review can be clicked before
    // this wait ends.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.reviewForm() != nullptr; }));
    EXPECT_FALSE(sheet.headerSpinnerShown());
    EXPECT_EQ(sheet.pageName(), "review");

    // Row numbers in the object names count from 1, so this removes e1, "Milk", and leaves e2 as
    // the only event to update.
    button(sheet, "receipt-edit-delete-1")->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.flow()->batchChanged(); }));
    // Cancel now asks first.
    sheet.bottomBar()->cancelButton()->click();
    auto* ask = qobject_cast<DiscardGuardButton*>(sheet.bottomBar()->cancelButton());
    ASSERT_TRUE(ask && ask->dialog());
    // Rejecting the question means staying: the sheet stays open and the removal stays pending,
    // which the save below depends on.
    ask->dialog()->reject();
    EXPECT_TRUE(sheet.isVisible());

    button(sheet, "receipt-save")->click();
    // Saving with a removed event stops at this question first. The outcome arrives only after the
    // delete button in the box is clicked.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.deletionsBox() != nullptr; }));
    EXPECT_EQ(sheet.deletionsBox()->text(), "Delete 1 events?");
    EXPECT_EQ(sheet.deletionsBox()->informativeText(),
        "The 1 events you removed from this receipt will be deleted. This can't be undone.");
    sheet.deletionsBox()->findChild<QPushButton*>("receipt-deletions-delete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, ReceiptSaveOutcome::Kind::Batch);
    EXPECT_EQ(outcome->deleted, QStringList({ "e1" }));
    ASSERT_EQ(outcome->updated.size(), 1);
    EXPECT_EQ(outcome->updated[0].id, "e2");
}

TEST(ReceiptScanSheet, PhotosHandedInAtOpeningAreTakenWhenShownUpToEight)
{
    SignedInService s;
    QTemporaryDir dir;
    const auto handedIn = [](int count) {
        QList<ReceiptSegment> segments;
        for (int i = 0; i < count; ++i) {
            QImage image(40, 60, QImage::Format_RGB32);
            // The blue value falls by 10 per photo so that no two look alike. With ten photos it
            // runs from 230 down to 140, well inside the valid range.
            image.fill(QColor(240, 238, 230 - 10 * i));
            segments.append({ QStringLiteral("photo-%1").arg(i), QByteArray::number(i), image });
        }
        return segments;
    };
    // With ten photos the first eight are kept in order, and photo-8 and photo-9 are dropped. A
    // sheet whose attempt already holds a photo takes none of those handed in, even though there
    // would be room.
    const struct {
        const char* name;
        int handed;
        bool ownPhoto; // the attempt already holds one when the sheet is shown
        QStringList kept;
    } cases[] = {
        { "ten", 10, false,
            { "photo-0", "photo-1", "photo-2", "photo-3", "photo-4", "photo-5", "photo-6", "photo-7" } },
        { "three", 3, false, { "photo-0", "photo-1", "photo-2" } },
        { "none", 0, false, {} },
        { "the attempt has its own", 3, true, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptScanSheet sheet(
            *s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {}, handedIn(c.handed));
        if (c.ownPhoto)
            sheet.flow()->addPhotos({ QUrl::fromLocalFile(photoFile(dir)) });
        EXPECT_EQ(sheet.flow()->attempt().segments.size(), c.ownPhoto ? 1 : 0); // nothing before it shows
        sheet.show();
        QStringList handedInKept;
        for (const ReceiptSegment& segment : sheet.flow()->attempt().segments) {
            // Only handed-in photos have ids that start with "photo-", so the filter tells them
            // apart from one added through the flow.
            if (segment.id.startsWith(QStringLiteral("photo-")))
                handedInKept.append(segment.id);
        }
        EXPECT_EQ(handedInKept, c.kept);
        // For "ten" this is 8 + 0 = 8, and for the attempt with its own photo it is 0 + 1 = 1.
        const int shown = int(c.kept.size()) + (c.ownPhoto ? 1 : 0);
        EXPECT_EQ(sheet.flow()->attempt().segments.size(), shown);
        EXPECT_EQ(sheet.photosStep()->thumbCount(), shown);
        // Shown again after its photos were cleared, it takes none back.
        sheet.hide();
        sheet.flow()->clearPhotos();
        sheet.show();
        EXPECT_TRUE(sheet.flow()->attempt().segments.isEmpty());
    }
}

TEST(ReceiptScanSheet, ARetakeOffersChooseAgainWhichClearsThePhotosAndOpensTheChooser)
{
    SignedInService s;
    // A retake is a successful reply, status 200, whose outcome asks for a better photo, so the
    // alert comes from the body and not from an HTTP error. The issue "blur" is what the alert
    // words as "blurry".
    s.routes.insert("POST /receipt-scans",
        json(200, R"({"scanId":"x","outcome":"retake","quality":{"issues":["blur"]},"events":[]})"));
    QTemporaryDir dir;
    ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
    sendAPhoto(sheet, dir);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.alertBox() != nullptr; }));
    EXPECT_EQ(sheet.pageName(), "photos");
    EXPECT_EQ(sheet.alertBox()->text(), "Take a better photo");
    EXPECT_EQ(sheet.alertBox()->informativeText(), "The receipt couldn't be read well enough.\nProblems: blurry");
    sheet.alertBox()->findChild<QPushButton*>("receipt-alert-choose-again")->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.fileDialog() != nullptr; }));
    // By the time the chooser is open, the old photos and the alert must both be gone, so whatever
    // is picked next starts from an empty attempt.
    EXPECT_TRUE(sheet.flow()->attempt().segments.isEmpty());
    EXPECT_FALSE(sheet.flow()->alert());
    sheet.fileDialog()->reject();
}

TEST(ReceiptScanSheet, TheServicesSentenceShowsAsPlainText)
{
    SignedInService s;
    s.routes.insert("POST /receipt-scans",
        json(422, R"([{"errorCode":"receipt_unreadable","errorMessage":"<b>Cannot</b> read this"}])"));
    QTemporaryDir dir;
    ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
    sendAPhoto(sheet, dir);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.alertBox() != nullptr; }));
    EXPECT_EQ(sheet.alertBox()->text(), "Couldn't process the receipt");
    EXPECT_EQ(sheet.alertBox()->informativeText(), "<b>Cannot</b> read this");
    // informativeText() gives the string back unchanged whatever its format, so only the label
    // inside the message box can show how it is drawn. Qt's default of detecting the format would
    // render the tags as bold text.
    const auto* label = sheet.alertBox()->findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    sheet.alertBox()->findChild<QPushButton*>("receipt-alert-got-it")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet.flow()->alert(); }));
    EXPECT_TRUE(sheet.isVisible()); // "Got it" of a failure leaves the sheet on its photos
    EXPECT_EQ(sheet.pageName(), "photos");
}

TEST(ReceiptScanSheet, ANewAccountFromTheReviewIsChosenAndTheChargeSplitAgain)
{
    SignedInService s;
    s.routes.insert("POST /receipt-scans", json(200, kReading));
    s.routes.insert("POST /groups/g1/transactionAccounts", json(200, "\"ignored\""));
    QTemporaryDir dir;
    ReceiptScanSheet sheet(*s.session, ReceiptScanMode::scan("g1"), [](const ReceiptSaveOutcome&) {});
    ASSERT_NO_FATAL_FAILURE(openToTheSummary(sheet, dir));
    button(sheet, "receipt-review-next")->click();
    // Turned off by hand first, so that finding it on at the end can only come from choosing the
    // new account.
    sheet.flow()->editDraft([](ReceiptDraft& d) { d.resplit = false; });
    button(sheet, "receipt-edit-new-account")->click();
    auto* editor = qobject_cast<AccountEditor*>(sheet.accountEditor());
    ASSERT_TRUE(editor);
    // The receipt's currency is preselected for the new account.
    EXPECT_EQ(editor->model()->currencyID(), QString("c1"));
    editor->model()->setName("Travel card");
    editor->saveButton()->click();
    // "a1" is the account the reading came with, so any other value means that the new account has
    // been chosen.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.flow()->draft()->accountId != QString("a1"); }));
    const auto sent = s.last("POST /groups/g1/transactionAccounts");
    ASSERT_TRUE(sent);
    // The expected id is taken from the request that was sent, since the reply holds only a
    // placeholder string. This shows that the id is made on the client and that the draft uses the
    // same one.
    const QString id = QJsonDocument::fromJson(sent->body).object().value("id").toString();
    EXPECT_EQ(sheet.flow()->draft()->accountId, id);
    EXPECT_TRUE(sheet.flow()->draft()->resplit);
}
