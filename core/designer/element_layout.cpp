/*
 * Sizes and places label elements in millimetres and edits field bindings, working directly on the
 * model and keeping no state between calls. new_element chooses a size by type and, except for a
 * rect, passes it to place_position, whose cascade step comes from the template's current element
 * count; the new element has to join the template before the next is made, or two of one size and
 * type land on the same spot. dropped_element places around the drop point instead. Alignment and
 * spacing write through shared pointers, so the caller's elements move, while reordered returns a
 * new list and leaves its input alone.
 */
#include "core/designer/element_layout.h"

#include "core/datasource/datasource.h"
#include "core/layout/field_kinds.h"
#include "core/model/number_text.h"

#include <QSet>
#include <algorithm>

namespace orvanta {

namespace {

// Printer dots per millimetre of a template.
double dots_per_mm(const Template& t)
{
    // An inch is 25.4 mm, so 203 dpi gives about 7.99 dots per mm.
    return t.dpi / 25.4;
}

// The narrowest barcode worth printing: 226 printer dots and a millimetre.
double min_barcode_width(const Template& t)
{
    // At 203 dpi this is 226 / 7.99 + 1, about 29.3 mm; a higher dpi lowers it.
    return 226.0 / dots_per_mm(t) + 1.0;
}

// Doubling makes half millimetres whole numbers, which are rounded and halved again: 3.25 becomes
// 6.5, then 6, then 3.0, while 3.75 becomes 7.5, then 8, then 4.0.
double snap_half_mm(double v)
{
    return round_half_even(2.0 * v) / 2.0;
}

// With size 50, extent 30, margin 2 and n = 3, the centred start is 10 + 4.5 = 14.5, under the
// upper bound of 18, so it stays 14.5. At n = 5 the step is back to 0.
double place_axis(double size, double extent, double margin, int n)
{
    const double centred = (size - extent) / 2.0 + 1.5 * (n % 5);
    // The upper bound is itself held at the margin or above. An extent of 48 in a size of 50 with
    // margin 2 would otherwise give a bound of 0; here the element starts at 2 and runs past the
    // far margin.
    return snap_half_mm(std::min(std::max(margin, centred), std::max(margin, size - margin - extent)));
}

} // namespace

QPointF place_position(const Template& t, double w, double h)
{
    const int n = int(t.elements.size());
    return { place_axis(t.width, w, t.safe_margin, n), place_axis(t.height, h, t.safe_margin, n) };
}

// A type matching no branch keeps the default size of Element but is still placed. The id is left
// as Element creates it.
ElementPtr new_element(const Template& t, const QString& type)
{
    const double W = t.width;
    const double H = t.height;
    const double m = t.safe_margin;
    auto el = std::make_shared<Element>(Element { .type = type });
    if (type == QLatin1String("text")) {
        el->w = std::min(30.0, W - 2 * m);
        el->h = std::min(7.0, H / 3);
        el->text = QStringLiteral("טקסט");
    } else if (type == QLatin1String("barcode")) {
        // The safe width wins over the barcode minimum. At 203 dpi with 2 mm margins, a 50 mm
        // label gives 0.8 * 50 = 40 mm, but a 30 mm label gives 26 mm although the minimum is
        // about 29.3.
        el->w = std::min(W - 2 * m, std::max(min_barcode_width(t), 0.8 * W));
        el->h = std::min(14.0, 0.45 * H);
        el->text = QStringLiteral("7290000000015");
    } else if (type == QLatin1String("image")) {
        el->w = std::min(12.0, W / 3);
        el->h = std::min(12.0, H / 2);
    } else if (type == QLatin1String("line")) {
        el->w = W - 2 * m;
        el->h = 1.0;
        el->stroke = 0.3;
    } else if (type == QLatin1String("rect")) {
        // The frame returns before the common placement because its corner must be exactly the
        // margin; place_position would snap a 1.3 mm margin to 1.5 and shift the frame.
        el->x = m;
        el->y = m;
        el->w = W - 2 * m;
        el->h = H - 2 * m;
        el->stroke = 0.3;
        el->radius = 1.0;
        return el;
    }
    // Placement needs the final size, so it follows the branches.
    const QPointF at = place_position(t, el->w, el->h);
    el->x = at.x();
    el->y = at.y();
    return el;
}

// A null `field` gives a plain text still bound to `name`. The width limit here is the label less
// 2 mm, not the safe margin used by new_element.
ElementPtr dropped_element(const Template& t, const FieldDef* field, const QString& name, QPointF pos)
{
    const double W = t.width;
    const double H = t.height;
    auto el = std::make_shared<Element>();
    el->source = QStringLiteral("field");
    el->field = name;
    if (field && _looks_barcode(*field)) {
        el->type = QStringLiteral("barcode");
        el->w = std::min(W - 2, std::max(min_barcode_width(t), 0.7 * W));
        el->h = std::min(14.0, 0.4 * H);
    } else {
        el->type = QStringLiteral("text");
        el->w = std::min(30.0, W - 2);
        el->h = std::min(7.0, H / 3);
        if (field && _looks_price(*field)) {
            el->number_format = QStringLiteral("price");
            el->bold = true;
            el->size = 18;
        }
    }
    const double w = el->w;
    const double h = el->h;
    // The zero bound is applied last, so an element larger than the label starts at 0 instead of a
    // negative position. With W = 50, w = 30 and a drop at 45, the wanted 30 is cut to 20.
    el->x = snap_half_mm(std::max(0.0, std::min(pos.x() - w / 2, W - w)));
    el->y = snap_half_mm(std::max(0.0, std::min(pos.y() - h / 2, H - h)));
    return el;
}

// Dropping `cost` on a mixed text "Price:" gives "Price: {{cost}}" and leaves its `field` alone.
// For other targets the old text stays stored, but the source no longer points to it.
void bind_dropped_field(Element& target, const QString& name)
{
    if (target.type == QLatin1String("text") && target.source == QLatin1String("mixed")) {
        if (!target.text.isEmpty()) target.text += QLatin1Char(' ');
        target.text += QStringLiteral("{{") + name + QStringLiteral("}}");
        return;
    }
    target.source = QStringLiteral("field");
    target.field = name;
}

void align_elements(const std::vector<ElementPtr>& els, const QString& how)
{
    if (els.size() < 2) return;
    double left = els.front()->x;
    double right = els.front()->x + els.front()->w;
    double top = els.front()->y;
    double bottom = els.front()->y + els.front()->h;
    // The common box must be complete before anything moves, since the edges are read from the
    // same elements that are then changed.
    for (const ElementPtr& e : els) {
        left = std::min(left, double(e->x));
        right = std::max(right, e->x + e->w);
        top = std::min(top, double(e->y));
        bottom = std::max(bottom, e->y + e->h);
    }
    // For x = 10, w = 20 and x = 40, w = 10 the box is 10 to 50: "right" gives 30 and 40,
    // "hcenter" gives 20 and 25. An unknown `how` moves nothing, and results are not rounded.
    for (const ElementPtr& e : els) {
        if (how == QLatin1String("left"))
            e->x = left;
        else if (how == QLatin1String("right"))
            e->x = right - e->w;
        else if (how == QLatin1String("hcenter"))
            e->x = (left + right) / 2 - e->w / 2;
        else if (how == QLatin1String("top"))
            e->y = top;
        else if (how == QLatin1String("bottom"))
            e->y = bottom - e->h;
        else if (how == QLatin1String("vcenter"))
            e->y = (top + bottom) / 2 - e->h / 2;
    }
}

// The vector is a copy, so sorting leaves the caller's order alone, but its pointers reach the
// caller's elements.
std::vector<ElementPtr> distribute_elements(std::vector<ElementPtr> els, const QString& axis)
{
    const bool horizontal = axis == QLatin1String("h");
    const auto start = [horizontal](const ElementPtr& e) { return horizontal ? double(e->x) : double(e->y); };
    const auto extent = [horizontal](const ElementPtr& e) { return horizontal ? double(e->w) : double(e->h); };
    std::stable_sort(els.begin(), els.end(), [&](const ElementPtr& a, const ElementPtr& b) {
        return start(a) < start(b);
    });
    if (els.size() < 3) return {};
    double total = 0;
    for (const ElementPtr& e : els)
        total += extent(e);
    const ElementPtr& first = els.front();
    const ElementPtr& last = els.back();
    // Starts 0, 12 and 40 with extents of 10 span 50, leaving 20 for two gaps, so the starts
    // become 0, 20 and 40. When the extents add up to more than the span, the gap is negative and
    // neighbours overlap equally.
    const double gap = (start(last) + extent(last) - start(first) - total) / double(els.size() - 1);
    // The running position stays exact; only what is stored is rounded.
    double position = start(first);
    for (const ElementPtr& e : els) {
        const double stored = round_to(position, 2);
        if (horizontal)
            e->x = stored;
        else
            e->y = stored;
        position += extent(e) + gap;
    }
    return els;
}

// From a, b, c, d with b and d chosen, d > 0 gives a, c, b, d; zero or less gives b, d, a, c. Ids
// not in the list have no effect.
std::vector<ElementPtr> reordered(const std::vector<ElementPtr>& elements, const QSet<QString>& ids, int d)
{
    std::vector<ElementPtr> rest;
    std::vector<ElementPtr> chosen;
    for (const ElementPtr& e : elements)
        (ids.contains(e->id) ? chosen : rest).push_back(e);
    std::vector<ElementPtr> out = d > 0 ? rest : chosen;
    const std::vector<ElementPtr>& tail = d > 0 ? chosen : rest;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

int field_use_count(const Project& project, const QString& name)
{
    const QString token = QStringLiteral("{{") + name + QStringLiteral("}}");
    int uses = 0;
    for (const TemplatePtr& t : project.templates)
        for (const ElementPtr& e : t->elements)
            if (e->field == name || e->text.contains(token)) ++uses;
    return uses;
}

QString delete_field_question(const QString& name, int uses)
{
    QString text = QStringLiteral("למחוק את השדה \"") + name + QStringLiteral("\"?");
    if (uses > 0)
        text += QLatin1Char('\n') + QString::number(uses) + QStringLiteral(" אלמנטים מקושרים אליו ויסומנו כחסרים.");
    return text;
}

// The passes depend on their order: exact names claim headers first, partial matches share what is
// left, samples are read through the final bindings, and new fields come last.
void remap_fields(Project& project, const QStringList& headers, const Record& first_row, bool add_new)
{
    const QSet<QString> header_set(headers.begin(), headers.end());
    for (FieldDef& f : project.fields)
        if (!header_set.contains(f.column) && header_set.contains(f.name)) f.column = f.name;

    // Collected after the exact-name pass, so a header claimed there is no longer free for a
    // partial match.
    QSet<QString> used;
    for (const FieldDef& f : project.fields)
        if (header_set.contains(f.column)) used.insert(f.column);

    for (FieldDef& f : project.fields) {
        if (header_set.contains(f.column)) continue;
        QStringList candidates;
        for (const QString& h : headers)
            if (!used.contains(h) && (h.contains(f.name) || f.name.contains(h))) candidates << h;
        // A field "Price" takes a lone free header "Price USD", but stays as it was when "Price
        // EUR" is free too. Each match is marked used at once, so field order decides who gets a
        // contested header.
        if (candidates.size() != 1) continue;
        f.column = candidates.front();
        used.insert(f.column);
    }

    for (FieldDef& f : project.fields)
        if (header_set.contains(f.column) && f.sample.isEmpty()) f.sample = display(first_row.get(f.column));

    if (!add_new) return;
    for (const QString& h : headers) {
        if (used.contains(h)) continue;
        // `used` is not updated in this loop, so this check is what stops a repeated header from
        // adding a second field.
        const bool bound = std::any_of(project.fields.begin(), project.fields.end(),
            [&](const FieldDef& f) { return f.column == h; });
        if (bound) continue;
        project.fields.push_back(FieldDef { project.unique_field_name(h), h, display(first_row.get(h)) });
    }
}

} // namespace orvanta
