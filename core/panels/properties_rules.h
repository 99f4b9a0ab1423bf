#pragma once
// The rules of the properties panel that need no widget: change keys, how stored numbers are shown
// and written, which sections an element gets, and the texts and choices the template settings show.
#include "core/model/model.h"
#include "platform/printer_list.h"

#include <QString>
#include <variant>
#include <vector>

namespace orvanta {

// "prop:" + the targets' ids joined by "," + ":" + attr; with no targets "prop::" + attr.
QString prop_key(const std::vector<ElementPtr>& targets, const QString& attr);
// "geo:" + id + ":" + attr.
QString geo_key(const Element& el, const QString& attr);

// A position or size typed in the panel as stored: the nearest value with at most three decimals,
// an exact half to the even digit (12.34567 -> 12.346, 1.0625 -> 1.062).
double geo_value(double v_mm);

// A point size as a whole-point spin box shows it: rounded halves to even (12.5 -> 12), then held
// within lo..hi.
int shown_points(double size_pt, int lo, int hi);

// A value written into an element field by name.
using FieldValue = std::variant<bool, int, double, QString>;

// Sets the field `attr` of `el`; false (and nothing changed) for a name that is no field of Element
// or a value of the wrong kind. Whole numbers given for a millimetre or point field are stored as
// floats (14 becomes 14.0).
bool set_element_field(Element& el, const QString& attr, const FieldValue& value);

// The sections of one element's settings after its header, in order.
enum class ElementSection { Source, Text, Format, Barcode, Lines, Geometry };
std::vector<ElementSection> element_sections(const QString& type, const QString& source);

// "50 × 30 מ\"מ": both numbers in the general form.
QString template_size_text(const Template& t);

// The note under the label stock comparing the liner row with the printable width.
struct StockNote {
    QString text;
    bool too_wide = false;
};
StockNote stock_note(const Template& t);

// One entry of a choice combo box: shown text and the key kept as its data.
struct ChoiceEntry {
    QString text;
    QString data;
};
struct Choices {
    std::vector<ChoiceEntry> entries;
    int current = 0;
};

// The printer combo box: placeholder, installed printers (the default one starred), and the
// template's own printer marked as not connected when it is not installed.
Choices printer_entries(const PrinterList& installed, const QString& printer);
// The route combo box: the automatic entry naming the route suggested for `printer`, then MODES.
Choices route_entries(const QString& printer, const QString& mode);

// Index of the first entry whose data is `key`, else 0.
int choice_index(const std::vector<ChoiceEntry>& entries, const QString& key);

// "dd/MM/yyyy   (17/12/2026)": a date format's key with today's date written in it.
QString date_entry_text(const QString& key, const QDate& today);

} // namespace orvanta
