/*
 * Feeds selections of none, one and several ids to the layout choice and checks the kind, the
 * single event and the list of events it gives back. The choice sees events only through a lookup
 * that returns a pointer or null, here backed by a local hash.
 */
#include "core/events/InspectorLayout.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

EventDTO event(const QString& id)
{
    EventDTO e;
    e.id = id;
    e.subject = "s-" + id;
    return e;
}

} // namespace

TEST(InspectorLayout, ChoosesTheFaceBySelection)
{
    QHash<QString, EventDTO> loaded { { "a", event("a") }, { "b", event("b") } };
    // Gives the address of the value inside the hash, not of a copy, so the hash must stay
    // unchanged while a layout holds these pointers.
    auto lookup = [&loaded](const QString& id) -> const EventDTO* {
        const auto found = loaded.constFind(id);
        return found == loaded.constEnd() ? nullptr : &*found;
    };
    struct Case {
        const char* what;
        QSet<QString> selection;
        InspectorLayout::Kind kind;
        int events;
    };
    const Case cases[] = {
        { "nothing selected", {}, InspectorLayout::Kind::Hint, 0 },
        { "one not loaded", { "x" }, InspectorLayout::Kind::Hint, 0 },
        { "one loaded", { "a" }, InspectorLayout::Kind::Single, 0 },
        { "two, one loaded", { "a", "x" }, InspectorLayout::Kind::Selection, 1 },
        { "two, none loaded", { "x", "y" }, InspectorLayout::Kind::Selection, 0 },
        { "two loaded", { "a", "b" }, InspectorLayout::Kind::Selection, 2 },
    };
    for (const Case& c : cases) {
        const auto layout = InspectorLayout::choose(c.selection, lookup);
        EXPECT_EQ(layout.kind, c.kind) << c.what;
        EXPECT_EQ(layout.events.size(), c.events) << c.what;
        // One loaded id fills single and leaves events empty; in the other kinds single has no
        // value.
        EXPECT_EQ(layout.single.has_value(), c.kind == InspectorLayout::Kind::Single) << c.what;
    }
    EXPECT_EQ(InspectorLayout::choose({ "a" }, lookup).single->subject, "s-a");
    // Several selected point at the loaded events themselves.
    const auto several = InspectorLayout::choose({ "a", "b", "x" }, lookup);
    EXPECT_TRUE(several.events.contains(&*loaded.constFind("a")));
    EXPECT_TRUE(several.events.contains(&*loaded.constFind("b")));
}
