#pragma once
// How a data field travels in a drag from the fields list onto the label canvas.
#include <QString>
#include <memory>

class QMimeData;

namespace orvanta {

// The field's name, UTF-8 encoded with nothing around it, travels under this type.
inline constexpr char FIELD_MIME[] = "application/x-tarvel-field";

// The drag payload of one field: its name under FIELD_MIME and, for widgets that take plain text,
// its token "{{name}}".
std::unique_ptr<QMimeData> field_mime_data(const QString& name);

} // namespace orvanta
