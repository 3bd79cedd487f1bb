// Tab across the Charts screen: each control once, never the scrolled page
// itself, which the page keys scroll from any control in it.

#include "ChartsScreenFixture.h"
#include "design/keyboard/Announcement.h"
#include "features/Charts/TopEventGroupRow.h"
#include "support/FocusOrder.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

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

namespace {

/// Whether `row` reads as expandable, and if so whether it reads as expanded.
std::optional<bool> readsExpanded(QWidget* row)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
    if (!accessible || !accessible->state().expandable)
        return std::nullopt;
    const QAccessible::State state = accessible->state();
    EXPECT_NE(state.expanded, state.collapsed) << row->accessibleName().toStdString();
    return state.expanded;
}

/// The rows the app tells assistive technology opened or closed while a test listens.
class HeardExpansions {
public:
    HeardExpansions()
    {
        s_told.clear();
        Announcement::setListener([](QAccessibleEvent* event) {
            if (event->type() == QAccessible::StateChanged
                && static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().expanded)
                s_told << event->object();
        });
    }
    ~HeardExpansions() { Announcement::setListener(nullptr); }
    HeardExpansions(const HeardExpansions&) = delete;
    HeardExpansions& operator=(const HeardExpansions&) = delete;
    static QList<QObject*> told() { return s_told; }
    static void clear() { s_told.clear(); }

private:
    static inline QList<QObject*> s_told;
};

} // namespace

TEST_F(ChartsScreen, AGroupOfSeveralEventsReadsWhetherItsEventsShow)
{
    open();
    view->show();
    view->activateWindow();
    view->selectTag("t0");
    ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
    QApplication::processEvents();
    const HeardExpansions heard;

    // By events: a group of several events opens its rows under it; a single
    // event's line opens it in Events, and reads as no disclosure.
    QWidget* several = nullptr;
    QWidget* single = nullptr;
    for (QWidget* line : view->findChildren<QWidget*>(QStringLiteral("eventGroup"))) {
        if (line->accessibleName().startsWith(QStringLiteral("FreshMart")))
            several = line;
        else if (line->accessibleName().startsWith(QStringLiteral("Rent")))
            single = line;
    }
    ASSERT_TRUE(several && single);
    EXPECT_EQ(readsExpanded(single), std::nullopt);
    EXPECT_EQ(readsExpanded(several), false);
    several->setFocus(Qt::TabFocusReason);
    QTest::keyClick(several, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return readsExpanded(several) == true; }));
    EXPECT_EQ(HeardExpansions::told(), QList<QObject*> { several }) << "the open state told once, of its line";
    HeardExpansions::clear();
    QTest::keyClick(several, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return readsExpanded(several) == false; }));
    EXPECT_EQ(HeardExpansions::told(), QList<QObject*> { several });

    // Top events: a subject several share is a group row, built anew as it
    // opens or closes, each reading its state.
    auto* group = view->findChild<TopEventGroupRow*>();
    ASSERT_TRUE(group);
    EXPECT_EQ(readsExpanded(group), false);
    const QString name = group->objectName();
    group->click();
    TopEventGroupRow* opened = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        opened = nullptr;
        for (TopEventGroupRow* row : view->findChildren<TopEventGroupRow*>(name)) {
            if (row->isVisible() && row->isExpanded())
                opened = row;
        }
        return opened != nullptr;
    }));
    EXPECT_EQ(readsExpanded(opened), true);
}
