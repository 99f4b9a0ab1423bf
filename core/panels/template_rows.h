#pragma once
// What the templates list shows of a template without drawing it: the row text and where the
// placeholder thumbnail puts the label.
#include <QRectF>
#include <QString>

namespace orvanta {

struct Template;

// The name, a line break, the size label and the millimetre suffix: "מדבקה\n50×30 מ\"מ".
QString template_row_text(const Template& t);

// The name the row's text starts with: everything before its first line break.
QString row_text_name(const QString& row_text);

// Logical size of the placeholder thumbnail.
inline constexpr int PLACEHOLDER_W = 34;
inline constexpr int PLACEHOLDER_H = 24;

// The label fitted into 30 x 20 pixels in its own proportions and centred in the placeholder.
// A label without a positive, finite size gets an empty rectangle (nothing is drawn).
QRectF placeholder_label_rect(double width_mm, double height_mm);

} // namespace orvanta
