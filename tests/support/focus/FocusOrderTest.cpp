// Tab follows what a window shows, whichever order its controls were made in,
// and brings the control it lands on into view.

#include "support/FocusOrder.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

QPushButton* button(const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(name, parent);
    b->setObjectName(name);
    return b;
}

QString focusAfter(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

TEST(FocusOrder, TabFollowsTheScreenNotTheOrderTheControlsWereMadeIn)
{
    FocusOrder::install();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    // The content first, as a screen builds it, then the bar's controls above it.
    auto* content = new QWidget(&window);
    auto* grid = new QGridLayout(content);
    // Added column by column; shown row by row.
    grid->addWidget(button("b1", content), 1, 0);
    grid->addWidget(button("a1", content), 0, 0);
    grid->addWidget(button("b2", content), 1, 1);
    grid->addWidget(button("a2", content), 0, 1);
    auto* right = button("right", &window);
    auto* left = button("left", &window);
    bar->addWidget(left);
    bar->addWidget(right);
    column->addWidget(content);
    // Rebuilt later: made last, shown between the bar and the grid.
    auto* middle = button("middle", &window);
    column->insertWidget(1, middle);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    left->setFocus(Qt::TabFocusReason);

    QStringList forward;
    for (int i = 0; i < 6; ++i)
        forward << focusAfter(Qt::Key_Tab);
    EXPECT_EQ(forward, (QStringList { "right", "middle", "a1", "a2", "b1", "b2" }));
    QStringList back;
    for (int i = 0; i < 6; ++i)
        back << focusAfter(Qt::Key_Backtab);
    EXPECT_EQ(back, (QStringList { "b1", "a2", "a1", "middle", "right", "left" }));
}

TEST(FocusOrder, TheControlTabLandsOnScrollsIntoView)
{
    FocusOrder::install();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* top = button("top", &window);
    column->addWidget(top);
    auto* area = new QScrollArea(&window);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    auto* rows = new QWidget;
    auto* stack = new QVBoxLayout(rows);
    for (int i = 0; i < 30; ++i)
        stack->addWidget(button(QStringLiteral("row%1").arg(i), rows));
    area->setWidget(rows);
    column->addWidget(area);
    auto* bottom = button("bottom", &window);
    column->addWidget(bottom);
    window.resize(300, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);

    // Shift+Tab from below the list lands on its last row, out of view until then.
    bottom->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focusAfter(Qt::Key_Backtab), "row29");
    auto* last = rows->findChild<QWidget*>("row29");
    const QRect shown(last->mapTo(area->viewport(), QPoint()), last->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown));
}

} // namespace
