/*
 * Converts between what the properties panel shows and what an element or template stores, and
 * builds its choice lists. Edits go through set_element_field, which looks the attribute up in one
 * table per value type and writes through a member pointer. The list builders fill their entries
 * first and then let choice_index find the current one by its data, so the decorated text never
 * takes part in the match. The functions keep no state between calls; the tables and constants are
 * fixed.
 */
#include "core/panels/properties_rules.h"

#include "core/model/number_text.h"
#include "core/printing/printing.h"
#include "core/tokens/tokens.h"

#include <QDate>
#include <algorithm>
#include <utility>

namespace orvanta {

// The ids are joined in the order of `targets`, so the same elements in another order give another
// key. Ids a and b with "bold" give "prop:a,b:bold".
QString prop_key(const std::vector<ElementPtr>& targets, const QString& attr)
{
    QStringList ids;
    for (const auto& el : targets) ids << el->id;
    return QStringLiteral("prop:") + ids.join(',') + ':' + attr;
}

QString geo_key(const Element& el, const QString& attr) { return QStringLiteral("geo:") + el.id + ':' + attr; }

double geo_value(double v_mm) { return round_to(v_mm, 3); }

int shown_points(double size_pt, int lo, int hi)
{
    // Rounding comes before the limits and the cast after them, so the int conversion only sees a
    // value within lo..hi. With limits 6 and 200, 200.5 rounds to 200 and stays, while 3.2 becomes
    // 6.
    const double whole = round_half_even(size_pt);
    if (!(whole >= lo)) return lo; // also a NaN size
    if (whole > hi) return hi;
    return int(whole);
}

namespace {

    // Element fields by kind of value, as the model names them.
    const std::array<std::pair<const char*, bool Element::*>, 6> BOOL_FIELDS { {
        { "locked", &Element::locked },
        { "bold", &Element::bold },
        { "hide_empty", &Element::hide_empty },
        { "show_digits", &Element::show_digits },
        { "filled", &Element::filled },
        { "invert", &Element::invert },
    } };

    // A table holds member pointers of one type, so a field belongs in the table of its C++ type.
    // Adding a field here is enough for set_element_field to accept it.
    const std::array<std::pair<const char*, Number Element::*>, 8> NUMBER_FIELDS { {
        { "x", &Element::x },
        { "y", &Element::y },
        { "w", &Element::w },
        { "h", &Element::h },
        { "size", &Element::size },
        { "min_size", &Element::min_size },
        { "stroke", &Element::stroke },
        { "radius", &Element::radius },
    } };

    const std::array<std::pair<const char*, QString Element::*>, 12> TEXT_FIELDS { {
        { "type", &Element::type },
        { "id", &Element::id },
        { "source", &Element::source },
        { "field", &Element::field },
        { "text", &Element::text },
        { "font", &Element::font },
        { "align", &Element::align },
        { "fit", &Element::fit },
        { "number_format", &Element::number_format },
        { "date_format", &Element::date_format },
        { "symbology", &Element::symbology },
        { "asset", &Element::asset },
    } };

    // Gives the member pointer listed under `attr`, or a null one. The null tests as false, which
    // lets set_element_field go on to its next table.
    template <class Table> auto find_field(const Table& table, const QString& attr)
    {
        using Member = decltype(table[0].second);
        for (const auto& [name, member] : table)
            if (attr == QLatin1String(name)) return member;
        // Both returns must have the same type for `auto` to be deduced, so the null is spelled as
        // Member and not as a bare nullptr.
        return Member(nullptr);
    }

} // namespace

bool set_element_field(Element& el, const QString& attr, const FieldValue& value)
{
    if (auto member = find_field(BOOL_FIELDS, attr)) {
        // The variant must hold exactly a bool: an int 1 is refused here, not converted.
        if (!std::holds_alternative<bool>(value)) return false;
        el.*member = std::get<bool>(value);
        return true;
    }
    if (auto member = find_field(NUMBER_FIELDS, attr)) {
        if (const auto* d = std::get_if<double>(&value)) {
            el.*member = Number(*d);
            return true;
        }
        // An int is widened to double before it is wrapped. A bool matches neither test and ends
        // in the refusal below.
        if (const auto* i = std::get_if<int>(&value)) {
            el.*member = Number(double(*i));
            return true;
        }
        return false;
    }
    if (auto member = find_field(TEXT_FIELDS, attr)) {
        if (!std::holds_alternative<QString>(value)) return false;
        el.*member = std::get<QString>(value);
        return true;
    }
    // The rotation is an int, for which there is no table, so it is matched by name. A double is
    // refused even when it is whole, such as 90.0.
    if (attr == QLatin1String("rotation")) {
        if (!std::holds_alternative<int>(value)) return false;
        el.rotation = std::get<int>(value);
        return true;
    }
    return false;
}

// The order of the push_back calls is the order of the sections. A text bound to a field gets
// Source, Text, Format, Geometry; a static barcode gets Source, Barcode, Geometry; an unknown type
// gets Geometry alone.
std::vector<ElementSection> element_sections(const QString& type, const QString& source)
{
    std::vector<ElementSection> sections;
    const bool text = type == QLatin1String("text");
    const bool barcode = type == QLatin1String("barcode");
    if (text || barcode || type == QLatin1String("image")) sections.push_back(ElementSection::Source);
    if (text) sections.push_back(ElementSection::Text);
    // Every source but "static" counts here, "mixed" and unknown ones included.
    if ((text || barcode) && source != QLatin1String("static")) sections.push_back(ElementSection::Format);
    if (barcode) sections.push_back(ElementSection::Barcode);
    if (type == QLatin1String("line") || type == QLatin1String("rect")) sections.push_back(ElementSection::Lines);
    sections.push_back(ElementSection::Geometry);
    return sections;
}

namespace {
    QString general(double v) { return QString::fromStdString(general_text(v)); }
    const QString MM = QStringLiteral(" מ\"מ");
}

QString template_size_text(const Template& t)
{
    return general(t.width) + QStringLiteral(" × ") + general(t.height) + MM;
}

StockNote stock_note(const Template& t)
{
    const double max_mm = max_width(t);
    const double row_mm = t.liner_width();
    StockNote note;
    note.text = QStringLiteral("שורה: ") + general(row_mm) + MM + QStringLiteral(" מתוך ") + general(max_mm)
        + QStringLiteral(" מקסימום. מודדים בסרגל על הגליל; הרווח בין שורות הוא מה שהחיישן מזהה.");
    // The row may exceed the maximum by the tolerance before it counts as too wide, so the note
    // can show a row slightly above the maximum without the warning sign.
    note.too_wide = row_mm > max_mm + PRINT_WIDTH_TOLERANCE_MM;
    if (note.too_wide) note.text = QStringLiteral("⚠ ") + note.text;
    return note;
}

// The 0 for a missing key is the same as a match on the first entry, so callers put the entry that
// should serve as the fallback first.
int choice_index(const std::vector<ChoiceEntry>& entries, const QString& key)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].data == key) return int(i);
    return 0;
}

Choices printer_entries(const PrinterList& installed, const QString& printer)
{
    Choices choices;
    choices.entries.push_back({ QStringLiteral("— בחר מדפסת —"), QString() });
    // The star goes into the text only. The data stays the plain name, which is what choice_index
    // compares.
    for (const QString& name : installed.names) {
        const bool is_default = name == installed.default_name;
        choices.entries.push_back({ is_default ? QStringLiteral("★ ") + name : name, name });
    }
    // The test is case-sensitive, as is the comparison in choice_index. A name that differs only
    // in case therefore gets its own entry, and a non-empty `printer` is always found. An empty
    // one matches the placeholder, whose data is empty.
    if (!printer.isEmpty() && !installed.names.contains(printer, Qt::CaseSensitive))
        choices.entries.push_back({ printer + QStringLiteral(" (לא מחוברת)"), printer });
    choices.current = choice_index(choices.entries, printer);
    return choices;
}

Choices route_entries(const QString& printer, const QString& mode)
{
    const QString suggested = suggest_mode(printer);
    QString suggested_label;
    // The label stays empty when the suggested key is not in MODES.
    for (const auto& [key, label] : MODES)
        if (key == suggested) suggested_label = label;
    Choices choices;
    choices.entries.push_back({ QStringLiteral("אוטומטי · ") + suggested_label, QStringLiteral("auto") });
    for (const auto& [key, label] : MODES) choices.entries.push_back({ label, key });
    // A mode that matches no entry falls back to index 0, the automatic one.
    choices.current = choice_index(choices.entries, mode);
    return choices;
}

QString date_entry_text(const QString& key, const QDate& today)
{
    // Only the date format is set; the other settings keep their defaults.
    ValueFormat format;
    format.date_format = key;
    return key + QStringLiteral("   (") + format_value(Value(today), format) + ')';
}

} // namespace orvanta
