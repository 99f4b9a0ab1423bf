#include "core/datasource/value_map.h"

#include <QRandomGenerator>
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

// Small maps are searched in order and large ones through an index: the same answers either way,
// across the size where the index starts and stops, and in copies that share an index.
TEST(ValueMap, AnswersAlikeBelowAndAboveTheIndexedSize)
{
    QRandomGenerator random(17);
    for (const int key_count : { 3, 32, 33, 40, 120 }) {
        SCOPED_TRACE(key_count);
        ValueMap map;
        std::vector<std::pair<QString, Value>> expected; // the same map, kept the plain way
        auto expected_find = [&](const QString& key) -> const Value* {
            for (const auto& entry : expected)
                if (entry.first == key) return &entry.second;
            return nullptr;
        };
        for (int step = 0; step < 2000; ++step) {
            const QString key = QStringLiteral("עמודה %1").arg(random.bounded(key_count));
            const int action = int(random.bounded(10));
            if (action < 6) {
                const Value value { std::int64_t(step) };
                map.set(key, value);
                bool replaced = false;
                for (auto& entry : expected)
                    if (entry.first == key) {
                        entry.second = value;
                        replaced = true;
                    }
                if (!replaced) expected.emplace_back(key, value);
            } else if (action < 8) {
                map.remove(key);
                std::erase_if(expected, [&](const auto& entry) { return entry.first == key; });
            } else {
                // A copy answers as its source did, and changing it leaves the source alone.
                ValueMap copy = map;
                copy.set(QStringLiteral("רק בהעתק"), Value(1));
                EXPECT_FALSE(map.contains(QStringLiteral("רק בהעתק")));
                EXPECT_TRUE(copy.contains(QStringLiteral("רק בהעתק")));
                copy.remove(QStringLiteral("רק בהעתק"));
                EXPECT_EQ(copy, map);
            }
            const Value* found = map.find(key);
            const Value* wanted = expected_find(key);
            ASSERT_EQ(found != nullptr, wanted != nullptr) << "step " << step;
            if (found) {
                EXPECT_EQ(*found, *wanted);
            }
            ASSERT_EQ(map.size(), qsizetype(expected.size()));
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(map.index_of(expected[i].first), qsizetype(i));
            EXPECT_EQ(map.get(expected[i].first), expected[i].second);
        }
        EXPECT_EQ(map.index_of(QStringLiteral("אין כזה")), -1);
    }
}
