/*
 * Drives the four result columns with a scripted search service and a clock that moves only when
 * told to. Text given to the fixture's type waits out the model's pause and is answered from pages
 * keyed by group, text and page index, while budgets, tags and accounts go straight in through
 * setLists. Each height the columns report lands in the fixture's list, so a test can compare the
 * latest one with the rows it asked for. Rows are built lazily: rows() builds the whole column,
 * builtRows() gives just those that exist, so tests of laziness must count with builtRows() first.
 */
#include "SearchFixture.h"

#include "design/kit/LoadMoreFailed.h"
#include "design/lists/LazyRows.h"
#include "features/Search/SearchColumns.h"
#include "support/BuiltNearView.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using Column = SearchColumns::Column;

namespace {

// The fixed height lets a test work out a column's height from its row count; the parent owns the
// row.
QWidget* fixedRow(int height, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(height);
    return row;
}

// The source works on this fixture's own service, which is why pages scripted and paths recorded
// there are seen by both sides. The model is declared after the service and the clock, so it is
// destroyed before them.
struct ColumnsFixture {
    ColumnsFixture()
    {
        search.configure(QStringLiteral("g1"), false);
        search.setSource(std::make_shared<FakeSearchSource>(service));
        search.setDelay(clock.delay());
    }

    // Call it once per fixture, because the destructor deletes just the pointer kept last. The 830
    // by 300 size is what the geometry and row-count sums in the tests rest on.
    SearchColumns* make(int eventHeight = 30, int otherHeight = 20)
    {
        SearchColumns::RowBuilders rows {
            [eventHeight](const EventDTO&, QWidget* p) { return fixedRow(eventHeight, p); },
            [otherHeight](const LimitDTO&, QWidget* p) { return fixedRow(otherHeight, p); },
            [otherHeight](const TagDTO&, QWidget* p) { return fixedRow(otherHeight, p); },
            [otherHeight](const TransactionAccountDTO&, QWidget* p) { return fixedRow(otherHeight, p); },
        };
        columns = new SearchColumns(&search, std::move(rows), [this](int h) { reported << h; });
        columns->resize(830, 300);
        columns->show();
        QCoreApplication::processEvents();
        return columns;
    }

    // Without the clock step the model would still be waiting and no search would go out. The
    // event rounds let the columns take in the answer before the test looks.
    void type(const QString& text)
    {
        search.setText(text);
        clock.advance(SearchModel::kPause);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QStringList searches() const { return service.paths; }

    FakeSearchService service;
    FakeClock clock;
    SearchModel search;
    SearchColumns* columns = nullptr;
    // In the order reported, so the last entry is the current height.
    QList<int> reported;
    // The columns use the model and call back into reported, so they go before the members are
    // destroyed.
    ~ColumnsFixture() { delete columns; }
};

} // namespace

TEST(SearchColumns, SplitsTheWidthTwoToOneWithTenPointGaps)
{
    struct Case {
        int width;
        int unit;
    };
    // Three gaps of 10 come off first and the rest is split into five units: (830 - 30) / 5 = 160.
    // A width of 20 would give a negative unit and is held at 0.
    for (const Case& c : { Case { 830, 160 }, Case { 20, 0 }, Case { 30, 0 }, Case { 1030, 200 } })
        EXPECT_EQ(SearchColumns::unitWidth(c.width), c.unit) << c.width;

    ColumnsFixture f;
    SearchColumns* columns = f.make();
    // Events take two units, 320, and each later column starts 10 past the end of the one before:
    // 330, then 330 + 160 + 10 = 500, then 670.
    EXPECT_EQ(columns->scrollArea(Column::Events)->geometry(), QRect(0, 0, 320, 300));
    EXPECT_EQ(columns->scrollArea(Column::Budgets)->geometry(), QRect(330, 0, 160, 300));
    EXPECT_EQ(columns->scrollArea(Column::Tags)->geometry(), QRect(500, 0, 160, 300));
    EXPECT_EQ(columns->scrollArea(Column::Accounts)->geometry(), QRect(670, 0, 160, 300));
    columns->resize(20, 300);
    for (Column c : { Column::Events, Column::Budgets, Column::Tags, Column::Accounts })
        EXPECT_EQ(columns->scrollArea(c)->width(), 0);
}

TEST(SearchColumns, TitlesCountTheRowsAndEmptyColumnsSayNoMatches)
{
    ColumnsFixture f;
    SearchColumns* columns = f.make();
    EXPECT_EQ(columns->title(Column::Events), "Events (0)");
    EXPECT_EQ(columns->title(Column::Budgets), "Budgets (0)");
    EXPECT_EQ(columns->title(Column::Tags), "Tags (0)");
    EXPECT_EQ(columns->title(Column::Accounts), "Accounts (0)");
    for (Column c : { Column::Events, Column::Budgets, Column::Tags, Column::Accounts })
        EXPECT_TRUE(columns->showsNoMatches(c));

    // Thirty events are enough for the title to read 30+, as more may follow; the single tag below
    // is counted without a plus.
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    f.type("ab");
    TagDTO tag;
    tag.id = "t1";
    columns->setLists({}, { tag }, {});
    EXPECT_EQ(columns->title(Column::Events), "Events (30+)");
    EXPECT_EQ(columns->rows(Column::Events).size(), 30);
    EXPECT_FALSE(columns->showsNoMatches(Column::Events));
    EXPECT_EQ(columns->title(Column::Tags), "Tags (1)");
    EXPECT_FALSE(columns->showsNoMatches(Column::Tags));
    EXPECT_TRUE(columns->showsNoMatches(Column::Accounts));
}

TEST(SearchColumns, ReachingTheLastEventAsksForOnePageAndAppendsWithoutRebuilding)
{
    ColumnsFixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("f", 30);
    SearchColumns* columns = f.make();
    f.type("ab");
    ASSERT_EQ(f.searches().size(), 1);
    // Kept to prove later that the second page was appended: a rebuilt list would have a different
    // first widget.
    QWidget* first = columns->rows(Column::Events).first();

    // Held back from here on, so the loading row can be seen while page 1 is outstanding. Page 0
    // has already been answered.
    f.service.hold = true;
    scrollToEnd(columns->scrollArea(Column::Events));
    EXPECT_EQ(f.searches().size(), 2);
    EXPECT_TRUE(f.searches().last().endsWith("pageIndex=1"));
    EXPECT_TRUE(columns->showsLoadingRow());
    EXPECT_EQ(columns->title(Column::Events), "Events (30+)");
    // Reaching the end again while the request is out must not send a second one.
    scrollToEnd(columns->scrollArea(Column::Events));
    EXPECT_EQ(f.searches().size(), 2);

    f.service.releaseAll();
    QCoreApplication::processEvents();
    EXPECT_FALSE(columns->showsLoadingRow());
    EXPECT_EQ(columns->rows(Column::Events).size(), 60);
    EXPECT_EQ(columns->rows(Column::Events).first(), first);
}

TEST(SearchColumns, AFailedPageShowsTheFailureRowAndOnlyTheRetryAsksAgain)
{
    ColumnsFixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    SearchColumns* columns = f.make();
    f.type("ab");
    // Set after page 0 has arrived, so it is the next page that fails.
    f.service.failing << "pageIndex=1";
    scrollToEnd(columns->scrollArea(Column::Events));
    ASSERT_EQ(f.searches().size(), 2);
    EXPECT_FALSE(columns->failureRow()->isHidden());

    // Going to the top first makes the bar really move, so the last event leaves the view and
    // comes back. That must not repeat the failed request.
    columns->scrollArea(Column::Events)->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    scrollToEnd(columns->scrollArea(Column::Events));
    EXPECT_EQ(f.searches().size(), 2);

    // The failure has to be lifted and the page scripted before the click, which sends the third
    // request. Its 4 events join the 30 already shown.
    f.service.failing.clear();
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("f", 4);
    columns->failureRow()->retryButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.searches().size(), 3);
    EXPECT_TRUE(columns->failureRow()->isHidden());
    EXPECT_EQ(columns->rows(Column::Events).size(), 34);
}

TEST(SearchColumns, ANewQueryStartsBackAtTheTop)
{
    ColumnsFixture f;
    // At 30 a row with gaps of 3, 29 events need 29 * 30 + 28 * 3 = 954, well over the 300 in
    // view, so there is something to scroll.
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 29);
    f.service.pages[FakeSearchService::key("g1", "abc", 0)] = searchEvents("x", 29);
    SearchColumns* columns = f.make();
    f.type("ab");
    scrollToEnd(columns->scrollArea(Column::Events));
    // Guards the last check, which would pass for nothing if the list had never left the top.
    ASSERT_GT(columns->scrollArea(Column::Events)->verticalScrollBar()->value(), 0);
    f.type("abc");
    EXPECT_EQ(columns->scrollArea(Column::Events)->verticalScrollBar()->value(), 0);
}

TEST(SearchColumns, ReportsTheTallestColumn)
{
    ColumnsFixture f;
    SearchColumns* columns = f.make(30, 20);
    LimitDTO budget;
    QList<LimitDTO> budgets;
    for (int i = 0; i < 10; ++i) {
        budget.id = QString::number(i);
        budgets << budget;
    }
    columns->setLists(budgets, {}, {});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.reported.isEmpty());
    const int tall = f.reported.last();
    EXPECT_EQ(tall, columns->tallestHeight());
    // Ten rows of 20 and nine gaps of 3 make 227; it is a lower bound because the column may hold
    // more than its rows.
    EXPECT_GE(tall, 10 * 20 + 9 * 3);

    // The budgets shrink; the tallest is now the events column.
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 5);
    f.type("ab");
    columns->setLists(budgets.mid(0, 1), {}, {});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_LT(f.reported.last(), tall);
    // Five events need 5 * 30 + 4 * 3 = 162, far more than the one budget row left.
    EXPECT_GE(f.reported.last(), 5 * 30 + 4 * 3);
}

TEST(SearchColumns, AThousandTagsBuildOnlyTheRowsNearTheViewAndReportTheWholeHeight)
{
    ColumnsFixture f;
    SearchColumns* columns = f.make(30, 20);
    QList<TagDTO> tags;
    for (int i = 0; i < 1000; ++i) {
        TagDTO tag;
        tag.id = QStringLiteral("t%1").arg(i);
        tags << tag;
    }
    columns->setLists({}, tags, {});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QScrollArea* scroll = columns->scrollArea(Column::Tags);
    const LazyRows* lazy = scroll->findChild<LazyRows*>();
    ASSERT_TRUE(lazy);
    // However many a busy machine's passes built, the rows near the view are built in the end.
    ASSERT_TRUE(test::waitForRowsNearView(*lazy, *scroll));
    // builtRows() leaves unbuilt rows alone, whereas rows() here would build all 1000 and spoil
    // the counts that follow.
    const qsizetype first = columns->builtRows(Column::Tags).size();
    // 300 in view and 240 beyond it, 23 a row.
    EXPECT_GE(first, 300 / 23);
    // (300 + 480) / 23 gives 33, and 2 more allow for rows cut by the edges, so at most 35.
    EXPECT_LE(first, (300 + 2 * 240) / 23 + 2);
    ASSERT_FALSE(f.reported.isEmpty());
    const int reported = f.reported.last();
    // 20000 for the rows and 2997 for the gaps, 22997 in all, although only a few dozen rows
    // exist.
    EXPECT_GE(reported, 1000 * 20 + 999 * 3) << "the whole column, not the rows built";
    QScrollBar* bar = scroll->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), reported - scroll->viewport()->height());

    // Scrolling builds the rows that come into view, not those skipped over.
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitForRowsNearView(*lazy, *scroll));
    const QList<QWidget*> built = columns->builtRows(Column::Tags);
    EXPECT_GT(built.size(), first);
    EXPECT_LE(built.size(), first + (300 + 2 * 240) / 23 + 2) << "the rows skipped over stay unbuilt";
    QWidget* viewport = scroll->viewport();
    // A count alone could be met by rows built elsewhere; one row's centre must lie inside the
    // viewport.
    bool shown = false;
    for (QWidget* row : built)
        shown = shown || viewport->rect().contains(row->mapTo(viewport, row->rect().center()));
    EXPECT_TRUE(shown) << "the rows in view are built";

    // Assistive technology reads every row; one not built yet is built when it is asked for.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(built.first()->parentWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 1000);
    // Asking for the last child builds that row and no other, hence the count one higher below.
    QAccessibleInterface* last = list->child(999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(list->indexOfChild(last), 999);
    EXPECT_EQ(columns->builtRows(Column::Tags).size(), built.size() + 1);
    EXPECT_EQ(columns->builtRows(Column::Tags).last(), last->object());

    // Built, every row is as tall as it was counted.
    EXPECT_EQ(columns->rows(Column::Tags).size(), 1000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(columns->tallestHeight(), reported);
}

TEST(SearchColumns, TheNextPageIsAskedOnlyWhenTheListsLastEventComesIntoView)
{
    ColumnsFixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    // Rows of 60 with a gap of 3 repeat every 63, so 30 events fill 1887 and most lie outside the
    // view at first.
    SearchColumns* columns = f.make(60, 20);
    f.type("ab");
    ASSERT_EQ(f.searches().size(), 1);
    QScrollArea* scroll = columns->scrollArea(Column::Events);
    QScrollBar* bar = scroll->verticalScrollBar();
    QCoreApplication::processEvents();
    const LazyRows* lazy = scroll->findChild<LazyRows*>();
    ASSERT_TRUE(lazy);
    ASSERT_TRUE(test::waitForRowsNearView(*lazy, *scroll));
    const qsizetype built = columns->builtRows(Column::Events).size();
    EXPECT_LT(built, 30);

    // Rows further down come into view: nothing is asked.
    bar->setValue((built - 1) * 63 - 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.searches().size(), 1);
    // Just short of the last event: still nothing.
    bar->setValue(bar->maximum() - 70);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.searches().size(), 1);
    // The last event in view: one page asked for, the rows skipped over never built.
    f.service.hold = true;
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.searches().size(), 2);
    EXPECT_TRUE(f.searches().last().endsWith("pageIndex=1"));
    // Being at the end must come from the scroll position, not from having built the whole list.
    EXPECT_LT(columns->builtRows(Column::Events).size(), 30);
    // Delivers the held answer while the model and the columns still exist.
    f.service.releaseAll();
    QCoreApplication::processEvents();
}
