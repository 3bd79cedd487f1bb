/*
 * Runs EventAttachmentChanges against a real EventsStore that is filled from a fake server, with
 * uploads and removals held open until the test answers them. A change starts from an event passed
 * in, but its result is applied to the event as the store has it when the reply arrives. That is
 * what keeps overlapping changes together and stops a deleted event from coming back. Running
 * uploads and errors are tracked by event id.
 */
#include "core/events/EventAttachmentChanges.h"

#include "core/api/APIError.h"
#include "core/events/EventsStore.h"
#include "support/AwaitTask.h"
#include "support/FakeEventsServer.h"
#include "support/PendingReplies.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::FakeEventsServer;
using pennafor::testing::makeEvent;
using pennafor::testing::PendingReplies;

namespace {

AttachmentDTO photo(const QString& id)
{
    return { id, "/attachments/" + id };
}

// Member order matters: attachments holds a raw pointer to store and callbacks that use uploads
// and removals, so it is declared last and destroyed first. The callbacks capture this, so the
// fixture must not be moved.
struct AttachmentFixture {
    FakeEventsServer server;
    std::unique_ptr<EventsStore> store;
    PendingReplies<AttachmentDTO> uploads;
    PendingReplies<bool> removals;
    QStringList refusedRemovals;
    int prepared = 0;
    std::unique_ptr<EventAttachmentChanges> attachments;

    AttachmentFixture()
    {
        EventDTO a = makeEvent("a", "2025-03-30");
        EventDTO b = makeEvent("b", "2025-03-30");
        EventDTO three = makeEvent("three", "2025-03-29");
        three.attachments = QList<AttachmentDTO> { photo("p1"), photo("p2"), photo("p3") };
        server.events = { a, b, three };
        store = std::make_unique<EventsStore>(server.source(), nullptr, 50);
        store->setToday([] { return QDate(2025, 3, 31); });
        // The events have to be in the store before a test starts, because the tests dereference
        // store->event() directly.
        test::awaitVoid(store->load(QStringLiteral("g-1")));
        attachments = std::make_unique<EventAttachmentChanges>(
            store.get(), [this](QString, QString eventID, QByteArray) { return uploads.fetch()(eventID); },
            [this](QString, QString, QString attachmentID) -> QCoro::Task<> {
                // Refusal is thrown before anything is queued in removals, so a refused removal
                // takes no index there and its task ends without an answer from the test.
                if (refusedRemovals.contains(attachmentID))
                    throw APIError::fromReply(403, R"({"error":"forbidden","message":"Not yours to remove"})");
                auto waiting = removals.fetch()(attachmentID);
                co_await waiting;
            },
            [this](const QString& path) -> std::optional<QByteArray> {
                ++prepared;
                // An empty result stands for a file that can't be turned into an image; any other
                // path gives the same few bytes.
                if (path.endsWith(QStringLiteral(".txt")))
                    return std::nullopt;
                return QByteArray("jpeg");
            });
    }
    // Ids in stored order. An event that is gone and one whose attachment list is absent both give
    // an empty list.
    QStringList photos(const QString& id) const
    {
        QStringList ids;
        const EventDTO* e = store->event(id);
        if (e && e->attachments)
            for (const auto& a : *e->attachments)
                ids << a.id;
        return ids;
    }
};

} // namespace

TEST(EventAttachmentChanges, UploadToAnAbsentListMakesAListOfOne)
{
    AttachmentFixture f;
    ASSERT_FALSE(f.store->event("a")->attachments);
    // The returned task is dropped, yet the upload goes on: QCoro tasks start at once and run on
    // without their handle. The test then finishes it through uploads.answer().
    f.attachments->upload(*f.store->event("a"), "/tmp/photo.jpg");
    EXPECT_TRUE(f.attachments->uploading("a"));
    f.uploads.answer(0, photo("new"));
    EXPECT_EQ(f.photos("a"), QStringList { "new" });
    EXPECT_FALSE(f.attachments->uploading("a"));
}

TEST(EventAttachmentChanges, UploadStateBelongsToItsEvent)
{
    AttachmentFixture f;
    f.attachments->upload(*f.store->event("a"), "/tmp/photo.jpg");
    EXPECT_TRUE(f.attachments->uploading("a"));
    EXPECT_FALSE(f.attachments->uploading("b"));
    f.uploads.fail(0);
    EXPECT_TRUE(f.attachments->error("a"));
    EXPECT_FALSE(f.attachments->error("b"));
    EXPECT_TRUE(f.photos("a").isEmpty());
}

TEST(EventAttachmentChanges, TwoUploadsAreCountedAndBothKept)
{
    AttachmentFixture f;
    f.attachments->upload(*f.store->event("a"), "/tmp/one.jpg");
    f.attachments->upload(*f.store->event("a"), "/tmp/two.jpg");
    f.uploads.answer(0, photo("one"));
    // One of two uploads is still open, so a plain flag cleared by the first reply would be wrong
    // here; the state has to be counted.
    EXPECT_TRUE(f.attachments->uploading("a"));
    f.uploads.answer(1, photo("two"));
    EXPECT_FALSE(f.attachments->uploading("a"));
    EXPECT_EQ(f.photos("a"), (QStringList { "one", "two" }));
}

TEST(EventAttachmentChanges, OverlappingUploadAndRemovalKeepBothChanges)
{
    AttachmentFixture f;
    // Both changes start from this copy with p1, p2 and p3. The upload makes the stored list p1 to
    // p4, and the removal then takes p1 from that list. Writing back the copy less p1 would lose
    // p4.
    const EventDTO before = *f.store->event("three");
    f.attachments->upload(before, "/tmp/four.jpg");
    f.attachments->remove(before, photo("p1"));
    f.uploads.answer(0, photo("p4"));
    f.removals.answer(0, true);
    EXPECT_EQ(f.photos("three"), (QStringList { "p2", "p3", "p4" }));
}

TEST(EventAttachmentChanges, RemovingTheMiddleKeepsTheOrder)
{
    AttachmentFixture f;
    f.attachments->remove(*f.store->event("three"), photo("p2"));
    f.removals.answer(0, true);
    EXPECT_EQ(f.photos("three"), (QStringList { "p1", "p3" }));
}

TEST(EventAttachmentChanges, RefusedRemovalShowsTheMessageAndKeepsTheRow)
{
    AttachmentFixture f;
    f.refusedRemovals << "p2";
    // The refusal needs no answer from the test, so the task can be awaited to its end here.
    test::awaitVoid(f.attachments->remove(*f.store->event("three"), photo("p2")));
    EXPECT_EQ(f.attachments->error("three"), "Not yours to remove");
    // The photo is taken out only after the server agrees, so a refusal leaves the list and its
    // order as they were.
    EXPECT_EQ(f.photos("three"), (QStringList { "p1", "p2", "p3" }));
    // A later successful removal leaves the error in place.
    f.attachments->remove(*f.store->event("three"), photo("p1"));
    f.removals.answer(0, true);
    EXPECT_EQ(f.attachments->error("three"), "Not yours to remove");
}

TEST(EventAttachmentChanges, TextFileIsRefusedWithoutARequest)
{
    AttachmentFixture f;
    test::awaitVoid(f.attachments->upload(*f.store->event("a"), "/tmp/notes.txt"));
    EXPECT_EQ(f.attachments->error("a"), "That file couldn't be read as an image.");
    // Preparing the file comes before sending, so a failure there leaves no request behind, and
    // the uploading state has ended too.
    EXPECT_EQ(f.uploads.count(), 0u);
    EXPECT_FALSE(f.attachments->uploading("a"));
}

TEST(EventAttachmentChanges, EventGoneFromTheStoreIsNotUpserted)
{
    AttachmentFixture f;
    const qint64 before = f.store->totalCount();
    // A copy is needed, as the pointer from event() must not be used once the event has been
    // removed.
    const EventDTO a = *f.store->event("a");
    f.attachments->upload(a, "/tmp/photo.jpg");
    f.store->remove({ "a" });
    const qint64 afterRemove = f.store->totalCount();
    f.uploads.answer(0, photo("late"));
    EXPECT_EQ(f.store->event("a"), nullptr);
    // The late reply finds no event with this id, and neither the event nor the total may come
    // back.
    EXPECT_EQ(f.store->totalCount(), afterRemove);
    EXPECT_LT(afterRemove, before);
}
