/*
 * Pins down which record takes over the keyboard when a list's records change. A table gives the
 * records before, an index into them and the records now, and one loop compares what
 * recordInPlaceOf returns with the expected record. The order of preference is the record itself,
 * then the nearest later one that stays, then the nearest earlier one, then none.
 */
#include "design/lists/RecordInPlace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace pennafor;

TEST(RecordInPlace, TheKeyboardGoesToTheRecordThatFollowedTheOneThatLeftElseTheOneBeforeIt)
{
    struct Case {
        const char* what;
        QStringList before;
        // An index into `before`, not into `now`. The table also passes -1 and the size of the
        // list, and expects no record for either.
        qsizetype left;
        QStringList now;
        std::optional<QString> expected;
    };
    const QList<Case> cases {
        { "it stays", { "a", "b", "c" }, 1, { "c", "b", "a" }, "b" },
        { "it stays, elsewhere and with others gone", { "a", "b", "c" }, 0, { "x", "a" }, "a" },
        { "the next one stays", { "a", "b", "c" }, 1, { "a", "c" }, "c" },
        { "the next one left too: the one after it", { "a", "b", "c", "d" }, 1, { "a", "d" }, "d" },
        { "the next one, though it moved up", { "a", "b", "c" }, 1, { "c", "a" }, "c" },
        { "the last left: the one before it", { "a", "b", "c" }, 2, { "a", "b" }, "b" },
        { "none after stays: the nearest before", { "a", "b", "c", "d" }, 2, { "a", "b" }, "b" },
        { "only new records", { "a", "b" }, 0, { "x", "y" }, std::nullopt },
        { "the list emptied", { "a", "b" }, 1, {}, std::nullopt },
        { "the only record left", { "a" }, 0, {}, std::nullopt },
        { "no place before", {}, 0, { "a" }, std::nullopt },
        { "a place past the end", { "a", "b" }, 2, { "a", "b" }, std::nullopt },
        { "no place", { "a", "b" }, -1, { "a", "b" }, std::nullopt },
    };
    // Turns an absent record into a word, so that both sides compare and print as plain text. No
    // case may use a record named "none", since it would pass for an absent one.
    const auto shown
        = [](const std::optional<QString>& record) { return record ? record->toStdString() : std::string("none"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(recordInPlaceOf(c.before, c.left, c.now)), shown(c.expected));
    }
}
