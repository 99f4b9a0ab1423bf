/*
 * Resizes a finished design or lays out a new one from the project's fields. Scaling works axis by
 * axis from the old size, so that size must stay in the template until all elements are converted.
 * The automatic layout picks fields by the guesses of field_kinds, then fills the label downwards
 * with one running y.
 */
#include "core/layout/template_layout.h"

#include "core/layout/field_kinds.h"
#include "core/model/number_text.h"

#include <algorithm>

namespace orvanta {

namespace {

// A label of no width or height has no size to scale from: that axis keeps its lengths.
double factor(double new_length, double old_length)
{
    return old_length > 0 ? new_length / old_length : 1.0;
}

ElementPtr field_text(const QString& field, double x, double y, double w, double h)
{
    auto e = std::make_shared<Element>();
    e->type = QStringLiteral("text");
    e->x = x;
    e->y = y;
    e->w = w;
    e->h = h;
    e->source = QStringLiteral("field");
    e->field = field;
    return e;
}

} // namespace

void scale_template(Template& t, double nw, double nh, const QString& mode)
{
    const bool scale = mode == QLatin1String("scale");
    if (scale) {
        const double sx = factor(nw, t.width);
        const double sy = factor(nh, t.height);
        // Text takes the smaller factor so that it outgrows neither axis: 50 x 30 to 100 x 45
        // gives factors 2 and 1.5, and size 14 becomes 21.
        const double sf = std::min(sx, sy);
        for (const ElementPtr& e : t.elements) {
            e->x = round_to(e->x * sx, 2);
            e->w = round_to(e->w * sx, 2);
            e->y = round_to(e->y * sy, 2);
            e->h = round_to(e->h * sy, 2);
            if (e->type == QLatin1String("text")) {
                e->size = round_to(std::max(4.0, e->size * sf), 1);
                e->min_size = round_to(std::max(3.0, e->min_size * sf), 1);
            }
        }
    }
    t.width = nw;
    t.height = nh;
    // Comes after the new size is stored, because the safe area follows from it.
    if (scale) t.fit_to_safe();
}

void auto_layout(const Project& project, Template& t)
{
    const FieldDef* barcode = nullptr;
    const FieldDef* price = nullptr;
    const FieldDef* text = nullptr;
    for (const FieldDef& f : project.fields) {
        if (f.name == project.copies_field) continue;
        const bool is_barcode = _looks_barcode(f);
        const bool is_price = _looks_price(f);
        // The two guesses can both hold: a field named "price" with sample "12345678" can fill
        // both roles, but never the title.
        if (is_barcode && !barcode) barcode = &f;
        if (is_price && !price) price = &f;
        if (!is_barcode && !is_price && !text) text = &f;
    }

    const double W = t.width;
    const double H = t.height;
    const double m = t.safe_margin;
    double y = m;
    if (text) {
        auto title = field_text(text->name, m, m, W - 2 * m, 0.2 * H);
        title->bold = true;
        title->size = 16;
        t.elements.push_back(title);
        // With H = 30 and m = 1.5 the title ends at 7.5 and the next row starts at 8. Without a
        // title that row starts at the margin.
        y = m + (0.2 * H + 0.5);
    }
    const double row_h = 0.2 * H;
    if (price) {
        auto e = field_text(price->name, W / 2, y, W / 2 - m, row_h);
        e->number_format = QStringLiteral("price");
        e->bold = true;
        e->size = 20;
        t.elements.push_back(e);
    }
    auto date = std::make_shared<Element>();
    date->type = QStringLiteral("text");
    date->x = m;
    date->y = y;
    date->w = W / 2 - m - 1;
    date->h = 0.6 * row_h;
    date->source = QStringLiteral("mixed");
    date->text = QStringLiteral("{{today}}");
    date->align = QStringLiteral("left");
    date->size = 8;
    t.elements.push_back(date);
    // Moves on even without a price, since the date always occupies this row.
    y = y + (row_h + 0.5);
    if (barcode) {
        auto e = std::make_shared<Element>();
        e->type = QStringLiteral("barcode");
        e->x = m;
        e->y = y;
        e->w = W - 2 * m;
        // Takes the height left above the bottom margin, but at least 6 mm, even if that reaches
        // past the margin.
        e->h = std::max(6.0, H - y - m);
        e->source = QStringLiteral("field");
        e->field = barcode->name;
        t.elements.push_back(e);
    }
}

} // namespace orvanta
