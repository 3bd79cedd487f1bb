/*
 * Drives the receipt scan flow from photos to saved events against a fake service, whose answers
 * are queued beforehand and whose calls are logged. A new scan goes from addPhotos() through
 * send() to the summary, then by reviewEvents() to the review, where editDraft() changes the draft
 * and save() commits it. A saved receipt starts with loadBatch() and goes straight to the review.
 * Answers must be queued before the call that uses them, and each awaited task is finished before
 * the checks that follow. The checks read the flow's state, its signals and the order of the
 * logged calls.
 */
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "FakeReceiptScanService.h"
#include "support/AwaitTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

using Fake = FakeReceiptScanService;

// The events at -1.5 and -2 add up to the total of -3.5. The first uses the known tag t1, while
// the second proposes "Bakery", which turns into a new tag in the draft and so affects what a save
// does afterwards.
const char* kOk = R"({"scanId":"x","outcome":"ok",
  "receipt":{"date":{"value":"2025-03-07","needsReview":false},"currency":{"code":"EUR"},
    "account":{"accountId":"a1"},"total":{"value":-3.5}},
  "events":[{"candidateId":"c1","subject":{"text":"Milk"},"tags":[{"tagId":"t1"}],"amount":{"value":-1.5}},
            {"candidateId":"c2","subject":{"text":"Bread"},"tags":[{"proposal":{"name":"Bakery"}}],"amount":{"value":-2}}]})";

// The ids agree with those in kOk: account a1 is in currency c1, which is EUR, and tag t1 is Food.
// Change one side only and the reading no longer fits the session.
std::shared_ptr<Fake> service()
{
    auto s = std::make_shared<Fake>();
    GroupDTO home;
    home.id = "g1";
    home.name = "Home";
    s->groupList = { home };
    TransactionAccountDTO a1;
    a1.id = "a1";
    a1.currencyId = QString("c1");
    s->accountList = { a1 };
    CurrencyDTO eur;
    eur.id = "c1";
    eur.code = "EUR";
    eur.decimalDigits = 2;
    CurrencyDTO usd;
    usd.id = "c2";
    usd.code = "USD";
    usd.decimalDigits = 2;
    s->currencyList = { eur, usd };
    TagDTO food;
    food.id = "t1";
    food.name = "Food";
    s->tagList = { food };
    return s;
}

/// A flow whose photo files are named "<n>.jpg"; "bad.jpg" cannot be read.
std::unique_ptr<ReceiptScanFlow> scanFlow(const std::shared_ptr<Fake>& s)
{
    auto flow = std::make_unique<ReceiptScanFlow>(ReceiptScanMode::scan("g1"), s);
    // A fixed day keeps the tests independent of the clock.
    flow->setToday([] { return QStringLiteral("2025-04-01"); });
    // Takes the place of reading photos from disk, so the paths need not exist.
    flow->setPhotoPreparer([](const QString& path) -> std::optional<ReceiptSegment> {
        if (path.endsWith("bad.jpg"))
            return std::nullopt;
        // The path serves as both the id and the bytes of the photo, so tests can tell from either
        // one which file it came from.
        return ReceiptSegment { path, path.toUtf8(), QImage(2, 2, QImage::Format_RGB32) };
    });
    return flow;
}

QList<QUrl> files(const QStringList& names)
{
    QList<QUrl> urls;
    for (const QString& n : names)
        urls << QUrl::fromLocalFile("/photos/" + n);
    return urls;
}

// Leaves the flow on the summary with a draft built from kOk. It works only from the photos step,
// since send() does nothing elsewhere.
void sendOk(ReceiptScanFlow& flow, Fake& s)
{
    flow.addPhotos(files({ "1.jpg" }));
    // Queued before send(), which takes its answer from this list.
    s.scans.push_back(Fake::reading(kOk));
    test::awaitVoid(flow.send());
}

using Kind = ReceiptScanStep::Kind;

} // namespace

TEST(ReceiptScanFlow, StartsOnPhotosWithAFreshLowerCaseScanID)
{
    auto s = service();
    auto a = scanFlow(s);
    auto b = scanFlow(s);
    EXPECT_EQ(a->step().kind, Kind::Photos);
    EXPECT_EQ(a->attempt().scanID, a->attempt().scanID.toLower());
    EXPECT_NE(a->attempt().scanID, b->attempt().scanID);
    EXPECT_EQ(a->groupName(), "Home");
    // A group that is not in the service's list gives an empty name and no failure.
    ReceiptScanFlow elsewhere(ReceiptScanMode::scan("gone"), s);
    EXPECT_EQ(elsewhere.groupName(), "");
}

TEST(ReceiptScanFlow, TenFilesWithOneUnreadable)
{
    auto s = service();
    auto flow = scanFlow(s);
    flow->addPhotos(
        files({ "1.jpg", "bad.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg", "10.jpg" }));
    QStringList ids;
    for (const auto& segment : flow->attempt().segments)
        ids << QUrl::fromLocalFile(segment.id).fileName();
    // Nine of the ten files can be read and eight are kept, so 10.jpg is left out. The unreadable
    // file takes up no place: counted with it, the eight would have ended at 8.jpg.
    EXPECT_EQ(ids, QStringList({ "1.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg" }));
    // One unreadable file is enough for the alert, even though the readable ones are kept.
    ASSERT_TRUE(flow->alert());
    EXPECT_EQ(flow->alert()->kind, ReceiptScanAlert::Kind::Failed);
    EXPECT_EQ(flow->alert()->message, "The photos couldn't be read. Try again.");

    // Dismissed first, so that an alert seen below could only come from the next call.
    flow->dismissAlert();
    QSignalSpy photos(flow.get(), &ReceiptScanFlow::photosChanged);
    flow->addPhotos(files({ "11.jpg" }));
    // With eight photos in place a further one is dropped quietly: no alert, and no signal, since
    // nothing changed.
    EXPECT_EQ(flow->attempt().segments.size(), 8);
    EXPECT_FALSE(flow->alert());
    EXPECT_EQ(photos.count(), 0);
}

TEST(ReceiptScanFlow, ChangingAnAnsweredAttemptRenewsItsScanID)
{
    auto s = service();
    auto flow = scanFlow(s);
    flow->addPhotos(files({ "1.jpg", "2.jpg" }));
    // A retake answer keeps the flow on the photos but marks the attempt as answered, which
    // decides what the next change does to the id.
    s->scans.push_back(Fake::reading(R"({"scanId":"x","outcome":"retake"})"));
    test::awaitVoid(flow->send());
    const QString first = flow->attempt().scanID;
    EXPECT_TRUE(flow->attempt().answered);
    EXPECT_TRUE(flow->result());

    // An id that matches no photo changes nothing, so both the scan id and the answer stay.
    flow->remove("nothing");
    EXPECT_EQ(flow->attempt().scanID, first);
    EXPECT_TRUE(flow->attempt().answered);

    // Sending the unchanged photos again reuses the id.
    flow->dismissAlert();
    s->scans.push_back(Fake::reading(R"({"scanId":"x","outcome":"retake"})"));
    test::awaitVoid(flow->send());
    EXPECT_EQ(s->scanIDs, QStringList({ first, first }));

    // A real change to answered photos makes a new attempt: a new id, and the old result is
    // dropped because it belonged to other photos.
    flow->remove(flow->attempt().segments.first().id);
    EXPECT_NE(flow->attempt().scanID, first);
    EXPECT_FALSE(flow->attempt().answered);
    EXPECT_FALSE(flow->result());
    EXPECT_FALSE(flow->draft());

    const QString second = flow->attempt().scanID;
    flow->addPhotos(files({ "3.jpg" }));
    EXPECT_EQ(flow->attempt().scanID, second); // not answered: kept
}

TEST(ReceiptScanFlow, OutcomeTable)
{
    struct Case {
        const char* json;
        Kind step;
        // No alert means that the reading was accepted, in which case a draft is expected as well.
        std::optional<ReceiptScanAlert::Kind> alert;
        const char* message;
    };
    // Outcomes are matched exactly, so "OK" in capitals is treated like any other unknown word and
    // refused. An unknown quality issue such as "smudge" is listed as "other".
    const QList<Case> cases {
        { kOk, Kind::Summary, std::nullopt, "" },
        { R"({"outcome":"retake"})", Kind::Photos, ReceiptScanAlert::Kind::Retake,
            "The receipt couldn't be read well enough." },
        { R"({"outcome":"retake","quality":{"issues":["blur","smudge"]}})", Kind::Photos,
            ReceiptScanAlert::Kind::Retake, "The receipt couldn't be read well enough.\nProblems: blurry, other" },
        { R"({"outcome":"not_receipt","quality":{"issues":["not_a_receipt"]}})", Kind::Photos,
            ReceiptScanAlert::Kind::NotReceipt,
            "The photo doesn't look like a purchase receipt.\nProblems: not a receipt" },
        { R"({"outcome":"OK"})", Kind::Photos, ReceiptScanAlert::Kind::Refused,
            "The processor declined this photo. Try another receipt." },
        { R"({"outcome":"blocked"})", Kind::Photos, ReceiptScanAlert::Kind::Refused,
            "The processor declined this photo. Try another receipt." },
    };
    for (const Case& c : cases) {
        // A new service and a new flow for each case, because an accepted reading leaves the
        // photos step and an answer marks the attempt.
        auto s = service();
        auto flow = scanFlow(s);
        flow->addPhotos(files({ "1.jpg" }));
        s->scans.push_back(Fake::reading(c.json));
        test::awaitVoid(flow->send());
        EXPECT_EQ(flow->step().kind, c.step) << c.json;
        // Compares optional kinds, so an alert that is missing or not wanted shows up as a failed
        // comparison and is not read through an empty value.
        EXPECT_EQ(flow->alert() ? std::optional(flow->alert()->kind) : std::nullopt, c.alert) << c.json;
        if (c.alert) {
            EXPECT_EQ(flow->alert()->message, c.message);
        }
        EXPECT_EQ(flow->draft().has_value(), !c.alert) << c.json;
        // Refusals count as answers too, so changing the photos after one starts a new attempt.
        EXPECT_TRUE(flow->attempt().answered);
    }
}

TEST(ReceiptScanFlow, OkBuildsTheDraftWithSessionValues)
{
    auto s = service();
    auto flow = scanFlow(s);
    sendOk(*flow, *s);
    ASSERT_TRUE(flow->draft());
    EXPECT_EQ(flow->draft()->groupId, "g1");
    EXPECT_EQ(flow->draft()->receiptCurrency, "EUR");
    EXPECT_EQ(flow->draft()->events[0].tagIds, QStringList({ "t1" }));
    // The "Bakery" proposal of the second event is the one new tag, while t1 is already known to
    // the session.
    EXPECT_EQ(flow->draft()->newTags.size(), 1);
    // The draft holds the code EUR, and the flow finds the id c1 for it in the session's
    // currencies.
    EXPECT_EQ(flow->receiptCurrencyID(), "c1");
    // One call in all: the accounts, currencies and tags come from what the service already holds.
    EXPECT_EQ(s->log, QStringList({ "scan g1" }));
    EXPECT_EQ(s->sentPhotos.first(), QList<QByteArray>({ "/photos/1.jpg" }));
}

TEST(ReceiptScanFlow, WithoutSessionCurrenciesAnyThreeLetterCodeIsTaken)
{
    auto s = service();
    // With no list to compare with, a code of three letters is accepted and put in capitals, so
    // "xyz" becomes "XYZ". Its id stays empty because there is no currency to find it in.
    s->currencyList.clear();
    auto flow = scanFlow(s);
    flow->addPhotos(files({ "1.jpg" }));
    s->scans.push_back(Fake::reading(R"({"outcome":"ok","receipt":{"currency":{"code":"xyz"}},"events":[]})"));
    test::awaitVoid(flow->send());
    ASSERT_TRUE(flow->draft());
    EXPECT_EQ(flow->draft()->receiptCurrency, "XYZ");
    EXPECT_FALSE(flow->receiptCurrencyID());
}

TEST(ReceiptScanFlow, SendNeedsPhotosAndThePhotosStep)
{
    auto s = service();
    auto flow = scanFlow(s);
    // Without photos send() returns without reaching the service.
    test::awaitVoid(flow->send());
    EXPECT_TRUE(s->log.isEmpty());
    sendOk(*flow, *s);
    test::awaitVoid(flow->send()); // on the summary now
    EXPECT_EQ(s->log.size(), 1);
}

TEST(ReceiptScanFlow, TransportFailuresRetryOnceSilently)
{
    // The status 0 stands for a request that got no HTTP answer, which is the kind of failure the
    // flow tries again.
    const APIError offline(0, QStringLiteral("-1"), QStringLiteral("The network is down"));
    {
        auto s = service();
        auto flow = scanFlow(s);
        flow->addPhotos(files({ "1.jpg" }));
        // The first try fails and the second is answered. The user sees no alert, and both tries
        // carry the same scan id.
        s->scans.push_back(Fake::failing<ReceiptScanResultDTO>(offline));
        s->scans.push_back(Fake::reading(kOk));
        test::awaitVoid(flow->send());
        EXPECT_FALSE(flow->alert());
        EXPECT_EQ(flow->step().kind, Kind::Summary);
        EXPECT_EQ(s->scanIDs.size(), 2);
        EXPECT_EQ(s->scanIDs[0], s->scanIDs[1]);
    }
    {
        auto s = service();
        auto flow = scanFlow(s);
        flow->addPhotos(files({ "1.jpg" }));
        const QString id = flow->attempt().scanID;
        // Two failures use up the single retry, so the alert appears.
        s->scans.push_back(Fake::failing<ReceiptScanResultDTO>(offline));
        s->scans.push_back(Fake::failing<ReceiptScanResultDTO>(offline));
        test::awaitVoid(flow->send());
        ASSERT_TRUE(flow->alert());
        EXPECT_EQ(flow->alert()->title, "Couldn't process the receipt");
        // The text of the network error is not shown, only the general sentence.
        EXPECT_EQ(flow->alert()->message, "Something went wrong. Try again.");
        EXPECT_EQ(flow->step().kind, Kind::Photos);
        // Nothing was answered, so the id stays and sending again continues the same attempt.
        EXPECT_EQ(flow->attempt().scanID, id);
        EXPECT_FALSE(flow->attempt().answered);
    }
}

TEST(ReceiptScanFlow, ValidationMessagesShowOtherErrorsAreGeneric)
{
    const QString sentence = "This stand-in service cannot read receipts; it recognises only its demo receipts.";
    // Both errors carry the sentence as their message, but only the first also lists it among its
    // validation messages. That list is what decides whether the user gets to see it.
    const QList<std::pair<APIError, QString>> cases {
        { APIError(422, QString("receipt_unreadable"), sentence, { sentence }), sentence },
        { APIError(422, QString("receipt_unreadable"), sentence), "Something went wrong. Try again." },
    };
    for (const auto& [error, shown] : cases) {
        auto s = service();
        auto flow = scanFlow(s);
        flow->addPhotos(files({ "1.jpg" }));
        s->scans.push_back(Fake::failing<ReceiptScanResultDTO>(error));
        test::awaitVoid(flow->send());
        ASSERT_TRUE(flow->alert());
        EXPECT_EQ(flow->alert()->kind, ReceiptScanAlert::Kind::Failed);
        EXPECT_EQ(flow->alert()->message, shown);
        // An answer with status 422 is final and is not tried again, unlike a failure of the
        // network.
        EXPECT_EQ(s->scanIDs.size(), 1);
    }
}

TEST(ReceiptScanFlow, UnavailableCodeReloadsAvailabilityAndClosesOnGotIt)
{
    auto s = service();
    auto flow = scanFlow(s);
    flow->addPhotos(files({ "1.jpg" }));
    s->scans.push_back(Fake::failing<ReceiptScanResultDTO>(
        APIError(403, QString("receipt_scanning_disabled"), "Scanning is paused for maintenance.")));
    test::awaitVoid(flow->send());
    // This code makes the flow ask for the availability again after the failed scan.
    EXPECT_EQ(s->log, QStringList({ "scan g1", "availability" }));
    ASSERT_TRUE(flow->alert());
    EXPECT_EQ(flow->alert()->kind, ReceiptScanAlert::Kind::Disabled);
    EXPECT_EQ(flow->alert()->title, "Receipt scanning is temporarily disabled");
    EXPECT_EQ(flow->alert()->message, "Scanning is paused for maintenance.");
    QSignalSpy dismissed(flow.get(), &ReceiptScanFlow::dismissRequested);
    // Scanning cannot go on after this alert, so dismissing it also asks for the sheet to be
    // closed.
    flow->dismissAlert();
    EXPECT_EQ(dismissed.count(), 1);

    auto quiet = scanFlow(s);
    quiet->addPhotos(files({ "1.jpg" }));
    // Here the message only repeats the code, which is no sentence for a user, so the flow shows
    // its own words instead.
    s->scans.push_back(
        Fake::failing<ReceiptScanResultDTO>(APIError(403, QString("terms_not_accepted"), "terms_not_accepted")));
    test::awaitVoid(quiet->send());
    EXPECT_EQ(quiet->alert()->message, "Try again later.");
}

TEST(ReceiptScanFlow, ChooseAgainClearsPhotosAndAsksForTheChooser)
{
    auto s = service();
    auto flow = scanFlow(s);
    flow->addPhotos(files({ "1.jpg" }));
    s->scans.push_back(Fake::reading(R"({"outcome":"retake"})"));
    test::awaitVoid(flow->send());
    const QString id = flow->attempt().scanID;
    QSignalSpy chooser(flow.get(), &ReceiptScanFlow::importerRequested);
    // Emptying the photos changes an answered attempt, so the id is renewed as well. The flow only
    // signals that it wants the chooser and leaves opening it to its listener.
    flow->chooseAgain();
    EXPECT_EQ(chooser.count(), 1);
    EXPECT_FALSE(flow->alert());
    EXPECT_TRUE(flow->attempt().segments.isEmpty());
    EXPECT_NE(flow->attempt().scanID, id);
}

TEST(ReceiptScanFlow, SaveWithProblemsPointsAtTheFirstFaultyEvent)
{
    auto s = service();
    auto flow = scanFlow(s);
    // Outside the review save() does nothing at all. It does not even count as an attempt, so no
    // markers would appear once the user gets to the review.
    test::awaitVoid(flow->save()); // no draft: nothing
    EXPECT_FALSE(flow->attempted());
    sendOk(*flow, *s);
    test::awaitVoid(flow->save()); // summary: nothing
    EXPECT_FALSE(flow->attempted());
    flow->reviewEvents();
    // Doubles the two events to four and gives the copies ids of their own, so that every event
    // can be told apart. The faults are at index 1 and index 3, and the flow must point at the
    // earlier one.
    flow->editDraft([](ReceiptDraft& d) {
        d.events.append(d.events);
        d.events[2].id = "third";
        d.events[3].id = "fourth";
        d.events[1].subject = " ";
        d.events[3].tagIds.clear();
    });
    test::awaitVoid(flow->save());
    EXPECT_TRUE(flow->attempted());
    EXPECT_EQ(flow->scrollToEventID(), flow->draft()->events[1].id);
    EXPECT_EQ(flow->step().kind, Kind::Review);

    // Removes the events at index 1 to 3, which leaves one complete event. The missing account
    // still stops the save, but it belongs to no event, so there is nothing to scroll to.
    flow->editDraft([](ReceiptDraft& d) {
        d.events.remove(1, 3);
        d.accountId.reset();
    });
    test::awaitVoid(flow->save());
    EXPECT_FALSE(flow->scrollToEventID());
    // None of the refused saves above got as far as a commit.
    EXPECT_TRUE(s->log.filter("commit").isEmpty());
}

TEST(ReceiptScanFlow, CommitReloadsContextBeforeTheReadBackAndHandsOverTheEvents)
{
    auto s = service();
    auto flow = scanFlow(s);
    sendOk(*flow, *s);
    flow->reviewEvents();
    EventDTO saved;
    saved.id = "read-back";
    ReceiptScanBatchDTO batch;
    batch.events = { saved };
    // This answers the read-back after the commit. Its single event has an id that the draft does
    // not have, which shows where the handed over events come from.
    s->batches.push_back([batch] { return batch; });
    std::optional<ReceiptSaveOutcome> outcome;
    // The outcome is copied out while the signal is handled, so its fields can be checked after
    // the save.
    QObject::connect(
        flow.get(), &ReceiptScanFlow::saved, flow.get(), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    QSignalSpy dismissed(flow.get(), &ReceiptScanFlow::dismissRequested);
    const QString scanID = flow->draft()->scanId;
    test::awaitVoid(flow->save());
    // mid(1) skips the scan logged by sendOk(). The new tag Bakery makes the flow reload the
    // context, and it does so before it reads the batch, so the tag is known when the events
    // arrive.
    EXPECT_EQ(s->log.mid(1), QStringList({ "commit " + scanID, "context", "batch " + scanID }));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ReceiptSaveOutcome::Kind::Saved);
    EXPECT_EQ(outcome->events.size(), 1);
    EXPECT_EQ(outcome->events[0].id, "read-back");
    ASSERT_TRUE(outcome->landing);
    // The landing takes its id from the first event of the draft, not from the events that were
    // read back.
    EXPECT_EQ(outcome->landing->eventID, flow->draft()->events[0].id);
    EXPECT_EQ(dismissed.count(), 1);
    // The flow stays on its last step and does not go back, since the sheet has been asked to
    // close.
    EXPECT_EQ(flow->step(), ReceiptScanStep::saving(ReceiptSaveStep::Placing));
}

TEST(ReceiptScanFlow, CommitWithoutNewTagsSkipsTheReloadAndAFailedReadBackStillGivesTheEvents)
{
    auto s = service();
    auto flow = scanFlow(s);
    sendOk(*flow, *s);
    flow->reviewEvents();
    // Replaces the proposed tag with t1, so the commit creates no tag and the context need not be
    // loaded again.
    flow->editDraft([](ReceiptDraft& d) { d.events[1].tagIds = { "t1" }; });
    s->batches.push_back(Fake::failing<ReceiptScanBatchDTO>(APIError(500, std::nullopt, "Request failed")));
    std::optional<ReceiptSaveOutcome> outcome;
    QObject::connect(
        flow.get(), &ReceiptScanFlow::saved, flow.get(), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    test::awaitVoid(flow->save());
    EXPECT_TRUE(s->log.filter("context").isEmpty());
    ASSERT_TRUE(outcome);
    // The read-back failed, so these events are built from the draft: the amount carries its sign
    // again, -1.5 for Milk, and the scan id is filled in.
    ASSERT_EQ(outcome->events.size(), 2);
    EXPECT_EQ(outcome->events[0].subject, "Milk");
    EXPECT_EQ(outcome->events[0].amount, -1.5);
    EXPECT_EQ(outcome->events[0].receiptScanId, flow->draft()->scanId);
    EXPECT_EQ(outcome->events[0].userId, "u1");
    EXPECT_EQ(outcome->events[1].tags, QStringList({ "t1" }));
    // The commit itself went through, so the failed reading afterwards is no reason to tell the
    // user that something went wrong.
    EXPECT_FALSE(flow->alert());
}

TEST(ReceiptScanFlow, RefusedCommitShowsTheServiceMessageAndReturnsToReview)
{
    auto s = service();
    auto flow = scanFlow(s);
    sendOk(*flow, *s);
    flow->reviewEvents();
    // Unlike the queued scans and batches, this is a single function that a test sets, and it is
    // replaced below for the second try.
    s->commitAnswer = Fake::failing<ReceiptScanCommitResultDTO>(
        APIError(409, QString("scan_committed"), "This receipt was already saved."));
    test::awaitVoid(flow->save());
    EXPECT_EQ(flow->alert()->kind, ReceiptScanAlert::Kind::SaveFailed);
    EXPECT_EQ(flow->alert()->title, "Couldn't save the events");
    EXPECT_EQ(flow->alert()->message, "This receipt was already saved.");
    EXPECT_EQ(flow->step().kind, Kind::Review);
    flow->dismissAlert();
    // An exception that is not an APIError has no message meant for users, so the flow shows the
    // general sentence.
    s->commitAnswer = []() -> ReceiptScanCommitResultDTO { throw std::runtime_error("boom"); };
    test::awaitVoid(flow->save());
    EXPECT_EQ(flow->alert()->message, "Something went wrong. Try again.");
}

TEST(ReceiptScanFlow, ACommitRefusedAsNotOpenIsSavedWhenItsBatchReadsBack)
{
    // The first commit was stored but its reply was lost: sent again, the
    // scan is no longer open.
    auto s = service();
    auto flow = scanFlow(s);
    sendOk(*flow, *s);
    flow->reviewEvents();
    s->commitAnswer = Fake::failing<ReceiptScanCommitResultDTO>(
        APIError(409, QString("scan_not_open"), "This scan is not an unsaved scan of yours."));
    ReceiptScanBatchDTO batch;
    // The batch holds every event of the draft, which is how the flow can tell that the earlier
    // commit was stored. The ids differ in case only and must still match.
    for (const DraftEvent& e : flow->draft()->events) {
        EventDTO saved;
        saved.id = e.id.toUpper(); // the service keeps ids in its own case
        batch.events.append(saved);
    }
    s->batches.push_back([batch] { return batch; });
    std::optional<ReceiptSaveOutcome> outcome;
    QObject::connect(
        flow.get(), &ReceiptScanFlow::saved, flow.get(), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    QSignalSpy dismissed(flow.get(), &ReceiptScanFlow::dismissRequested);
    const QString scanID = flow->draft()->scanId;
    test::awaitVoid(flow->save());
    // The refusal is not shown, because the events turned out to be saved already.
    EXPECT_FALSE(flow->alert());
    EXPECT_EQ(s->log.filter("batch").size(), 1); // read once, not again for the placing step
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ReceiptSaveOutcome::Kind::Saved);
    EXPECT_EQ(outcome->events.size(), batch.events.size());
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(ReceiptScanFlow, ACommitRefusedAsNotOpenStaysUnsavedWithoutItsEventsOnTheService)
{
    // No batch, or a batch of other events: the refusal stands.
    for (const bool otherEvents : { false, true }) {
        auto s = service();
        auto flow = scanFlow(s);
        sendOk(*flow, *s);
        flow->reviewEvents();
        s->commitAnswer = Fake::failing<ReceiptScanCommitResultDTO>(
            APIError(409, QString("scan_not_open"), "This scan is not an unsaved scan of yours."));
        if (otherEvents) {
            ReceiptScanBatchDTO batch;
            // A single event whose id is not in the draft: a batch that reads back without the
            // draft's events does not prove that they were saved.
            batch.events = { EventDTO {} };
            batch.events[0].id = "someone-elses";
            s->batches.push_back([batch] { return batch; });
        }
        test::awaitVoid(flow->save());
        // The alert carries the message of the refused commit, whether the batch was missing or
        // held other events.
        ASSERT_TRUE(flow->alert()) << otherEvents;
        EXPECT_EQ(flow->alert()->title, "Couldn't save the events");
        EXPECT_EQ(flow->alert()->message, "This scan is not an unsaved scan of yours.");
        EXPECT_EQ(flow->step().kind, Kind::Review);
    }
}

TEST(ReceiptScanFlow, CloseDiscardsInTheBackgroundEvenOffline)
{
    auto s = service();
    // Makes the discard fail. Closing does not wait for it or depend on it, so the sheet goes at
    // once.
    s->discardFails = true;
    auto flow = scanFlow(s);
    sendOk(*flow, *s);
    QSignalSpy dismissed(flow.get(), &ReceiptScanFlow::dismissRequested);
    flow->close();
    EXPECT_EQ(dismissed.count(), 1);
    // The discard names the scan id of the attempt, so the service is told which reading to drop.
    EXPECT_EQ(s->log.last(), "discard " + flow->attempt().scanID);
}

TEST(ReceiptScanFlow, NothingCanCloseTheSheetWhileSendingOrSaving)
{
    auto s = service();
    auto flow = scanFlow(s);
    EXPECT_TRUE(flow->canDismiss());
    // Starts as true, so the check below fails if the function queued next was not run.
    bool during = true;
    flow->addPhotos(files({ "1.jpg" }));
    // The fake runs this function in the middle of send(), which makes it the place to look at the
    // flow and act on it while it is sending.
    s->scans.push_back([&] {
        during = flow->canDismiss();
        // Photos do not change under a sending.
        flow->addPhotos(files({ "2.jpg" }));
        flow->remove(flow->attempt().segments.first().id);
        return ReceiptScanResultDTO::fromJson(parseJson(kOk));
    });
    test::awaitVoid(flow->send());
    EXPECT_FALSE(during);
    EXPECT_EQ(flow->attempt().segments.size(), 1);
    EXPECT_TRUE(flow->attempt().answered);
    // The hold ends with the sending, so the summary can be closed again.
    EXPECT_TRUE(flow->canDismiss());
}

TEST(ReceiptScanFlow, LanguageChangeSplitsAtTheLink)
{
    const auto pieces = ReceiptScanFlow::languageChange();
    // The space at the end belongs to the first piece, because the link is placed between the two
    // without any of its own.
    EXPECT_EQ(pieces.before, "Prefer another language? Change it in ");
    EXPECT_EQ(pieces.after, ".");
}

namespace {

// The events differ in what the merge tests need: e1 has a quantity of 2 and a discount of 5, e2 a
// quantity of 1 and no discount, and e3 neither.
ReceiptScanBatchDTO savedBatch()
{
    return ReceiptScanBatchDTO::fromJson(parseJson(R"({"scanId":"s9","groupId":"g1","currencyCode":"EUR",
        "receiptAmounts":{"e1":-1,"e2":-2,"e3":-3},
        "events":[
          {"id":"e1","userId":"u1","transactionAccountId":"a1","forDate":"2025-03-02","subject":"Milk","amount":-1,
           "tags":["t1"],"measures":{"quantity":2,"weightGrams":null,"volumeMl":null},"discountPercent":5,
           "receiptScanId":"s9"},
          {"id":"e2","userId":"u1","transactionAccountId":"a1","forDate":"2025-03-02","subject":"Bread","amount":-2,
           "tags":["t1"],"measures":{"quantity":1,"weightGrams":null,"volumeMl":null},"receiptScanId":"s9"},
          {"id":"e3","userId":"u1","transactionAccountId":"a1","forDate":"2025-03-02","subject":"Jam","amount":-3,
           "tags":["t1"],"receiptScanId":"s9"}]})"));
}

// Returns a flow that has loaded savedBatch() and stands on the review. The batch has to be queued
// before loadBatch(), and that load is the first entry in the service's log.
std::unique_ptr<ReceiptScanFlow> batchFlow(const std::shared_ptr<Fake>& s)
{
    auto flow = std::make_unique<ReceiptScanFlow>(ReceiptScanMode::batch("s9", "g1"), s);
    s->batches.push_back([] { return savedBatch(); });
    test::awaitVoid(flow->loadBatch());
    return flow;
}

} // namespace

TEST(ReceiptScanBatchFlow, LoadsIntoTheReviewAndTracksChanges)
{
    auto s = service();
    auto flow = batchFlow(s);
    EXPECT_EQ(flow->step().kind, Kind::Review);
    EXPECT_FALSE(flow->batchLoading());
    ASSERT_TRUE(flow->draft());
    EXPECT_EQ(flow->draft()->events.size(), 3);
    EXPECT_FALSE(flow->savedBaseline()->isEmpty());
    EXPECT_FALSE(flow->batchChanged());
    // Changes are found by comparing the draft with the saved baseline, not by noting that an edit
    // took place. Putting "Milk" back therefore makes the batch unchanged again.
    flow->editDraft([](ReceiptDraft& d) { d.setEventSubject("e1", "Oat milk"); });
    EXPECT_TRUE(flow->batchChanged());
    flow->editDraft([](ReceiptDraft& d) { d.setEventSubject("e1", "Milk"); });
    EXPECT_FALSE(flow->batchChanged());
    // A saved receipt has no summary to return to, so the call leaves the flow on the review.
    flow->backToSummary();
    EXPECT_EQ(flow->step().kind, Kind::Review);
}

TEST(ReceiptScanBatchFlow, AFailedLoadShowsAnAlertThatClosesTheSheet)
{
    auto s = service();
    ReceiptScanFlow flow(ReceiptScanMode::batch("s9", "g1"), s);
    s->batches.push_back(Fake::failing<ReceiptScanBatchDTO>(APIError(404, QString("not_found"), "No such scan.")));
    test::awaitVoid(flow.loadBatch());
    EXPECT_FALSE(flow.draft());
    EXPECT_FALSE(flow.batchLoading());
    EXPECT_EQ(flow.alert()->kind, ReceiptScanAlert::Kind::BatchLoadFailed);
    EXPECT_EQ(flow.alert()->message, "No such scan.");
    EXPECT_FALSE(flow.batchChanged());
    QSignalSpy dismissed(&flow, &ReceiptScanFlow::dismissRequested);
    // Without a draft there is nothing to review, so dismissing this alert closes the sheet.
    flow.dismissAlert();
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(ReceiptScanBatchFlow, DeletionsAreConfirmedThenSavedAndMerged)
{
    auto s = service();
    auto flow = batchFlow(s);
    // Removes e3 before e2, an order that the request is expected to keep. With both gone, e1 is
    // the event at index 0.
    flow->editDraft([](ReceiptDraft& d) {
        d.removeEvent("e3");
        d.removeEvent("e2");
        d.setEventSubject("e1", "Oat milk");
        d.events[0].measures = MeasuresDraft {};
        d.events[0].discountPercent.reset();
    });
    EXPECT_EQ(flow->deletionsTitle(), "Delete 2 events?");
    EXPECT_EQ(
        flow->deletionsBody(), "The 2 events you removed from this receipt will be deleted. This can't be undone.");
    // With events to delete, save() stops to ask and sends nothing yet.
    test::awaitVoid(flow->save());
    EXPECT_TRUE(flow->confirmingDeletions());
    EXPECT_TRUE(s->log.filter("update").isEmpty());
    // Cancelling withdraws the question only. The removals stay in the draft and are sent by the
    // confirmed save below.
    flow->cancelDeletions();
    EXPECT_FALSE(flow->confirmingDeletions());
    EXPECT_EQ(flow->step().kind, Kind::Review);

    s->updateAnswer = [] {
        ReceiptScanBatchUpdateResultDTO r;
        // The id "unknown" matches no event of the batch, so it is left out of the outcome and a
        // single updated event remains.
        r.updatedEventIds = { "e1", "unknown" };
        r.deletedEventIds = { "e2", "e3" };
        return r;
    };
    std::optional<ReceiptSaveOutcome> outcome;
    QObject::connect(
        flow.get(), &ReceiptScanFlow::saved, flow.get(), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    // Passing true says that the deletions are confirmed, so the request goes out without another
    // question.
    test::awaitVoid(flow->saveBatch(true));
    EXPECT_EQ(s->log.filter("update"), QStringList({ "update s9" }));
    EXPECT_EQ(s->updatedRequest->deletedEventIds, QStringList({ "e3", "e2" }));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ReceiptSaveOutcome::Kind::Batch);
    // The order is now e2, e3, as in the service's answer, and not e3, e2 as in the request.
    EXPECT_EQ(outcome->deleted, QStringList({ "e2", "e3" }));
    ASSERT_EQ(outcome->updated.size(), 1);
    const EventDTO& e1 = outcome->updated[0];
    EXPECT_EQ(e1.subject, "Oat milk");
    EXPECT_FALSE(e1.measures); // cleared
    EXPECT_EQ(e1.discountPercent, 5); // none sent: kept
    EXPECT_EQ(e1.receiptScanId, "s9");
    // The answer names no tags, so there is nothing new to load the context for.
    EXPECT_TRUE(s->log.filter("context").isEmpty());
}

TEST(ReceiptScanBatchFlow, SaveWithoutDeletionsSendsAtOnceAndKeepsUntouchedMeasures)
{
    auto s = service();
    auto flow = batchFlow(s);
    flow->editDraft([](ReceiptDraft& d) { d.setEventSubject("e2", "Rye bread"); });
    s->updateAnswer = [] {
        ReceiptScanBatchUpdateResultDTO r;
        r.updatedEventIds = { "e1", "e2", "e3" };
        // A tag id in the answer is what makes the flow reload the context after the update.
        r.tagIds = { "new" };
        return r;
    };
    std::optional<ReceiptSaveOutcome> outcome;
    QObject::connect(
        flow.get(), &ReceiptScanFlow::saved, flow.get(), [&](const ReceiptSaveOutcome& o) { outcome = o; });
    test::awaitVoid(flow->save());
    EXPECT_FALSE(flow->confirmingDeletions());
    // mid(1) skips the batch load that batchFlow() logged. No events were removed, so save() sends
    // the update without asking.
    EXPECT_EQ(s->log.mid(1), QStringList({ "update s9", "context" }));
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->updated.size(), 3);
    // The updated events come in the order e1, e2, e3, so index 1 is the event that was renamed.
    EXPECT_EQ(outcome->updated[1].subject, "Rye bread");
    EXPECT_EQ(outcome->updated[1].measures->quantity, 1); // no measures sent: kept
}

TEST(ReceiptScanBatchFlow, ARefusedSaveReturnsToTheReviewAndAsksAgain)
{
    auto s = service();
    auto flow = batchFlow(s);
    flow->editDraft([](ReceiptDraft& d) { d.removeEvent("e3"); });
    s->updateAnswer = Fake::failing<ReceiptScanBatchUpdateResultDTO>(APIError(403, QString("forbidden"), "Not yours."));
    test::awaitVoid(flow->saveBatch(true));
    EXPECT_EQ(flow->alert()->message, "Not yours.");
    EXPECT_EQ(flow->step().kind, Kind::Review);
    // The refused save leaves the removal in the draft, so the user can try again without
    // repeating it.
    EXPECT_EQ(flow->draft()->deletedEventIds, QStringList({ "e3" }));
    flow->dismissAlert();
    test::awaitVoid(flow->save());
    // The earlier confirmation held for the refused save only, so the next save asks once more
    // before it deletes anything.
    EXPECT_TRUE(flow->confirmingDeletions());
}
