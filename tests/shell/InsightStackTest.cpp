#include "TestEnv.h"
#include "shell/RootView.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

TEST(InsightStack, GoingBackShowsThePageBelowAsItWasLeft)
{
    RootView::setPageFactory([](const Navigator::InsightPage& page, const ShellEnvironment&, QWidget* parent) {
        auto* label = new QLabel(page.id, parent);
        label->setObjectName(QStringLiteral("page"));
        return label;
    });
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    t.navigator.openTagInsights(QStringLiteral("t1"));
    QWidget* tag = root.insightPage();
    ASSERT_NE(tag, nullptr);
    tag->setProperty("scrolled", 240); // what the user did on it
    t.navigator.openAccountInsights(QStringLiteral("a1"));
    EXPECT_NE(root.insightPage(), tag);
    EXPECT_EQ(static_cast<QLabel*>(root.insightPage())->text(), QStringLiteral("a1"));

    QList<Navigator::InsightPage> path = t.navigator.insightPath();
    path.removeLast();
    t.navigator.setInsightPath(path);
    EXPECT_EQ(root.insightPage(), tag);
    EXPECT_EQ(tag->property("scrolled").toInt(), 240);

    // The same tag pushed again is a page of its own.
    t.navigator.openTagInsights(QStringLiteral("t1"));
    EXPECT_NE(root.insightPage(), tag);
    t.navigator.setInsightPath({});
    EXPECT_EQ(root.insightPage(), nullptr);
    RootView::setPageFactory({});
}

} // namespace
