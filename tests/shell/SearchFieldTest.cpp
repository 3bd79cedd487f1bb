#include "TestEnv.h"
#include "design/kit/PanelShadow.h"
#include "design/kit/Popover.h"
#include "support/SectionFrame.h"
#include "support/WaitLimit.h"
#include "support/WindowSearchField.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

struct FieldFixture {
    TestEnv t;
    QWidget window;
    WindowSearchField* field = nullptr;
    std::function<void(int)> report;
    std::function<void()> dismiss;

    explicit FieldFixture(QSize size = { 900, 600 }, int topGap = 20)
    {
        WindowSearchField::setSuggestionsFactory(
            [this](QWidget* panel, std::function<void(int)> r, std::function<void()> d) {
                report = r;
                dismiss = d;
                r(0);
                return new QWidget(panel);
            });
        window.resize(size);
        field = new WindowSearchField(&t.search, &t.navigator, &window);
        field->setGeometry(300, topGap, 220, 24);
        window.show();
        field->setFocus();
    }
    ~FieldFixture() { WindowSearchField::setSuggestionsFactory({}); }
};

TEST(WindowSearchField, IdeallyTwoHundredTwentyWideWithinItsLimits)
{
    TestEnv t;
    t.signIn();
    SectionFrame frame(QStringLiteral("Events"), t.env());
    WindowSearchField* field = frame.searchField();
    EXPECT_EQ(field->sizeHint().width(), 220);
    EXPECT_EQ(field->minimumWidth(), 140);
    EXPECT_EQ(field->maximumWidth(), 240);
    // In a toolbar with room to spare it takes its ideal width; a narrow one gives less.
    const struct {
        int window;
        int lowest;
        int highest;
    } widths[] = { { 1100, 220, 220 }, { 400, 141, 219 }, { 300, 140, 140 } };
    for (const auto& w : widths) {
        frame.resize(w.window, 400);
        frame.show();
        QApplication::processEvents();
        EXPECT_GE(field->width(), w.lowest) << w.window;
        EXPECT_LE(field->width(), w.highest) << w.window;
    }
}

TEST(WindowSearchField, BlankTextKeepsThePanelClosed)
{
    FieldFixture f;
    QTest::keyClicks(f.field, QStringLiteral("   "));
    EXPECT_EQ(f.t.search.text(), QStringLiteral("   "));
    EXPECT_FALSE(f.field->isPanelShown());
}

TEST(WindowSearchField, OneLetterOpensTheMinimumPanelBelowTheField)
{
    FieldFixture f;
    QTest::keyClicks(f.field, QStringLiteral("g"));
    EXPECT_EQ(f.t.search.text(), QStringLiteral("g"));
    ASSERT_TRUE(f.field->isPanelShown());
    const QRect panel = f.field->panel()->geometry();
    EXPECT_EQ(panel.top(), 20 + 24 + 4);
    EXPECT_EQ(panel.left(), 8);
    EXPECT_EQ(panel.width(), 900 - 16);
    EXPECT_EQ(panel.height(), 44);
    // Content reports grow it, limited by the room above the window's bottom.
    f.report(200);
    EXPECT_EQ(f.field->panel()->height(), 220);
    f.report(5000);
    EXPECT_EQ(f.field->panel()->height(), 600 - 44 - 16);
}

TEST(WindowSearchField, NarrowWindowAndLowField)
{
    FieldFixture f(QSize(470, 300), 200);
    QTest::keyClicks(f.field, QStringLiteral("ab"));
    ASSERT_TRUE(f.field->isPanelShown());
    EXPECT_EQ(f.field->panel()->width(), 460);
    EXPECT_EQ(f.field->availableHeight(), 120);
}

TEST(WindowSearchField, TheWindowShowsAroundThePanelAndLeavingTheFieldClosesIt)
{
    TestEnv t;
    WindowSearchField::setSuggestionsFactory([](QWidget* panel, std::function<void(int)> report, auto) {
        report(120);
        return new QWidget(panel);
    });
    QWidget window;
    window.resize(900, 600);
    auto* sidebar = new QWidget(&window);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setGeometry(0, 0, 200, 600);
    auto* bar = new QWidget(&window);
    bar->setGeometry(200, 0, 700, 44);
    auto* field = new WindowSearchField(&t.search, &t.navigator, bar);
    field->setGeometry(400, 10, 220, 24);
    auto* below = new QLineEdit(&window);
    below->setObjectName(QStringLiteral("below"));
    below->setGeometry(300, 560, 200, 24);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWaitLimitMs));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("gr"));
    ASSERT_TRUE(field->isPanelShown());
    // The panel keeps its place: 4 below the field, 8 in from each side of the window.
    const QRect panel = field->panel()->geometry();
    EXPECT_EQ(panel.top(), 10 + 24 + 4);
    EXPECT_EQ(panel.left(), 8);
    EXPECT_EQ(panel.right(), 900 - 8 - 1);
    EXPECT_EQ(panel.height(), 140);
    // Nothing blanks the window around it: beside the panel the sidebar is what a click
    // finds, under it the window's own widgets.
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("suggestionsBackdrop")), nullptr);
    EXPECT_EQ(window.childAt(QPoint(3, panel.top() + 20)), sidebar);
    EXPECT_EQ(window.childAt(QPoint(100, 300)), sidebar);
    EXPECT_EQ(window.childAt(QPoint(400, 570)), below);
    EXPECT_EQ(window.childAt(QPoint(450, panel.bottom() + 5)), nullptr) << "the window itself, not a cover";
    // It floats with a shadow under it, as a panel of its own would; the clicks above pass through the shadow.
    const auto* shadow = window.findChild<PanelShadow*>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->panel(), field->panel());
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(
        shadow->geometry(), panel.adjusted(-Popover::kShadow, -Popover::kShadow, Popover::kShadow, Popover::kShadow));
    // Leaving the field closes the panel; the typed text stays.
    QTest::mouseClick(below, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(below->hasFocus());
    EXPECT_FALSE(field->isPanelShown());
    EXPECT_FALSE(shadow->isVisible()) << "gone with the panel";
    EXPECT_EQ(field->text(), QStringLiteral("gr"));
    WindowSearchField::setSuggestionsFactory({});
}

TEST(WindowSearchField, EscapeHidesReturnIsSwallowed)
{
    FieldFixture f;
    QTest::keyClicks(f.field, QStringLiteral("tea"));
    QTest::keyClick(f.field, Qt::Key_Return);
    EXPECT_TRUE(f.field->isPanelShown());
    EXPECT_EQ(f.field->text(), QStringLiteral("tea"));
    QTest::keyClick(f.field, Qt::Key_Escape);
    EXPECT_FALSE(f.field->isPanelShown());
    QTest::keyClicks(f.field, QStringLiteral("s"));
    EXPECT_TRUE(f.field->isPanelShown());
    QTest::keyClick(f.field, Qt::Key_Backspace);
    QTest::keyClick(f.field, Qt::Key_Backspace);
    QTest::keyClick(f.field, Qt::Key_Backspace);
    QTest::keyClick(f.field, Qt::Key_Backspace);
    EXPECT_FALSE(f.field->isPanelShown());
}

TEST(WindowSearchField, ChosenSuggestionEmptiesFieldAndHides)
{
    FieldFixture f;
    QTest::keyClicks(f.field, QStringLiteral("tea"));
    // A suggestion routes, then empties the model's text.
    f.t.search.setText(QString());
    EXPECT_EQ(f.field->text(), QString());
    EXPECT_FALSE(f.field->isPanelShown());
    QTest::keyClicks(f.field, QStringLiteral("x"));
    f.dismiss();
    EXPECT_EQ(f.t.search.text(), QString());
    EXPECT_FALSE(f.field->isPanelShown());
}

TEST(WindowSearchField, FocusHookAndSharedText)
{
    TestEnv t;
    EXPECT_FALSE(t.navigator.focusWindowSearch()); // nothing before any field
    t.search.setText(QStringLiteral("rent"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* field = new WindowSearchField(&t.search, &t.navigator, &window);
    layout->addWidget(other);
    layout->addWidget(field);
    EXPECT_EQ(field->text(), QStringLiteral("rent")); // a later field shows the current text
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWaitLimitMs));
    other->setFocus();
    t.navigator.focusWindowSearch()();
    EXPECT_TRUE(field->hasFocus());
    delete field;
    t.navigator.focusWindowSearch()(); // gone: nothing happens
}

} // namespace
