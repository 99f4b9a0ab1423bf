/*
 * Serialises a JSON tree by one recursive walk that appends to a single string. Each value is
 * dispatched on its stored type, and containers call back into the same dispatch one level deeper.
 * A value that cannot be written throws, so the caller gets either the whole text or none.
 */
#include "core/model/json_writer.h"

#include "core/model/number_text.h"

#include <cmath>
#include <stdexcept>

namespace orvanta {

namespace {

// UTF-8 bytes of non-ASCII characters are 0x80 or higher, so they pass unescaped.
bool needs_escape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

void append_escape(std::string& out, unsigned char c)
{
    static const char hex[] = "0123456789abcdef";
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
}

void append_string(std::string& out, const std::string& text)
{
    out += '"';
    // Runs without anything to escape (a picture's Base64 is one long run) are copied whole.
    size_t run_start = 0;
    // For a"b the loop copies a, writes the escape and sets run_start to 2; the append after the
    // loop adds b. If the last character was escaped, run_start equals the length and that append
    // adds nothing.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needs_escape(c)) continue;
        out.append(text, run_start, i - run_start);
        append_escape(out, c);
        run_start = i + 1;
    }
    out.append(text, run_start, std::string::npos);
    out += '"';
}

// Holds references to the output and the layout, so it must not outlive either.
class Writer {
public:
    Writer(std::string& out, const JsonLayout& layout)
        : out_(out)
        , layout_(layout)
    {
    }

    void value(const nlohmann::ordered_json& v, int depth)
    {
        using Type = nlohmann::ordered_json::value_t;
        switch (v.type()) {
        case Type::null:
            out_ += "null";
            break;
        case Type::boolean:
            out_ += v.get<bool>() ? "true" : "false";
            break;
        case Type::number_integer:
            out_ += std::to_string(v.get<std::int64_t>());
            break;
        // Kept apart from signed integers: a value above the int64 maximum would come out wrong
        // through the signed branch.
        case Type::number_unsigned:
            out_ += std::to_string(v.get<std::uint64_t>());
            break;
        case Type::number_float:
            number(v.get<double>());
            break;
        case Type::string:
            append_string(out_, v.get_ref<const std::string&>());
            break;
        case Type::array:
            array(v, depth);
            break;
        case Type::object:
            object(v, depth);
            break;
        default:
            throw std::invalid_argument("JSON value of a kind that files never hold");
        }
    }

private:
    void number(double v)
    {
        // JSON has no text for these; a file must never hold "nan".
        if (!std::isfinite(v)) throw std::invalid_argument("JSON number that is not finite");
        out_ += shortest_text(v);
    }

    // Called before each item and before the closing bracket, never after it, which is why the
    // text has no final line end. With indent 1, [5] becomes "[", a line with one space and 5,
    // then "]" unindented.
    void open_line(int depth)
    {
        out_ += layout_.line_end;
        out_.append(size_t(depth * layout_.indent), ' ');
    }

    void array(const nlohmann::ordered_json& v, int depth)
    {
        if (v.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const auto& item : v) {
            if (!first) out_ += ',';
            first = false;
            open_line(depth + 1);
            value(item, depth + 1);
        }
        open_line(depth);
        out_ += ']';
    }

    void object(const nlohmann::ordered_json& v, int depth)
    {
        if (v.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        // Iterators are used instead of a range loop because the key is needed along with the
        // value.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out_ += ',';
            first = false;
            open_line(depth + 1);
            append_string(out_, it.key());
            out_ += ": ";
            value(it.value(), depth + 1);
        }
        open_line(depth);
        out_ += '}';
    }

    std::string& out_;
    const JsonLayout& layout_;
};

} // namespace

std::string write_json(const nlohmann::ordered_json& value, const JsonLayout& layout)
{
    std::string out;
    Writer(out, layout).value(value, 0);
    return out;
}

} // namespace orvanta
