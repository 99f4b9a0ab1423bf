#pragma once
// The geometry of new and resized templates: one rule for changing a template's label size, and
// the automatic layout of a project's fields on an empty label. Lengths in millimetres.
#include "core/model/model.h"

namespace orvanta {

// Gives t the label size nw x nh. With mode "scale" every element is scaled with the label (two
// decimals), text sizes follow the smaller factor (floors 4 pt, min 3 pt, one decimal) and the
// design is pulled into the safe area; any other mode only changes the size.
void scale_template(Template& t, double nw, double nh, const QString& mode);

// Appends to t a title from the first plain field, a price from the first price field, today's
// date and a barcode from the first barcode field, leaving out the project's copies field.
void auto_layout(const Project& project, Template& t);

} // namespace orvanta
