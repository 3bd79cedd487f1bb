// The object map behind Json: insertion order for writing, lookups that do
// not depend on it, on both sides of the size where the index starts.

#include "core/models/EventDTO.h"
#include "core/models/JsonFields.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace pennafor;

namespace {

// Every size-driven test runs at all three sizes; threshold + 1 is the first size past
// kIndexThreshold.
constexpr std::size_t kSizes[] = { 3, JsonObjectMap<std::string, int>::kIndexThreshold + 1, 2000 };

std::string key(std::size_t i)
{
    std::string text = "k";
    text += std::to_string(i);
    return text;
}

/// An object of `n` keys named in descending order, so that insertion order
/// and sorted order differ.
Json objectOf(std::size_t n)
{
    Json object = Json::object();
    for (std::size_t i = n; i > 0; --i)
        object[key(i)] = int(i);
    return object;
}

TEST(JsonObjectMap, KeepsInsertionOrderAndFindsEveryKey)
{
    for (const std::size_t n : kSizes) {
        const Json object = objectOf(n);
        ASSERT_EQ(object.size(), n);
        // Members were added from n down to 1, so the walk expects kn first and counts down, while
        // the lookups afterwards go upwards.
        std::size_t expected = n;
        for (const auto& [name, value] : object.items()) {
            EXPECT_EQ(name, key(expected)) << n;
            EXPECT_EQ(value, int(expected--));
        }
        for (std::size_t i = 1; i <= n; ++i)
            ASSERT_EQ(object.at(key(i)), int(i)) << n;
        // objectOf numbers its keys from 1 to n, so k0 and k(n+1) are the nearest names that must
        // be missing.
        EXPECT_FALSE(object.contains("k0"));
        EXPECT_EQ(object.find(key(n + 1)), object.end());
    }
}

TEST(JsonObjectMap, ParsedDuplicateKeysKeepTheirFirstPlaceAndLastValue)
{
    for (const std::size_t n : kSizes) {
        std::string text = "{";
        for (std::size_t i = 0; i < n; ++i)
            text.append("\"").append(key(i)).append("\":").append(std::to_string(i)).append(",");
        // The loop leaves a comma after every member, so this repeated k0 completes the object. It
        // replaces the value 0 but adds no member, hence the size stays n.
        text += R"("k0":"again"})";
        const Json object = parseJson(text);
        EXPECT_EQ(object.size(), n);
        EXPECT_EQ(object.begin().key(), "k0");
        EXPECT_EQ(object.at("k0"), "again") << n;
    }
}

TEST(JsonObjectMap, ErasingAndInsertingKeepLookupsRight)
{
    for (const std::size_t n : kSizes) {
        Json object = objectOf(n);
        // The second erase of the same key must report 0. With n = 3 the object starts as k3, k2,
        // k1, and after this and the erase at begin() only k2 remains.
        EXPECT_EQ(object.erase("k1"), 1u);
        EXPECT_EQ(object.erase("k1"), 0u);
        object.erase(object.begin()); // the last key inserted
        EXPECT_EQ(object.size(), n - 2);
        EXPECT_FALSE(object.contains("k1"));
        EXPECT_FALSE(object.contains(key(n)));
        // Erasing the front member shifts all the later ones, so each survivor is looked up again
        // to show that no stale position is used.
        for (std::size_t i = 2; i < n; ++i)
            ASSERT_EQ(object.at(key(i)), int(i)) << n;
        // A key that returns after being erased goes to the end, not to its former place.
        object["k1"] = "back";
        EXPECT_EQ(std::prev(object.end()).key(), "k1");
        EXPECT_EQ(object["k1"], "back");

        const Json copy = object;
        EXPECT_EQ(copy, object);
        Json moved = std::move(object);
        EXPECT_EQ(moved.at("k2"), 2);
        // Clearing must also forget the lookups: k2 was found a moment ago and has to be gone,
        // then insertable again.
        moved.clear();
        EXPECT_TRUE(moved.empty());
        EXPECT_FALSE(moved.contains("k2"));
        moved["k2"] = 5;
        EXPECT_EQ(moved.at("k2"), 5);
    }
}

/// A value that counts its copies; it moves without throwing, as Json does.
struct Counted {
    // Shared by all instances, so a test has to reset it before counting.
    static inline int copies = 0;
    int value = 0;

    explicit Counted(int v)
        : value(v)
    { }
    Counted(const Counted& other)
        : value(other.value)
    {
        ++copies;
    }
    // Being noexcept matters: containers that guard against throwing moves, as std::vector does,
    // would otherwise copy when they grow.
    Counted(Counted&&) noexcept = default;
    Counted& operator=(const Counted& other)
    {
        value = other.value;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&&) noexcept = default;
};

// Erasing k0 puts k1 at position 0, so positions 100 to 199 hold k101 to k200. That leaves 2000 -
// 1 - 100 = 1899 members, with k100 and k201 as the neighbours of the gap.
TEST(JsonObjectMap, GrowingAndErasingMoveTheValuesWithoutCopyingThem)
{
    JsonObjectMap<std::string, Counted> map;
    Counted::copies = 0;
    for (int i = 0; i < 2000; ++i)
        map.emplace(key(std::size_t(i)), Counted(i));
    map.erase(key(0));
    map.erase(map.begin() + 100, map.begin() + 200);
    EXPECT_EQ(Counted::copies, 0);
    ASSERT_EQ(map.size(), 1899u);
    EXPECT_EQ(map.at(key(1)).value, 1);
    EXPECT_EQ(map.at(key(100)).value, 100);
    EXPECT_EQ(map.count(key(101)), 0u);
    EXPECT_EQ(map.at(key(201)).value, 201);
    EXPECT_EQ(std::prev(map.end())->second.value, 1999);
}

/// A key whose copies fail once `copiesLeft` runs out, as an allocation can.
struct FragileKey {
    static inline int copiesLeft = -1; // never fails while negative
    std::string text;

    FragileKey(std::string t)
        : text(std::move(t))
    { }
    FragileKey(const FragileKey& other)
        : text(other.text)
    {
        // At 0 the copy throws; a positive count drops by one per copy, so a value of 3 allows
        // three copies and fails the fourth.
        if (copiesLeft == 0)
            throw std::bad_alloc();
        if (copiesLeft > 0)
            --copiesLeft;
    }
    FragileKey(FragileKey&&) noexcept = default;
    friend bool operator==(const FragileKey&, const FragileKey&) = default;
    friend auto operator<=>(const FragileKey&, const FragileKey&) = default;
};

TEST(JsonObjectMap, AKeyThatFailsToCopyAsTheMapGrowsLeavesItAsItWas)
{
    JsonObjectMap<FragileKey, std::vector<int>> map;
    for (int i = 0; i < 8; ++i)
        map.emplace(FragileKey(key(std::size_t(i))), std::vector<int>(3, i));
    // The test only means something if the next insertion has to grow the map, so it stops here if
    // eight members no longer fill the capacity.
    ASSERT_EQ(map.size(), map.capacity()) << "the next member needs more room";

    FragileKey::copiesLeft = 3;
    // The fourth key copy throws partway through. Had the vectors already been moved out by then,
    // the old members would be left empty, which the loop below would notice.
    EXPECT_THROW(map.emplace(FragileKey("k8"), std::vector<int>(3, 8)), std::bad_alloc);
    // Disarms the shared counter; otherwise the lookups and the retry below could throw as well.
    FragileKey::copiesLeft = -1;
    ASSERT_EQ(map.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(map.begin()[i].first.text, key(std::size_t(i)));
        EXPECT_EQ(map.begin()[i].second, std::vector<int>(3, i));
    }
    // A result of true means k8 was newly added, so the failed attempt left no trace of it.
    EXPECT_TRUE(map.emplace(FragileKey("k8"), std::vector<int>(3, 8)).second);
    EXPECT_EQ(map.at(FragileKey("k8")), std::vector<int>(3, 8));
}

TEST(JsonObjectMap, AMemberAddedFromAnotherKeepsItsValueAsTheMapGrows)
{
    JsonObjectMap<std::string, std::vector<int>> map;
    for (int i = 0; i < 8; ++i)
        map.emplace(key(std::size_t(i)), std::vector<int>(3, i));
    ASSERT_EQ(map.size(), map.capacity()) << "the next member needs more room";
    // The argument refers to a value inside the map that is about to grow, so the new member must
    // take it before the old storage is given up. k5 is then moved from, and only its neighbour k4
    // is checked.
    map.emplace(std::string("moved"), std::move(map.at(key(5))));
    EXPECT_EQ(map.at("moved"), std::vector<int>(3, 5));
    EXPECT_EQ(map.at(key(4)), std::vector<int>(3, 4));
}

TEST(JsonObjectMap, ComparesInOrderLikeTheOrderedType)
{
    EXPECT_EQ(parseJson(R"({"a":1,"b":2})"), parseJson(R"({"a":1,"b":2})"));
    // Equality depends on member order; callers that want to ignore order compare sortedJsonText
    // instead.
    EXPECT_NE(parseJson(R"({"a":1,"b":2})"), parseJson(R"({"b":2,"a":1})"));
    // Written with sorted keys, the two are the same text.
    EXPECT_EQ(sortedJsonText(parseJson(R"({"a":1,"b":2})")), sortedJsonText(parseJson(R"({"b":2,"a":1})")));
}

// The wanted keys come last, after 5000 unknown ones, and in a different order from the written
// form. The unknown keys are ignored and do not reappear in the output.
TEST(JsonObjectMap, AnEventAmongManyUnknownKeysReadsAndWritesBack)
{
    std::string text = "{";
    for (int i = 0; i < 5000; ++i)
        text.append("\"x").append(std::to_string(i)).append("\":[").append(std::to_string(i)).append("],");
    text += R"("isHidden":true,"amount":-4.5,"subject":"Tea","id":"e1"})";
    const EventDTO event = EventDTO::fromJson(parseJson(text));
    EXPECT_EQ(event.id, "e1");
    EXPECT_EQ(event.subject, "Tea");
    EXPECT_EQ(event.amount, -4.5);
    EXPECT_TRUE(event.isHidden);
    EXPECT_EQ(event.toJson().dump(),
        R"({"id":"e1","userId":"","groupId":"","transactionAccountId":"","forDate":"","createdOn":"","subject":"Tea",)"
        R"("amount":-4.5,"notes":"","tags":[],"isHidden":true})");
}

} // namespace
