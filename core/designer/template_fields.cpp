/*
 * Sets one template setting through a JSON round trip. The template is turned into its saved form,
 * one key is replaced, the result is parsed into a second template, and the matching FIELDS entry
 * copies that single member back. FIELDS therefore decides which names are accepted, while the
 * parser decides how a value is converted.
 */
#include "core/designer/template_fields.h"

#include <array>
#include <functional>
#include <utility>

namespace orvanta {

namespace {

using Copy = void (*)(Template& to, Template& from);

// The settings a caller may set by name; the identity and the element list are not among them.
const std::array<std::pair<const char*, Copy>, 18> FIELDS { {
    { "name", [](Template& to, Template& from) { to.name = from.name; } },
    { "width", [](Template& to, Template& from) { to.width = from.width; } },
    { "height", [](Template& to, Template& from) { to.height = from.height; } },
    { "dpi", [](Template& to, Template& from) { to.dpi = from.dpi; } },
    { "printer", [](Template& to, Template& from) { to.printer = from.printer; } },
    { "mode", [](Template& to, Template& from) { to.mode = from.mode; } },
    { "offset_x", [](Template& to, Template& from) { to.offset_x = from.offset_x; } },
    { "offset_y", [](Template& to, Template& from) { to.offset_y = from.offset_y; } },
    { "rotate180", [](Template& to, Template& from) { to.rotate180 = from.rotate180; } },
    { "counter_start", [](Template& to, Template& from) { to.counter_start = from.counter_start; } },
    { "counter_step", [](Template& to, Template& from) { to.counter_step = from.counter_step; } },
    { "safe_margin", [](Template& to, Template& from) { to.safe_margin = from.safe_margin; } },
    { "columns", [](Template& to, Template& from) { to.columns = from.columns; } },
    { "col_gap", [](Template& to, Template& from) { to.col_gap = from.col_gap; } },
    { "side_margin", [](Template& to, Template& from) { to.side_margin = from.side_margin; } },
    { "row_gap", [](Template& to, Template& from) { to.row_gap = from.row_gap; } },
    { "media", [](Template& to, Template& from) { to.media = from.media; } },
    { "fill_order", [](Template& to, Template& from) { to.fill_order = from.fill_order; } },
} };

} // namespace

bool set_template_field(Template& t, const QString& attr, const nlohmann::ordered_json& value)
{
    const std::string key = attr.toStdString();
    for (const auto& [name, copy] : FIELDS) {
        if (key != name) continue;
        // The field is read through the file's own rules, so kinds and defaults match a loaded file.
        nlohmann::ordered_json d = t.to_dict();
        // For a key that to_dict leaves out, d[key] adds a null entry, so a null value then counts
        // as equal.
        if (d[key] == value) return false;
        d[key] = value;
        // Only one setting is taken from the parsed copy, so its elements need no parsing. This
        // empties d alone, not t.
        d["elements"] = nlohmann::ordered_json::array();
        const std::shared_ptr<Template> read = Template::from_dict(d);
        // If from_dict throws, t is still unchanged at this point. Copying one member also keeps
        // whatever parsing did to the other settings out of t.
        copy(t, *read);
        return true;
    }
    // Names are matched exactly, so "DPI" ends up here just as "elements" does.
    throw ProjectError(QStringLiteral("שדה תבנית לא מוכר: ") + attr);
}

} // namespace orvanta
