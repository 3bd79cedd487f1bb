#include "design/lists/LazyRows.h"

#include "core/models/reports/EventGroupsDTO.h"
#include "design/lists/LazyViewport.h"
#include "design/lists/PassBudget.h"
#include "design/records/EventRowView.h"

#include "support/AwaitTask.h"
#include "support/BuiltNearView.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace pennafor;

namespace {

/// A row of a set height that counts how often it is asked for it.
class MeasuredRow : public QWidget {
public:
    MeasuredRow(int height, int& asked, QWidget* parent)
        : QWidget(parent)
        , m_height(height)
        , m_asked(asked)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override
    {
        ++looked;
        return true;
    }
    int heightForWidth(int) const override
    {
        ++m_asked;
        return m_height;
    }
    QSize sizeHint() const override
    {
        ++m_asked;
        return { 100, m_height };
    }
    void setRowHeight(int height)
    {
        m_height = height;
        updateGeometry();
    }

    /// How often any row was looked at for its height, asked again or not
    /// (a layout item answers from what it kept).
    static inline int looked = 0;

private:
    int m_height;
    int& m_asked;
};

/// Lets the rows' layouts settle: a size request travels up the widgets one posted event at a time.
void settle()
{
    for (int round = 0; round < 4; ++round)
        QApplication::processEvents();
}

constexpr qsizetype kLazyRowCount = 2000;

int lazyRowHeight(qsizetype index)
{
    return 20 + int(index % 3) * 10;
}

/// Rows in a list inside a scroll area 300 high, as the charts' opened groups are.
struct LazyRowsFixture {
    QScrollArea scroll;
    QWidget* content = new QWidget;
    LazyRows* rows = new LazyRows(0, &scroll, content);
    int asked = 0;

    LazyRowsFixture()
    {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(rows);
        column->addStretch(1);
        scroll.setWidgetResizable(true);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll.setWidget(content);
        scroll.resize(400, 300);
        scroll.show();
        QApplication::processEvents();
    }
    QScrollBar* bar() const { return scroll.verticalScrollBar(); }
    qsizetype built() const { return rows->builtRows().size(); }
    /// Lets the layouts settle and waits for the rows near the view: how many
    /// a pass builds is a matter of the machine's load, not of the list.
    void settleBuilt()
    {
        settle();
        EXPECT_TRUE(test::waitForRowsNearView(*rows, scroll));
    }
    /// The list holds `count` counting rows, built as the view comes near them.
    void fill(qsizetype count)
    {
        rows->reset(count,
            [this](qsizetype index, QWidget* parent) { return new MeasuredRow(lazyRowHeight(index), asked, parent); });
    }
    /// The middle built row grows by 15: it grows in place and the rows below
    /// it move down. Returns its index.
    qsizetype growMiddleRow()
    {
        const qsizetype changed = built() / 2;
        const int below = rows->rowRect(changed + 1).top();
        static_cast<MeasuredRow*>(rows->row(changed))->setRowHeight(lazyRowHeight(changed) + 15);
        settle();
        EXPECT_EQ(rows->rowRect(changed).height(), lazyRowHeight(changed) + 15);
        EXPECT_EQ(rows->rowRect(changed + 1).top(), below + 15);
        return changed;
    }
    /// Step by step, 300 at a time, as a user scrolls.
    void scrollToNearTheEnd()
    {
        while (bar()->value() < bar()->maximum() - 600) {
            bar()->setValue(bar()->value() + 300);
            settleBuilt();
        }
    }
};

struct LazyRowsCase {
    const char* what;
    /// Does it; gives how many askings it may cost at most.
    std::function<int(LazyRowsFixture&)> act;
};

} // namespace

// A list of 2,000 rows asks a row for its height when the row is new or has
// asked for a new size, never every row again: a scroll step near the end
// costs what one near the top does.
TEST(LazyRows, AsksARowItsHeightOnlyWhenNewOrChanged)
{
    LazyRowsFixture f;
    const QList<LazyRowsCase> cases {
        { "rows built",
            [](LazyRowsFixture& f) {
                f.fill(kLazyRowCount);
                f.settleBuilt();
                EXPECT_GT(f.built(), 5);
                EXPECT_LT(f.built(), 60);
                return int(2 * f.built());
            } },
        { "a scroll step near the top",
            [](LazyRowsFixture& f) {
                const qsizetype before = f.built();
                f.bar()->setValue(f.bar()->value() + 300);
                f.settleBuilt();
                EXPECT_GT(f.built(), before);
                return int(2 * (f.built() - before));
            } },
        { "scrolled to near the end, step by step",
            [](LazyRowsFixture& f) {
                f.scrollToNearTheEnd();
                EXPECT_GT(f.built(), 1900);
                return int(2 * f.built());
            } },
        { "a scroll step near the end",
            [](LazyRowsFixture& f) {
                const qsizetype before = f.built();
                f.bar()->setValue(f.bar()->value() + 300);
                f.settleBuilt();
                return int(2 * (f.built() - before));
            } },
        { "one row's layout request",
            [](LazyRowsFixture& f) {
                f.growMiddleRow();
                return 1;
            } },
    };
    for (const LazyRowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        f.asked = 0;
        const int most = c.act(f);
        EXPECT_LE(f.asked, most);
    }

    // Every row built, the list is as tall as its rows, each where it belongs.
    for (qsizetype i = 0; i < kLazyRowCount; ++i)
        f.rows->row(i);
    settle();
    int top = 0;
    for (qsizetype i = 0; i < kLazyRowCount; ++i) {
        const QRect rect = f.rows->rowRect(i);
        ASSERT_EQ(rect.top(), top) << i;
        ASSERT_EQ(f.rows->row(i)->geometry(), rect) << i;
        top = rect.bottom() + 1;
    }
    EXPECT_EQ(f.rows->height(), top);
    EXPECT_EQ(f.rows->heightForWidth(f.rows->width()), top);
}

// Building rows as the view comes near them shows them, which asks the list to
// lay out again; that must not look at every built row once more. A step near
// the end, with 2,000 rows built, looks at as many rows as one near the top.
TEST(LazyRows, AScrollStepLooksAtTheNewRowsOnly)
{
    LazyRowsFixture f;
    f.fill(kLazyRowCount);
    f.settleBuilt();
    const auto step = [&f] {
        const qsizetype before = f.built();
        MeasuredRow::looked = 0;
        f.bar()->setValue(f.bar()->value() + 300);
        f.settleBuilt();
        const qsizetype built = f.built() - before;
        EXPECT_GT(built, 0);
        return std::pair { MeasuredRow::looked, built };
    };
    const auto [lookedNearTop, builtNearTop] = step();
    EXPECT_LE(lookedNearTop, 4 * builtNearTop);

    f.scrollToNearTheEnd();
    ASSERT_GT(f.built(), 1900);
    const auto [lookedNearEnd, builtNearEnd] = step();
    EXPECT_LE(lookedNearEnd, 4 * builtNearEnd);

    // A row's own request is still heard, the rows below it moved.
    const qsizetype changed = f.growMiddleRow();
    EXPECT_EQ(f.rows->row(changed + 1)->geometry(), f.rows->rowRect(changed + 1));
}

// One pass of a card's nested layouts asks an opened group at several widths
// (the width placed, its size hint's, its minimum's, one off by rounding);
// pass after pass, each row is asked once per width, not again every pass.
TEST(LazyRows, KeepsTheHeightsOfEveryWidthOnePassAsksFor)
{
    LazyRowsFixture f;
    f.fill(kLazyRowCount);
    f.settleBuilt();
    f.scrollToNearTheEnd();
    const qsizetype built = f.built();
    ASSERT_GT(built, 1900);
    const int placed = f.rows->width();
    const QList<int> widths { placed + 1, placed - 30, placed - 82, placed };
    for (int width : widths)
        f.rows->heightForWidth(width);
    f.asked = 0;
    MeasuredRow::looked = 0;
    for (int pass = 0; pass < 5; ++pass) {
        for (int width : widths)
            f.rows->heightForWidth(width);
    }
    EXPECT_EQ(f.asked, 0);
    EXPECT_EQ(MeasuredRow::looked, 0);
}

// Layouts ask a list its height for no width while they work out their size
// hints: it answers with its height at the width it has, asking no row again.
TEST(LazyRows, AnswersForNoWidthWithoutForgettingItsHeights)
{
    LazyRowsFixture f;
    f.fill(30);
    settle();
    const int tall = f.rows->heightForWidth(f.rows->width());
    EXPECT_EQ(f.rows->heightForWidth(0), tall);
    EXPECT_EQ(f.rows->heightForWidth(-1), tall);
    f.asked = 0;
    EXPECT_EQ(f.rows->heightForWidth(f.rows->width()), tall);
    EXPECT_EQ(f.rows->sizeHint().height(), tall);
    EXPECT_EQ(f.asked, 0);

    // Never laid out, it is as tall as its rows would like to be.
    int asked = 0;
    LazyRows bare(0, nullptr);
    bare.resize(0, 0);
    bare.reset(
        3, [&asked](qsizetype index, QWidget* parent) { return new MeasuredRow(lazyRowHeight(index), asked, parent); });
    EXPECT_EQ(bare.heightForWidth(0), lazyRowHeight(0) + lazyRowHeight(1) + lazyRowHeight(2));
}

namespace {

/// An opened group as the charts show it: a card's column holds a stack of a
/// group line (here a label) and, indented beside it, the group's event rows.
struct OpenedGroupFixture {
    static constexpr qsizetype kRows = 400;

    QScrollArea scroll;
    QWidget* content = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(content);
    QWidget* holder = new QWidget(content);
    QVBoxLayout* stack = new QVBoxLayout(holder);
    QLabel* line = new QLabel(QStringLiteral("Groceries"), holder);
    QWidget* events = new QWidget(holder);
    LazyRows* rows = new LazyRows(0, &scroll, events);

    OpenedGroupFixture()
    {
        column->setContentsMargins(12, 12, 12, 12);
        column->addWidget(holder);
        column->addStretch(1);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(line);
        auto* indent = new QVBoxLayout(events);
        indent->setContentsMargins(22, 0, 0, 0);
        indent->addWidget(rows);
        stack->addWidget(events);
        scroll.setWidgetResizable(true);
        scroll.setWidget(content);
        scroll.resize(520, 300);
        scroll.show();
        QApplication::processEvents();
        rows->reset(kRows, [](qsizetype index, QWidget* parent) {
            TagTransactionItem item;
            item.id = QStringLiteral("e%1").arg(index);
            item.subject
                = index % 5 == 0 ? QStringLiteral("Groceries for the week at the market") : QStringLiteral("Groceries");
            item.forDate = QDate(2025, 1, 1).addDays(index % 365).toString(Qt::ISODate);
            item.amount = -12.5 - double(index);
            item.currencyCode = QStringLiteral("EUR");
            item.amountBase = item.amount;
            if (index % 7 == 0)
                item.notes = QStringLiteral("Split with the neighbours");
            auto* row = new EventRowView(item, EventRowView::Flavor::dash(true), nullptr, parent);
            row->setContentsMargins(0, 3, 0, 3);
            return row;
        });
        settle();
        // Through to the end, as a user scrolls: every row is built.
        QScrollBar* bar = scroll.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + 300);
            settle();
        }
        // On a busy machine a pass builds fewer rows than the view passed: those are built now.
        for (qsizetype i = 0; i < kRows; ++i)
            rows->row(i);
        settle();
    }
    QList<EventRowView*> built() const
    {
        QList<EventRowView*> out;
        for (QWidget* row : rows->builtRows())
            out << static_cast<EventRowView*>(row);
        return out;
    }
    int layoutsWorkedOut() const
    {
        int sum = 0;
        for (const EventRowView* row : built())
            sum += row->layoutsWorkedOut();
        return sum;
    }
    /// The built rows within the band the list builds ahead of the view.
    int rowsNearTheView() const
    {
        const int top = rows->mapFrom(content, QPoint(0, scroll.verticalScrollBar()->value())).y();
        const QRect band(
            0, top - LazyViewport::kMargin, rows->width(), scroll.viewport()->height() + 2 * LazyViewport::kMargin);
        int near = 0;
        for (qsizetype i = 0; i < rows->count(); ++i)
            near += rows->rowRect(i).intersects(band) ? 1 : 0;
        return near;
    }
    /// The group line is built again with `text`, as a reload with new
    /// figures does: the old one goes, the new one shows on the next turn.
    void rebuildLine(const QString& text)
    {
        const int at = stack->indexOf(line);
        stack->removeWidget(line);
        line->hide();
        line->deleteLater();
        line = new QLabel(text, holder);
        stack->insertWidget(at, line);
    }
};

} // namespace

// A layout pass asks a list its height at its size hint's width too, and that
// follows the widest thing beside it: a group line rebuilt with other texts
// (or not shown yet) moves it. The list answers from the heights it keeps at
// the width it is placed at, so no built row is laid out again.
TEST(LazyRows, ASiblingsNewWidthLaysOutNoBuiltRowAgain)
{
    OpenedGroupFixture f;
    ASSERT_EQ(f.built().size(), OpenedGroupFixture::kRows);
    const int placed = f.rows->width();
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        { "text unchanged", QStringLiteral("Groceries") },
        { "made wider", QStringLiteral("Groceries, vegetables and more from the market") },
        { "made narrower", QStringLiteral("Tea time") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = f.layoutsWorkedOut();
        f.rebuildLine(c.text);
        f.column->activate();
        settle();
        f.column->activate();
        ASSERT_TRUE(f.line->isVisible());
        EXPECT_LE(f.layoutsWorkedOut() - before, f.rowsNearTheView());
        // Still placed at its width, as tall as its rows.
        EXPECT_EQ(f.rows->width(), placed);
        const QRect last = f.rows->rowRect(f.rows->count() - 1);
        EXPECT_EQ(f.rows->height(), last.bottom() + 1);
        EXPECT_EQ(f.rows->row(f.rows->count() - 1)->geometry(), last);
    }
}

// Its rows wrap: placed narrower, the list measures them there and grows to
// their new height, and the column around it makes room.
TEST(LazyRows, PlacedNarrowerItGrowsWithRowsThatWrap)
{
    QScrollArea scroll;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* rows = new LazyRows(0, &scroll, content);
    column->addWidget(rows);
    column->addStretch(1);
    scroll.setWidgetResizable(true);
    scroll.setWidget(content);
    scroll.resize(600, 300);
    scroll.show();
    constexpr qsizetype kCount = 30;
    rows->reset(kCount, [](qsizetype, QWidget* parent) {
        auto* label
            = new QLabel(QStringLiteral("Groceries for the week at the market, split with the neighbours"), parent);
        label->setWordWrap(true);
        return label;
    });
    settle();
    const int wide = rows->height();

    scroll.resize(200, 300);
    settle();
    EXPECT_GT(rows->height(), wide);
    const QRect last = rows->rowRect(kCount - 1);
    EXPECT_EQ(rows->height(), last.bottom() + 1);
    EXPECT_EQ(rows->row(kCount - 1)->geometry(), last);
    EXPECT_GE(content->height(), rows->geometry().bottom() + 1);
}

namespace {

/// A row that takes its time to build, as an event row laid out afresh does.
class SlowRow : public QWidget {
public:
    SlowRow(int msToBuild, QWidget* parent)
        : QWidget(parent)
    {
        QThread::msleep(std::uint64_t(msToBuild));
        setFixedHeight(20);
    }
};

} // namespace

// An animated jump across thousands of rows moves the view by a screen or
// more a frame: each pass of the event loop builds at most a frame's worth of
// rows, those in view first, and the rest follow a frame later. Meanwhile the
// rows in view not built yet show as placeholders, so no frame is blank.
TEST(LazyRows, BuildsAFramesWorthEachPassAndTheRestAFrameLater)
{
    constexpr int kRowMs = 2;
    // At most the rows the budget leaves room for, the one that overran it,
    // and the first row (the others' height until they are built).
    constexpr qsizetype kMostPerPass = PassBudget::kBudgetMs / kRowMs + 2;
    LazyRowsFixture f;
    f.scroll.resize(400, 600);
    settle();
    f.rows->reset(2000, [](qsizetype, QWidget* parent) { return new SlowRow(kRowMs, parent); });
    const qsizetype first = f.built();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, kMostPerPass);
    // The rows at the top of the view came first.
    const QList<QWidget*> built = f.rows->builtRows();
    for (qsizetype i = 0; i < built.size(); ++i)
        EXPECT_EQ(f.rows->indexOfItem(built[i]), i);

    // Still short of the view: the unbuilt rows in it show as placeholders.
    // (The list takes its new height as the layouts settle, within this pass.)
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const qsizetype inView = f.scroll.viewport()->height() / 20;
    ASSERT_LT(f.built(), inView);
    const QImage shown = f.scroll.viewport()->grab().toImage();
    const int placeholderY = int(inView - 1) * 20 + 10;
    EXPECT_NE(shown.pixelColor(20, placeholderY), shown.pixelColor(int(400 * 0.6), placeholderY));

    // The rest come over the following passes, each within its budget.
    ASSERT_TRUE(test::waitUntil([&] { return f.built() >= inView; }));

    // A jump far down: the pass builds around the new view only.
    const qsizetype before = f.built();
    f.bar()->setValue(f.bar()->maximum() / 2);
    EXPECT_LE(f.built() - before, kMostPerPass);
    const qsizetype middle = f.rows->count() / 2;
    const auto viewBuilt = [&] {
        const QRect view(0, f.bar()->value(), 400, f.scroll.viewport()->height());
        qsizetype inView = 0;
        for (QWidget* row : f.rows->builtRows())
            inView += f.rows->rowRect(f.rows->indexOfItem(row)).intersects(view) ? 1 : 0;
        qsizetype wanted = 0;
        for (qsizetype i = middle - 60; i < middle + 60; ++i)
            wanted += f.rows->rowRect(i).intersects(view) ? 1 : 0;
        return wanted > 0 && inView >= wanted;
    };
    ASSERT_TRUE(test::waitUntil(viewBuilt));
}

// A list of rows known by their place alone started afresh, with the
// keyboard on a row: the keyboard moves once, straight to the row standing in
// its place, rather than down the list to whatever follows it or to nowhere.
TEST(LazyRows, TheKeyboardOnARowMovesOnceToTheRowInItsPlace)
{
    QScrollArea scroll;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* sidebar = new QPushButton(QStringLiteral("Sidebar"), content);
    column->addWidget(sidebar);
    auto* rows = new LazyRows(0, &scroll, content);
    column->addWidget(rows);
    column->addStretch(1);
    scroll.setWidgetResizable(true);
    scroll.setWidget(content);
    scroll.resize(400, 600);
    int made = 0;
    const LazyRows::Build build = [&made](qsizetype index, QWidget* parent) -> QWidget* {
        auto* row = new QPushButton(QStringLiteral("Row %1 (%2)").arg(index).arg(++made), parent);
        row->setFocusPolicy(Qt::StrongFocus);
        row->setFixedHeight(24);
        return row;
    };
    rows->reset(50, build);
    scroll.show();
    QApplication::setActiveWindow(&scroll);
    ASSERT_TRUE(test::waitUntil([&] { return rows->builtRows().size() >= 10; }));
    const QPointer<QWidget> before = rows->row(3);
    before->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), before.data());
    QList<QWidget*> moves;
    QObject context;
    QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget*, QWidget* now) {
        if (now)
            moves << now;
    });

    rows->reset(50, build);
    QApplication::processEvents();

    ASSERT_EQ(moves.size(), 1) << "zero is a lost keyboard";
    QWidget* now = QApplication::focusWidget();
    EXPECT_EQ(moves.first(), now);
    EXPECT_NE(now, before.data());
    EXPECT_EQ(rows->indexOfItem(now), 3);
    EXPECT_TRUE(now->isVisible());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(now)->text(QAccessible::Name).isEmpty());
}
