// Tab follows what a window shows, whichever order its controls were made in,
// and brings the control it lands on into view; the control it lands on is
// told once, as the item it has focused.

#include "support/FocusOrder.h"
#include "design/keyboard/Announcement.h"
#include "design/kit/IconSegmentedPicker.h"
#include "looks/HeardFocusEvents.h"
#include "support/WaitLimit.h"

#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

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

TEST(FocusOrder, TheControlTabLandsOnShowsWholeWhereverTheViewStoodAndTheViewMovesOnce)
{
    // A text field's cursor stands inside its frame: a view that shows the
    // cursor but cuts the frame above or below it by a few points must move
    // too. Swept over every cut at either edge, reached by Tab and Shift+Tab,
    // for a text field, a button and a text box taller than the view, which
    // shows from its top.
    FocusOrder::install();
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* parent)> make;
    };
    const Case cases[] = {
        { "a text field",
            [](QWidget* parent) -> QWidget* {
                auto* field = new QLineEdit(QStringLiteral("Lunch"), parent);
                return field;
            } },
        { "a button", [](QWidget* parent) -> QWidget* { return new QPushButton(QStringLiteral("Save"), parent); } },
        { "a text box taller than the view",
            [](QWidget* parent) -> QWidget* {
                auto* box = new QPlainTextEdit(QStringLiteral("One\nTwo\nThree"), parent);
                box->setTabChangesFocus(true);
                box->setFixedHeight(260);
                return box;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* area = new QScrollArea(&window);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        auto* rows = new QWidget;
        auto* stack = new QVBoxLayout(rows);
        for (int i = 0; i < 8; ++i)
            stack->addWidget(button(QStringLiteral("filler%1").arg(i), rows));
        QPushButton* above = button("above", rows);
        stack->addWidget(above);
        QWidget* control = c.make(rows);
        control->setObjectName("control");
        stack->addWidget(control);
        QPushButton* below = button("below", rows);
        stack->addWidget(below);
        for (int i = 8; i < 16; ++i)
            stack->addWidget(button(QStringLiteral("filler%1").arg(i), rows));
        area->setWidget(rows);
        area->setFixedHeight(200);
        column->addWidget(area);
        window.resize(320, 240);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWaitLimitMs));
        QApplication::processEvents();
        QScrollBar* bar = area->verticalScrollBar();
        const int top = control->mapTo(rows, QPoint()).y();
        const int view = area->viewport()->height();
        const bool tall = control->height() > view;
        // Where the view stands: the control cut at its top or its bottom by `cut`.
        QList<int> starts;
        for (int cut = 1; cut < std::min(control->height(), view); ++cut)
            starts << top + cut << top + control->height() - view - cut;
        starts.removeIf([bar](int value) { return value < bar->minimum() || value > bar->maximum(); });
        ASSERT_FALSE(starts.isEmpty());
        for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
            QWidget* from = key == Qt::Key_Tab ? static_cast<QWidget*>(above) : below;
            for (const int start : starts) {
                SCOPED_TRACE(QStringLiteral("%1 with the view at %2")
                                 .arg(key == Qt::Key_Tab ? "Tab" : "Shift+Tab")
                                 .arg(start)
                                 .toStdString());
                from->setFocus(Qt::MouseFocusReason);
                QApplication::processEvents();
                bar->setValue(start);
                QTest::keyClick(from, key);
                ASSERT_TRUE(control->hasFocus());
                const QRect shown(control->mapTo(area->viewport(), QPoint()), control->size());
                if (tall)
                    EXPECT_GE(shown.top(), 0) << "its top shows";
                else
                    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << "shown at " << shown.y() << " of " << view;
                // Once: what follows the keyboard after the work under way (posted) leaves the view be.
                const int moved = bar->value();
                QCoreApplication::sendPostedEvents();
                EXPECT_EQ(bar->value(), moved);
            }
        }
    }
}

} // namespace

namespace {

/// Notes the handler that stands when a widget's own focus-in handling starts:
/// the one Qt's words about the widget taking the keyboard go through.
class HandlerAtFocusIn : public QObject {
public:
    QAccessible::UpdateHandler handler = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            handler = QAccessible::installUpdateHandler(nullptr);
            QAccessible::installUpdateHandler(handler);
        }
        return false;
    }
};

} // namespace

TEST(FocusOrder, TheKeyboardComingToAControlIsToldOnceAsTheItemItFocused)
{
    // Qt tells of a control taking the keyboard after its focus-in has run,
    // a table after telling of the cell its focus-in made current: a reader
    // would hear cell, table, and the cell again. Told through the handler
    // that stands then (the offscreen platform has no bridge that would),
    // the move is heard once, as the item the control has focused.
    FocusOrder::install();
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* parent)> make;
        QString told;
    };
    const Case cases[] = {
        { "a table, on its first cell",
            [](QWidget* parent) -> QWidget* {
                auto* table = new QTableView(parent);
                auto* model = new QStandardItemModel(0, 1, table);
                model->appendRow(new QStandardItem(QStringLiteral("Rent")));
                model->appendRow(new QStandardItem(QStringLiteral("Food")));
                table->setModel(model);
                return table;
            },
            QStringLiteral("Rent") },
        { "a segmented picker, on its chosen segment",
            [](QWidget* parent) -> QWidget* {
                auto* picker = new IconSegmentedPicker(
                    { { QStringLiteral("Bars"), QString(), 0 }, { QStringLiteral("Donut"), QString(), 1 } }, parent);
                picker->setValue(1);
                return picker;
            },
            QStringLiteral("Donut") },
        { "a button, as itself",
            [](QWidget* parent) -> QWidget* { return new QPushButton(QStringLiteral("Save"), parent); },
            QStringLiteral("Save") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        column->addWidget(before);
        QWidget* control = c.make(&window);
        column->addWidget(control);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWaitLimitMs));
        before->setFocus(Qt::OtherFocusReason);
        HandlerAtFocusIn atFocusIn;
        control->installEventFilter(&atFocusIn);
        pennafor::testing::HeardFocusEvents heard;

        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus());
        ASSERT_NE(atFocusIn.handler, nullptr);
        // Qt's words, in its order: the cell the table's focus-in made current, then the control.
        if (auto* table = qobject_cast<QTableView*>(control)) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
            QAccessibleEvent cell(table, QAccessible::Focus);
            cell.setChild(accessible->indexOfChild(accessible->tableInterface()->cellAt(0, 0)));
            atFocusIn.handler(&cell);
        }
        QAccessibleEvent bare(control, QAccessible::Focus);
        atFocusIn.handler(&bare);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();

        QStringList told;
        for (const auto& h : pennafor::testing::HeardFocusEvents::heard()) {
            EXPECT_EQ(h.object, control);
            told << h.name;
        }
        EXPECT_EQ(told, QStringList { c.told });
    }
}

TEST(FocusOrder, AControlGoneBeforeQtToldOfItTakingTheKeyboardLeavesTheHandlersAsTheyStood)
{
    // What Qt tells of a control taking the keyboard is held until Qt has
    // told it; a control deleted before then (a row let go of as the keyboard
    // came to it) has its hold let go of too, or every later word would go
    // through it, past handlers installed and taken away since.
    FocusOrder::install();
    const QAccessible::UpdateHandler standing = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(standing);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    column->addWidget(before);
    auto* control = new QPushButton(QStringLiteral("Save"), &window);
    column->addWidget(control);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWaitLimitMs));
    before->setFocus(Qt::OtherFocusReason);
    // Someone listens: the keyboard's moves are told.
    Announcement::setListener([](QAccessibleEvent*) {});

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus());
    delete control;
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    Announcement::setListener(nullptr);

    const QAccessible::UpdateHandler now = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(now);
    EXPECT_EQ(now, standing);
}
