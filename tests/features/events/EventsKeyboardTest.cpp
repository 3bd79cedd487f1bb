// Tab and Shift+Tab on the Events screen: across the toolbar in the order it
// shows, into the table and out of it again, while the arrows stay within it.

#include "EventsTestEnv.h"

#include "features/Events/EventsTable.h"
#include "support/GroupPicker.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Two groups, so the toolbar shows its group picker.
class TwoGroupsSession : public QuietShellSession {
public:
    QList<GroupDTO> groups() const override
    {
        return { GroupDTO { "g-1", "Home", {} }, GroupDTO { "g-2", "Trip", {} } };
    }
};

QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

/// Presses `key` and says where the focus went.
QWidget* press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    return QApplication::focusWidget();
}

TEST(EventsKeyboard, TabCrossesTheToolbarIntoTheTableAndOutAndShiftTabComesBack)
{
    EventsTestEnv t;
    for (int i = 0; i < 4; ++i) {
        EventDTO e
            = makeEvent(QStringLiteral("e%1").arg(i), QStringLiteral("2025-03-20"), QStringLiteral("1%1:00:00").arg(i));
        e.subject = QStringLiteral("Event %1").arg(i);
        t.server.events << e;
    }
    TwoGroupsSession twoGroups;
    ShellEnvironment env = t.env();
    env.session = &twoGroups;
    EventsView view(env);
    view.resize(1100, 640);
    view.show();
    EventsTestEnv::settle();
    view.activateWindow();
    ASSERT_TRUE(view.groupPicker()->isVisible());
    view.groupPicker()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view.groupPicker()->hasFocus());

    // From the group picker to New Event in the toolbar's order, then the search
    // field, the inspector toggle and the table.
    QStringList visited;
    QWidget* now = nullptr;
    for (int i = 0; i < 8 && nameOf(now) != "eventsTable"; ++i) {
        now = press(Qt::Key_Tab);
        visited << nameOf(now);
    }
    EXPECT_EQ(visited,
        (QStringList { "accountsFilter", "tagsFilter", "peopleFilter", "calendar", "newEventMenu", "windowSearchField",
            "toggleInspector", "eventsTable" }));
    ASSERT_EQ(now, view.table());

    // The arrows move within the table; Tab leaves it (here for the picker: this
    // inspector holds no control).
    const QModelIndex before = view.table()->currentIndex();
    EXPECT_EQ(press(Qt::Key_Down), view.table());
    EXPECT_EQ(press(Qt::Key_Down), view.table());
    EXPECT_NE(view.table()->currentIndex(), before);
    EXPECT_TRUE(view.table()->selectionModel()->hasSelection());
    EXPECT_EQ(press(Qt::Key_Tab), view.groupPicker());

    // Shift+Tab goes back the same way.
    EXPECT_EQ(press(Qt::Key_Backtab), view.table());
    EXPECT_EQ(nameOf(press(Qt::Key_Backtab)), "toggleInspector");
    EXPECT_EQ(nameOf(press(Qt::Key_Backtab)), "windowSearchField");
    EXPECT_EQ(nameOf(press(Qt::Key_Backtab)), "newEventMenu");
}

} // namespace
