#include "design/records/PhotoViewer.h"

#include "support/AwaitTask.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

namespace {

/// A receipt: white paper with a few printed lines, `width` × `height`.
QImage paper(int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter p(&photo);
    p.setPen(Qt::black);
    for (int line = 0; line * 36 + 40 < height; ++line)
        p.drawText(24, 40 + 36 * line, QStringLiteral("ITEM %1 ........ %2.50").arg(line + 1).arg(line + 2));
    return photo;
}

/// A window whose two buttons open photos, as the inspector's thumbnails do.
struct Openers {
    QWidget window;
    QPushButton* first = new QPushButton(QStringLiteral("First photo"), &window);
    QPushButton* second = new QPushButton(QStringLiteral("Second photo"), &window);

    Openers()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(second);
        window.resize(320, 200);
        window.show();
        activate();
    }
    /// The user comes back to the window.
    void activate()
    {
        window.activateWindow();
        EXPECT_TRUE(waitUntil([this] { return QApplication::activeWindow() == &window; }));
    }
    /// Opens `photo` from `opener`, which has the keyboard, as a click on it does.
    PhotoViewer* open(QPushButton* opener, const QImage& photo, const QString& title)
    {
        opener->setFocus(Qt::MouseFocusReason);
        PhotoViewer* viewer = PhotoViewer::showInWindow(opener, photo, title);
        // A dialog counts as active while its parent is; it has the keyboard once it is the active window.
        EXPECT_TRUE(waitUntil([viewer] { return QApplication::activeWindow() == viewer; }));
        return viewer;
    }
};

QWidget* canvasOf(const PhotoViewer& viewer)
{
    return viewer.findChild<QWidget*>(QStringLiteral("photo-viewer-canvas"));
}

QPushButton* button(const PhotoViewer& viewer, const char* name)
{
    return viewer.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

// Fitted into its window at first, never enlarged; pixel for pixel at Actual
// Size; zoomed in and out a step at a time from its buttons or the keyboard.
// The keyboard starts on the photo, every control reads its name, and Escape
// ends it, the keyboard back on what opened it.
TEST(PhotoViewer, FitsZoomsShowsActualSizeAndEndsWithEscape)
{
    Openers openers;
    const QImage photo = paper(1600, 1200);
    QPointer<PhotoViewer> viewer = openers.open(openers.first, photo, QStringLiteral("Photo"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), "Photo");
    QWidget* canvas = canvasOf(*viewer);
    ASSERT_TRUE(canvas);
    const QWidget* room = viewer->photoArea()->viewport();

    struct Step {
        const char* what;
        std::function<void()> act;
        qreal zoom; ///< 0: fitted
    };
    const Step steps[] = {
        { "opened", [] {}, 0 },
        { "Actual Size", [&] { button(*viewer, "photo-viewer-actual-size")->click(); }, 1 },
        { "Zoom In", [&] { button(*viewer, "photo-viewer-zoom-in")->click(); }, 1.25 },
        { "Zoom Out", [&] { button(*viewer, "photo-viewer-zoom-out")->click(); }, 1 },
        { "the zoom-out key", [&] { QTest::keySequence(viewer.data(), QKeySequence::ZoomOut); }, 0.8 },
        { "the zoom-in key", [&] { QTest::keySequence(viewer.data(), QKeySequence::ZoomIn); }, 1 },
        { "Ctrl+0", [&] { QTest::keyClick(viewer.data(), Qt::Key_0, Qt::ControlModifier); }, 0 },
        { "Actual Size again", [&] { viewer->actualSize(); }, 1 },
        { "Fit", [&] { button(*viewer, "photo-viewer-fit")->click(); }, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_DOUBLE_EQ(viewer->zoom(), step.zoom);
        if (step.zoom == 0) {
            // The whole photo with its margin in view, as large as that allows.
            EXPECT_LT(viewer->shownScale(), 1);
            EXPECT_LE(canvas->width(), room->width());
            EXPECT_LE(canvas->height(), room->height());
            EXPECT_TRUE(canvas->width() >= room->width() - 1 || canvas->height() >= room->height() - 1)
                << canvas->width() << "x" << canvas->height() << " in " << room->width() << "x" << room->height();
        } else {
            EXPECT_EQ(canvas->size(), (QSizeF(photo.size()) * step.zoom).toSize() + QSize(32, 32));
        }
    }
    // At actual size the photo is larger than the window: the arrows scroll it.
    viewer->actualSize();
    QScrollBar* across = viewer->photoArea()->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    const int before = across->value();
    QTest::keyClick(viewer->photoArea(), Qt::Key_Right);
    EXPECT_GT(across->value(), before);

    // The keyboard landed on the photo, read by its title; every control reads its name.
    EXPECT_EQ(viewer->focusWidget(), viewer->photoArea());
    for (QWidget* control : viewer->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(viewer) || !(control->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer->photoArea())->text(QAccessible::Name), "Photo");
    ASSERT_TRUE(viewer->closeButton()->isVisible());
    EXPECT_EQ(viewer->closeButton()->text(), "Close");

    QTest::keyClick(viewer->photoArea(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !viewer; })) << "Escape ends it";
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == openers.first; }));
}

// One viewer window a window: a photo opened while another is shown takes its
// place, fitted again, and closing it gives the keyboard to what opened the
// last photo.
TEST(PhotoViewer, AnotherPhotoTakesThePlaceOfTheOneShown)
{
    Openers openers;
    PhotoViewer* viewer = openers.open(openers.first, paper(600, 800), QStringLiteral("Photo"));
    viewer->actualSize();
    openers.activate();
    PhotoViewer* again = openers.open(openers.second, paper(900, 300), QStringLiteral("Second"));
    EXPECT_EQ(again, viewer);
    EXPECT_EQ(openers.window.findChildren<PhotoViewer*>().size(), 1);
    EXPECT_EQ(viewer->photo().size(), QSize(900, 300));
    EXPECT_EQ(viewer->windowTitle(), "Second");
    EXPECT_EQ(viewer->zoom(), 0);
    EXPECT_EQ(viewer->focusWidget(), viewer->photoArea());

    QPointer<PhotoViewer> open(viewer);
    viewer->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !open; }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == openers.second; }));

    // Closed, the next photo opens a viewer anew; it goes with the view that
    // opened it, as a screen left at sign-out takes it along.
    openers.activate();
    QPointer<PhotoViewer> next = openers.open(openers.first, paper(300, 300), QStringLiteral("Photo"));
    EXPECT_EQ(next->photo().size(), QSize(300, 300));
    delete std::exchange(openers.first, nullptr);
    EXPECT_FALSE(next);
}

// Over the whole screen, modal to its window, as a receipt's photo opens.
TEST(PhotoViewer, OpensFullScreenModalToItsWindow)
{
    Openers openers;
    openers.first->setFocus(Qt::MouseFocusReason);
    QPointer<PhotoViewer> viewer
        = PhotoViewer::openFullScreen(openers.first, paper(400, 600), QStringLiteral("1 of 1"));
    EXPECT_TRUE(viewer->isFullScreen());
    EXPECT_EQ(viewer->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(waitUntil([&] { return viewer->size() == viewer->screen()->geometry().size(); }));
    QTest::keyClick(viewer.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !viewer; }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == openers.first; }));
}

// A white page has an edge against the light backdrop (and the dark one).
TEST(PhotoViewer, APhotoStandsOutFromTheBackdropInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        Openers openers;
        PhotoViewer* viewer = openers.open(openers.first, paper(320, 420), QStringLiteral("Photo"));
        viewer->resize(520, 560);
        Screenshots::settle();
        const QImage shown = viewer->grab().toImage();
        EXPECT_TRUE(shown.save(shots.dir().filePath("photo-viewer-" + suffix + ".png")));

        const QWidget* canvas = canvasOf(*viewer);
        const QPoint corner = canvas->mapTo(viewer, QPoint(16, 16)); // the photo's top-left pixel
        const int y = corner.y() + 100;
        const QColor backdrop = shown.pixelColor(corner.x() - 8, y);
        const QColor edge = shown.pixelColor(corner.x() - 1, y);
        const QColor page = shown.pixelColor(corner.x() + 2, y);
        EXPECT_GT(test::colourDistance(edge, backdrop), 24) << suffix.toStdString();
        EXPECT_GT(test::colourDistance(edge, page), 24) << suffix.toStdString();
        viewer->close();
    }
}
