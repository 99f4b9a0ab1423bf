#pragma once
// What the canvas shares with the screens around it: the drag type of a data field and the
// constants of snapping and handles (defined with the canvas arithmetic in core).
#include "core/canvas/canvas_geometry.h"

#include <QString>
#include <optional>

class QMimeData;

namespace orvanta {

// A dragged data field: its name in UTF-8, the whole payload.
inline const QString FIELD_MIME = QStringLiteral("application/x-tarvel-field");

// The drag data of one field: the name under FIELD_MIME and the token "{{name}}" as plain text, so
// a drop into an ordinary text input inserts the token. The caller owns the result (QDrag takes it).
QMimeData* field_mime_data(const QString& name);

// The field name a drop carries: none when the data has no FIELD_MIME entry or its bytes are not
// valid UTF-8 (only another program could offer such a drop; guessing a name would bind garbage).
std::optional<QString> dropped_field_name(const QMimeData& data);

} // namespace orvanta
