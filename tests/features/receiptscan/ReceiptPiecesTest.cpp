/*
 * Checks the widgets of the receipt scan flow one by one, with no service behind them. Each test
 * puts a widget into a state through its setters, then clicks or presses keys and reads back
 * texts, symbols, geometry, pixels or emitted signals. The helpers turn buttons and labels into
 * strings, so that a whole state can be compared with a row of a table. Tests that rely on
 * keyboard focus or Escape shortcuts first wait for their window to become active. Two of the
 * photo pane tests also save screenshots, and they change the appearance for more than the widget
 * at hand.
 */
#include "core/ColorContrast.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "features/ReceiptScan/ReceiptPhotoPane.h"
#include "features/ReceiptScan/ReceiptPhotosStep.h"
#include "features/ReceiptScan/ReceiptSaveProgress.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanner.h"
#include "support/AwaitTask.h"
#include "support/MemberTexts.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;
using pennafor::testing::isolating;
using Step = ReceiptScanBottomBar::Step;
using SaveStep = ReceiptSaveProgress::Step;

namespace {

// A blank photo for tests where only the size or the number of photos matters. Its format has no
// transparency.
QImage photo(int w = 60, int h = 120)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The symbol a button shows beside its title, if any.
QString shownSymbol(const QPushButton* b)
{
    // A prominent button knows its symbol itself. Others carry it in a property, which counts only
    // when an icon is really set, so a button without an icon is listed with an empty symbol.
    if (const auto* filled = qobject_cast<const ProminentButton*>(b))
        return filled->symbol();
    return b->icon().isNull() ? QString() : b->property("symbol").toString();
}

// Gives one string per button, in the bar's order, with the marks always in the same sequence. A
// disabled default button comes out as "Send <arrow.up> (off) [Return] prominent". The strings are
// compared whole, so a change to the format here has to be made in the tables too.
QStringList labels(const ReceiptScanBottomBar& bar)
{
    QStringList out;
    for (QPushButton* b : bar.buttons())
        out.append(b->text() + " <" + shownSymbol(b) + ">" + (b->isEnabled() ? "" : " (off)")
            + (b->isDefault() ? " [Return]" : "") + (b == bar.cancelButton() ? " [Esc]" : "")
            + (qobject_cast<ProminentButton*>(b) ? " prominent" : ""));
    return out;
}

QString text(const QWidget& host, const char* name)
{
    const auto* label = host.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

TEST(ReceiptSaveProgress, TitleHintAndStepIndicatorsFollowCountStepAndMode)
{
    ReceiptSaveProgress progress;
    struct Case {
        int count;
        SaveStep step;
        bool batch;
        QString title;
        int bar;
        bool hint;
        QString first, second;
    };
    // The hint needs at least 20 events, the saving step and no batch: 19 is just below the limit,
    // and 40 in a batch still shows none. The bar stands at 60 while saving and at 95 while
    // placing, whatever the count, and a batch's title leaves the count out.
    const QList<Case> cases {
        { 19, SaveStep::Saving, false, "Saving 19 events", 60, false, "spinner", "circle" },
        { 20, SaveStep::Saving, false, "Saving 20 events", 60, true, "spinner", "circle" },
        { 20, SaveStep::Placing, false, "Saving 20 events", 95, false, "checkmark.circle.fill", "spinner" },
        { 40, SaveStep::Saving, true, "Saving the scanned batch", 60, false, "spinner", "circle" },
    };
    for (const Case& c : cases) {
        progress.setState(c.count, c.step, c.batch);
        EXPECT_EQ(progress.titleText(), c.title);
        EXPECT_EQ(progress.barValue(), c.bar) << c.title.toStdString();
        EXPECT_EQ(progress.hintShown(), c.hint) << c.count;
        EXPECT_EQ(progress.indicator(SaveStep::Saving), c.first);
        EXPECT_EQ(progress.indicator(SaveStep::Placing), c.second);
    }
    EXPECT_EQ(ReceiptSaveProgress::label(SaveStep::Placing, true), "Updating your events");
    EXPECT_EQ(ReceiptSaveProgress::label(SaveStep::Saving, false), "Saving the events");
}

TEST(ReceiptScanner, SweepsBackAndForthOrStandsStillWithReducedMotion)
{
    ReceiptScanner scanner(QImage(), QSize(152, 200));
    // The hint is 16 larger than the given size both ways: 152 by 200 becomes 168 by 216. An empty
    // image doesn't change that.
    EXPECT_EQ(scanner.sizeHint(), QSize(168, 216));
    // The middle is the resting place, before the scanner is shown and again once motion is
    // reduced.
    EXPECT_EQ(scanner.sweep(), 0.5);
    scanner.show();
    EXPECT_TRUE(scanner.isAnimating());
    qreal highest = 0;
    // The highest value seen is kept, because the sweep may have turned back by the time it is
    // checked. The result of the wait is ignored, as the check below reports how far the sweep
    // got.
    test::waitUntil([&] {
        highest = std::max(highest, scanner.sweep());
        return highest > 0.9;
    });
    EXPECT_GT(highest, 0.9); // it reached the bottom edge...
    EXPECT_TRUE(scanner.isAnimating()); // ...and turned back up
    // Set while the sweep is running, so it has to stop a running animation and not just keep one
    // from starting.
    scanner.setReduceMotion(true);
    EXPECT_FALSE(scanner.isAnimating());
    EXPECT_EQ(scanner.sweep(), 0.5);
    QImage drawn = scanner.grab().toImage();
    EXPECT_FALSE(drawn.isNull());
}

TEST(ReceiptPhotoPane, ShowsEveryPhotoAndOpensAZoomablePreviewFullScreenInMemory)
{
    QTemporaryDir temp; // nothing is written to the temporary folder
    // Set before any preview is opened, so that a photo written to the temporary folder would land
    // here, where the check near the end finds the folder no longer empty.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    QWidget host;
    auto* pane = new ReceiptPhotoPane(&host);
    pane->resize(400, 600);
    pane->setPhotos({ photo(), photo(80, 40), photo() });
    host.show();
    ASSERT_EQ(pane->photoCount(), 3);
    EXPECT_EQ(pane->photoButton(1)->accessibleName(), "Photo 2 of 3");
    EXPECT_EQ(pane->photoButton(0)->toolTip(), "Opens the photo full screen to zoom in");
    pane->photoButton(1)->click();
    ASSERT_TRUE(pane->preview());
    PhotoViewer* preview = pane->preview();
    EXPECT_TRUE(preview->isFullScreen());
    // As large as the screen; where it stands is the window manager's to say.
    EXPECT_TRUE(test::waitUntil([&] { return preview->size() == preview->screen()->geometry().size(); }))
        << "the preview is " << preview->width() << "x" << preview->height();
    // Zero stands for the fitted view and is not a scale. One is the photo's actual size, and a
    // step in from there gives 1.25.
    EXPECT_EQ(preview->zoom(), 0);
    preview->actualSize();
    EXPECT_EQ(preview->zoom(), 1);
    preview->zoomIn();
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.25);
    preview->fit();
    EXPECT_EQ(preview->zoom(), 0);
    // Escape ends it; the pane has no preview from then on, and a later click opens one again.
    QTest::keyClick(preview, Qt::Key_Escape);
    // The pane has to let go of the viewer at once, yet the next check still reads it, so closing
    // mustn't delete it on the spot.
    EXPECT_FALSE(pane->preview());
    EXPECT_FALSE(preview->isVisible());
    pane->photoButton(0)->click();
    ASSERT_TRUE(pane->preview());
    // Every opening makes a new viewer; the closed one is not shown again.
    EXPECT_NE(pane->preview(), preview);
    // So does its Close, in sight on the screen.
    auto* close = pane->preview()->findChild<QPushButton*>(QStringLiteral("photo-viewer-close"));
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->text(), "Close");
    close->click();
    EXPECT_FALSE(pane->preview());
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
    qunsetenv("TMPDIR");
    pane->setPhotos({ photo() });
    EXPECT_EQ(pane->photoCount(), 1);
}

TEST(ReceiptPhotoPane, EachPhotoIsThePaneLessItsPaddingWideTouchesTheNextAndIsRingedOnItsOwnEdge)
{
    pennafor::testing::Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // Photos 120 by 100, pale as paper, dark, or as green as the accent; the
    // pane's padding is 16 on each side.
    struct Case {
        const char* what;
        int paneWidth;
        int photos;
        bool scrolls;
        QColor paper;
    };
    // The papers test the ring as well as the layout. On paper of the accent's own colour, a ring
    // drawn in plain accent would vanish.
    const Case cases[] = {
        { "one photo in a narrow pane", 200, 1, false, QColor(246, 243, 236) },
        { "two photos in a wide pane", 360, 2, false, Qt::darkGreen },
        { "five photos in a narrow pane", 200, 5, true, Theme::accent().resolve() },
        { "five photos in a wide pane", 360, 5, true, QColor(246, 243, 236) },
    };
    for (const Case& c : cases) {
        const QColor paper = c.paper;
        QImage receipt(120, 100, QImage::Format_RGB32);
        receipt.fill(paper);
        for (const bool keyboard : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (keyboard ? ", the keyboard on the second photo" : ""));
            QWidget host;
            host.resize(c.paneWidth, 600);
            auto* pane = new ReceiptPhotoPane(&host);
            pane->resize(c.paneWidth, 600);
            pane->setPhotos(QList<QImage>(c.photos, receipt));
            host.show();
            host.activateWindow();
            // A widget gets the keyboard focus only in an active window, and the focus check below
            // depends on it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
            // Delivers the waiting layout requests of all objects now, so the scroll bar and the
            // button positions read below are final.
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            auto* scroller = pane->findChild<QScrollArea*>();
            ASSERT_TRUE(scroller);
            EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), c.scrolls);
            // The second photo, or the only one when there is just one: min(1, 0) gives 0. Without
            // the keyboard no photo may have a ring.
            QAbstractButton* ringed = keyboard ? pane->photoButton(std::min(1, c.photos - 1)) : nullptr;
            if (ringed) {
                // Qt sets this on a window when the user moves the focus by keyboard. Setting the
                // focus from code doesn't, so the test does it by hand.
                host.setAttribute(Qt::WA_KeyboardFocusChange);
                ringed->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(ringed->hasFocus());
            }
            // Padding of 16 on each side is taken off, and the height keeps the photo's 120 to 100
            // shape, rounded up. A pane of 200 gives 168 by 140, and one of 360 gives 328 by 274,
            // since 273.33 is rounded up. The width is the same with a scroll bar showing.
            const int width = c.paneWidth - 32;
            const int height = int(std::ceil(width * 100.0 / 120.0));
            for (int i = 0; i < c.photos; ++i) {
                SCOPED_TRACE(i);
                QAbstractButton* button = pane->photoButton(i);
                const QRect place(button->mapTo(pane, QPoint(0, 0)), button->size());
                EXPECT_EQ(place.left(), 16);
                EXPECT_EQ(place.width(), width);
                EXPECT_EQ(place.height(), height);
                if (i > 0) {
                    const QAbstractButton* above = pane->photoButton(i - 1);
                    // The lower edge of the photo above, in the pane's coordinates, is exactly
                    // where this one starts. Both are mapped the same way, so it holds when the
                    // list is scrolled.
                    EXPECT_EQ(place.top(), above->mapTo(pane, QPoint(0, above->height())).y()) << "a gap between";
                }
                // The photo runs to the button's edges; a ring lies on them, over the photo.
                const QImage drawn = button->grab().toImage();
                // On a dense screen the grab has more pixels than the widget has units, so
                // positions are scaled before a pixel is read.
                const qreal scale = drawn.devicePixelRatio();
                const auto at = [&](int x, int y) { return drawn.pixelColor(QPointF(x * scale, y * scale).toPoint()); };
                // The middle of each side. For 168 by 140 these are (0, 70), (167, 70), (84, 0)
                // and (84, 139), the outermost pixels of the button.
                const QPoint edges[]
                    = { { 0, height / 2 }, { width - 1, height / 2 }, { width / 2, 0 }, { width / 2, height - 1 } };
                for (const QPoint& edge : edges) {
                    SCOPED_TRACE(QStringLiteral("at %1,%2").arg(edge.x()).arg(edge.y()).toStdString());
                    // The ring is judged by its contrast with this paper and not by a fixed
                    // colour, so the ring may differ from paper to paper.
                    if (button == ringed)
                        EXPECT_GE(ColorContrast::ratio(at(edge.x(), edge.y()), paper), 3.0) << "no ring on the edge";
                    else
                        EXPECT_EQ(at(edge.x(), edge.y()), paper) << "the photo stops short of its edge";
                }
                // Inside its ring the photo shows.
                EXPECT_EQ(at(3, height / 2), paper);
                EXPECT_EQ(at(width / 2, height / 2), paper);
            }
            // Only the two cases with five photos get here, one for each pane width, so the width
            // is enough to tell the files apart.
            if (keyboard && c.scrolls) {
                for (Appearance appearance : pennafor::testing::kLightAndDark) {
                    const QString suffix = pennafor::testing::Screenshots::use(appearance);
                    pennafor::testing::Screenshots::settle();
                    EXPECT_TRUE(pane->grab().save(shots.dir().filePath(
                        QStringLiteral("receipt-photo-pane-%1-%2.png").arg(c.paneWidth).arg(suffix))));
                }
                // The appearance would otherwise stay at the last one of the loop and colour the
                // cases that follow.
                pennafor::testing::Screenshots::use(Appearance::Light);
            }
        }
    }
}

TEST(ReceiptPhotoPane, ThePreviewFillsTheScreenInLightAndDark)
{
    pennafor::testing::Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    QWidget host;
    auto* pane = new ReceiptPhotoPane(&host);
    pane->resize(300, 500);
    QImage receipt(300, 520, QImage::Format_RGB32);
    receipt.fill(QColor(246, 243, 236));
    QPainter p(&receipt);
    p.setPen(Qt::black);
    // Twelve lines, 36 apart, with baselines from 40 to 436, fit the height of 520. They read from
    // "ITEM 1 ........ 2.50" to "ITEM 12 ........ 13.50".
    for (int line = 0; line < 12; ++line)
        p.drawText(24, 40 + 36 * line, QStringLiteral("ITEM %1 ........ %2.50").arg(line + 1).arg(line + 2));
    // Painting has to end before the image is handed on, while no painter is active on it.
    p.end();
    pane->setPhotos({ receipt });
    host.show();
    for (Appearance appearance : pennafor::testing::kLightAndDark) {
        const QString suffix = pennafor::testing::Screenshots::use(appearance);
        // Opened after the switch, so each viewer is created in the appearance it is saved in.
        pane->photoButton(0)->click();
        PhotoViewer* preview = pane->preview();
        ASSERT_TRUE(preview);
        ASSERT_TRUE(test::waitUntil([&] { return preview->size() == preview->screen()->geometry().size(); }));
        pennafor::testing::Screenshots::settle();
        EXPECT_TRUE(preview->grab().save(shots.dir().filePath("receipt-photo-full-screen-" + suffix + ".png")));
        QTest::keyClick(preview, Qt::Key_Escape);
        // The next round must start without a preview, or it might save the one from this round.
        ASSERT_FALSE(pane->preview());
    }
}

TEST(ReceiptScanBottomBar, ButtonsShortcutsAndEnablingPerStepAndMode)
{
    // Declared before the bar, which is given a pointer to it, so it is destroyed after the bar.
    DiscardPrompt prompt;
    bool changed = false;
    int dismissed = 0;
    // The callbacks refer to the locals above, so the test can flip "changed" later without
    // building a new bar.
    ReceiptScanBottomBar bar([&] { return changed; }, &prompt, [&] { ++dismissed; });
    struct Case {
        ReceiptScanBottomBar::State state;
        QStringList expected;
    };
    // After the step and the batch flag comes the number of photos: with 0 Send is off, with 1 it
    // is on. The fourth value decides whether the summary offers a review, and the fifth whether
    // Save is enabled in a review. While sending, Cancel is off and loses Escape; while a batch is
    // saved, there is no Cancel at all.
    const QList<Case> cases {
        { { Step::Photos, false, 0 }, { "Cancel <xmark> [Esc]", "Send <arrow.up> (off) [Return] prominent" } },
        { { Step::Photos, false, 1 }, { "Cancel <xmark> [Esc]", "Send <arrow.up> [Return] prominent" } },
        { { Step::Sending, false, 1 }, { "Cancel <xmark> (off)", "Send <arrow.up> (off) prominent" } },
        { { Step::Summary, false, 1, false }, { "Close <xmark> [Esc]" } },
        { { Step::Summary, false, 1, true },
            { "Close <xmark> [Esc]", "Review events <checkmark> [Return] prominent" } },
        { { Step::Review, false, 1, true, true },
            { "Back <chevron.left> [Esc]", "Save <checkmark> [Return] prominent" } },
        { { Step::Review, false, 1, true, false },
            { "Back <chevron.left> [Esc]", "Save <checkmark> (off) [Return] prominent" } },
        { { Step::Review, true, 0, false, true }, { "Cancel <> [Esc]", "Save <checkmark> [Return] prominent" } },
        { { Step::Saving, true, 0, false, true }, { "Save <checkmark> (off) prominent" } },
    };
    for (const Case& c : cases) {
        bar.setState(c.state);
        EXPECT_EQ(labels(bar), c.expected) << int(c.state.step) << " batch " << c.state.batch;
    }
    // The batch review's Cancel leaves at once without changes and asks with them.
    bar.setState({ Step::Review, true, 0, false, true });
    bar.cancelButton()->click();
    EXPECT_EQ(dismissed, 1);
    changed = true;
    bar.show();
    bar.cancelButton()->click();
    // Still one: with changes the click only raises the question, and the bar isn't dismissed
    // before it is answered.
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(prompt.isAsking());
    prompt.setAsking(false);
}

TEST(ReceiptScanBottomBar, EscapeAndTheButtonsSayWhatTheyStandFor)
{
    // No change callback and no prompt are needed, because no state below is a batch review.
    ReceiptScanBottomBar bar({}, nullptr, [] {});
    QStringList said;
    QObject::connect(&bar, &ReceiptScanBottomBar::cancelRequested, [&] { said << "cancel"; });
    QObject::connect(&bar, &ReceiptScanBottomBar::sendRequested, [&] { said << "send"; });
    QObject::connect(&bar, &ReceiptScanBottomBar::closeRequested, [&] { said << "close"; });
    QObject::connect(&bar, &ReceiptScanBottomBar::reviewRequested, [&] { said << "review"; });
    QObject::connect(&bar, &ReceiptScanBottomBar::backRequested, [&] { said << "back"; });
    QObject::connect(&bar, &ReceiptScanBottomBar::saveRequested, [&] { said << "save"; });
    bar.show();
    QApplication::setActiveWindow(&bar);
    // Shortcuts reach only an active window, so the Escape presses below would be lost without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar, test::kWaitLimitMs));
    // Each state is tried with Escape and then with its default button. The texts pile up in one
    // list, so the last check covers their order as well as their number.
    bar.setState({ Step::Photos, false, 1 });
    QTest::keyClick(&bar, Qt::Key_Escape);
    bar.defaultButton()->click();
    bar.setState({ Step::Summary, false, 1, true });
    QTest::keyClick(&bar, Qt::Key_Escape);
    bar.defaultButton()->click();
    bar.setState({ Step::Review, false, 1, true, true });
    QTest::keyClick(&bar, Qt::Key_Escape);
    bar.defaultButton()->click();
    bar.setState({ Step::Sending, false, 1 });
    // Nothing can be cancelled while sending. The refusal must not emit a signal either, which
    // would show as a seventh entry in the list.
    EXPECT_FALSE(bar.triggerCancel());
    EXPECT_EQ(said, QStringList({ "cancel", "send", "close", "review", "back", "save" }));
}

TEST(ReceiptPhotosStep, TheAddControlGoesAtEightAndRemovingBringsItBack)
{
    ReceiptPhotosStep step;
    step.show();
    EXPECT_EQ(text(step, "receipt-send-group-count"), "0 photos");
    EXPECT_TRUE(step.addButton()->isVisible());
    EXPECT_EQ(step.addButton()->toolTip(), "Choose from photos");
    step.setPhotos(QList<QImage>(1, photo()));
    EXPECT_EQ(text(step, "receipt-send-group-count"), "1 photo");
    // Seven is the last number that leaves room for another photo; with the eighth the control
    // goes.
    step.setPhotos(QList<QImage>(7, photo()));
    EXPECT_TRUE(step.addButton()->isVisible());
    step.setPhotos(QList<QImage>(8, photo()));
    EXPECT_FALSE(step.addButton()->isVisible());
    EXPECT_EQ(text(step, "receipt-send-group-count"), "8 photos");
    QList<int> removed;
    QObject::connect(&step, &ReceiptPhotosStep::removeRequested, [&](int i) { removed << i; });
    step.removeButton(2)->click();
    // The signal carries an index counted from zero, so the third photo's button reports 2.
    EXPECT_EQ(removed, QList<int>({ 2 }));
    int added = 0;
    QObject::connect(&step, &ReceiptPhotosStep::addRequested, [&] { ++added; });
    // Going from eight back to three has to bring the add control back, or there would be nothing
    // to click.
    step.setPhotos(QList<QImage>(3, photo()));
    step.addButton()->click();
    EXPECT_EQ(added, 1);
    EXPECT_EQ(text(step, "receipt-photos-hint"),
        "Up to 8 photos of one receipt. For a long one, pick them from the top down.");
}

TEST(ReceiptPhotosStep, GroupLanguageAndSettingsLink)
{
    ReceiptPhotosStep step;
    step.setGroupName(QString());
    // An empty name leaves the bare label, with nothing wrapped around the missing name.
    EXPECT_EQ(text(step, "receipt-send-group-name"), "Group: ");
    step.setGroupName("Household");
    EXPECT_EQ(text(step, "receipt-send-group-name"), isolating(QStringLiteral("Group: {{Household}}")));
    step.setLanguageName("Deutsch");
    EXPECT_EQ(text(step, "receipt-send-language-text"),
        "Items that don't match a subject or tag you already use will be named in Deutsch.");
    // The sentence is split around the link, so the space before the link belongs to the first
    // part and the full stop is a part of its own.
    step.setLanguageChange("Prefer another language? Change it in ", ".");
    EXPECT_EQ(text(step, "receipt-language-before"), "Prefer another language? Change it in ");
    EXPECT_EQ(text(step, "receipt-language-after"), ".");
    int settings = 0;
    QObject::connect(&step, &ReceiptPhotosStep::settingsRequested, [&] { ++settings; });
    step.settingsLink()->click();
    EXPECT_EQ(settings, 1);
}

TEST(ReceiptPhotosStep, OnlyLocalRegularFilesCountInADrop)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("receipt.jpg");
    QFile f(file);
    // The file has to exist on disk to count; what it contains doesn't matter here.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // One address of each kind: a real file, a folder, a web address and a path where nothing
    // exists. Only the first is kept, and it comes back as an absolute path.
    const QStringList kept
        = ReceiptPhotosStep::droppedFiles({ QUrl::fromLocalFile(file), QUrl::fromLocalFile(dir.path()),
            QUrl("https://example.com/a.jpg"), QUrl::fromLocalFile(dir.filePath("missing.jpg")) });
    EXPECT_EQ(kept, QStringList({ QFileInfo(file).absoluteFilePath() }));
}
