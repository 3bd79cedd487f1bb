// Ctrl+F is the main window's Search, which puts the keyboard into its
// toolbar field. In a window with no field of its own (Group Management,
// Settings) it moves nothing, with a picker focused too: the picker searches
// its items for the key typed, and on the way Qt makes its closed list's row
// current, which it tells a listening reader of as focused. No reader is told
// of it: the keyboard is never in a window that does not show.

#include "design/keyboard/Announcement.h"
#include "features/Groups/GroupsView.h"
#include "features/Settings/GeneralPane.h"
#include "looks/HeldWork.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

struct WindowCase {
    const char* name;
    std::function<QWidget*(FeatureEnv&)> open;
};

/// The first picker of `window` a user sees.
QComboBox* shownPicker(QWidget* window)
{
    for (QComboBox* picker : window->findChildren<QComboBox*>()) {
        if (picker->isVisible() && picker->isEnabled() && picker->count() > 1)
            return picker;
    }
    return nullptr;
}

} // namespace

TEST(SearchKeyElsewhere, CtrlFOnAPickerOfAWindowWithoutASearchFieldMovesNothingAndTellsNoFocus)
{
    const WindowCase cases[] {
        { "Group Management", [](FeatureEnv& env) -> QWidget* { return new GroupsView(env.env()); } },
        { "Settings: General", [](FeatureEnv& env) -> QWidget* { return new GeneralPane(env.session(), env.env()); } },
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        const std::unique_ptr<QWidget> window(c.open(env));
        window->resize(680, 560);
        ASSERT_TRUE(bringToFront(window.get()));
        QComboBox* picker = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (picker = shownPicker(window.get())) != nullptr; }));
        ASSERT_TRUE(keyboardOn<QComboBox>([&] { return shownPicker(window.get()); }));
        picker = shownPicker(window.get());
        // As after its items were built anew: its list has no current row.
        QAbstractItemView* list = picker->view();
        list->setCurrentIndex(QModelIndex());
        const int chosen = picker->currentIndex();

        // With the control character the window system gives it as its text.
        QTest::sendKeyEvent(QTest::Click, picker, Qt::Key_F, QString(QChar(0x06)), Qt::ControlModifier);
        // Nothing moved, nothing chosen, nothing opened.
        EXPECT_EQ(QApplication::focusWidget(), picker);
        EXPECT_EQ(picker->currentIndex(), chosen);
        EXPECT_FALSE(list->isVisible());
        // What Qt tells a listening reader of the key: the closed list's row,
        // made current on the way, as focused. It tells no one.
        ASSERT_TRUE(list->currentIndex().isValid());
        QAccessibleEvent row(list, QAccessible::Focus);
        row.setChild(list->currentIndex().row());
        EXPECT_FALSE(Announcement::tells(&row));
        // The picker itself, where the keyboard is, would be told.
        QAccessibleEvent onPicker(picker, QAccessible::Focus);
        EXPECT_TRUE(Announcement::tells(&onPicker));
    }
}
