/*
 * Checks how a flat list of events becomes day sections, newest first, and then display rows. The
 * data runs in one direction: group() makes the sections, fillEmptyDays() closes the gaps between
 * days, receiptRuns() finds neighbouring events from one receipt scan, and rows() merges those
 * runs into a section as extra total rows. Days are compared as ISO strings throughout.
 */
#include "core/events/DaySections.h"

#include "support/FakeEventsServer.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::makeEvent;

namespace {
QStringList days(const QList<DaySections::Section>& sections)
{
    QStringList out;
    for (const auto& s : sections)
        out.append(s.day);
    return out;
}
QStringList ids(const QList<EventDTO>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(e.id);
    return out;
}
} // namespace

TEST(DaySectionsTest, GroupsNewestDayAndNewestEventFirst)
{
    const auto sections = DaySections::group({ makeEvent("a", "2025-03-02", "09:00:00"), makeEvent("c", "2025-02-28"),
        makeEvent("b", "2025-03-02", "18:30:00"), makeEvent("d", "2025-03-02", "09:00:00") });
    EXPECT_EQ(days(sections), QStringList({ "2025-03-02", "2025-02-28" }));
    EXPECT_EQ(ids(sections[0].events), QStringList({ "b", "a", "d" })); // equal times keep their order

    // The given day is the upper end and the oldest section the lower one, so 3 March is added on
    // top and 1 March in the gap, both without events. With no sections there is no lower end and
    // the result stays empty; a day not in ISO form leaves the sections unchanged.
    const auto filled = DaySections::fillEmptyDays(sections, "2025-03-03");
    EXPECT_EQ(days(filled), QStringList({ "2025-03-03", "2025-03-02", "2025-03-01", "2025-02-28" }));
    EXPECT_TRUE(filled[0].events.isEmpty());
    EXPECT_EQ(filled[1].events.size(), 3);
    EXPECT_TRUE(DaySections::fillEmptyDays({}, "2025-03-03").isEmpty());
    EXPECT_EQ(DaySections::fillEmptyDays(sections, "03/03/2025"), sections);
}

TEST(DaySectionsTest, EmptyDaysAcrossClockChangesComeOnceEach)
{
    // Spring forward and fall back in Europe and the US, in any time zone.
    for (const auto& [upper, oldest, count] : { std::tuple { "2025-04-01", "2025-03-25", 8 },
             std::tuple { "2025-11-04", "2025-10-24", 12 }, std::tuple { "2025-03-10", "2025-03-08", 3 } }) {
        // Both ends are included, newest first: 1 April back to 25 March is 8 days. A day skipped
        // or repeated around a 23- or 25-hour day would break the count or the set size below.
        const QStringList list = DaySections::daysBetween(upper, oldest);
        EXPECT_EQ(list.size(), count) << upper;
        EXPECT_EQ(list.first(), upper);
        EXPECT_EQ(list.last(), oldest);
        EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), count);
    }
    // An upper day before the oldest one gives an empty list.
    EXPECT_TRUE(DaySections::daysBetween("2025-01-01", "2025-02-01").isEmpty());
}

TEST(DaySectionsTest, ReceiptRunsAndTheirRows)
{
    auto scanned = [](const QString& id, const QString& time, const std::optional<QString>& scan) {
        EventDTO e = makeEvent(id, "2025-03-02", time);
        e.receiptScanId = scan;
        return e;
    };
    // D has the same scan as A and B, but C stands between them, so D is left alone and belongs to
    // no run.
    const QList<DaySections::Section> sections = DaySections::group({ scanned("A", "12:00:00", "s1"),
        scanned("B", "11:00:00", "s1"), scanned("C", "10:00:00", std::nullopt), scanned("D", "09:00:00", "s1") });
    const auto runs = DaySections::receiptRuns(sections);
    // A run is looked up by the id of its first event.
    EXPECT_EQ(runs.value("A"), (ReceiptRun { "s1", { "A", "B" } }));
    EXPECT_FALSE(runs.contains("D"));
    QStringList rows;
    for (const auto& r : DaySections::rows(sections[0], runs))
        rows.append(r.id);
    // The total row comes right after the run's last event and takes that event's id, here B.
    EXPECT_EQ(rows, QStringList({ "A", "B", "receipt-total:B", "C", "D" }));

    // The same receipt on two days makes no run.
    EventDTO other = scanned("E", "12:00:00", "s2");
    other.forDate = "2025-03-01";
    // Each day holds a single event of the scan, and runs do not reach across sections.
    EXPECT_TRUE(DaySections::receiptRuns(DaySections::group({ scanned("F", "12:00:00", "s2"), other })).isEmpty());
}

TEST(DaySectionsTest, EdgesOfARun)
{
    const ReceiptRun three { "s", { "A", "B", "C" } };
    EXPECT_EQ(three.edge("A"), ReceiptEdge::First);
    EXPECT_EQ(three.edge("B"), ReceiptEdge::Inner);
    EXPECT_EQ(three.edge("C"), ReceiptEdge::Last);
    // An id outside the run has no edge at all.
    EXPECT_FALSE(three.edge("Z"));
    const ReceiptRun two { "s", { "A", "B" } };
    EXPECT_EQ(two.edge("B"), ReceiptEdge::Last);
    // Without events there is no last id to use, so the row id falls back to the scan id.
    EXPECT_EQ(ReceiptRun({ "s", {} }).totalRowID(), "receipt-total:s");
    for (auto e : { ReceiptEdge::First, ReceiptEdge::Inner, ReceiptEdge::Last, ReceiptEdge::Footer })
        EXPECT_EQ(ReceiptEdges::fromRaw(ReceiptEdges::rawValue(e)), e);
    EXPECT_FALSE(ReceiptEdges::fromRaw("First"));
}
