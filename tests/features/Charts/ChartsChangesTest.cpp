// One change touches each section it changed once, taking the new figures
// in place where the section keeps its shape, and leaves the others as they
// are, with what the user did in them: the drill-down's top events list
// opened further and its groups, the heat map's read-out.

#include "ChartsScreenFixture.h"
#include "design/charts/StatTile.h"
#include "features/Charts/HeatmapCalendar.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/PulseSection.h"
#include "features/Charts/TagDrilldown.h"
#include "features/Charts/TopEventsList.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

using Section = ChartsView::Section;
using Builds = QMap<Section, int>;

const Section kSections[] = { Section::Pulse, Section::Cashflow, Section::Categories, Section::Months,
    Section::Drilldown, Section::Income, Section::Partners, Section::Patterns, Section::Currencies };

const char* nameOf(Section section)
{
    switch (section) {
    case Section::Pulse:
        return "pulse";
    case Section::Cashflow:
        return "cashflow";
    case Section::Categories:
        return "categories";
    case Section::Months:
        return "months";
    case Section::Drilldown:
        return "drill-down";
    case Section::Income:
        return "income";
    case Section::Partners:
        return "partners";
    case Section::Patterns:
        return "patterns";
    case Section::Currencies:
        return "currencies";
    }
    return "";
}

Builds buildsOf(const ChartsView& view)
{
    Builds builds;
    for (const Section section : kSections)
        builds.insert(section, view.builds(section));
    return builds;
}

/// How many times each section took new figures in place.
Builds takesOf(const ChartsView& view)
{
    Builds takes;
    for (const Section section : kSections)
        takes.insert(section, view.takes(section));
    return takes;
}

/// Each section's builds (or takes) from `before` to `after`, every section named.
void expectBuilt(const Builds& before, const Builds& after, const Builds& expected)
{
    for (const Section section : kSections)
        EXPECT_EQ(after.value(section) - before.value(section), expected.value(section, 0)) << nameOf(section);
}

/// A tag report whose top events come in 15 subjects of two events each; its
/// total moves with `shift`, so a reload with another shift brings new figures.
QByteArray tagReportWithManyGroups(int shift)
{
    QByteArray top;
    for (int i = 0; i < 30; ++i)
        top += (i ? "," : "") + QByteArray(R"({"id":"e)") + QByteArray::number(i) + R"(","subject":"Shop )"
            + QByteArray::number(i / 2) + R"(","accountName":"Joint","currencyCode":"EUR","amount":-)"
            + QByteArray::number(100 - i) + R"(,"baseAmount":-)" + QByteArray::number(100 - i)
            + R"(,"forDate":"2025-01-0)" + QByteArray::number(1 + i % 9) + R"(","tagNames":["Groceries"]})";
    return R"({"tagId":"t0","tagName":"Groceries","total":)" + QByteArray::number(820 + shift)
        + R"(,"percentOfTotal":31.5,"eventCount":30,"avgPerEvent":27,"previousPeriodTotal":760,"deltaPercent":7.9,)"
          R"("baseCurrencyCode":"EUR","measure":"outgo","dailySpend":[{"date":"2025-01-02","amount":40}],)"
          R"("previousPeriodDailySpend":[],"partnerBreakdown":[],"topEvents":[)"
        + top + "]}";
}

/// Where the heat map draws the square of a day (column, row).
QPointF squareCentre(int column, int row)
{
    return QPointF(26 + 6 + column * 19 + 8, 14 + row * 19 + 8);
}

class ChartsChanges : public ChartsScreen {
protected:
    /// The fixtures' reports; the tag's and the patterns' figures move with the shifts.
    void answerWithShifts()
    {
        server.setHandler([this](const RecordedRequest& r) {
            const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
            CannedReply out;
            out.status = 200;
            out.body = chartsFixture(report, eventCount);
            if (report == "tags")
                out.body = tagReportWithManyGroups(tagShift);
            if (report == "patterns" && patternsShift)
                out.body.replace(R"("amount":)", QByteArray(R"("amount":)" + QByteArray::number(patternsShift)));
            return out;
        });
    }
    /// Another member's change: the store reloads what it shows.
    void liveChange()
    {
        QSignalSpy refreshing(&view->store(), &ChartsStore::refreshingChanged);
        view->apply(DomainBroadcast { DomainEventType::EventCreated, {}, {}, {}, {} });
        ASSERT_TRUE(waitUntil(
            [&] { return refreshing.count() >= 2 && !view->store().refreshing() && !view->store().tagLoading(); }));
        QApplication::processEvents();
    }
    void openTag()
    {
        view->selectTag("t0");
        ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
        QApplication::processEvents();
    }
    TagDrilldown* drilldown() const { return view->findChild<TagDrilldown*>("tagDrilldown"); }
    HeatmapCalendar* heatmap() const
    {
        auto* patterns = qobject_cast<PatternsSection*>(view->anchorWidget(ChartsCommandBar::Anchor::Patterns));
        return patterns ? patterns->heatmap() : nullptr;
    }

    int tagShift = 0;
    int patternsShift = 0;
};

} // namespace

TEST_F(ChartsChanges, EachChangeTouchesTheSectionsItChangedOnceAndNoOther)
{
    answerWithShifts();
    open();
    view->show();
    struct Change {
        const char* what;
        std::function<void()> apply;
        Builds built;
        Builds taken; ///< the new figures taken in place
    };
    const Change changes[] = {
        // Shown at once without its report, then with it; the categories mark the tag in place.
        { "a tag opened", [&] { openTag(); }, { { Section::Drilldown, 2 } }, { { Section::Categories, 1 } } },
        { "the tag's figures changed by another member",
            [&] {
                tagShift = 5;
                liveChange();
            },
            {}, { { Section::Drilldown, 1 } } },
        { "the period's figures and days changed by another member",
            [&] {
                eventCount = 43;
                patternsShift = 1;
                liveChange();
            },
            {}, { { Section::Pulse, 1 }, { Section::Categories, 1 }, { Section::Patterns, 1 } } },
        { "a live change that changed nothing shown", [&] { liveChange(); }, {}, {} },
        { "the tag closed",
            [&] {
                view->selectTag("t0");
                settle();
            },
            {}, { { Section::Categories, 1 } } },
        { "another group",
            [&] {
                eventCount = 44;
                const int pulseTakes = takesOf(*view).value(Section::Pulse);
                t.session.setActiveGroupID(QString("g2"));
                ASSERT_TRUE(
                    waitUntil([&] { return view->store().params()->groupID == "g2" && !view->store().refreshing(); }));
                // The new group's screen comes a frame after its last reply.
                ASSERT_TRUE(waitUntil([&] { return takesOf(*view).value(Section::Pulse) > pulseTakes; }));
                QApplication::processEvents();
            },
            {}, { { Section::Pulse, 1 }, { Section::Categories, 1 } } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const Builds before = buildsOf(*view);
        const Builds takenBefore = takesOf(*view);
        change.apply();
        expectBuilt(before, buildsOf(*view), change.built);
        expectBuilt(takenBefore, takesOf(*view), change.taken);
    }
}

namespace {

/// A session whose group's tags and members come after a switch, when told.
class LaggingSession : public StubShellSession {
public:
    std::optional<QString> contextGroupID() const override { return m_context; }
    void setContextGroupID(std::optional<QString> id)
    {
        m_context = std::move(id);
        Q_EMIT contextGroupIDChanged();
    }

private:
    std::optional<QString> m_context = QString("g1");
};

} // namespace

TEST_F(ChartsChanges, AGroupSwitchBuildsOnceItsReportsTagsAndMembersAreAllIn)
{
    LaggingSession session;
    session.setActiveGroupID(QString("g1"));
    session.setMembers({ chartsMember("u1", "Ada Lovelace"), chartsMember("u2", "Bob") });
    ShellEnvironment env = t.env();
    env.session = &session;
    view = std::make_unique<ChartsView>(env, nullptr, api.get());
    view->resize(1100, 800);
    view->choices().setPeriod(january());
    settle();
    view->show();
    QApplication::processEvents();
    const Builds before = buildsOf(*view);
    const Builds takenBefore = takesOf(*view);
    ASSERT_EQ(before.value(Section::Pulse), 1);

    eventCount = 44;
    session.setActiveGroupID(QString("g2"));
    ASSERT_TRUE(waitUntil([&] { return view->store().params()->groupID == "g2" && !view->store().refreshing(); }));
    QApplication::processEvents();
    // The new group's reports are in, its members still to come: the
    // previous group's sections stay, dimmed.
    expectBuilt(before, buildsOf(*view), {});
    expectBuilt(takenBefore, takesOf(*view), {});
    auto* pulse = view->findChild<PulseSection*>();
    ASSERT_TRUE(pulse);
    session.setMembers({ chartsMember("u3", "Cleo"), chartsMember("u4", "Dan") });
    expectBuilt(before, buildsOf(*view), {});
    expectBuilt(takenBefore, takesOf(*view), {});

    session.setContextGroupID(QString("g2"));
    ASSERT_TRUE(waitUntil([&] { return takesOf(*view).value(Section::Pulse) > takenBefore.value(Section::Pulse); }));
    QApplication::processEvents();
    // All at once, each section in place.
    expectBuilt(before, buildsOf(*view), {});
    expectBuilt(
        takenBefore, takesOf(*view), { { Section::Pulse, 1 }, { Section::Categories, 1 }, { Section::Partners, 1 } });
    EXPECT_EQ(view->findChild<PulseSection*>(), pulse);
}

TEST_F(ChartsChanges, ALiveReloadKeepsTheDrilldownsListAndTheHeatMapsReadOut)
{
    answerWithShifts();
    open();
    view->show();
    openTag();
    ASSERT_TRUE(drilldown());
    TopEventsList* list = drilldown()->topEvents();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->groups().size(), 15);
    list->loadMore();
    list->toggle("shop 3");
    ASSERT_EQ(list->visibleCount(), 20);
    ASSERT_TRUE(list->isExpanded("shop 3"));

    HeatmapCalendar* heat = heatmap();
    ASSERT_TRUE(heat);
    const ChartMath::HeatCell day = heat->cells().at(8);
    heat->hoverAt(squareCentre(day.week, day.weekday));
    ASSERT_TRUE(heat->hovered());
    ASSERT_EQ(heat->hovered()->id, day.id);

    // Another member changes the tag's figures and the period's days; the
    // period stays.
    tagShift = 5;
    patternsShift = 1;
    liveChange();

    // The same drill-down and list show the tag's new figures.
    TagDrilldown* rebuilt = drilldown();
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(rebuilt->topEvents());
    EXPECT_EQ(rebuilt->topEvents(), list);
    EXPECT_DOUBLE_EQ(view->store().tagsReport()->total, 825);
    bool totalShown = false;
    for (const StatTile* tile : rebuilt->findChildren<StatTile*>())
        totalShown = totalShown || (tile->data().label == "Total" && tile->data().amount == -825);
    EXPECT_TRUE(totalShown);
    EXPECT_EQ(rebuilt->topEvents()->visibleCount(), 20);
    EXPECT_TRUE(rebuilt->topEvents()->isExpanded("shop 3"));
    EXPECT_EQ(rebuilt->topEvents()->expandedGroups().size(), 1);

    // The same map shows the new days.
    HeatmapCalendar* after = heatmap();
    ASSERT_TRUE(after);
    EXPECT_EQ(after, heat);
    ASSERT_TRUE(after->hovered());
    EXPECT_EQ(after->hovered()->id, day.id);
    // The day's new figure, as its square now shows it.
    EXPECT_EQ(after->hovered(), after->cellAt(day.week, day.weekday));
    EXPECT_NE(after->hovered()->amount, day.amount);
    EXPECT_FALSE(after->readout().isEmpty());

    // A reload that changes neither leaves both as they are.
    QPointer<TagDrilldown> same = rebuilt;
    QPointer<HeatmapCalendar> sameHeat = after;
    liveChange();
    EXPECT_EQ(drilldown(), same.data());
    EXPECT_EQ(heatmap(), sameHeat.data());
    EXPECT_EQ(same->topEvents()->visibleCount(), 20);
    EXPECT_TRUE(sameHeat->hovered());

    // The list keeps its place as long as the drill-down shows, over another period too.
    ChartsPeriod february = january();
    february.anchor = february.anchor.addMonths(1);
    tagShift = 9;
    view->choices().setPeriod(february);
    settle();
    ASSERT_TRUE(waitUntil([&] { return !view->store().tagLoading() && view->store().tagsReport()->total == 829; }));
    QApplication::processEvents();
    ASSERT_TRUE(drilldown() && drilldown()->topEvents());
    EXPECT_EQ(drilldown()->topEvents()->visibleCount(), 20);
}
