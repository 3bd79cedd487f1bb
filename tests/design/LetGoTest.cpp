#include "design/lists/LetGo.h"

#include "core/models/reports/EventGroupsDTO.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/lists/LazyRows.h"
#include "design/lists/PassBudget.h"
#include "design/records/EventRowView.h"

#include "support/AwaitTask.h"
#include "support/FakeFeedSession.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

using namespace pennafor;
using pennafor::test::waitUntil;

namespace {

void settleTurns()
{
    for (int round = 0; round < 4; ++round)
        QApplication::processEvents();
}

TagTransactionItem listedEvent(qsizetype index)
{
    TagTransactionItem item;
    item.id = QStringLiteral("e%1").arg(index);
    item.subject = QStringLiteral("Groceries %1").arg(index);
    item.forDate = QDate(2025, 1, 1).addDays(index % 365).toString(Qt::ISODate);
    item.amount = -12.5 - double(index);
    item.currencyCode = QStringLiteral("EUR");
    item.amountBase = item.amount;
    return item;
}

/// An opened group as the charts show it: in a scroll area, a holder indents
/// a list of event rows that read the session, scrolled through to its end so
/// that every row is built.
struct OpenedList {
    static constexpr qsizetype kRows = 300;

    pennafor::testing::FakeFeedSession session;
    QScrollArea scroll;
    QWidget* content = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(content);
    QWidget* holder = new QWidget(content);
    LazyRows* rows = nullptr;
    /// Every row the list has built, deleted or not.
    QList<QPointer<EventRowView>> made;

    OpenedList()
    {
        column->addWidget(holder);
        column->addStretch(1);
        auto* indent = new QVBoxLayout(holder);
        indent->setContentsMargins(22, 0, 0, 0);
        rows = new LazyRows(0, &scroll, holder);
        indent->addWidget(rows);
        scroll.setWidgetResizable(true);
        scroll.setWidget(content);
        scroll.resize(480, 300);
        scroll.show();
        settleTurns();
        rows->reset(kRows, [this](qsizetype index, QWidget* parent) {
            auto* row = new EventRowView(listedEvent(index), EventRowView::Flavor::dash(true), &session, parent);
            made << row;
            return row;
        });
        settleTurns();
        QScrollBar* bar = scroll.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + 300);
            settleTurns();
        }
        // On a busy machine a pass builds fewer rows than the view passed: those are built now.
        for (qsizetype i = 0; i < kRows; ++i)
            rows->row(i);
        settleTurns();
    }
    qsizetype alive() const
    {
        qsizetype n = 0;
        for (const auto& row : made)
            n += row ? 1 : 0;
        return n;
    }
    /// How many layouts the living rows have worked out, all told.
    int layouts() const
    {
        int sum = 0;
        for (const auto& row : made) {
            if (row)
                sum += row->layoutsWorkedOut();
        }
        return sum;
    }
    /// Asks every living row its layout, as a paint or a height would.
    void readLayouts() const
    {
        for (const auto& row : made) {
            if (row)
                row->layoutRow();
        }
    }
};

/// Whether `widget` is among what assistive technology reads under `root`.
bool readUnder(QWidget* root, QWidget* widget)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(root);
    if (!node)
        return false;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child && (child->object() == widget || readUnder(qobject_cast<QWidget*>(child->object()), widget)))
            return true;
    }
    return false;
}

} // namespace

// A holder of thousands of built rows goes at once from where it stood: no
// search of the tree, no count and no accessibility tree meets it or its rows,
// and the session's changes no longer reach them; its list builds nothing
// more as the view moves. The rows are deleted over the next frames, all of
// them, and the holder after them.
TEST(LetGo, AnOpenedListLeavesAtOnceAndIsDeletedOverTheNextFrames)
{
    OpenedList list;
    ASSERT_EQ(list.alive(), OpenedList::kRows);
    ASSERT_TRUE(readUnder(list.content, list.holder));
    const QPointer<QWidget> holder(list.holder);
    const QPointer<LazyRows> rows(list.rows);
    list.readLayouts();
    const int layoutsBefore = list.layouts();

    LetGo::widget(list.holder);

    EXPECT_NE(holder->parentWidget(), list.content);
    EXPECT_FALSE(holder->isVisible());
    EXPECT_TRUE(list.content->findChildren<EventRowView*>().isEmpty());
    EXPECT_TRUE(list.content->findChildren<LazyRows*>().isEmpty());
    EXPECT_FALSE(readUnder(list.content, holder));
    // None deleted in the pass that let go.
    EXPECT_EQ(list.alive(), OpenedList::kRows);

    // The session moves: no row hears it.
    Q_EMIT list.session.rowDataChanged();
    list.readLayouts();
    EXPECT_EQ(list.layouts(), layoutsBefore);

    // The view moves: the list builds no row.
    const qsizetype made = list.made.size();
    list.scroll.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(list.made.size(), made);
    if (rows) {
        EXPECT_TRUE(rows->builtRows().isEmpty());
    }

    ASSERT_TRUE(waitUntil([&] { return list.alive() == 0 && !holder; }));
    EXPECT_EQ(list.made.size(), made);
    EXPECT_EQ(LetGo::waiting(), 0);
}

namespace {

/// A row that takes its time to go, as a row with much inside does.
class SlowToDelete : public QWidget {
public:
    static constexpr int kMs = 2;
    using QWidget::QWidget;
    ~SlowToDelete() override { QThread::msleep(std::uint64_t(kMs)); }
};

} // namespace

// Deleting takes no more of a pass than building may: a frame's worth of rows
// at a time, the first a frame after letting go, the rest frame by frame.
TEST(LetGo, DeletesAFramesWorthOfRowsEachPass)
{
    // The rows the budget leaves room for, and the one that overran it.
    constexpr qsizetype kMostPerPass = PassBudget::kBudgetMs / SlowToDelete::kMs + 1;
    constexpr qsizetype kRows = 40;
    QWidget window;
    auto* rows = new LazyRows(0, nullptr, &window);
    rows->reset(kRows, [](qsizetype, QWidget* parent) {
        auto* row = new SlowToDelete(parent);
        row->setFixedHeight(20);
        return row;
    });
    window.show();
    QList<QPointer<QWidget>> made;
    for (QWidget* row : rows->builtRows())
        made << row;
    ASSERT_EQ(made.size(), kRows);
    const auto alive = [&] {
        qsizetype n = 0;
        for (const auto& row : made)
            n += row ? 1 : 0;
        return n;
    };

    const QPointer<QWidget> list(rows);
    LetGo::widget(rows);
    EXPECT_EQ(alive(), kRows) << "deleted in the pass that let go";

    qsizetype passes = 0;
    qsizetype mostInAPass = 0;
    const QDeadlineTimer deadline(test::kWaitLimitMs);
    while ((alive() > 0 || list) && !deadline.hasExpired()) {
        const qsizetype before = alive();
        // Resting between passes, as an idle window does: deleting waits for a calm frame.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qsizetype gone = before - alive();
        passes += gone > 0 ? 1 : 0;
        mostInAPass = std::max(mostInAPass, gone);
    }
    EXPECT_EQ(alive(), 0);
    EXPECT_FALSE(list);
    EXPECT_LE(mostInAPass, kMostPerPass);
    EXPECT_GE(passes, kRows / kMostPerPass);
}

// A list started afresh (new search results) lets go of the rows it had the
// same way: out of the list at once, cut off from the session, deleted over
// the next frames; the new rows are built as before.
TEST(LetGo, AListStartedAfreshLetsGoOfItsRowsTheSameWay)
{
    OpenedList list;
    const QList<QPointer<EventRowView>> old = list.made;
    list.made.clear();
    for (const auto& row : old)
        row->layoutRow();
    int oldLayouts = 0;
    for (const auto& row : old)
        oldLayouts += row->layoutsWorkedOut();

    list.rows->reset(5, [&](qsizetype index, QWidget* parent) {
        auto* row = new EventRowView(listedEvent(index), EventRowView::Flavor::dash(true), &list.session, parent);
        list.made << row;
        return row;
    });

    const QList<EventRowView*> inList = list.rows->findChildren<EventRowView*>();
    for (const auto& row : old) {
        ASSERT_TRUE(row) << "deleted in the pass that let go";
        EXPECT_FALSE(inList.contains(row.data()));
        EXPECT_FALSE(row->isVisible());
    }
    Q_EMIT list.session.rowDataChanged();
    int layouts = 0;
    for (const auto& row : old) {
        row->layoutRow();
        layouts += row->layoutsWorkedOut();
    }
    EXPECT_EQ(layouts, oldLayouts);

    ASSERT_TRUE(
        waitUntil([&] { return std::none_of(old.begin(), old.end(), [](const auto& row) { return bool(row); }); }));
    settleTurns();
    // Built over as many passes as a busy machine's take.
    EXPECT_TRUE(waitUntil([&] { return list.rows->builtRows().size() == 5; }));
    EXPECT_EQ(list.rows->findChildren<EventRowView*>().size(), 5);
    EXPECT_EQ(list.alive(), 5);
}

namespace {

/// A window of a sidebar and a list of focusable rows, shown and active.
struct RowsWindow {
    static constexpr int kRows = 6;
    QWidget window;
    QPushButton* sidebar = new QPushButton(QStringLiteral("Sidebar"), &window);
    QWidget* list = new QWidget(&window);
    QList<QPointer<QPushButton>> rows;

    RowsWindow()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(sidebar);
        column->addWidget(list);
        auto* listColumn = new QVBoxLayout(list);
        for (int i = 0; i < kRows; ++i) {
            auto* row = new QPushButton(QStringLiteral("Row %1").arg(i), list);
            row->setFocusPolicy(Qt::StrongFocus);
            listColumn->addWidget(row);
            rows << row;
        }
        // The rows keep to the top as those below them go.
        listColumn->addStretch(1);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        settleTurns();
    }
    QList<QWidget*> rowsFrom(int first) const
    {
        QList<QWidget*> out;
        for (int i = first; i < kRows; ++i)
            out << rows[i].data();
        return out;
    }
};

std::string buttonText(const QWidget* widget)
{
    const auto* button = qobject_cast<const QPushButton*>(widget);
    return button ? button->text().toStdString() : widget ? "another widget" : "nothing";
}

} // namespace

// Rows let go of with the keyboard on one of them: the keyboard is never
// handed down the list one hidden row at a time and on to the sidebar. Where
// the list's owner made a keeper first, the keyboard is lifted quietly and
// that keeper places it; where none stands, letting go places it itself. Either
// way it lands once, on the row standing nearest to where it was.
TEST(LetGo, TheKeyboardOnARowLetGoOfLandsOnceOnTheNearestStandingRow)
{
    struct Case {
        const char* name;
        int focused; ///< the row with the keyboard
        bool oneCall; ///< the rows in one call, else one call each inside a pass
        bool keeperStands; ///< the list's owner made a keeper before letting go
    };
    const Case cases[] {
        { "first of those let go, in one call, a keeper standing", 2, true, true },
        { "last of those let go, in one call, a keeper standing", 5, true, true },
        { "one call each in a pass, a keeper standing", 3, false, true },
        { "first of those let go, in one call, no keeper", 2, true, false },
        { "last of those let go, in one call, no keeper", 5, true, false },
        { "one call each in a pass, no keeper", 3, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowsWindow w;
        w.rows[c.focused]->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(w.window.focusWidget(), w.rows[c.focused].data());
        QList<QPointer<QWidget>> landedOn;
        QObject context;
        QObject::connect(qApp, &QApplication::focusChanged, &context, [&landedOn](QWidget*, QWidget* now) {
            if (now)
                landedOn << now;
        });

        {
            std::optional<FocusKeeper> keeper;
            if (c.keeperStands)
                keeper.emplace(w.list);
            if (c.oneCall) {
                LetGo::widgets(w.rowsFrom(2));
            } else {
                const LetGo::Pass pass;
                for (QWidget* row : w.rowsFrom(2))
                    LetGo::widget(row);
            }
            // A keeper standing places the keyboard itself, once it goes.
            if (c.keeperStands) {
                EXPECT_EQ(w.window.focusWidget(), nullptr);
            }
        }

        // Row 1, the last standing, next to those let go of.
        EXPECT_TRUE(waitUntil([&] { return w.window.focusWidget() == w.rows[1].data(); }))
            << "the keyboard is on " << buttonText(w.window.focusWidget());
        settleTurns();
        ASSERT_EQ(landedOn.size(), 1) << "moves of the keyboard";
        EXPECT_EQ(landedOn.first(), w.rows[1].data());
        EXPECT_FALSE(w.sidebar->hasFocus());
        ASSERT_TRUE(waitUntil([] { return LetGo::waiting() == 0; }));
    }
}

// Widgets let go of in separate calls of one pass wait hidden, out of their
// layout, and leave their window together when the pass ends; the holder
// they waited in goes after them, and nothing is left of it anywhere.
TEST(LetGo, AWholePassLeavesItsWindowTogether)
{
    RowsWindow w;
    const QList<QWidget*> leaving = w.rowsFrom(1);
    auto* layout = w.list->layout();
    {
        const LetGo::Pass pass;
        for (QWidget* row : leaving) {
            LetGo::widget(row);
            EXPECT_FALSE(row->isVisible());
            EXPECT_EQ(layout->indexOf(row), -1);
        }
        // Still in the window, apart from the list and everything else in it.
        for (QWidget* row : leaving) {
            EXPECT_EQ(row->window(), &w.window);
            EXPECT_FALSE(w.list->isAncestorOf(row));
        }
    }
    for (const auto& row : w.rows.mid(1)) {
        ASSERT_TRUE(row) << "deleted in the pass that let go";
        EXPECT_NE(row->window(), &w.window);
    }
    EXPECT_TRUE(w.window.findChildren<QWidget*>(QStringLiteral("letGoBundle")).isEmpty());
    EXPECT_EQ(LetGo::waiting(), RowsWindow::kRows - 1);

    ASSERT_TRUE(waitUntil([&] {
        return LetGo::waiting() == 0 && std::none_of(w.rows.begin() + 1, w.rows.end(), [](const auto& r) { return r; });
    }));
    // The holder of the pass went after them.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_TRUE(top->findChildren<QWidget*>(QStringLiteral("letGoBundle")).isEmpty())
            << top->objectName().toStdString();
}
