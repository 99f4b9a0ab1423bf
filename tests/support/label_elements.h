#pragma once
// The elements that printing tests put on their labels: a text with tokens in a box, an element
// that shows one field, and a barcode of the label's counter and moment.
#include "core/model/model.h"

#include <QString>
#include <memory>

namespace orvanta::testing {

// A text resolved per label ("{{counter}}", "{{שם}} {{counter}}") in a box given in millimetres.
inline ElementPtr token_text(const QString& text, double x_mm, double y_mm, double w_mm, double h_mm)
{
    auto e = std::make_shared<Element>();
    e->type = QStringLiteral("text");
    e->source = QStringLiteral("mixed");
    e->text = text;
    e->x = x_mm;
    e->y = y_mm;
    e->w = w_mm;
    e->h = h_mm;
    return e;
}

// An element of the given type ("text", "barcode") bound to a field, with the size an element
// gets by default.
inline ElementPtr bound_element(const QString& type, const QString& field)
{
    auto e = std::make_shared<Element>();
    e->type = type;
    e->source = QStringLiteral("field");
    e->field = field;
    return e;
}

// A barcode showing the label's counter, its date and its time, as "7 2026-12-31 23:59".
inline ElementPtr moment_barcode(double x_mm, double y_mm, double w_mm, double h_mm)
{
    ElementPtr e = token_text(QStringLiteral("{{counter}} {{today}} {{time}}"), x_mm, y_mm, w_mm, h_mm);
    e->type = QStringLiteral("barcode");
    e->symbology = QStringLiteral("code128");
    e->date_format = QStringLiteral("yyyy-MM-dd");
    e->show_digits = false;
    return e;
}

} // namespace orvanta::testing
