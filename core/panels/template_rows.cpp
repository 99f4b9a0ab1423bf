/*
 * Composes and splits the text of a template row and computes where its placeholder label lies.
 */
#include "core/panels/template_rows.h"

#include "core/model/model.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

QString template_row_text(const Template& t)
{
    // Blank, then the Hebrew abbreviation of millimetres with an ASCII quotation mark inside.
    return t.name + u'\n' + t.size_label() + QStringLiteral(" מ\"מ");
}

QString row_text_name(const QString& row_text)
{
    return row_text.section(u'\n', 0, 0);
}

QRectF placeholder_label_rect(double width_mm, double height_mm)
{
    if (!(width_mm > 0 && height_mm > 0) || !std::isfinite(width_mm) || !std::isfinite(height_mm)) return {};
    // The smaller ratio keeps both sides within the box. A 50 x 30 label scales by 0.6 to 30 x 18,
    // placed at (2, 3).
    const double scale = std::min(30.0 / width_mm, 20.0 / height_mm);
    const double w = width_mm * scale;
    const double h = height_mm * scale;
    return QRectF((PLACEHOLDER_W - w) / 2, (PLACEHOLDER_H - h) / 2, w, h);
}

} // namespace orvanta
