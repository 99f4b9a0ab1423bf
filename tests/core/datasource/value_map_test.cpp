#include "core/datasource/value_map.h"

#include <gtest/gtest.h>

using namespace orvanta;

TEST(ValueMap, KeepsInsertionOrderThroughReplaceAndRemove)
{
    ValueMap map;
    map.set("b", 1);
    map.set("a", "x");
    map.set("c", 2.5);
    map.set("b", true); // replacing keeps the place
    EXPECT_EQ(map.keys(), QStringList({ "b", "a", "c" }));
    EXPECT_TRUE(map.get("b").is_bool());
    map.remove("a");
    EXPECT_EQ(map.keys(), QStringList({ "b", "c" }));
    EXPECT_EQ(map.get("c"), Value(2.5));
    EXPECT_TRUE(map.get("a").is_none());
    EXPECT_EQ(map.find("a"), nullptr);
}
