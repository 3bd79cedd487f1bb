/*
 * Drives a RootView through the navigator and checks which insight page is on top, what state it
 * keeps and where the keyboard goes. Each test installs factories on RootView, so that screens and
 * pages are plain widgets it can recognise, then signs a TestEnv in, builds the RootView on that
 * environment and changes the navigator's path or section. The factories are static, so they
 * outlive the RootView: they are set before it is built and emptied at the end, or they would
 * still be in place for the next test.
 */
#include "TestEnv.h"
#include "shell/RootView.h"
#include "support/AppSection.h"
#include "support/AwaitTask.h"
#include "support/SectionFrame.h"
#include "support/WaitLimit.h"
#include "support/WindowSearchField.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

TEST(InsightStack, GoingBackShowsThePageBelowAsItWasLeft)
{
    // The page's id becomes the label's text, which is how the test later tells the "a1" page from
    // the "t1" page.
    RootView::setPageFactory([](const Navigator::InsightPage& page, const ShellEnvironment&, QWidget* parent) {
        auto* label = new QLabel(page.id, parent);
        label->setObjectName(QStringLiteral("page"));
        return label;
    });
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    t.navigator.openTagInsights(QStringLiteral("t1"));
    // The pointer is kept to compare identity: going back must give this very widget, not an equal
    // one built again.
    QWidget* tag = root.insightPage();
    ASSERT_NE(tag, nullptr);
    // The property lives on this one widget, so 240 can be read back only if the page was kept.
    tag->setProperty("scrolled", 240); // what the user did on it
    t.navigator.openAccountInsights(QStringLiteral("a1"));
    EXPECT_NE(root.insightPage(), tag);
    EXPECT_EQ(static_cast<QLabel*>(root.insightPage())->text(), QStringLiteral("a1"));

    // Going back is a write of a shorter path: [t1, a1] loses its last entry and [t1] is set
    // again.
    QList<Navigator::InsightPage> path = t.navigator.insightPath();
    path.removeLast();
    t.navigator.setInsightPath(path);
    EXPECT_EQ(root.insightPage(), tag);
    EXPECT_EQ(tag->property("scrolled").toInt(), 240);

    // The same tag pushed again is a page of its own.
    t.navigator.openTagInsights(QStringLiteral("t1"));
    // The path is now [t1, t1] and the first page is still held below, so a lookup by id alone
    // would wrongly bring that one back.
    EXPECT_NE(root.insightPage(), tag);
    t.navigator.setInsightPath({});
    EXPECT_EQ(root.insightPage(), nullptr);
    RootView::setPageFactory({});
}

TEST(InsightStack, SearchGoesToThePagesFieldWhileAnotherSectionIsPickedUnderIt)
{
    // Picking a section (Ctrl+digit) keeps the page on top: the section's screen,
    // built under it and never shown, leaves "Search" to the field on screen.
    const auto frame = [](const QString& title, const ShellEnvironment& env, QWidget* parent) {
        return new SectionFrame(title, env, parent);
    };
    RootView::setScreenFactory([frame](AppSection section, const ShellEnvironment& env, QWidget* parent) {
        return frame(AppSections::title(section), env, parent);
    });
    RootView::setPageFactory([frame](const Navigator::InsightPage& page, const ShellEnvironment& env, QWidget* parent) {
        return frame(page.id, env, parent);
    });
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    root.resize(1000, 700);
    root.show();
    root.activateWindow();
    // A widget has keyboard focus only in an active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root, test::kWaitLimitMs));
    t.navigator.openTagInsights(QStringLiteral("t1"));
    auto* page = qobject_cast<SectionFrame*>(root.insightPage());
    ASSERT_NE(page, nullptr);
    // A section other than the current one is needed, as writing the current one changes nothing.
    // From Notifications it takes Limits, from anywhere else Notifications.
    const AppSection other
        = t.navigator.section() == AppSection::Notifications ? AppSection::Limits : AppSection::Notifications;
    t.navigator.setSection(other);
    ASSERT_EQ(root.insightPage(), page);

    ASSERT_TRUE(t.navigator.focusWindowSearch());
    // The getter returns the hook itself and the second pair of parentheses runs it, which is why
    // the line before checks that one is set.
    t.navigator.focusWindowSearch()();
    EXPECT_TRUE(test::waitUntil([page] { return page->searchField()->hasFocus(); }));
    EXPECT_TRUE(page->searchField()->isVisible());
    RootView::setScreenFactory({});
    RootView::setPageFactory({});
}

TEST(InsightStack, ShowInEventsFromAPageMovesTheKeyboardOnceStraightToTheEventsScreen)
{
    // Each screen and page holds one button, its content's entry.
    const auto frame = [](const QString& title, const ShellEnvironment& env, QWidget* parent) {
        auto* screen = new SectionFrame(title, env, parent);
        auto* button = new QPushButton(title, screen);
        // The name serves two lookups: findChild() finds a screen's button by its section title,
        // and the focus check knows the page's button by "t1".
        button->setObjectName(title);
        screen->contentLayout()->addWidget(button);
        screen->setContentEntry(button);
        return screen;
    };
    RootView::setScreenFactory([frame](AppSection section, const ShellEnvironment& env, QWidget* parent) {
        return frame(AppSections::title(section), env, parent);
    });
    RootView::setPageFactory([frame](const Navigator::InsightPage& page, const ShellEnvironment& env, QWidget* parent) {
        return frame(page.id, env, parent);
    });
    TestEnv t;
    t.signIn();
    // Chosen before the RootView is built, so that Charts is the screen it starts on and its
    // button can take the focus.
    t.navigator.setSection(AppSection::Charts);
    RootView root(t.env());
    root.resize(1000, 700);
    root.show();
    root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root, test::kWaitLimitMs));
    const QString charts = AppSections::title(AppSection::Charts);
    auto* opener = root.findChild<QPushButton*>(charts);
    ASSERT_NE(opener, nullptr);
    // The Charts button must hold the focus when the page opens. That makes it the widget a
    // closing page could hand the focus back to, the detour this test rules out.
    opener->setFocus(Qt::TabFocusReason);
    t.navigator.openTagInsights(QStringLiteral("t1"));
    // The move onto the page has to be over before recording starts, or it would be counted among
    // the moves.
    ASSERT_TRUE(test::waitUntil([] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("t1");
    }));

    // Where the keyboard goes, each move as it happens.
    QList<QPointer<QWidget>> moves;
    // QPointer entries turn null if a recorded widget is deleted before the check. A change to no
    // focus at all is recorded too, as a null entry, so it would also break the count of one.
    const auto watching = QObject::connect(
        qApp, &QApplication::focusChanged, [&moves](QWidget*, QWidget* now) { moves << QPointer<QWidget>(now); });
    t.navigator.openEvent(QStringLiteral("e1"), QStringLiteral("2026-12-01"));
    // The Events button leads to its parent, the screen's frame; the focus may be on anything
    // visible inside that frame.
    const auto onEvents = [&root] {
        QWidget* focused = QApplication::focusWidget();
        auto* screen = root.findChild<QPushButton*>(AppSections::title(AppSection::Events));
        return focused && screen && screen->parentWidget()->isAncestorOf(focused) && focused->isVisible();
    };
    EXPECT_TRUE(test::waitUntil(onEvents));
    // The slot writes to a local list that is destroyed before the RootView, whose teardown may
    // still move the focus.
    QObject::disconnect(watching);
    // Once, straight to the Events screen's first control: never back to the
    // page's opener on the screen that goes, nor through the sidebar.
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first(), QApplication::focusWidget());
    EXPECT_EQ(root.insightPage(), nullptr);
    EXPECT_EQ(t.navigator.section(), AppSection::Events);
    RootView::setScreenFactory({});
    RootView::setPageFactory({});
}

} // namespace
