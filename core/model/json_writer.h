#pragma once
// The one JSON writer for the files this program rewrites (project files, print statistics,
// station configuration). nlohmann's own dump cannot keep our layout: CR LF line ends, floats as
// the shortest text that reads back ("50.0", "1e+16"), no line end after the last brace.
#include <nlohmann/json.hpp>
#include <string>

namespace orvanta {

struct JsonLayout {
    int indent = 1; // spaces per nesting level
    std::string line_end = "\r\n"; // between lines; none after the last one
};

// Members in the order they hold, one per line; empty arrays and objects as [] and {};
// characters outside ASCII written as they are, only the quote, the backslash and control
// characters escaped; integers as integers, floats through shortest_text.
std::string write_json(const nlohmann::ordered_json& value, const JsonLayout& layout = JsonLayout());

} // namespace orvanta
