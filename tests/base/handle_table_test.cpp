// The handle table: a handle finds its object until the object is removed,
// and never anything after; no handle is given out twice, not even once
// the range has run out.
#include "base/handle_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Table = base::HandleTable<std::uint32_t, std::string>;

// Exercises base::HandleTable with strings as objects. The constructor takes the first handle to
// give out; add takes ownership of an object and returns its handle, find lends a pointer or gives
// nullptr, and remove hands the object back to the caller. The tests rely on handles being
// numbered upwards from the first and on removal never freeing a number for later use.
std::unique_ptr<std::string> object(const char *name) {
    return std::make_unique<std::string>(name);
}

TEST(HandleTable, AStaleHandleFindsNothingAndIsNotGivenOutAgain) {
    Table table(0x00050001);
    const std::uint32_t first = table.add(object("first"));
    const std::uint32_t second = table.add(object("second"));
    ASSERT_NE(table.find(first), nullptr);
    EXPECT_EQ(*table.find(first), "first");
    EXPECT_EQ(*table.find(second), "second");

    const std::unique_ptr<std::string> removed = table.remove(first);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(*removed, "first") << "the object goes to the caller";
    EXPECT_EQ(table.find(first), nullptr) << "stale";
    EXPECT_EQ(table.remove(first), nullptr) << "removed twice";

    // Each round adds and removes one object, so a table that reuses freed places would soon
    // repeat a number and the insert would fail.
    std::set<std::uint32_t> given{first, second};
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t handle = table.add(object("later"));
        EXPECT_TRUE(given.insert(handle).second) << "handle " << handle << " given out again";
        table.remove(handle);
    }
    EXPECT_EQ(table.find(first), nullptr) << "a later object took the stale handle";
    EXPECT_EQ(*table.find(second), "second");

    EXPECT_EQ(table.find(0), nullptr) << "the null handle";
    EXPECT_EQ(table.find(0x00050000), nullptr) << "below the table's range";
    EXPECT_EQ(table.find(0x00100001), nullptr) << "one of another kind's";
}

TEST(HandleTable, GivesOutNoHandleOnceTheLastOneIsTaken) {
    constexpr std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
    // Leaves room for two handles, 0xFFFFFFFE and 0xFFFFFFFF.
    Table table(last - 1);
    EXPECT_EQ(table.add(object("one")), last - 1);
    EXPECT_EQ(table.add(object("two")), last);
    // Removing the last handle must not make room: the next add still returns 0, the null handle,
    // and drops its object.
    table.remove(last);
    EXPECT_EQ(table.add(object("three")), 0u) << "the range wrapped";
    EXPECT_EQ(table.find(0), nullptr) << "the refused object is not kept";
    EXPECT_EQ(table.find(last), nullptr) << "the removed last handle came back";
    EXPECT_EQ(*table.find(last - 1), "one") << "what the table holds is kept";
}

TEST(HandleTable, VisitsInTheOrderHandlesWereGivenOut) {
    Table table(1);
    for (const char *name : {"a", "b", "c", "d"}) {
        table.add(object(name));
    }
    // Handles started at 1, so 2 is "b"; the visit must pass over the gap and keep the order.
    table.remove(2);
    std::vector<std::string> seen;
    table.forEach([&](std::uint32_t handle, const std::string &name) {
        seen.push_back(std::to_string(handle) + name);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1a", "3c", "4d"}));
    table.remove(1);
    table.remove(3);
    // Only "d", under handle 4, is left at this point.
    EXPECT_FALSE(table.empty());
    table.remove(4);
    EXPECT_TRUE(table.empty());
}

} // namespace
