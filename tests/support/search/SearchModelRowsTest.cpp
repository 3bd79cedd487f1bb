/*
 * Checks SearchModel::rows, which takes a fetched page and the events already held and returns the
 * ones still to be appended. The helpers turn id lists into events and back, so the table of cases
 * can be written and compared as plain ids.
 */
#include "support/SearchModel.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

EventDTO event(const QString& id, const QString& subject = {})
{
    EventDTO e;
    e.id = id;
    // With no subject given the id stands in, so event("y") has the subject "y".
    e.subject = subject.isEmpty() ? id : subject;
    return e;
}

QStringList ids(const QList<EventDTO>& events)
{
    QStringList out;
    for (const EventDTO& e : events)
        out << e.id;
    return out;
}

QList<EventDTO> events(const QStringList& list)
{
    QList<EventDTO> out;
    for (const QString& id : list)
        out << event(id);
    return out;
}

} // namespace

TEST(SearchModelRows, DropsHeldAndRepeatedIdsKeepingPageOrder)
{
    struct Case {
        const char* name;
        QStringList page;
        QStringList held;
        QStringList expected;
    };
    const QList<Case> cases = {
        { "empty page", {}, { "a" }, {} },
        { "nothing held", { "c", "a", "b" }, {}, { "c", "a", "b" } },
        { "held ids dropped", { "a", "x", "b", "y" }, { "a", "b" }, { "x", "y" } },
        { "only held ids", { "a", "b" }, { "b", "a" }, {} },
        { "repeat within the page taken once", { "x", "y", "x", "z", "y" }, {}, { "x", "y", "z" } },
        { "repeat and held together", { "a", "x", "a", "x" }, { "a" }, { "x" } },
    };
    // EXPECT lets the remaining cases run after a failure, and the streamed name tells which one
    // broke.
    for (const Case& c : cases)
        EXPECT_EQ(ids(SearchModel::rows(events(c.page), events(c.held))), c.expected) << c.name;
}

TEST(SearchModelRows, KeepsTheFirstOccurrenceOfARepeatedId)
{
    const QList<EventDTO> page = { event("x", "first"), event("y"), event("x", "second") };
    const QList<EventDTO> added = SearchModel::rows(page, {});
    // ASSERT stops here on a wrong size, because the indexing below would run past the list.
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].subject, "first");
    EXPECT_EQ(added[1].id, "y");
}
