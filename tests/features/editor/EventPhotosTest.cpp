/*
 * Drives the event editor's photo handling and its loading spinners without a real server or real
 * dialogs. Replies come from routes scripted on a signed-in service, while the disclaimer and the
 * file picker are swapped for callbacks that answer at once. Most tests build a view or a bare
 * model around a target (create, edit or duplicate), act on it, and then compare the model's
 * counts with the thumbnails and the add button. Kept attachments and newly picked images share
 * one limit of three, which several tests approach from different mixes. The acknowledgement of
 * the disclaimer is stored outside the view, so tests depend on its state when they start.
 */
#include "core/attachments/AttachmentImages.h"
#include "design/kit/TokenLabel.h"
#include "design/records/PhotoDisclaimer.h"
#include "design/records/PhotoPicker.h"
#include "design/records/StagedThumb.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/EventPhotosRow.h"
#include "features/EventEditor/TagCombinationsBanner.h"
#include "support/BusySpinnerCheck.h"
#include "support/SignedInService.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::json;
using pennafor::testing::SignedInService;
using pennafor::testing::SpinnerCheck;

namespace {

/// A reply that never comes: the request stays in flight.
CannedReply stalled()
{
    // The status is already a success, but zero body bytes are sent before the stall, so code
    // waiting for the body stays in its loading state for as long as a test needs.
    CannedReply reply = json(200, "[]");
    reply.ending = CannedReply::Ending::StallMidBody;
    reply.sentBodyBytes = 0;
    return reply;
}

// Builds a saved event with photos numbered from 1: a count of 2 gives ids p1 and p2 at /x/p1 and
// /x/p2. Tests rely on these ids, and the routes they script or count must match these paths.
EventDTO withPhotos(int count)
{
    EventDTO e;
    e.id = "e1";
    e.userId = "u1";
    e.groupId = "g1";
    e.transactionAccountId = "a1";
    e.forDate = "2026-03-04";
    e.subject = "Coffee";
    e.amount = -3;
    e.tags = { "t1" };
    QList<AttachmentDTO> photos;
    for (int i = 1; i <= count; ++i)
        photos.append({ QStringLiteral("p%1").arg(i), QStringLiteral("/x/p%1").arg(i) });
    e.attachments = photos;
    return e;
}

// The directory and its files are deleted with this object, so the returned paths are usable only
// while it lives.
struct Files {
    QTemporaryDir dir;
    QString photo(const QString& name, Qt::GlobalColor color = Qt::red)
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        // The format is passed explicitly, so the content is JPEG whatever extension the name has.
        image.save(path, "JPG");
        return path;
    }
    QString text(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("just some words, no picture");
        return path;
    }
};

// Scripts the disclaimer and the picker for one test.
struct Scripted {
    // Counts how often the disclaimer was shown, which tells a repeated question from a remembered
    // answer.
    int asked = 0;
    // Read when the question is asked, not when the callback is installed, so a test can change
    // its answer between clicks.
    bool understand = true;
    QStringList picks; // answered in order; an empty entry is a cancel
    Scripted()
    {
        // Both callbacks capture this, so the object must stay in place and outlive any click that
        // could reach them. They answer before returning, which lets tests check the result
        // straight after a click.
        PhotoDisclaimer::setAsk([this](QWidget*, std::function<void(bool)> answer) {
            ++asked;
            answer(understand);
        });
        PhotoPicker::setPick([this](QWidget*, PhotoPicker::Answer answer) {
            // A list that has run out counts as a cancel too, so an unexpected extra pick adds no
            // photo.
            const QString next = picks.isEmpty() ? QString() : picks.takeFirst();
            answer(next.isEmpty() ? std::nullopt : std::optional<QString>(next));
        });
    }
    ~Scripted()
    {
        // The hooks are static and would otherwise keep callbacks pointing at a destroyed object
        // into the next test.
        PhotoDisclaimer::setAsk({});
        PhotoPicker::setPick({});
    }
};

} // namespace

TEST(EventEditor, ProgressIndicatorsAreSmallSpinners)
{
    // Each entry pairs a label with a function that brings the editor into one state and passes
    // the spinner to the check while the local view still exists.
    pennafor::testing::expectSpinners({
        { "tag combinations: \"Loading combinations…\"",
            [](const SpinnerCheck& check) {
                SignedInService s;
                s.routes.insert("PUT /users/u1/preferences", json(204, ""));
                // Tag flavours are switched on in the preferences before the view is built; the
                // PUT route above answers this save.
                s.session->savePreferences([](UserPreferencesDTO& p) { p.tagFlavoursEnabled = true; });
                s.routes.insert("GET /groups/g1/subjectSuggestions",
                    json(200, R"([{"subject":"Coffee","tagIds":["t1"],"transactionAccountId":"a1"}])"));
                s.routes.insert("GET /groups/g1/tagFlavours", stalled());
                EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
                view.show();
                // Suggestions arrive asynchronously. The subject is set only once the one for
                // "Coffee" is there to match it.
                ASSERT_TRUE(test::waitUntil([&] { return view.model().suggestions().size() == 1; }));
                view.model().setSubject("Coffee");
                view.tagBanner()->flavoursButton()->click();
                ASSERT_TRUE(view.model().flavoursLoading());
                EXPECT_TRUE(view.tagBanner()->statusLabel()->isVisible());
                check(view.tagBanner()->loadingSpinner());
            } },
        { "a stored photo: loading",
            [](const SpinnerCheck& check) {
                SignedInService s;
                // The image store is shared beyond this view, so it is emptied to keep a p1 left
                // by an earlier case from replacing the request.
                AttachmentImages::shared().clear();
                s.routes.insert("GET /x/p1", stalled());
                EventEditorView view(*s.session, EventEditorTarget::edit(withPhotos(1)), [](const EventDTO&) {});
                view.show();
                // Once the request is counted it can't complete, so the spinner is examined in the
                // middle of loading.
                ASSERT_TRUE(test::waitUntil([&] { return s.count("GET /x/p1") == 1; }));
                check(view.photosRow()->thumbs().value(0)->spinner());
            } },
        { "a stored photo: failed to load",
            [](const SpinnerCheck& check) {
                SignedInService s; // answers 404 for the photo
                AttachmentImages::shared().clear();
                EventEditorView view(*s.session, EventEditorTarget::edit(withPhotos(1)), [](const EventDTO&) {});
                view.show();
                // value(0) yields null for an empty list, which the assertion below catches. The
                // signal is connected before the event loop runs again, so the end of loading
                // isn't missed.
                StagedThumb* thumb = view.photosRow()->thumbs().value(0);
                ASSERT_NE(thumb, nullptr);
                bool ended = false;
                QObject::connect(thumb, &StagedThumb::loadFinished, thumb, [&] { ended = true; });
                ASSERT_TRUE(test::waitUntil([&] { return ended; }));
                // A null image shows that loading ended in failure; the spinner is checked in that
                // state.
                EXPECT_TRUE(thumb->shownImage().isNull());
                check(thumb->spinner());
            } },
    });
}

TEST(EventPhotos, ThreePhotosHideTheAddButtonAndRemovingOneBringsItBack)
{
    SignedInService s;
    EventEditorView view(*s.session, EventEditorTarget::edit(withPhotos(3)), [](const EventDTO&) {});
    view.show();
    EventPhotosRow* row = view.photosRow();
    EXPECT_EQ(view.model().attachmentCount(), 3);
    EXPECT_EQ(row->thumbs().size(), 3);
    EXPECT_FALSE(row->addButton()->isVisible());
    // Photos that came with the event don't count as edits; only the removal below does.
    EXPECT_FALSE(view.model().hasChanges());
    // Removing the middle photo shows that the others keep their order and that the removal is
    // recorded by id, not by position.
    row->thumbs().at(1)->removeButton()->click();
    EXPECT_EQ(view.model().attachmentCount(), 2);
    EXPECT_TRUE(row->addButton()->isVisible());
    EXPECT_EQ(row->addButton()->toolTip(), "Add a photo");
    ASSERT_EQ(row->thumbs().size(), 2);
    EXPECT_EQ(row->thumbs().at(0)->attachment()->id, "p1");
    EXPECT_EQ(row->thumbs().at(1)->attachment()->id, "p3");
    EXPECT_EQ(view.model().removedAttachmentIDs(), QSet<QString> { "p2" });
    EXPECT_TRUE(view.model().hasChanges());
}

// A refusal stores nothing, so the next click asks again and the count goes to 2. Accepting stores
// the acknowledgement and goes on to the picker within the same click, and the third click skips
// the question.
TEST(EventPhotos, TheDisclaimerComesFirstOnceAndAcceptingOpensThePicker)
{
    SignedInService s;
    Files files;
    Scripted script;
    script.understand = false;
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    view.photosRow()->addButton()->click();
    EXPECT_EQ(script.asked, 1);
    EXPECT_EQ(view.model().attachmentCount(), 0);
    EXPECT_FALSE(QSettings().contains(PhotoDisclaimer::ackKey));

    script.understand = true;
    script.picks = { files.photo("a.jpg") };
    view.photosRow()->addButton()->click();
    EXPECT_EQ(script.asked, 2);
    EXPECT_TRUE(PhotoDisclaimer::isAcknowledged());
    EXPECT_EQ(view.model().attachmentCount(), 1);

    script.picks = { files.photo("b.jpg") };
    view.photosRow()->addButton()->click();
    EXPECT_EQ(script.asked, 2); // never again
    EXPECT_EQ(view.model().attachmentCount(), 2);
}

TEST(EventPhotos, PreparedPhotosAreJpegsOfAtMost2000Pixels)
{
    SignedInService s;
    Files files;
    // The longer side is halved to fit 2000, and the shorter follows in proportion: 4000 by 1000
    // becomes 2000 by 500.
    QImage big(4000, 1000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    const QString path = files.dir.filePath("big.png");
    big.save(path);
    EventEditorModel model(*s.session, EventEditorTarget::create("g1", "a1"));
    // No view is involved here, so the test seeds the model itself before adding a file.
    model.seed();
    ASSERT_TRUE(model.addPhotoFile(path));
    const QImage staged = QImage::fromData(model.pendingImages().at(0), "JPG");
    EXPECT_EQ(staged.size(), QSize(2000, 500));
}

TEST(EventPhotos, AFileThatIsNoImageSetsTheMessageAndAddsNothing)
{
    SignedInService s;
    Files files;
    Scripted script;
    // With the acknowledgement already stored, the clicks below go straight to the picker.
    PhotoDisclaimer::setAcknowledged(true);
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    script.picks = { files.text("notes.txt") };
    view.photosRow()->addButton()->click();
    EXPECT_EQ(view.model().attachmentCount(), 0);
    EXPECT_EQ(view.model().error(), "That file couldn't be read as an image.");
    // A cancelled pick says nothing and changes nothing; a good pick keeps the earlier message.
    script.picks = { QString() };
    view.photosRow()->addButton()->click();
    EXPECT_EQ(view.model().attachmentCount(), 0);
    script.picks = { files.photo("ok.jpg") };
    view.photosRow()->addButton()->click();
    EXPECT_EQ(view.model().attachmentCount(), 1);
    EXPECT_EQ(view.model().error(), "That file couldn't be read as an image.");
}

TEST(EventPhotos, TwoKeptAndOnePickedReachTheLimitAndRemovingThePickedFreesAPlace)
{
    SignedInService s;
    Files files;
    Scripted script;
    PhotoDisclaimer::setAcknowledged(true);
    EventEditorView view(*s.session, EventEditorTarget::edit(withPhotos(2)), [](const EventDTO&) {});
    view.show();
    script.picks = { files.photo("a.jpg") };
    view.photosRow()->addButton()->click();
    EXPECT_EQ(view.model().attachmentCount(), 3);
    EXPECT_FALSE(view.photosRow()->addButton()->isVisible());
    // The model refuses the fourth photo itself, so the limit doesn't rest on the hidden button
    // alone.
    EXPECT_FALSE(view.model().addPhotoFile(files.photo("extra.jpg"))); // never past three
    ASSERT_EQ(view.photosRow()->thumbs().size(), 3);
    // A picked photo has no stored attachment behind it, which sets it apart from the two kept
    // ones that precede it.
    EXPECT_FALSE(view.photosRow()->thumbs().at(2)->attachment().has_value());
    view.photosRow()->thumbs().at(2)->removeButton()->click();
    EXPECT_EQ(view.model().attachmentCount(), 2);
    EXPECT_TRUE(view.photosRow()->addButton()->isVisible());
}

TEST(EventPhotos, RemovingTheFirstOfTwoStagedPhotosLeavesTheSecondFirst)
{
    SignedInService s;
    Files files;
    EventEditorModel model(*s.session, EventEditorTarget::create("g1", "a1"));
    model.seed();
    // Different colours give the two files different content, so the comparison at the end can
    // tell which one stayed.
    ASSERT_TRUE(model.addPhotoFile(files.photo("red.jpg", Qt::red)));
    ASSERT_TRUE(model.addPhotoFile(files.photo("green.jpg", Qt::green)));
    // Held by value, so it survives the removal, after which the former index 1 is index 0.
    const QByteArray second = model.pendingImages().at(1);
    model.removePendingImage(0);
    ASSERT_EQ(model.pendingImages().size(), 1);
    EXPECT_EQ(model.pendingImages().at(0), second);
}

// The source event has two photos, yet the copy begins at zero with the full limit available.
TEST(EventPhotos, ADuplicateStartsWithoutPhotos)
{
    SignedInService s;
    EventEditorView view(*s.session, EventEditorTarget::duplicate(withPhotos(2)), [](const EventDTO&) {});
    view.show();
    EXPECT_EQ(view.model().attachmentCount(), 0);
    EXPECT_TRUE(view.photosRow()->thumbs().isEmpty());
    EXPECT_TRUE(view.photosRow()->addButton()->isVisible());
}

// One kept photo plus two picked ones makes three, while the pending list holds just the two. The
// single question holds only if no acknowledgement is stored when the test starts.
TEST(EventPhotos, PickedPhotosAreStagedUpToTheLimitAfterOneDisclaimer)
{
    SignedInService s;
    Files files;
    Scripted script;
    EventEditorView view(*s.session, EventEditorTarget::edit(withPhotos(1)), [](const EventDTO&) {});
    view.show();
    EXPECT_FALSE(view.acceptDrops()); // photos come through the picker only
    script.picks = { files.photo("a.jpg"), files.photo("b.jpg") };
    view.photosRow()->addButton()->click();
    view.photosRow()->addButton()->click();
    EXPECT_EQ(script.asked, 1);
    EXPECT_EQ(view.model().attachmentCount(), 3);
    EXPECT_EQ(view.model().pendingImages().size(), 2);
    EXPECT_FALSE(view.photosRow()->addButton()->isVisible());
}
