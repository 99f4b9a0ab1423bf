#pragma once
// The check run on each record before labels are printed from data: values that would leave a
// label incomplete or its barcode unreadable. It only reports; the caller decides whether to print
// anyway.
#include "core/datasource/value_map.h"

#include <QStringList>

namespace orvanta {

struct Template;

// True for a missing value and for a text that is empty or only white space. Numbers (0 too),
// dates and booleans are values, whatever they display as.
bool is_empty_value(const Value& value);

// The distinct problem texts of one record under one template, in element order (and token order
// within a mixed text); empty when the record is fine. Changes neither argument.
QStringList row_issues(const Template& t, const Record& rec);

} // namespace orvanta
