// Sizes, spacings, alignments and column minimums as the screens lay them
// out, read from the widgets' geometry and pixels: one table over the tags
// table, the budget grid, the tag drill-down and the cashflow row, the
// categories' prompt, the by-events badge, the groups screen's buttons and the
// events screen's inspector. Pictures go under <build>/tests/screenshots.

#include "core/charts/ChartsStore.h"
#include "core/models/reports/FlowReportDTO.h"
#include "core/models/reports/OverviewReportDTO.h"
#include "core/models/reports/TagsReportDTO.h"
#include "design/charts/ChartCard.h"
#include "design/charts/HBarRow.h"
#include "design/kit/AmountButton.h"
#include "design/theme/Theme.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitsView.h"
#include "features/Charts/CashflowSection.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/TagDrilldown.h"
#include "features/Charts/TopEventsList.h"
#include "features/Groups/GroupsView.h"
#include "features/Inventory/InventoryTables.h"
#include "features/Inventory/InventoryView.h"
#include "features/events/EventsTestEnv.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace pennafor::proportions {
namespace {

using testing::FeatureEnv;
using testing::kLightAndDark;
using testing::Screenshots;

// Layout requests and resizes arrive as posted events, and handling one can post another, so a
// single pass may leave stale geometry. The five passes are a fixed bound and wait for no
// condition. Content that arrives later needs waitUntil first, as the budget grid does below.
void settleProportions()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Maps the part's origin up through its parents, so widgets nested at different depths can be
// compared, where y() alone is relative to the direct parent. The host must be an ancestor of the
// part, as mapTo requires.
QRect placedIn(const QWidget* part, const QWidget* host)
{
    return QRect(part->mapTo(host, QPoint(0, 0)), part->size());
}

/// The height a widget asks for at its width.
int ownHeight(const QWidget* w)
{
    // The width used is the current one, so the widget must be laid out before the call. Comparing
    // the result with height() shows whether a layout stretched or squeezed the widget.
    return w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
}

/// How far the pixel at the middle of a pill's top edge stands from its fill
/// (0: nothing is drawn over the fill there, so no outline).
int edgeFromFill(QWidget* pill)
{
    QImage image(pill->size(), QImage::Format_ARGB32);
    // A fresh QImage holds undefined pixels. Starting from transparent leaves only what the pill
    // paints.
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which is on by default. A window
    // colour painted under the pill would change the alpha and colour read at the edge.
    pill->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The middle of the edge keeps clear of the corners, where rounding would let transparent
    // pixels through.
    const QColor edge = image.pixelColor(pill->width() / 2, 0);
    const QColor fill = Theme::subtleFill().resolve(pill);
    // The largest difference over the four channels counts, so a change in a single one is enough.
    // With equal colours, a fill of alpha 20 and an edge of alpha 60 give 40. The table at the end
    // treats anything up to 2 as no outline.
    return std::max({ std::abs(edge.alpha() - fill.alpha()), std::abs(edge.red() - fill.red()),
        std::abs(edge.green() - fill.green()), std::abs(edge.blue() - fill.blue()) });
}

// Searches all descendants for an exact title and returns the first match, or null when there is
// none. Callers assert the result before using it.
ChartCard* cardTitled(const QWidget* host, const QString& title)
{
    for (ChartCard* card : host->findChildren<ChartCard*>()) {
        if (card->title() == title)
            return card;
    }
    return nullptr;
}

// Builds the JSON object of one budget. The tags argument is inserted unquoted, so it must already
// be a JSON array such as "[]".
QByteArray proportionsBudget(const char* id, const char* type, const char* tags, double percentage)
{
    // The first arg call fills %1 to %3 in one go and leaves %4 for the second. Since %4 stands in
    // two places, a percentage of 40 becomes both currentSpending and currentPercentage, whatever
    // amountLimit says.
    return QStringLiteral(R"({"id":"%1","createdByUserId":"u1","name":"Budget %1","amountLimit":300,)"
                          R"("triggerPercentage":80,"type":"%2","scope":"group","periodStart":"2026-03-01",)"
                          R"("periodEnd":"2026-03-31","transactionAccountIds":[],"tagIds":%3,)"
                          R"("currentSpending":%4,"currentPercentage":%4,"isTriggered":false})")
        .arg(QLatin1String(id), QLatin1String(type), QLatin1String(tags))
        .arg(percentage)
        .toUtf8();
}

// Saves one picture per appearance and goes back to Light at the end, so measurements taken
// afterwards don't depend on the last appearance drawn. A failed save is recorded but doesn't stop
// the test.
void saveBoth(QWidget* widget, const QString& name)
{
    Screenshots shots;
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        settleProportions();
        EXPECT_TRUE(widget->grab().save(shots.dir().filePath(name + QLatin1Char('-') + suffix + ".png")));
    }
    Screenshots::use(Appearance::Light);
}

// Each section builds its fixture and waits for its layout; the comparisons are gathered in one
// table at the end. Many rows read live widgets there, so the fixtures must stay alive and
// unchanged until then. Widths that a later step alters are stored in variables first.
TEST(Proportions, SizesSpacingsAlignmentsAndMinimumsAsLaidOut)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());

    // The tags table of Accounts & Tags.
    FeatureEnv inventoryEnv;
    InventoryView inventory(inventoryEnv.env());
    inventory.resize(900, 560);
    inventory.show();
    ASSERT_TRUE(test::waitUntil([&] { return inventory.tagsTable()->isVisible(); }));
    QHeaderView* tagsHeader = inventory.tagsTable()->horizontalHeader();
    const int created = TagsTableModel::Created;
    // Read before any resizing, since the next calls overwrite the starting width.
    const int createdAtStart = tagsHeader->sectionSize(created);
    tagsHeader->resizeSection(created, 20);
    const int createdDraggedNarrow = tagsHeader->sectionSize(created);
    // 95 lies between the expected minimum of 80 and the starting width of 110, so neither a clamp
    // nor a reset to the start could produce it by chance.
    tagsHeader->resizeSection(created, 95);
    const int createdDraggedTo95 = tagsHeader->sectionSize(created);

    // The budget grid: a one-off card with tags, its end on a second line,
    // beside a monthly card without, on one line.
    FeatureEnv budgetsEnv;
    // The route is registered before the view exists, so a request the view makes finds its
    // answer.
    budgetsEnv.service.routes["GET /groups/g1/limits"] = testing::json(200,
        "[" + proportionsBudget("A", "fixed", R"(["t1","t2"])", 40) + "," + proportionsBudget("B", "monthly", "[]", 20)
            + "]");
    LimitsView budgets(budgetsEnv.env());
    budgets.resize(900, 480);
    budgets.show();
    ASSERT_TRUE(test::waitUntil([&] { return budgets.cards().size() == 2; }));
    settleProportions();
    // The order of cards() is not relied on: the two are swapped if the first is the shorter.
    // Equal heights would make the comparisons below meaningless, so the table has a row that
    // requires them to differ.
    LimitCard* tall = budgets.cards()[0];
    LimitCard* shortCard = budgets.cards()[1];
    if (tall->height() < shortCard->height())
        std::swap(tall, shortCard);
    saveBoth(&budgets, QStringLiteral("proportions-budgets"));

    // The tag drill-down with two partners.
    TagsReportDTO report;
    report.tagId = QStringLiteral("t1");
    report.tagName = QStringLiteral("Food");
    report.total = 90;
    report.eventCount = 3;
    report.avgPerEvent = 30;
    report.baseCurrencyCode = QStringLiteral("EUR");
    // The zero in the date is literal, so the day must stay a single digit. The amounts run from
    // 10 to 50.
    for (int day = 1; day <= 5; ++day)
        report.dailySpend.append({ QStringLiteral("2025-01-0%1").arg(day), 10.0 * day });
    // The shares follow from the total of 90: 60 is 66.7 percent and 30 is 33.3 percent.
    report.partnerBreakdown = { { QStringLiteral("u1"), QStringLiteral("Ada"), -60, 66.7 },
        { QStringLiteral("u2"), QStringLiteral("Bob"), -30, 33.3 } };
    TagDrilldown drilldown({ report, std::nullopt, false, {}, QStringLiteral("2025-01-01"),
                               QStringLiteral("2025-01-31"), nullptr, nullptr },
        {});
    // Taking the height from the size hint gives the window no spare height of its own to hand to
    // the cards, which would blur the check for stretching.
    drilldown.resize(900, drilldown.sizeHint().height());
    drilldown.show();
    settleProportions();
    ChartCard* daily = cardTitled(&drilldown, QStringLiteral("Daily spend"));
    ChartCard* byPartner = cardTitled(&drilldown, QStringLiteral("By partner"));
    ASSERT_TRUE(daily && byPartner);
    saveBoth(&drilldown, QStringLiteral("proportions-tag-drilldown"));

    // The cashflow row: a card with header figures beside one without.
    FlowReportDTO flow;
    flow.net = -120;
    flow.baseCurrencyCode = QStringLiteral("EUR");
    flow.weeklyBars = { { QStringLiteral("Jan 1"), 100, 220 }, { QStringLiteral("Jan 8"), 0, 40 } };
    flow.cumulativeBalance = { { QStringLiteral("2025-01-01"), -20 }, { QStringLiteral("2025-01-02"), -120 } };
    CashflowSection cashflow(flow, false);
    cashflow.resize(900, cashflow.sizeHint().height());
    cashflow.show();
    settleProportions();
    ChartCard* weekly = cardTitled(&cashflow, QStringLiteral("Weekly in vs out"));
    ChartCard* cumulative = cardTitled(&cashflow, QStringLiteral("Cumulative balance"));
    ASSERT_TRUE(weekly && cumulative);

    // The categories' bars and the prompt under them.
    CategoriesSection::Inputs inputs;
    OverviewReportDTO overview;
    overview.baseCurrencyCode = QStringLiteral("EUR");
    overview.total = 100;
    overview.tagBreakdown = { { QStringLiteral("t1"), QStringLiteral("Food"), 60, 60 },
        { QStringLiteral("t2"), QStringLiteral("Travel"), 40, 40 } };
    inputs.overview = overview;
    CategoriesSection categories(inputs, {}, {}, {});
    categories.resize(600, categories.sizeHint().height());
    categories.show();
    settleProportions();
    QList<HBarRow*> bars = categories.findChildren<HBarRow*>();
    // findChildren follows the object tree, not the screen, so the bars are sorted from top to
    // bottom before the gaps are measured.
    std::sort(bars.begin(), bars.end(), [](HBarRow* a, HBarRow* b) { return a->y() < b->y(); });
    QLabel* prompt = nullptr;
    for (QLabel* label : categories.findChildren<QLabel*>()) {
        if (label->text() == QLatin1String("Click a category to drill into it."))
            prompt = label;
    }
    // Both checks must be fatal, because the lines below index the bars and dereference the
    // prompt.
    ASSERT_EQ(bars.size(), 2);
    ASSERT_TRUE(prompt);
    const QWidget* column = prompt->parentWidget();
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A bar at top 0 with
    // height 20 has bottom 19, and a next bar at 26 gives 26 - 19 - 1 = 6.
    const int barGap = placedIn(bars[1], column).top() - placedIn(bars[0], column).bottom() - 1;
    // Measured the same way, so subtracting barGap leaves just the extra space above the prompt:
    // with gaps of 10 and 6, the 4 the table expects.
    const int promptGap = placedIn(prompt, column).top() - placedIn(bars[1], column).bottom() - 1;

    // The by-events badge, and the top events' pill beside it.
    FeatureEnv chartsEnv;
    chartsEnv.service.routes["GET /groups/g1/reporting/events/grouped"] = testing::json(200,
        R"({"totalCount":1,"totalAmountBase":30,"netAmountBase":-30,"baseCurrencyCode":"EUR","measure":"outgo",)"
        R"("items":[{"subject":"Corner Cafe","eventCount":3,"totalAmountBase":-30,"percentage":100}]})");
    ChartsStore store(APIClient::shared());
    const ChartsStore::Params params { QStringLiteral("g1"), QStringLiteral("2025-01-01"), QStringLiteral("2025-01-31"),
        std::nullopt, {}, ChartsStore::Params::Mode::Full, ReportMeasure::Outgo };
    store.setParams(params);
    // Waits for the load to finish, so the groups are in the store before the section is built
    // from it.
    test::awaitVoid(store.loadAll(params));
    ASSERT_TRUE(store.eventGroups().has_value());
    EventsSection eventsSection(store, EventsSection::OpenEvent {}, nullptr);
    eventsSection.resize(600, eventsSection.sizeHint().height());
    eventsSection.show();
    TopEventDTO coffee;
    coffee.subject = QStringLiteral("Corner Cafe");
    coffee.currencyCode = QStringLiteral("EUR");
    coffee.forDate = QStringLiteral("2025-01-03");
    QList<TopEventDTO> top;
    // The two entries differ only in their id. The shared subject gives the list a repeated event,
    // and the pill looked up below has to come from it.
    for (const char* id : { "e1", "e2" }) {
        coffee.id = QLatin1String(id);
        coffee.amount = coffee.baseAmount = -10;
        top << coffee;
    }
    TopEventsList topEvents(top, QStringLiteral("EUR"), std::nullopt, {}, nullptr, {});
    topEvents.resize(600, topEvents.sizeHint().height());
    topEvents.show();
    settleProportions();
    auto* badge = eventsSection.findChild<CountPill*>();
    auto* topPill = topEvents.findChild<CountPill*>();
    ASSERT_TRUE(badge && topPill);
    // The count comes from eventCount in the routed answer, which ties the badge found to that
    // fixture.
    EXPECT_EQ(badge->label(), QStringLiteral("×3"));

    // The groups screen's group buttons beside a button of the regular size.
    FeatureEnv groupsEnv(QStringLiteral("contributor"), false);
    GroupsView groups(groupsEnv.env());
    groups.resize(720, 900);
    groups.show();
    // The button can still be null while the screen loads, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(test::waitUntil([&] { return groups.leaveButton() && groups.leaveButton()->isVisible(); }));
    settleProportions();
    // Never shown or laid out, so the table takes its height from sizeHint() rather than height().
    QPushButton regular(QStringLiteral("Regular"));
    saveBoth(&groups, QStringLiteral("proportions-groups"));

    // The events screen's inspector column.
    testing::EventsTestEnv eventsEnv;
    auto events = eventsEnv.screen({ 1400, 700 });
    QWidget* inspector = events->inspectorColumn();
    auto* split = qobject_cast<QSplitter*>(inspector->parentWidget());
    ASSERT_TRUE(split);
    const int inspectorAtStart = inspector->width();
    // setSizes treats the numbers as relative weights when they don't match the splitter's width,
    // and applies the widgets' minimum and maximum sizes. The inspector gets the tiny second share
    // and should stop at its minimum. A size of 0 would hide it instead.
    split->setSizes({ 2000, 10 });
    const int inspectorNarrowest = inspector->width();
    split->setSizes({ 10, 2000 });
    const int inspectorWidest = inspector->width();

    // Yes-or-no checks use the same integers, with 1 for true and 0 for false.
    struct Row {
        const char* what;
        int shown;
        int wanted;
    };
    const Row table[] = {
        { "tags' Created starts at its ideal width", createdAtStart, 110 },
        { "tags' Created is held at its minimum", createdDraggedNarrow, 80 },
        { "tags' Created takes a width above it", createdDraggedTo95, 95 },
        { "the fixture's budget cards differ in height", tall->height() > shortCard->height(), 1 },
        { "budget cards of a row share their top", shortCard->y(), tall->y() },
        { "the shorter budget card keeps its own height", shortCard->height(), ownHeight(shortCard) },
        { "the taller budget card keeps its own height", tall->height(), ownHeight(tall) },
        { "drill-down cards share their top", placedIn(byPartner, &drilldown).top(),
            placedIn(daily, &drilldown).top() },
        { "the partner card keeps its own height", byPartner->height(), ownHeight(byPartner) },
        { "the partner card is not stretched to the daily card", byPartner->height() < daily->height(), 1 },
        { "the daily card keeps its own height", daily->height(), ownHeight(daily) },
        { "cashflow cards share their top", weekly->y(), cumulative->y() },
        { "the weekly card keeps its own height", weekly->height(), ownHeight(weekly) },
        { "the cumulative card keeps its own height", cumulative->height(), ownHeight(cumulative) },
        { "the prompt has 4 above it beyond the rows' spacing", promptGap - barGap, 4 },
        { "the × badge has no outline on its fill", edgeFromFill(badge) > 2 ? 1 : 0, 0 },
        { "the top events' × pill keeps its outline", edgeFromFill(topPill) > 2 ? 1 : 0, 1 },
        { "New Group… has the regular font", groups.newGroupButton()->fontInfo().pixelSize(),
            regular.fontInfo().pixelSize() },
        { "New Group… has regular symbols", groups.newGroupButton()->iconSize().width(), regular.iconSize().width() },
        { "Leave Group… has the regular font", groups.leaveButton()->fontInfo().pixelSize(),
            regular.fontInfo().pixelSize() },
        { "Leave Group… is as tall as a regular button", groups.leaveButton()->height(), regular.sizeHint().height() },
        { "Rename… stays small", groups.renameButton()->fontInfo().pixelSize(), 11 },
        { "the inspector starts at its ideal width", inspectorAtStart, 280 },
        { "the inspector is held at its minimum", inspectorNarrowest, 240 },
        { "the inspector is held at its maximum", inspectorWidest, 360 },
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that is off,
    // each with its description.
    for (const Row& row : table)
        EXPECT_EQ(row.shown, row.wanted) << row.what;
}

} // namespace
} // namespace pennafor::proportions
