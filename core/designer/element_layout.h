#pragma once
// Where the designer puts new elements and how it arranges selected ones: sizes from the label,
// the cascade of new elements, field drops, alignment, equal spacing and stacking order. Plain
// functions over the model, so each rule is tested without a window.
#include "core/model/model.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <vector>

namespace orvanta {

// The top-left corner of a new w x h element: centred, stepped 1.5 mm down and right for each of
// the elements already on the label (a cycle of five), kept inside the safe margins where it fits,
// snapped to 0.5 mm (halves to even).
QPointF place_position(const Template& t, double w, double h);

// A new element of `type` ("text", "barcode", "image", "line", "rect") sized from the label and
// placed: the frame fills the safe area, every other type goes where place_position says.
ElementPtr new_element(const Template& t, const QString& type);

// The element a field dropped on free space makes: a barcode for a barcode-like field, else a text
// (bold, 18 pt, price format for a price-like one), bound to `name`, centred on `pos` and kept on
// the label. `field` is the project's field of that name, or null.
ElementPtr dropped_element(const Template& t, const FieldDef* field, const QString& name, QPointF pos);

// Binds an element the field was dropped onto: a mixed text gains the token, anything else is bound.
void bind_dropped_field(Element& target, const QString& name);

// Lines the elements up on one edge or centre line of their common box ("left", "right",
// "hcenter", "top", "bottom", "vcenter"). Fewer than two elements: nothing.
void align_elements(const std::vector<ElementPtr>& els, const QString& how);

// Spaces three or more elements at equal gaps along "h" (x) or any other axis (y), positions
// rounded to 0.01 mm. Returns the elements in the order placed (sorted, stable); empty, and
// nothing moved, for fewer than three.
std::vector<ElementPtr> distribute_elements(std::vector<ElementPtr> els, const QString& axis);

// The element list with the chosen ids moved as one block to the front (d > 0, drawn last) or to
// the back, both parts keeping their order.
std::vector<ElementPtr> reordered(const std::vector<ElementPtr>& elements, const QSet<QString>& ids, int d);

// How many elements of every template use the field: bound through `field` (whatever the source)
// or naming "{{name}}" in their text. Each element counts once.
int field_use_count(const Project& project, const QString& name);

// The question before deleting a field, naming how many elements will miss it.
QString delete_field_question(const QString& name, int uses);

// Applies a newly connected table to the fields: keeps bindings that still fit, binds fields by
// exact name, then by the one free header that contains the name or is contained in it; fills empty
// samples from the first row; with add_new, appends a field for every header no field uses.
void remap_fields(Project& project, const QStringList& headers, const Record& first_row, bool add_new);

} // namespace orvanta
