#include "support/SecondaryWindow.h"
#include "TestEnv.h"
#include "shell/AppScenes.h"
#include "support/WaitLimit.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

TEST(SecondaryWindow, CentredOnTheAnchorThenMovedInsideTheAvailableArea)
{
    const QRect area(0, 30, 1920, 1050); // a panel above
    struct Case {
        const char* what;
        QSize frame;
        QRect anchor;
        QPoint at;
    };
    for (const Case& c : {
             Case { "centred", QSize(680, 590), QRect(400, 200, 1120, 730), QPoint(620, 270) },
             Case { "off the left edge", QSize(680, 590), QRect(-300, 200, 600, 400), QPoint(0, 105) },
             Case { "under the bottom panel", QSize(680, 590), QRect(100, 700, 600, 380), QPoint(60, 490) },
             Case { "past the right edge", QSize(380, 450), QRect(1700, 100, 400, 300), QPoint(1540, 30) },
             Case { "larger than the area", QSize(2000, 1200), QRect(0, 0, 800, 600), QPoint(0, 30) },
             Case { "no anchor", QSize(380, 450), QRect(), QPoint(770, 330) },
         }) {
        SCOPED_TRACE(c.what);
        const QPoint at = SecondaryWindow::placement(c.frame, c.anchor, area);
        EXPECT_EQ(at, c.at);
        if (c.frame.width() <= area.width() && c.frame.height() <= area.height()) {
            EXPECT_TRUE(area.contains(QRect(at, c.frame)));
        }
    }
}

/// The app's own single windows, built as the app builds them.
class SecondaryWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.signIn();
        main.setWindowTitle("Pennafor");
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, test::kWaitLimitMs));
    }

    TestEnv t;
    QMainWindow main;
};

TEST_F(SecondaryWindows, OpenCentredOnTheMainWindowInsideTheScreen)
{
    const QRect available = main.screen()->availableGeometry();
    for (const char* identifier : { "groupManagement", "converter" }) {
        SCOPED_TRACE(identifier);
        for (const QRect& mainAt : { QRect(available.left() + 40, available.top() + 20, 700, 540),
                 QRect(available.left(), available.top(), 300, 200),
                 QRect(available.right() - 300, available.bottom() - 200, 300, 200) }) {
            main.setGeometry(mainAt);
            QTest::qWait(10);
            QPointer<QWidget> window = AppScenes::makeSingleWindow(QString::fromLatin1(identifier), t.env());
            SecondaryWindow::prepare(window, &main);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kWaitLimitMs));
            const QRect frame = window->frameGeometry();
            if (frame.width() <= available.width() && frame.height() <= available.height()) {
                EXPECT_TRUE(available.contains(frame))
                    << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            }
            // Centred where the screen leaves room; never off its top-left corner.
            const QPoint ideal = main.frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
            const QPoint expected = SecondaryWindow::placement(frame.size(), main.frameGeometry(), available);
            EXPECT_EQ(frame.topLeft(), expected);
            if (available.contains(QRect(ideal, frame.size()))) {
                EXPECT_LE((frame.center() - main.frameGeometry().center()).manhattanLength(), 2);
            }
            EXPECT_GE(frame.left(), available.left());
            EXPECT_GE(frame.top(), available.top());
            delete window.data();
        }
    }
}

TEST_F(SecondaryWindows, CtrlWClosesThem)
{
    for (const char* identifier : { "groupManagement", "converter", "settings" }) {
        SCOPED_TRACE(identifier);
        QPointer<QWidget> window = AppScenes::makeSingleWindow(QString::fromLatin1(identifier), t.env());
        SecondaryWindow::prepare(window, &main);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, test::kWaitLimitMs));
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, test::kWaitLimitMs));
        QTest::qWait(10);
        EXPECT_TRUE(main.isVisible()) << "the main window stays";
        delete window.data();
    }
}

} // namespace
