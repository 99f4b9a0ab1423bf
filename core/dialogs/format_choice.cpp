/*
 * Turns a format key into a template at the user's size and roll layout. make_format either lays
 * out the project's fields or builds a built-in format and scales it, then both paths take over
 * the roll settings and are fitted to the safe area. Where no project is given, temp_project
 * supplies one so that fields and samples have a place to live.
 */
#include "core/dialogs/format_choice.h"

#include "core/layout/template_layout.h"
#include "core/printing/mono.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"

namespace orvanta {

std::vector<FormatEntry> format_list(bool has_data)
{
    std::vector<FormatEntry> entries;
    if (has_data)
        entries.push_back(
            { AUTO_FORMAT, QStringLiteral("אוטומטי מהשדות"), QStringLiteral("לפי העמודות בקובץ") });
    for (const FormatRow& row : FORMATS)
        entries.push_back({ row.key, row.title, row.subtitle });
    return entries;
}

std::unique_ptr<Project> temp_project(const std::vector<FieldDef>& fields, const Samples& samples)
{
    auto p = std::make_unique<Project>();
    p->fields = fields;
    // The given fields must already be in place, so that the samples only complete them.
    apply_fields(*p, samples);
    return p;
}

MadeFormat make_format(const QString& key, const Template& working, const std::vector<FieldDef>& ctx_fields,
    Project* project, const QStringList& headers)
{
    MadeFormat made;
    if (key == AUTO_FORMAT) {
        if (!project) made.owned = temp_project(ctx_fields, Samples());
        // made.project may point into made.owned, so it is valid only while that owner lives.
        // Moving the struct keeps the pointer good, because the project itself stays where it is
        // on the heap.
        made.project = project ? project : made.owned.get();
        made.t = std::make_shared<Template>();
        // Size and margin are set before auto_layout, which gets its measurements from the
        // template alone.
        made.t->width = working.width;
        made.t->height = working.height;
        made.t->safe_margin = working.safe_margin;
        auto_layout(*made.project, *made.t);
    } else {
        auto [t, samples] = build(key);
        made.t = t;
        if (project)
            apply_fields(*project, samples, headers);
        else
            made.owned = temp_project(ctx_fields, samples);
        made.project = project ? project : made.owned.get();
        made.t->safe_margin = working.safe_margin;
        // A format that already has the working size is left unscaled. A difference in either side
        // scales it to both.
        if (made.t->width != working.width || made.t->height != working.height)
            scale_template(*made.t, working.width, working.height, QStringLiteral("scale"));
    }
    made.t->columns = working.columns;
    made.t->col_gap = working.col_gap;
    made.t->side_margin = working.side_margin;
    made.t->row_gap = working.row_gap;
    made.t->dpi = working.dpi;
    made.t->safe_margin = working.safe_margin;
    // Fitting comes last, since it needs the final size and the safe margin set just above.
    made.t->fit_to_safe();
    return made;
}

QImage format_thumbnail(const Template& t, const Project& p)
{
    Context ctx(p.sample_record());
    return mono_preview(render_template(t, &p, ctx, true));
}

} // namespace orvanta
