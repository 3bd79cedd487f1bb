// Tab across the Charts screen: each control once, never the scrolled page
// itself, which the page keys scroll from any control in it.

#include "ChartsScreenFixture.h"
#include "features/Charts/TopEventGroupRow.h"
#include "support/FocusOrder.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// The Tab stops inside `row`, the row itself included.
QList<QWidget*> stopsIn(const QList<QWidget*>& stops, QWidget* row)
{
    QList<QWidget*> inside;
    for (QWidget* stop : stops) {
        if (stop == row || row->isAncestorOf(stop))
            inside << stop;
    }
    return inside;
}

} // namespace

TEST_F(ChartsScreen, TabStopsOnceOnEachGroupLineAndNeverOnThePage)
{
    open();
    view->show();
    view->selectTag("t0");
    ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
    QApplication::processEvents();

    const QList<QWidget*> stops = FocusOrder::stops(view.get());
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_FALSE(stops.contains(view->scrollArea()));
    EXPECT_EQ(view->scrollArea()->focusPolicy(), Qt::NoFocus);

    // A group line, and a top event's group in the drill-down, is one stop
    // reading its amount; the amount's own button takes no Tab.
    QList<QWidget*> rows;
    for (QWidget* line : view->findChildren<QWidget*>(QStringLiteral("eventGroup"))) {
        if (line->isVisible())
            rows << line;
    }
    for (TopEventGroupRow* row : view->findChildren<TopEventGroupRow*>()) {
        if (row->isVisible())
            rows << row;
    }
    ASSERT_GT(rows.size(), 2);
    for (QWidget* row : std::as_const(rows)) {
        SCOPED_TRACE(row->accessibleName().toStdString());
        EXPECT_EQ(stopsIn(stops, row), QList<QWidget*> { row });
    }

    // The page keys pressed on a control in the page scroll it.
    QWidget* line = rows.first();
    line->setFocus(Qt::TabFocusReason);
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    QTest::keyClick(line, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
}
