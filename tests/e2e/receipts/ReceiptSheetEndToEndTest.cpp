// Receipt scanning end to end against the stand-in service: Anna scans the
// demo grocery receipt from "Household", reviews and saves it; a photo the
// stand-in cannot read raises the failure alert; a saved batch loses an event.

#include "support/e2e/SignedIn.h"

#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using ReceiptSheetEndToEnd = e2e::SignedInTest;

// Unlike the photo's address the flow takes, this is a plain path, and the name includes its
// extension; callers turn it into a local-file URL themselves.
QString demoReceipt(const char* name)
{
    return QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/receipts/") + QString::fromLatin1(name);
}

/// The batch the seed saved from one of Anna's scans in "Household".
QString seededScan(const QString& household)
{
    // Stops at the first event of the household that has a scan id. An empty string means the seed
    // has none, so callers assert on it before asking the service for a batch.
    const Json seed = e2e::seedJson();
    for (const auto& event : seed.at("events")) {
        if (event.contains("receiptScanId") && event.at("groupId") == household.toStdString())
            return QString::fromStdString(event.at("receiptScanId").get<std::string>());
    }
    return {};
}

// Searches the whole widget tree by object name, through the common base class, so push and tool
// buttons are both found. The result is null while no such button exists, so the sheet has to be
// on the right page before a caller clicks.
QAbstractButton* button(const ReceiptScanSheet& sheet, const char* name)
{
    return sheet.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

TEST_F(ReceiptSheetEndToEnd, AnnaScansTheGroceryReceiptReviewsAndSavesIt)
{
    if (stopped())
        return;
    // The sheet's callback writes to this variable by reference. It is declared before the sheet
    // and therefore outlives it.
    std::optional<ReceiptSaveOutcome> outcome;
    ReceiptScanSheet sheet(
        *session, ReceiptScanMode::scan(household), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    sheet.show();
    EXPECT_EQ(sheet.pageName(), "photos");
    // The photo is given straight to the flow, which stands in for picking a file; from here on
    // the test works through the sheet's own buttons.
    sheet.flow()->addPhotos({ QUrl::fromLocalFile(demoReceipt("groceries.jpg")) });
    ASSERT_EQ(sheet.flow()->attempt().segments.size(), 1);
    ASSERT_TRUE(button(sheet, "receipt-send")->isEnabled());
    button(sheet, "receipt-send")->click();
    // Sending runs in the background, so the page is polled. If it never changes, the alert's
    // text, when there is one, explains the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.pageName() == "summary"; }, test::kWaitLimitMs))
        << (sheet.alertBox() ? sheet.alertBox()->text().toStdString() : std::string());
    EXPECT_TRUE(sheet.findChild<QWidget*>("receipt-candidate-4"));
    EXPECT_TRUE(sheet.findChild<QWidget*>("receipt-location-map"));
    // Taken while the attempt is at hand, for the question to the service after the sheet has
    // closed.
    const QString scanID = sheet.flow()->attempt().scanID;

    button(sheet, "receipt-review-next")->click();
    // Moving from the summary to the review needs no request, so the page is checked right after
    // the click without a wait.
    ASSERT_EQ(sheet.pageName(), "review");
    ASSERT_TRUE(sheet.reviewForm());
    ASSERT_TRUE(sheet.flow()->draft()->accountId.has_value()); // "Joint checking" is one of the group's
    button(sheet, "receipt-save")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, test::kWaitLimitMs))
        << (sheet.alertBox() ? sheet.alertBox()->text().toStdString() : std::string());
    EXPECT_EQ(outcome->kind, ReceiptSaveOutcome::Kind::Saved);
    EXPECT_EQ(outcome->events.size(), 4);
    ASSERT_TRUE(outcome->landing);
    // The outcome can be delivered a little before the sheet hides itself, hence the second wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.isVisible(); }, test::kWaitLimitMs));

    // The service now lists the four events under that scan id, with its new tags.
    const ReceiptScanBatchDTO saved = e2e::finish(api->receiptScanBatch(scanID));
    ASSERT_EQ(saved.events.size(), 4);
    for (const auto& e : saved.events)
        EXPECT_EQ(e.receiptScanId, scanID);
    QStringList subjects;
    for (const auto& e : saved.events)
        subjects.append(e.subject);
    EXPECT_TRUE(subjects.contains("Oat biscuits"));
}

TEST_F(ReceiptSheetEndToEnd, APhotoTheStandInCannotReadRaisesTheFailureAlert)
{
    if (stopped())
        return;
    QTemporaryDir dir;
    QImage picture(900, 1200, QImage::Format_RGB32);
    picture.fill(QColor(240, 236, 228));
    {
        // The braces end the painter before the picture is saved; a painter still active on the
        // image might not have finished its drawing. The twelve lines run from y = 120 to 120 + 11
        // * 85 = 1055, inside the 1200 pixels of height, so the photo holds text that is just not
        // a demo receipt.
        QPainter p(&picture);
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("Sans"), 40));
        for (int i = 0; i < 12; ++i)
            p.drawText(60, 120 + i * 85, QStringLiteral("NOT A DEMO LINE %1").arg(i * 7));
    }
    const QString path = dir.filePath(QStringLiteral("other.jpg"));
    ASSERT_TRUE(picture.save(path, "JPEG", 85));

    // The callback does nothing because this scan is not expected to reach a save.
    ReceiptScanSheet sheet(*session, ReceiptScanMode::scan(household), [](const ReceiptSaveOutcome&) {});
    sheet.show();
    sheet.flow()->addPhotos({ QUrl::fromLocalFile(path) });
    button(sheet, "receipt-send")->click();
    // The alert box is what to wait for: the page is "photos" before and after the refusal and
    // would tell nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.alertBox() != nullptr; }, test::kWaitLimitMs));
    EXPECT_EQ(sheet.alertBox()->text(), "Couldn't process the receipt");
    // The box splits the alert in two: its title becomes the main text, and the service's sentence
    // goes into the informative text below.
    EXPECT_EQ(sheet.alertBox()->informativeText(),
        "This stand-in service cannot read receipts; it recognises only its demo receipts.");
    EXPECT_EQ(sheet.flow()->alert()->title, "Couldn't process the receipt");
    EXPECT_EQ(sheet.pageName(), "photos");
}

// The seed saved its receipt's events without the total the receipt printed: the batch
// has none to check against, and the amounts it gives in the receipt's currency carry
// their events' signs.
TEST_F(ReceiptSheetEndToEnd, ASeededBatchWithoutATotalOpensWithNoWarning)
{
    if (stopped())
        return;
    const QString scanID = seededScan(household);
    ASSERT_FALSE(scanID.isEmpty());
    const ReceiptScanBatchDTO batch = e2e::finish(api->receiptScanBatch(scanID));
    ASSERT_FALSE(batch.events.isEmpty());
    EXPECT_FALSE(batch.receiptTotal.has_value());
    for (const auto& event : batch.events) {
        // Not each event need have an amount in the receipt's currency, so a missing entry is
        // passed over and is not a failure.
        const auto amount = batch.receiptAmounts.constFind(event.id);
        // Only the signs are compared, since the two amounts may be in different currencies: -4.00
        // beside -3.70 agrees, 4.00 beside -3.70 does not.
        if (amount != batch.receiptAmounts.constEnd())
            EXPECT_EQ(*amount < 0, event.amount < 0) << event.subject.toStdString();
    }

    ReceiptScanSheet sheet(*session, ReceiptScanMode::batch(scanID, household), [](const ReceiptSaveOutcome&) {});
    sheet.show();
    // Waiting for the form to be visible matters for the last check. A child of a hidden form is
    // itself not visible, so the total would look hidden for the wrong reason.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sheet.reviewForm() != nullptr && sheet.reviewForm()->isVisible(); }, test::kWaitLimitMs));
    const auto* total = sheet.reviewForm()->findChild<QWidget*>(QStringLiteral("receipt-edit-total"));
    // The total's row has to exist and be hidden; without this check a renamed widget could not be
    // told apart from a hidden one.
    ASSERT_NE(total, nullptr);
    const auto* text = total->findChild<QLabel*>(QStringLiteral("receipt-edit-total-text"));
    EXPECT_FALSE(total->isVisible()) << (text ? text->text().toStdString() : std::string());
}

TEST_F(ReceiptSheetEndToEnd, ABatchLosesAnEventAfterTheDeletionIsConfirmed)
{
    if (stopped())
        return;
    const QString scanID = seededScan(household);
    ASSERT_FALSE(scanID.isEmpty());
    // Counted from the service and not from the sheet, so that the count before and the count
    // after come from the same source.
    const int before = int(e2e::finish(api->receiptScanBatch(scanID)).events.size());
    ASSERT_GE(before, 2);

    std::optional<ReceiptSaveOutcome> outcome;
    ReceiptScanSheet sheet(
        *session, ReceiptScanMode::batch(scanID, household), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    sheet.show();
    EXPECT_EQ(sheet.titleText(), "Edit scanned batch");
    // The title is there at once, but the form appears only when the batch has been loaded. The
    // draft may be read from then on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.reviewForm() != nullptr; }, test::kWaitLimitMs));
    // The id is copied before the click, because the event leaves the draft with it. Rows are
    // numbered from 1, so "receipt-edit-delete-1" belongs to the first event, index 0.
    const QString removed = sheet.flow()->draft()->events.front().id;
    button(sheet, "receipt-edit-delete-1")->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sheet.flow()->draft()->events.size() == before - 1; }, test::kWaitLimitMs));
    button(sheet, "receipt-save")->click();
    // The click on save has to return for the test to reach this wait, so the question must be
    // shown without blocking in a nested event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.deletionsBox() != nullptr; }, test::kWaitLimitMs));
    EXPECT_EQ(sheet.deletionsBox()->text(), "Delete 1 events?");
    sheet.deletionsBox()->findChild<QPushButton*>("receipt-deletions-delete")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, test::kWaitLimitMs))
        << (sheet.alertBox() ? sheet.alertBox()->text().toStdString() : std::string());
    // A batch reports its own kind of outcome, with the deleted ids in it, where a new scan
    // reports Saved and its events.
    EXPECT_EQ(outcome->kind, ReceiptSaveOutcome::Kind::Batch);
    EXPECT_EQ(outcome->deleted, QStringList({ removed }));

    const ReceiptScanBatchDTO after = e2e::finish(api->receiptScanBatch(scanID));
    // Read back from the service, which shows that the removal was carried out there and not just
    // in the draft.
    EXPECT_EQ(after.events.size(), before - 1);
    for (const auto& e : after.events)
        EXPECT_NE(e.id, removed);
}

} // namespace
} // namespace pennafor
