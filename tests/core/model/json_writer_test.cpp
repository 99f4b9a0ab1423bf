#include "core/model/json_writer.h"

#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;
using Json = nlohmann::ordered_json;

TEST(JsonWriter, ScalarsAsTheFileHoldsThem)
{
    struct Case {
        Json value;
        const char* text;
    } cases[] = {
        /* 0 whole float keeps its fraction */ { 50.0, "50.0" },
        /* 1 */ { 0.4, "0.4" },
        /* 2 shortest text that reads back */ { 0.1 + 0.2, "0.30000000000000004" },
        /* 3 exponent from 1e16 */ { 1e16, "1e+16" },
        /* 4 plain below it */ { 1e15, "1000000000000000.0" },
        /* 5 plain down to 1e-4 */ { 0.0001, "0.0001" },
        /* 6 exponent below it */ { 0.00001, "1e-05" },
        /* 7 */ { -0.0, "-0.0" },
        /* 8 integers stay integers */ { 47, "47" },
        /* 9 */ { std::int64_t(-9007199254740993), "-9007199254740993" },
        /* 10 */ { std::numeric_limits<std::uint64_t>::max(), "18446744073709551615" },
        /* 11 */ { true, "true" },
        /* 12 */ { nullptr, "null" },
        /* 13 Hebrew and signs raw */ { "מחיר ₪ ×", "\"מחיר ₪ ×\"" },
        /* 14 what JSON requires escaped */
        { "a\"b\\c\n\r\t\b\f\x01\x1f", R"("a\"b\\c\n\r\t\b\f\u0001\u001f")" },
        /* 15 DEL and slash are left alone */ { "\x7f/", "\"\x7f/\"" },
        /* 16 */ { Json::array(), "[]" },
        /* 17 */ { Json::object(), "{}" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(write_json(cases[i].value), cases[i].text);
    }
}

TEST(JsonWriter, LayoutOfNestedValues)
{
    Json value = Json::object();
    value["b"] = Json::array({ 1, Json::object({ { "k", "v" } }), Json::array() });
    value["a"] = Json::object();
    struct Case {
        JsonLayout layout;
        const char* text;
    } cases[] = {
        /* 0 the project file's layout; member order kept */
        { {}, "{\r\n \"b\": [\r\n  1,\r\n  {\r\n   \"k\": \"v\"\r\n  },\r\n  []\r\n ],\r\n \"a\": {}\r\n}" },
        /* 1 */
        { { 2, "\n" },
            "{\n  \"b\": [\n    1,\n    {\n      \"k\": \"v\"\n    },\n    []\n  ],\n  \"a\": {}\n}" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(write_json(value, cases[i].layout), cases[i].text);
    }
}

TEST(JsonWriter, RefusesNumbersJsonCannotHold)
{
    for (double v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        EXPECT_THROW(write_json(Json::array({ v })), std::invalid_argument);
}
