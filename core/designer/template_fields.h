#pragma once
// Template settings set by name, as the properties panel names them ("dpi", "columns", ...).
#include "core/model/model.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace orvanta {

// Sets the field `attr` of `t` to `value` (read as the project file reads that field) and returns
// true, or returns false and changes nothing when the field already holds an equal value. Elements
// are untouched. Throws ProjectError for an unknown field or a value of the wrong kind.
bool set_template_field(Template& t, const QString& attr, const nlohmann::ordered_json& value);

} // namespace orvanta
