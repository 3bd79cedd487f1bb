// A section whose new figures keep its shape takes them in place: the same
// widgets show the new figures, with what the user did in them (the keyboard,
// the heat map's hovered day and scroll); a new shape builds it again.

#include "ChartsScreenFixture.h"
#include "design/charts/ChartCard.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/DefaultMotion.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/BarChart.h"
#include "features/Charts/CashflowSection.h"
#include "features/Charts/HeatmapCalendar.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/MonthsSection.h"
#include "features/Charts/PulseSection.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

using Section = ChartsView::Section;

/// The section shown on the canvas, of its class.
QWidget* shownSection(const ChartsView& view, Section section)
{
    // The argument is a null pointer that carries nothing but a type: findChildren needs the class
    // at compile time, while the section is known only at run time. Hidden widgets of the class
    // are passed over, and the result is null when none is visible.
    const auto shown = [&view](auto* typed) -> QWidget* {
        using Widget = std::remove_pointer_t<decltype(typed)>;
        for (Widget* widget : view.findChildren<Widget*>()) {
            if (widget->isVisibleTo(&view))
                return widget;
        }
        return nullptr;
    };
    switch (section) {
    case Section::Pulse:
        return shown(static_cast<PulseSection*>(nullptr));
    case Section::Cashflow:
        return shown(static_cast<CashflowSection*>(nullptr));
    case Section::Categories:
        return shown(static_cast<CategoriesSection*>(nullptr));
    case Section::Months:
        return shown(static_cast<MonthsSection*>(nullptr));
    case Section::Income:
        return shown(static_cast<IncomeSection*>(nullptr));
    case Section::Partners:
        return shown(static_cast<PartnersSection*>(nullptr));
    case Section::Patterns:
        return shown(static_cast<PatternsSection*>(nullptr));
    case Section::Currencies:
        return shown(static_cast<CurrenciesSection*>(nullptr));
    // No case of this file asks for the drill-down, so it falls through to null. The switch has no
    // default, which lets a compiler warn when a section is added to the enum and not here.
    case Section::Drilldown:
        break;
    }
    return nullptr;
}

/// The tile of `section` labelled `label`.
const StatTile* tileOf(const QWidget* section, const QString& label)
{
    // Takes the first tile whose label matches exactly, visible or not. Null is a useful answer:
    // the case without a busiest day expects it.
    for (const StatTile* tile : section->findChildren<StatTile*>()) {
        if (tile->data().label == label)
            return tile;
    }
    return nullptr;
}

bool showsText(const QWidget* section, const QString& text)
{
    // Looks for the text anywhere inside a visible label, so a caller can ask for part of a
    // sentence, such as "Highest in".
    for (const TokenLabel* label : section->findChildren<TokenLabel*>()) {
        if (label->isVisibleTo(section) && label->text().contains(text))
            return true;
    }
    return false;
}

bool showsAmount(const QWidget* section, double amount)
{
    // Compares doubles with ==, which works here because the amounts asked for, such as -2700 and
    // -190.5, are exact in binary and are passed on without arithmetic that would round them.
    for (const AmountButton* button : section->findChildren<AmountButton*>()) {
        if (button->isVisibleTo(section) && button->amount() == amount)
            return true;
    }
    return false;
}

/// A year of days, each with a figure that moves with `shift`.
QByteArray yearOfDays(int shift)
{
    // Yields the objects of a JSON array without its brackets, for a caller to set between
    // brackets that are already there. For 1 January with shift 0 the amount is 10 + 1 % 9 = 11
    // and the intensity 1 + 1 % 4 = 2; with shift 5 the amount becomes 16 and the intensity stays,
    // so a shift moves the figures and no dates.
    QByteArray days;
    for (QDate d(2025, 1, 1); d.year() == 2025; d = d.addDays(1))
        days += (d.dayOfYear() > 1 ? "," : "") + QByteArray(R"({"date":")") + d.toString(Qt::ISODate).toUtf8()
            + R"(","amount":)" + QByteArray::number(10 + d.dayOfYear() % 9 + shift) + R"(,"intensity":)"
            + QByteArray::number(1 + d.dayOfYear() % 4) + "}";
    return days;
}

// Opens the charts screen on the fixtures' reports and lets a test alter a report between two
// loads. The usual order is answerWithEdits(), open(), remember the widgets, add an edit,
// liveChange(), and then compare the widgets with those remembered.
class SectionsTakeFigures : public ChartsScreen {
protected:
    /// The fixtures' reports, each passed through its edit when it has one.
    void answerWithEdits()
    {
        // The handler looks the edit up at each request and does not copy the table, so an edit
        // added after the screen has opened applies from the next load on.
        server.setHandler([this](const RecordedRequest& r) {
            // Takes what follows "/reporting/" as the report's name: "/groups/g1/reporting/flow"
            // gives "flow", and a name with a slash in it, such as "events/grouped", stays whole.
            const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
            CannedReply out;
            out.status = 200;
            out.body = chartsFixture(report, eventCount);
            // A report without an entry yields an empty function, which tests as false, and goes
            // out as the fixture has it.
            if (const auto edit = edits.value(report))
                edit(out.body);
            return out;
        });
    }
    /// Another member's change: the store reloads what it shows.
    void liveChange()
    {
        // The spy is made before the event is applied so that the start of the reload is counted.
        // Two signals stand for refreshing going on and off again; waiting only for it to be off
        // could succeed before the reload had begun.
        QSignalSpy refreshing(&view->store(), &ChartsStore::refreshingChanged);
        view->apply(DomainBroadcast { DomainEventType::EventCreated, {}, {}, {}, {} });
        ASSERT_TRUE(waitUntil([&] { return refreshing.count() >= 2 && !view->store().refreshing(); }));
        // Lets the view finish what it queued when the figures came in, before the caller looks at
        // its widgets.
        QApplication::processEvents();
    }
    // Shows the screen and makes its window the active one, as a test of the keyboard focus needs.
    void showActive()
    {
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
    }

    // Holds one edit per report name; inserting under the same name replaces the earlier one. An
    // edit works on a fresh copy of the fixture each time, so successive edits do not add up.
    QHash<QString, std::function<void(QByteArray&)>> edits;
};

/// Replaces `from` with `to` in a report's body.
std::function<void(QByteArray&)> replacing(QByteArray from, QByteArray to)
{
    // Captures both texts by value, since the edit runs long after this function has returned. The
    // expectation inside catches a fixture that no longer contains the text: the replacement would
    // then do nothing, and the test would compare the old figures with themselves.
    return [from, to](QByteArray& body) {
        EXPECT_TRUE(body.contains(from)) << from.toStdString();
        body.replace(from, to);
    };
}

} // namespace

TEST_F(SectionsTakeFigures, ASectionKeepsItsWidgetsForNewFiguresOfItsShapeAndIsBuiltAgainForAnotherShape)
{
    // Each case edits one report and says whether the section should survive it. A figure that
    // changes within the same tiles and rows is taken in place; a tile, a row or an insight that
    // comes or goes, or a row for another tag, means another shape.
    struct Case {
        const char* what;
        Section section;
        QString report;
        std::function<void(QByteArray&)> edit;
        // Decides three of the expectations below at once: whether the widget is the same, whether
        // it was built and whether it took the figures.
        bool kept;
        // Gets the section found after the reload and confirms that the new figure is on view, so
        // a section that was kept but not updated does not pass.
        std::function<bool(const QWidget* section)> showsNew;
    };
    const Case cases[] = {
        { "the pulse's spending", Section::Pulse, "overview", replacing(R"("outgo":2600)", R"("outgo":2700)"), true,
            [](const QWidget* s) {
                // The report gives spending as a positive number and the tile shows it as money
                // going out, so 2700 is expected as -2700, both in the tile's data and on an
                // amount button.
                const StatTile* spent = tileOf(s, "Spent");
                return spent && spent->data().amount == -2700 && showsAmount(s, -2700);
            } },
        { "the pulse without a daily average", Section::Pulse, "patterns",
            replacing(R"("totalDays":31)", R"("totalDays":0)"), false,
            [](const QWidget* s) { return s->findChildren<StatTile*>().size() == 4; } },
        { "the cashflow's net", Section::Cashflow, "flow", replacing(R"("net":600)", R"("net":-150)"), true,
            [](const QWidget* s) { return showsAmount(s, -150) && showsText(s, "Negative balance"); } },
        { "a tag's amount", Section::Categories, "overview", replacing(R"("amount":820)", R"("amount":905)"), true,
            [](const QWidget* s) {
                // Rows are named after the tag's id, not its position, so the same lookup still
                // works when amounts change.
                const auto* bar = s->findChild<HBarRow*>("category-t0");
                return bar && bar->data().formatted.contains("905");
            } },
        { "another tag among the rows", Section::Categories, "overview",
            replacing(R"("tagId":"t1")", R"("tagId":"t9")"), false,
            [](const QWidget* s) { return s->findChild<HBarRow*>("category-t9") != nullptr; } },
        { "a month's spending", Section::Months, "flow",
            replacing(R"({"label":"Dec","outgo":2500})", R"({"label":"Dec","outgo":2450})"), true,
            [](const QWidget* s) {
                // The cast relies on the case's own section being Months. Index 4 is the group of
                // Dec, the month the edit changes, and its first bar holds the spending.
                const auto* chart = static_cast<const MonthsSection*>(s)->chart();
                return chart && chart->groups().at(4).bars.first().value == 2450;
            } },
        { "the months without their insight", Section::Months, "flow",
            replacing(R"({"label":"Jan","outgo":2600,)", R"({"label":"Jan","outgo":1500,)"), false,
            [](const QWidget* s) { return !showsText(s, "Highest in"); } },
        { "the income's average", Section::Income, "income",
            replacing(R"("avgPerEvent":1066.67)", R"("avgPerEvent":1100)"), true,
            [](const QWidget* s) { return showsAmount(s, 1100); } },
        { "no income", Section::Income, "income", replacing(R"("totalIncome":3200)", R"("totalIncome":0)"), false,
            [](const QWidget* s) { return s->findChildren<StatTile*>().isEmpty(); } },
        { "the partners' verdict", Section::Partners, "partners",
            replacing(R"("fairSplitDelta":220)", R"("fairSplitDelta":250)"), true,
            [](const QWidget* s) {
                // The verdict is a sentence, so the test looks for the new difference of 250
                // inside its text.
                const auto* verdict = s->findChild<TokenLabel*>("partnersVerdict");
                return verdict && verdict->text().contains("250");
            } },
        { "a partner without tags", Section::Partners, "partners",
            replacing(R"([{"tagId":"t2","tagName":"Dining","amount":310}])", "[]"), false,
            [](const QWidget* s) { return s->findChildren<HBarRow*>().size() == 2; } },
        { "the daily average", Section::Patterns, "patterns",
            replacing(R"("dailyAvgTarget":83.87)", R"("dailyAvgTarget":90)"), true,
            [](const QWidget* s) { return showsAmount(s, 90); } },
        { "no busiest day", Section::Patterns, "patterns",
            replacing(R"("busiestDay":{"day":"Fri","average":120},)", ""), false,
            [](const QWidget* s) { return !tileOf(s, "Busiest"); } },
        { "a currency's total", Section::Currencies, "currencies",
            replacing(R"("netBase":-198.72)", R"("netBase":-190.5)"), true,
            [](const QWidget* s) { return showsAmount(s, -190.5); } },
        { "a third currency", Section::Currencies, "currencies",
            replacing(R"("netBase":-198.72})",
                R"("netBase":-198.72},{"currencyCode":"CHF","income":0,"outgo":50,"net":-50,"eventCount":1,"netBase":-52})"),
            false, [](const QWidget* s) { return showsText(s, "CHF"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the edit of the case before, so that the screen opens on the plain fixtures and
        // the section remembered below holds the old figures.
        edits.clear();
        answerWithEdits();
        open();
        view->show();
        QApplication::processEvents();
        // A QPointer is used because a raw pointer could mislead: if the old section were deleted
        // and its successor placed at the same address, the two would compare equal. The QPointer
        // is null by then and differs from the new section.
        const QPointer<QWidget> before = shownSection(*view, c.section);
        ASSERT_TRUE(before);
        // Opening the screen has already built sections, so the counters are read here and
        // compared by difference.
        const int builds = view->builds(c.section);
        const int takes = view->takes(c.section);

        // The edit goes in before the event that triggers the reload; the other way round, the
        // reload could be answered with the old body.
        edits.insert(c.report, c.edit);
        liveChange();
        QWidget* after = shownSection(*view, c.section);
        ASSERT_TRUE(after);
        EXPECT_EQ(after == before.data(), c.kept);
        // Exactly one of the two counters may move, and by one: a kept section adds 0 builds and 1
        // take, a rebuilt one 1 build and 0 takes. A second build in a single reload would show up
        // here even if the final widget looked right.
        EXPECT_EQ(view->builds(c.section) - builds, c.kept ? 0 : 1);
        EXPECT_EQ(view->takes(c.section) - takes, c.kept ? 1 : 0);
        EXPECT_TRUE(c.showsNew(after));
    }
}

TEST_F(SectionsTakeFigures, TheKeyboardOnACategoryStaysWithItsTag)
{
    answerWithEdits();
    open();
    showActive();
    // Finds the row anew at each call, since the section and its rows may have been replaced since
    // the last one.
    const auto dining = [&] { return shownSection(*view, Section::Categories)->findChild<HBarRow*>("category-t2"); };
    const QPointer<HBarRow> bar = dining();
    ASSERT_TRUE(bar);
    bar->setFocus(Qt::TabFocusReason);
    // Asks the view for its focus widget and not the application, so the answer is about this
    // window's own focus chain.
    ASSERT_EQ(view->focusWidget(), bar.data());

    // New figures for the same tags: the same row, still holding the keyboard.
    edits.insert("overview", replacing(R"("amount":310)", R"("amount":330)"));
    liveChange();
    EXPECT_EQ(dining(), bar.data());
    EXPECT_EQ(view->focusWidget(), bar.data());
    EXPECT_TRUE(bar->data().formatted.contains("330"));

    // Another tag among the rows: built again, the keyboard on the tag's new row.
    edits.insert("overview", [](QByteArray& body) {
        // Repeats the step from 310 to 330 because the edit starts from the fixture again.
        // Relative to what is on view, only the tag t1 changes to t9, while the focused row
        // belongs to t2 and has to be found again after the rebuild.
        body.replace(R"("amount":310)", R"("amount":330)").replace(R"("tagId":"t1")", R"("tagId":"t9")");
    });
    liveChange();
    // The focus may reach the new row after the reload has ended, so this waits. The row is
    // checked for null first, since it can be missing while the section is being replaced.
    ASSERT_TRUE(waitUntil([&] { return dining() && view->focusWidget() == dining(); }));
    EXPECT_NE(dining(), bar.data());
}

TEST_F(SectionsTakeFigures, TheHeatMapKeepsItsHoveredDayAndItsScrollThroughNewDays)
{
    // Captured by reference in the edit below, so raising it later changes the next reply without
    // another edit.
    int shift = 0;
    edits.insert("patterns", [&shift](QByteArray& body) {
        // Swaps the contents of the first array in the body and leaves its brackets in place. It
        // therefore relies on the array of days being the first one in the patterns report, with
        // no other array inside it.
        const qsizetype from = body.indexOf("[") + 1;
        body.replace(from, body.indexOf("]") - from, yearOfDays(shift));
    });
    answerWithEdits();
    open();
    view->resize(700, 800); // narrower than a year of weeks
    view->show();
    QApplication::processEvents();
    auto* patterns = static_cast<PatternsSection*>(shownSection(*view, Section::Patterns));
    ASSERT_TRUE(patterns);
    auto* scroller = patterns->findChild<QScrollArea*>("heatmapScroller");
    ASSERT_TRUE(scroller);
    // The bar's range has to exceed 100, since setValue would cut a larger value down to the
    // maximum and the later comparison with 100 would fail for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return scroller->horizontalScrollBar()->maximum() > 100; }));
    scroller->horizontalScrollBar()->setValue(100);
    HeatmapCalendar* heat = patterns->heatmap();
    // Copies the cell, because the list it comes from is replaced with the new days and the old
    // amount is still needed for comparison.
    const ChartMath::HeatCell day = heat->cells().at(40);
    // Works out a point inside the cell from its week and weekday, at 19 pixels per step in both
    // directions. For week 5 and weekday 3 it would be x = 26 + 6 + 95 + 8 = 135 and y = 14 + 57 +
    // 8 = 79. The numbers have to follow the calendar's own layout; the check on the hovered id
    // shows whether they still do.
    heat->hoverAt(QPointF(26 + 6 + day.week * 19 + 8, 14 + day.weekday * 19 + 8));
    ASSERT_TRUE(heat->hovered());
    ASSERT_EQ(heat->hovered()->id, day.id);

    // All amounts rise by 5 while dates and number of days stay, so the section keeps its shape
    // and has to take the figures in place.
    shift = 5;
    liveChange();
    EXPECT_EQ(shownSection(*view, Section::Patterns), patterns);
    EXPECT_EQ(patterns->heatmap(), heat);
    EXPECT_EQ(scroller->horizontalScrollBar()->value(), 100);
    ASSERT_TRUE(heat->hovered());
    EXPECT_EQ(heat->hovered()->id, day.id);
    // The hovered day must not be a leftover of the old data: it keeps its id but carries the
    // amount from the new reply, five more than before.
    EXPECT_EQ(heat->hovered()->amount, day.amount + 5) << "the day's new figure";
    // Hovered day and drawn cell have to agree, so the same place in the grid is asked for its
    // cell and the two are compared.
    EXPECT_EQ(heat->hovered(), heat->cellAt(day.week, day.weekday));

    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // Scrolls the section to the top of the view so that the pictures show it; its position is
    // measured in the scrolled content, not in the window.
    view->scrollArea()->verticalScrollBar()->setValue(patterns->mapTo(view->scrollArea()->widget(), QPoint()).y());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        Screenshots::settle();
        EXPECT_TRUE(view->grab().save(shots.dir().filePath("charts-kept-heatmap-" + suffix + ".png")));
    }
    // Returns to the light appearance, whichever one the loop ended on.
    Screenshots::use(Appearance::Light);
}

TEST_F(SectionsTakeFigures, AKeptCardFadesBackFromDimmedOnceItsFiguresAreIn)
{
    answerWithEdits();
    open();
    view->show();
    QApplication::processEvents();
    // Section and card are held in QPointers, so a replacement shows up as null and not as a
    // dangling pointer in the handler below.
    const QPointer<QWidget> cashflow = shownSection(*view, Section::Cashflow);
    ASSERT_TRUE(cashflow);
    const QPointer<ChartCard> card = cashflow->findChild<ChartCard*>();
    ASSERT_TRUE(card);
    // Heard after the screen, once each change of the store is told: how the
    // card stands as the new figures come in.
    struct AtEnd {
        qreal opacity = 1;
        bool fadingUp = false;
    };
    // Stays empty if no change is heard with the card no longer busy, which the test reports
    // before it reads the values.
    std::optional<AtEnd> atEnd;
    QObject::connect(&view->store(), &ChartsStore::changed, view.get(), [&] {
        // Passes over changes told during the load and those at which the card is still dimmed as
        // busy. What remains is the moment at which the new figures are in.
        if (view->store().refreshing() || !card || card->busy())
            return;
        // The fade is looked up as a child of the card. It counts as fading up only if it is
        // running, ends at full opacity and has the expected duration of 180 ms and easing curve.
        const auto* fade = card->findChild<QPropertyAnimation*>();
        atEnd = AtEnd { card->contentOpacity(),
            fade && fade->state() == QAbstractAnimation::Running && fade->endValue().toReal() == 1
                && fade->duration() == 180 && fade->easingCurve().type() == DefaultMotion::kEaseOut };
    });
    edits.insert("flow", replacing(R"("net":600)", R"("net":640)"));
    liveChange();
    ASSERT_EQ(shownSection(*view, Section::Cashflow), cashflow.data());
    ASSERT_TRUE(card);
    // The figures come in dimmed, and the card eases up from there.
    ASSERT_TRUE(atEnd);
    // Opacity has to be below 1 at the moment the figures arrive. A card that jumped to full
    // opacity first and animated afterwards would fail here, though it would end up looking the
    // same.
    EXPECT_LT(atEnd->opacity, 1);
    EXPECT_TRUE(atEnd->fadingUp);
    // The fade needs time to run out, so full opacity is waited for and not read at once.
    ASSERT_TRUE(waitUntil([&] { return card->contentOpacity() == 1; }));
    EXPECT_TRUE(showsAmount(cashflow, 640));
}

namespace {

/// Counts paints of the widgets under a root.
class Paints : public QObject {
public:
    // Starts recording at construction and stops at destruction, so the scope of the object sets
    // the period in which paints are counted. The root has to outlive it.
    explicit Paints(QWidget* root)
        : m_root(root)
    {
        // A filter on the application sees the events of all widgets, including those created
        // under the root later on, which filters on single widgets would miss.
        qApp->installEventFilter(this);
    }
    ~Paints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The root is tested separately because isAncestorOf is false for a widget and itself. The
        // widget type is checked before the cast, as other objects pass through this filter too.
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == m_root || m_root->isAncestorOf(static_cast<QWidget*>(watched))))
            painted.append(static_cast<QWidget*>(watched));
        // Returning false lets the event go on to its widget, so watching the paints does not
        // prevent them.
        return false;
    }
    // Has one entry per paint, so a widget may occur more than once. The pointers are not owned
    // and serve for comparison.
    QList<QWidget*> painted;

private:
    QWidget* m_root;
};

// Varies the spending alone, and the balance with it: 2600 leaves 600 and 2700 leaves 500.
// Whatever else differs between two overviews is then set by the test itself.
OverviewReportDTO overviewOf(double outgo)
{
    OverviewReportDTO overview;
    overview.outgo = outgo;
    overview.income = 3200;
    overview.balance = 3200 - outgo;
    overview.eventCount = 42;
    overview.baseCurrencyCode = "EUR";
    overview.tagBreakdown = { { "t0", "Groceries", 820, 31.5 } };
    return overview;
}

} // namespace

TEST(SectionTakes, FiguresThatShowNothingNewRepaintNothing)
{
    QWidget window;
    window.resize(900, 200);
    auto* pulse = new PulseSection(overviewOf(2600), std::nullopt, std::nullopt, false, &window);
    pulse->resize(900, 120);
    window.show();
    // The first paints of a new window have to be over before counting starts, or they would be
    // taken for repaints caused by the new figures.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    // The overview's tags change; the tiles show none of them.
    OverviewReportDTO retagged = overviewOf(2600);
    // The tag's amount goes from 820 to 900, a real change in the report that none of the pulse's
    // tiles displays.
    retagged.tagBreakdown.first().amount = 900;
    {
        Paints paints(pulse);
        // take() answers true because the shape fits, even though there is nothing new to draw.
        ASSERT_TRUE(pulse->take(retagged, std::nullopt, std::nullopt));
        // An update is posted as an event and may lead to more of them, so several rounds are run
        // before concluding that no paint followed.
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
        EXPECT_TRUE(paints.painted.isEmpty());
    }
    // The spending changes: its tile shows it, and repaints.
    {
        Paints paints(pulse);
        ASSERT_TRUE(pulse->take(overviewOf(2700), std::nullopt, std::nullopt));
        const StatTile* spent = tileOf(pulse, "Spent");
        ASSERT_TRUE(waitUntil([&] { return paints.painted.contains(spent->findChild<AmountButton*>()); }));
        // The number of events stays at 42, so that tile must not repaint merely because its
        // neighbour did.
        EXPECT_FALSE(paints.painted.contains(tileOf(pulse, "Events")->findChild<TokenLabel*>("tileValue")));
    }
    // Without an overview the section has no tiles: another shape.
    EXPECT_FALSE(pulse->take(std::nullopt, std::nullopt, std::nullopt));
}

TEST(SectionTakes, TheMonthsCountTheirBarsWhenClicked)
{
    FlowReportDTO six;
    six.monthOverMonth = { { "Aug", 2100 }, { "Sep", 2300 }, { "Oct", 1900 }, { "Nov", 2200 }, { "Dec", 2500 },
        { "Jan", 2000, true } };
    std::optional<std::pair<int, int>> zoomed;
    // The callback notes which bar was clicked and how many bars the chart had at that time.
    MonthsSection months(six, false, [&](int index, int count) { zoomed = { index, count }; });
    FlowReportDTO three = six;
    // Leaves the last three months, Nov, Dec and Jan, of the six the section was built with.
    three.monthOverMonth = six.monthOverMonth.mid(3);
    ASSERT_TRUE(months.take(three));
    // Clicks the second bar. The expected pair is 1 and 3; a count remembered from the time of
    // building would give 1 and 6.
    Q_EMIT months.chart()->groupClicked(1);
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(*zoomed, std::pair(1, 3));
}

TEST(SectionTakes, TheHeatMapMeasuresItsLegendForEachMeasure)
{
    // One amount is positive and one negative, so the balance measure has days of both directions
    // to show.
    const QList<CalendarHeatmapDay> days { { "2025-06-02", 12, 2 }, { "2025-06-03", -40, 3 } };
    HeatmapCalendar heat(days, "EUR", ReportMeasure::Outgo);
    heat.resize(400, heat.sizeHint().height());
    const QString name = heat.accessibleName();
    // Switches the measure on an existing calendar with the same days. Its legend has to be
    // measured again, and the calendar built directly for the balance serves as the yardstick.
    heat.setDays(days, "EUR", ReportMeasure::Balance);
    HeatmapCalendar fresh(days, "EUR", ReportMeasure::Balance);
    fresh.resize(400, fresh.sizeHint().height());
    EXPECT_EQ(heat.legendRect(), fresh.legendRect()) << "\"Out\"/\"In\" and nine swatches";
    EXPECT_EQ(heat.legendRowWidth(), fresh.legendRowWidth());
    EXPECT_EQ(heat.accessibleName(), fresh.accessibleName());
    // Completes the comparison before it: equal names would prove little if the name were the same
    // for both measures.
    EXPECT_NE(heat.accessibleName(), name);
}

// A chart keeps what it worked out from paint to paint and between figures
// over the same ranges; whatever it takes, it draws as a chart built from
// those figures at that size does.
TEST(SectionTakes, AChartThatTakesNewFiguresDrawsAsOneBuiltFromThem)
{
    // Fixes the appearance, so the images do not depend on what an earlier test left behind.
    Screenshots::use(Appearance::Light);
    const auto image = [](QWidget& widget) { return widget.grab().toImage(); };
    // Taken in place, and built afresh: alike once both have settled.
    const auto drawnAlike = [&](QWidget& taken, QWidget& built) {
        // Both widgets get the same size, as images of different sizes would not compare equal.
        // The comparison is repeated until it holds, and a lasting difference makes the wait fail.
        taken.resize(420, 210);
        built.resize(420, 210);
        return waitUntil([&] { return image(taken) == image(built); });
    };

    using Point = BalanceLineChart::LabelledPoint;
    QList<Point> year;
    for (int day = 0; day < 365; ++day)
        year.append({ QStringLiteral("d%1").arg(day), 1000 + 40 * std::sin(day / 9.0) + day });
    QList<Point> oneDayMore = year; // another member's event: the same ranges
    // Raises the values from day 150 to the end by 3.5, as a later event would raise each balance
    // after it. The chart may keep its scale here but not its old line.
    for (qsizetype day = 150; day < oneDayMore.size(); ++day)
        oneDayMore[day].value += 3.5;
    // Keeps 200 points and adds one at 9000, far above the others, so both the number of points
    // and the value range change.
    const QList<Point> anotherYear = year.mid(0, 200) + QList<Point> { { QStringLiteral("x"), 9000 } };
    // The third round hands the chart the very figures it was built with, which must leave the
    // drawing as it is.
    for (const auto& next : { oneDayMore, anotherYear, year }) {
        BalanceLineChart taken(year, Theme::amountPositive());
        taken.setPoints(next, Theme::amountPositive());
        BalanceLineChart built(next, Theme::amountPositive());
        EXPECT_EQ(taken.sampledCount(), built.sampledCount());
        EXPECT_TRUE(drawnAlike(taken, built));
    }

    // Makes 53 weeks of two bars each. The first bars run from 300 in week 1 to 300 + 52 * 7 = 664
    // in week 53, all multiplied by the scale.
    const auto weeks = [](double scale) {
        QList<BarChart::Group> groups;
        for (int week = 0; week < 53; ++week)
            groups.append({ QStringLiteral("W%1").arg(week + 1),
                { { (300 + week * 7) * scale, Theme::amountPositive(), 0.85, {} },
                    { (200 + week * 3) * scale, Theme::amountNegative(), 0.85, {} } } });
        return groups;
    };
    // The scales stand for no change, a small one and a large one: the last first bar is 664, then
    // 670.64, then 26560. What the chart keeps from before may serve the small steps but not the
    // last.
    for (const double scale : { 1.0, 1.01, 40.0 }) {
        BarChart taken(weeks(1));
        taken.resize(300, 210);
        (void)image(taken); // worked out at another size first
        taken.setGroups(weeks(scale));
        BarChart built(weeks(scale));
        EXPECT_TRUE(drawnAlike(taken, built));
        // Indexes count from 0, so this is the second bar of week 53, at the far end, where an
        // error in the spacing would have added up.
        EXPECT_EQ(taken.barRect(52, 1), built.barRect(52, 1));
        EXPECT_EQ(taken.labelRect(0), built.labelRect(0));
    }

    QList<CalendarHeatmapDay> days;
    for (int day = 0; day < 365; ++day)
        days.append({ QDate(2025, 1, 1).addDays(day).toString(Qt::ISODate), 20.0 + day % 37, day % 5 });
    QList<CalendarHeatmapDay> widerDay = days;
    // A much longer figure on a single day, so anything measured from the widest amount has to be
    // measured again although the dates are the same.
    widerDay[200].amount = 12345.67;
    // The second set is shorter, 90 days in place of 365, so the grid has to shrink as well.
    for (const auto& next : { widerDay, days.mid(0, 90) }) {
        HeatmapCalendar taken(days, "EUR", ReportMeasure::Outgo);
        taken.setDays(next, "EUR", ReportMeasure::Outgo);
        HeatmapCalendar built(next, "EUR", ReportMeasure::Outgo);
        EXPECT_EQ(taken.legendRowWidth(), built.legendRowWidth());
        // Asks for the same place in both calendars. Ninety days span at most 14 weeks, so for the
        // shorter set week 28 lies past the end and a cell left over from the full year would be
        // noticed.
        EXPECT_EQ(taken.cellAt(28, 3), built.cellAt(28, 3));
        EXPECT_TRUE(drawnAlike(taken, built));
    }
}
