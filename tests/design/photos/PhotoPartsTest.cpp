/*
 * Exercises the disclaimer gate in front of adding photos, the replaceable file picker and the
 * thumbnail of a staged or stored photo. The thumbnails take their images from an in-memory table
 * behind a short coroutine delay, so arrival, failure and the waiting state in between can be
 * observed without a network. Settings and the installed ask and pick functions outlive a single
 * test, so the disclaimer tests clear the settings first, and a test that installs a function
 * replaces it with an empty one at its end.
 */
#include "core/attachments/AttachmentImages.h"
#include "design/records/PhotoDisclaimer.h"
#include "design/records/PhotoPicker.h"
#include "design/records/StagedThumb.h"
#include "support/BusySpinnerCheck.h"
#include "support/ImageBytes.h"
#include "support/WaitLimit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace pennafor;

namespace {

QByteArray png(int width, int height, Qt::GlobalColor color)
{
    return pennafor::testing::filledImage(width, height, color);
}

// Serves downloads from `files`; a path missing there throws, which is how a test gets a failed
// load. The loader captures `this`, so an instance must stay at its address while `images` is in
// use. `files` is declared first and therefore outlives `images` on destruction.
struct Downloads {
    QHash<QString, QByteArray> files;
    AttachmentImages images { [this](QString path) -> QCoro::Task<QByteArray> {
        // Suspending here hands control back to the caller, so a test can look at the placeholder
        // before any bytes arrive.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!files.contains(path))
            throw std::runtime_error("404");
        co_return files.value(path);
    } };
};

// The message box opens window-modal without a nested loop; answer it once it shows.
QMessageBox* openDisclaimer()
{
    // Requiring visibility matters when a test asks twice: a box that was answered but still
    // exists as a hidden widget must not be taken for the new one.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->objectName() == "photoDisclaimer" && box->isVisible())
            return box;
    }
    return nullptr;
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    // The comparison is on the exact label, and null means that no button carries it.
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

TEST(PhotoDisclaimer, CancelStoresNothingAndTheNextRequestAsksAgain)
{
    // An acknowledgement left in the settings by another test would let the request through
    // without a box.
    QSettings().clear();
    QWidget window;
    window.show();
    int proceeded = 0;
    PhotoDisclaimer::request(&window, [&] { ++proceeded; });
    QMessageBox* box = openDisclaimer();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Photos attach to this event for everyone in the group.");
    EXPECT_EQ(box->informativeText(),
        "Images are stored encrypted and visible to all group members. Faces, documents and card numbers are yours "
        "to blur before adding.");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // The window reads by the disclaimer's title.
    EXPECT_EQ(box->windowTitle(), "Photos attach to this event for everyone in the group.");
    buttonNamed(box, "Cancel")->click();
    // No event loop runs between the click and these checks, so the answer has to be handled
    // within the click itself.
    EXPECT_EQ(proceeded, 0);
    EXPECT_FALSE(PhotoDisclaimer::isAcknowledged());
    // Checks that the key is absent altogether: a stored `false` would also read as not
    // acknowledged, but would not be "nothing stored".
    EXPECT_FALSE(QSettings().contains(PhotoDisclaimer::ackKey));

    PhotoDisclaimer::request(&window, [&] { ++proceeded; });
    box = openDisclaimer();
    ASSERT_TRUE(box);
    buttonNamed(box, "I understand")->click();
    EXPECT_EQ(proceeded, 1);
    EXPECT_TRUE(QSettings().value(PhotoDisclaimer::ackKey).toBool());
}

TEST(PhotoDisclaimer, OnceAcknowledgedItNeverAsksAgain)
{
    QSettings().clear();
    PhotoDisclaimer::setAcknowledged(true);
    int asked = 0;
    // The installed function counts and gives no answer, so a request that did ask would raise
    // `asked` and also leave `proceeded` short of 2.
    PhotoDisclaimer::setAsk([&](QWidget*, std::function<void(bool)>) { ++asked; });
    int proceeded = 0;
    PhotoDisclaimer::request(nullptr, [&] { ++proceeded; });
    PhotoDisclaimer::request(nullptr, [&] { ++proceeded; });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(proceeded, 2);
    // The counting lambda refers to the local `asked`, so it must be uninstalled before this
    // function returns.
    PhotoDisclaimer::setAsk({});
}

TEST(PhotoPicker, TheFilterNamesTheImageTypesIncludingHeic)
{
    const QString filter = PhotoPicker::nameFilter();
    EXPECT_TRUE(filter.startsWith("Images ("));
    for (const char* pattern : { "*.jpg", "*.jpeg", "*.png", "*.heic", "*.heif" })
        EXPECT_TRUE(filter.contains(QString::fromLatin1(pattern))) << pattern;
}

TEST(PhotoPicker, AnInstalledPickAnswersInsteadOfTheDialog)
{
    // Answers synchronously, which is why `picked` can be compared directly after the call.
    PhotoPicker::setPick([](QWidget*, PhotoPicker::Answer answer) { answer(QStringLiteral("/tmp/x.jpg")); });
    std::optional<QString> picked;
    PhotoPicker::pick(nullptr, [&](std::optional<QString> path) { picked = path; });
    EXPECT_EQ(picked, QStringLiteral("/tmp/x.jpg"));
    PhotoPicker::setPick({});
}

TEST(StagedThumb, AStagedImageShowsAtOnceAndTheRemoveButtonOnlyWhileHovering)
{
    Downloads d;
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::green);
    int removed = 0;
    // With an image given and no attachment there is nothing to fetch, so the picture is expected
    // without any waiting.
    StagedThumb thumb(
        image, std::nullopt, [&] { ++removed; }, nullptr, &d.images);
    thumb.show();
    EXPECT_EQ(thumb.shownImage().size(), QSize(80, 40));
    EXPECT_EQ(StagedThumb::square().size(), QSize(44, 44));
    EXPECT_FALSE(thumb.removeButton()->isVisible());
    thumb.setHovering(true);
    EXPECT_TRUE(thumb.removeButton()->isVisible());
    // The button reaches past the square's top-trailing corner.
    EXPECT_EQ(thumb.removeButton()->geometry().right(), thumb.width() - 1);
    // Y grows downwards, so a smaller top means that the button starts above the square.
    EXPECT_LT(thumb.removeButton()->geometry().top(), StagedThumb::square().top());
    thumb.removeButton()->click();
    EXPECT_EQ(removed, 1);
    thumb.setHovering(false);
    EXPECT_FALSE(thumb.removeButton()->isVisible());
}

TEST(StagedThumb, TheKeyboardReachesAPhotoByNameShowsItsRemoveButtonAndDeletePressesIt)
{
    Downloads d;
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::green);
    QWidget window;
    window.resize(200, 120);
    auto* field = new QLineEdit(&window); // the window's first control, which takes the keyboard first
    int removed = 0;
    auto* thumb = new StagedThumb(
        image, std::nullopt, [&] { ++removed; }, &window, &d.images);
    thumb->move(100, 50);
    thumb->setPlace(2, 3);
    // A window shortcut on Delete (the events table's, elsewhere) leaves the photo's Delete alone.
    int shortcut = 0;
    // Qt offers a key press to shortcuts unless the focused widget claims it first. The count
    // stays at 0 only if the photo claims Delete.
    auto* deleteEvents = new QAction(&window);
    deleteEvents->setShortcut(QKeySequence(Qt::Key_Delete));
    window.addAction(deleteEvents);
    QObject::connect(deleteEvents, &QAction::triggered, [&] { ++shortcut; });
    window.show();
    window.activateWindow();
    // Keyboard focus takes effect only in the active window, so the Tab step below depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWaitLimitMs));
    field->setFocus(Qt::OtherFocusReason);
    // A real pointer resting over the new window could count as hovering and show the button,
    // which would hide whether focus alone does it.
    thumb->setHovering(false); // wherever the pointer is

    EXPECT_EQ(thumb->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(thumb->accessibleName(), QStringLiteral("Photo 2 of 3"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(thumb)->role(), QAccessible::Graphic);
    EXPECT_FALSE(thumb->removeButton()->isVisible());
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(thumb->hasFocus());
    EXPECT_TRUE(thumb->removeButton()->isVisible()) << "with the keyboard on the photo";
    EXPECT_EQ(thumb->removeButton()->focusPolicy(), Qt::NoFocus) << "no stop of its own";
    // Backspace is the near miss: it must leave the photo in place, so that the count of 1 below
    // belongs to Delete alone.
    QTest::keyClick(thumb, Qt::Key_Backspace);
    EXPECT_EQ(removed, 0);
    QTest::keyClick(thumb, Qt::Key_Delete);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(shortcut, 0);
    // The keyboard gone, the button goes, unless the pointer is over the photo.
    field->setFocus(Qt::BacktabFocusReason);
    EXPECT_FALSE(thumb->removeButton()->isVisible());
    thumb->setHovering(true);
    EXPECT_TRUE(thumb->removeButton()->isVisible());
}

TEST(StagedThumb, AStoredPhotoLoadsWhenShownAndAFailureKeepsThePlaceholder)
{
    Downloads d;
    // Only the first path gets bytes; `/p/broken` is left out, so its download throws.
    d.files.insert("/p/ok", png(60, 60, Qt::blue));
    StagedThumb ok(
        std::nullopt, AttachmentDTO { "ok", "/p/ok" }, [] {}, nullptr, &d.images);
    StagedThumb broken(
        std::nullopt, AttachmentDTO { "broken", "/p/broken" }, [] {}, nullptr, &d.images);
    // Both thumbnails report the end of loading through the same signal, whether it succeeded or
    // not, so the wait below is for a count of 2. The connections are made before `show()`, which
    // starts the loads.
    int ended = 0;
    QObject::connect(&ok, &StagedThumb::loadFinished, [&] { ++ended; });
    QObject::connect(&broken, &StagedThumb::loadFinished, [&] { ++ended; });
    EXPECT_TRUE(ok.shownImage().isNull());
    // From here to the wait no event loop runs, so the 5 ms delay cannot elapse and the checks in
    // between see the loading state.
    ok.show();
    broken.show();
    EXPECT_TRUE(ok.shownImage().isNull()); // the placeholder until it arrives
    EXPECT_TRUE(pennafor::testing::isBusySpinner(ok.spinner()));
    EXPECT_TRUE(ok.spinner()->isSpinning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 2; }, test::kWaitLimitMs));
    EXPECT_EQ(ok.shownImage().size(), QSize(60, 60));
    EXPECT_FALSE(ok.spinner()->isVisible());
    EXPECT_FALSE(ok.spinner()->isSpinning());
    EXPECT_TRUE(broken.shownImage().isNull());
    // The placeholder keeps its spinner, centred in the square, for good; hidden, it stands still.
    EXPECT_TRUE(broken.spinner()->isSpinning());
    EXPECT_EQ(broken.spinner()->geometry().center(), StagedThumb::square().center());
    // Hiding has to stop the animation even though this load failed and no image will replace the
    // spinner.
    broken.hide();
    EXPECT_FALSE(broken.spinner()->isSpinning());
    EXPECT_FALSE(broken.grab().isNull()); // paints the placeholder without fault
}
