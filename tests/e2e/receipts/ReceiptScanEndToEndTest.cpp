// Receipt scanning end to end against the stand-in service: the flow of the
// scan sheet with the app's session and client, sending the demo receipts'
// photos, saving what was read, and the service's answer to other photos.

#include "support/e2e/SignedIn.h"

#include "core/models/PageDTO.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

// The source directory macro is a string literal that the compiler joins to the rest of the path;
// "cafe" becomes .../devserver/data/receipts/cafe.jpg. The name comes without its extension.
QUrl demoPhoto(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/receipts/%1.jpg").arg(name));
}

/// Runs one of the flow's operations to its end.
QCoro::Task<bool> ran(QCoro::Task<> operation)
{
    // The task is taken by value, so the temporary that send() or save() returns lives in this
    // coroutine until it ends. The true says only that it ended: success or failure has to be read
    // from the flow's alert, step and draft.
    co_await operation;
    co_return true;
}

class ReceiptScanEndToEnd : public e2e::SignedInTest {
protected:
    std::unique_ptr<ReceiptScanFlow> scanFlow()
    {
        return std::make_unique<ReceiptScanFlow>(
            ReceiptScanMode::scan(household), std::make_shared<SessionReceiptScanService>(*session));
    }

    /// The group's events the service lists with that scan id.
    QList<EventDTO> listed(const QString& scanID)
    {
        // The request carries no scan id, so every page of the group's events is read and filtered
        // here.
        QList<EventDTO> found;
        // The loop has no condition of its own; a page with fewer than 500 items ends it. With 730
        // events page 0 gives 500 and page 1 gives 230, which is the last. With exactly 1000 an
        // empty page 2 ends it.
        for (int page = 0;; ++page) {
            const auto items = e2e::finish(
                api->get<PageDTO<EventDTO>>(
                    QStringLiteral("/groups/%1/transactions/paged?pageIndex=%2&pageSize=500").arg(household).arg(page)))
                                   .items;
            for (const EventDTO& e : items) {
                if (e.receiptScanId == scanID)
                    found.append(e);
            }
            // This number must stay equal to the pageSize in the address. If it were larger, the
            // first full page would already look like the last and later events would be missed.
            if (items.size() < 500)
                return found;
        }
    }
};

TEST_F(ReceiptScanEndToEnd, TheGroceryReceiptIsReadReviewedAndSaved)
{
    if (stopped())
        return;
    auto flow = scanFlow();
    flow->addPhotos({ demoPhoto("groceries") });
    ASSERT_EQ(flow->attempt().segments.size(), 1);
    e2e::finish(ran(flow->send()));
    // The streamed text is evaluated only when the assertion fails, so the alert is dereferenced
    // only when there is one. Asserting here also shows the service's message before the draft
    // checks below fail for lack of a draft.
    ASSERT_FALSE(flow->alert()) << flow->alert()->message.toStdString();
    ASSERT_EQ(flow->step().kind, ReceiptScanStep::Kind::Summary);
    ASSERT_TRUE(flow->draft());
    const ReceiptDraft& draft = *flow->draft();
    EXPECT_EQ(draft.events.size(), 4);
    EXPECT_EQ(draft.receiptCurrency, "EUR");
    EXPECT_EQ(draft.date, "2026-12-10");
    EXPECT_TRUE(draft.accountId);
    EXPECT_EQ(draft.totalCheck().status, DraftTotalCheck::Status::Matches);
    EXPECT_EQ(draft.newTags.size(), 2); // Dairy and Snacks are not the group's yet

    flow->reviewEvents();
    // Connected before save() because the signal comes while save() runs; a later connection would
    // miss it and leave outcome empty.
    std::optional<ReceiptSaveOutcome> outcome;
    QObject::connect(
        flow.get(), &ReceiptScanFlow::saved, flow.get(), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    e2e::finish(ran(flow->save()));
    ASSERT_FALSE(flow->alert()) << flow->alert()->message.toStdString();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->events.size(), 4);
    ASSERT_TRUE(outcome->landing);
    EXPECT_EQ(outcome->landing->date, "2026-12-10");

    // Asks the service again instead of relying on the outcome, which shows that the events were
    // stored under this scan's id.
    const QList<EventDTO> saved = listed(flow->attempt().scanID);
    ASSERT_EQ(saved.size(), 4);
    for (const EventDTO& e : saved)
        EXPECT_EQ(e.transactionAccountId, *draft.accountId);
    // The amount is compared exactly. That works for a value that is read back and not calculated:
    // the decimal -1.29 gives the same double on both sides.
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
        [&](const EventDTO& e) { return e.subject == "Milk" && e.amount == -1.29 && e.tags.size() == 2; }));
}

TEST_F(ReceiptScanEndToEnd, TheCafeReceiptNeedsTheChargeInTheAccountsCurrency)
{
    if (stopped())
        return;
    auto flow = scanFlow();
    flow->addPhotos({ demoPhoto("cafe") });
    e2e::finish(ran(flow->send()));
    ASSERT_TRUE(flow->draft());
    flow->reviewEvents();
    const SessionCurrencies lookup = flow->lookup();
    EXPECT_TRUE(flow->draft()->needsConversion(lookup));
    EXPECT_EQ(flow->draft()->totalCheck().status, DraftTotalCheck::Status::Mismatch);
    // The first save is expected to stop at the draft's own problems: the attempt is noted, and
    // the missing charge is reported as the reason.
    e2e::finish(ran(flow->save()));
    EXPECT_TRUE(flow->attempted());
    EXPECT_TRUE(flow->draft()->problems(lookup).chargedMissing);

    // The charge is typed with a decimal comma, as a user may enter it, and has to be read as
    // 10.90.
    flow->editDraft([](ReceiptDraft& d) { d.chargedText = QStringLiteral("10,90"); });
    e2e::finish(ran(flow->save()));
    ASSERT_FALSE(flow->alert()) << flow->alert()->message.toStdString();
    const QList<EventDTO> saved = listed(flow->draft()->scanId);
    ASSERT_EQ(saved.size(), 3);
    double sum = 0;
    for (const EventDTO& e : saved)
        sum += e.amount;
    // Three amounts added as doubles need not hit -10.90 exactly, so a tiny tolerance is allowed.
    // It is far below a cent: a split that lost 0.01 in rounding would give -10.89 and fail.
    EXPECT_NEAR(sum, -10.90, 1e-9);
}

TEST_F(ReceiptScanEndToEnd, OtherPhotosAreRefusedWithTheServicesSentenceAndBlurOnesAskForARetake)
{
    if (stopped())
        return;
    QTemporaryDir dir;
    // A plain coloured picture is a valid JPEG with no receipt in it, so the refusal comes from
    // the service and not from a file that cannot be opened. The temporary directory, and the
    // photo with it, has to last until send() has finished.
    QImage other(900, 1400, QImage::Format_RGB32);
    other.fill(QColor(120, 160, 90));
    const QString path = dir.filePath(QStringLiteral("holiday.jpg"));
    ASSERT_TRUE(other.save(path, "JPEG"));

    auto flow = scanFlow();
    flow->addPhotos({ QUrl::fromLocalFile(path) });
    e2e::finish(ran(flow->send()));
    ASSERT_TRUE(flow->alert());
    EXPECT_EQ(flow->alert()->kind, ReceiptScanAlert::Kind::Failed);
    EXPECT_EQ(
        flow->alert()->message, "This stand-in service cannot read receipts; it recognises only its demo receipts.");
    // After a refusal the flow is at the photos again, ready for another choice.
    EXPECT_EQ(flow->step().kind, ReceiptScanStep::Kind::Photos);

    flow->chooseAgain();
    flow->addPhotos({ demoPhoto("blurred") });
    e2e::finish(ran(flow->send()));
    ASSERT_TRUE(flow->alert());
    // An alert may be left from the first attempt, so its presence proves little; the kind and the
    // message are what tie it to the blurred photo.
    EXPECT_EQ(flow->alert()->kind, ReceiptScanAlert::Kind::Retake);
    EXPECT_EQ(flow->alert()->message, "The receipt couldn't be read well enough.\nProblems: blurry");
}

TEST_F(ReceiptScanEndToEnd, ClosingTheSummaryDiscardsTheReadScan)
{
    if (stopped())
        return;
    auto flow = scanFlow();
    flow->addPhotos({ demoPhoto("groceries") });
    e2e::finish(ran(flow->send()));
    ASSERT_EQ(flow->step().kind, ReceiptScanStep::Kind::Summary);
    // Copied before close(), so that the requests below do not depend on what closing leaves in
    // the attempt.
    const QString scanID = flow->attempt().scanID;
    flow->close();
    // The discard goes out in the background; once it has landed the scan cannot be committed.
    // Until then a commit without a list of events is refused as invalid and changes nothing.
    const QString commitPath = QStringLiteral("/receipt-scans/%1/commit").arg(scanID);
    bool probeCommitted = false;
    // Three answers are possible. A 409 means the discard has landed and ends the wait. Another
    // error means it has not, and the wait tries again. A success means the probe itself was
    // accepted; it also ends the wait, but sets the flag that fails the test on the assertion
    // after it.
    const auto discarded = [&] {
        try {
            e2e::finish(api->post<ReceiptScanCommitResultDTO>(commitPath, Json { { "events", "none" } }));
            probeCommitted = true;
        } catch (const APIError& error) {
            return error.status() == 409;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(discarded, test::kWaitLimitMs));
    ASSERT_FALSE(probeCommitted);
    // This time the body is a complete request built from the draft, which is still there after
    // closing. A 409 can then be put down to the discarded scan and not to a malformed list of
    // events.
    const auto request = flow->draft()->commitRequest(flow->lookup());
    ASSERT_TRUE(request);
    try {
        e2e::finish(
            api->post<ReceiptScanCommitResultDTO>(QStringLiteral("/receipt-scans/%1/commit").arg(scanID), *request));
        // Reached only when the post returns normally; a refusal leaves through the exception and
        // skips it.
        ADD_FAILURE() << "the discarded scan was committed";
    } catch (const APIError& error) {
        EXPECT_EQ(error.status(), 409);
    }
    EXPECT_TRUE(listed(scanID).isEmpty());
}

TEST_F(ReceiptScanEndToEnd, ASavedBatchLosesARemovedEventAfterTheConfirmation)
{
    if (stopped())
        return;
    // The seeded receipt run.
    QString scanID;
    const Json seed = e2e::seedJson();
    for (const auto& event : seed.at("events")) {
        // find() is used because not each event has a scan id, and at() would throw on those
        // without. The loop does not stop at a match, so the last one decides the id.
        const auto scan = event.find("receiptScanId");
        if (scan != event.end() && event.at("groupId") == household.toStdString())
            scanID = QString::fromStdString(scan->get<std::string>());
    }
    ASSERT_FALSE(scanID.isEmpty());
    const QList<EventDTO> before = listed(scanID);
    // With at least two events, one can be removed and the batch still has something left to save.
    ASSERT_GE(before.size(), 2);

    ReceiptScanFlow flow(
        ReceiptScanMode::batch(scanID, household), std::make_shared<SessionReceiptScanService>(*session));
    // A batch starts from loadBatch() instead of photos and send(); the draft is filled from the
    // events already saved.
    e2e::finish(ran(flow.loadBatch()));
    ASSERT_FALSE(flow.alert()) << flow.alert()->message.toStdString();
    ASSERT_TRUE(flow.draft());
    EXPECT_EQ(flow.draft()->events.size(), before.size());
    // Loading alone must not count as a change, or the check after the removal would prove
    // nothing.
    EXPECT_FALSE(flow.batchChanged());

    const QString removed = flow.draft()->events.last().id;
    flow.editDraft([&](ReceiptDraft& d) { d.removeEvent(removed); });
    EXPECT_TRUE(flow.batchChanged());
    e2e::finish(ran(flow.save()));
    // For a batch with a removed event, save() ends in a question. The work is finished by
    // saveBatch(true), the call that stands for the user's confirmation.
    ASSERT_TRUE(flow.confirmingDeletions());
    EXPECT_EQ(flow.deletionsTitle(), "Delete 1 events?");

    std::optional<ReceiptSaveOutcome> outcome;
    QObject::connect(&flow, &ReceiptScanFlow::saved, &flow, [&](const ReceiptSaveOutcome& o) { outcome = o; });
    e2e::finish(ran(flow.saveBatch(true)));
    ASSERT_FALSE(flow.alert()) << flow.alert()->message.toStdString();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->deleted, QStringList { removed });
    // The events that stay are reported as updated although none of them was edited: from a batch
    // of 4, one is deleted and 3 are updated.
    EXPECT_EQ(outcome->updated.size(), before.size() - 1);

    const QList<EventDTO> after = listed(scanID);
    EXPECT_EQ(after.size(), before.size() - 1);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const EventDTO& e) { return e.id == removed; }));
}

} // namespace
} // namespace pennafor
