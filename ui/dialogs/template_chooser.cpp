/*
 * Holds what a new template is made from and builds it on request. make() lays out a format at the
 * size of t, and build() runs it for the chosen key and then settles the name. set_context() and
 * size_changed() only set _dirty, and show_formats() pays for the rebuild.
 */
#include "ui/dialogs/template_chooser.h"

#include "core/dialogs/label_setup.h"
#include "ui/dialogs/format_page.h"
#include "ui/dialogs/label_setup_page.h"

namespace orvanta {

TemplateChooser::TemplateChooser(std::vector<FieldDef> fields, bool has_data)
    : ctx_fields(std::move(fields))
    , has_data(has_data)
    , key(has_data ? AUTO_FORMAT : QStringLiteral("price"))
    , t(std::make_shared<Template>())
{
    t->name = QString();
    t->width = 50;
    t->height = 30;
    // The pages receive this chooser, so key and t are filled in before they are created.
    setup = new LabelSetupPage(this);
    formats = new FormatPage(this);
}

TemplateChooser::~TemplateChooser()
{
    // A QPointer turns null when its page is destroyed, so a page that went with its parent is not
    // deleted again.
    for (QWidget* page : { static_cast<QWidget*>(formats.data()), static_cast<QWidget*>(setup.data()) })
        if (page && !page->parent()) delete page;
}

std::vector<FormatEntry> TemplateChooser::format_list() const
{
    return orvanta::format_list(has_data);
}

std::unique_ptr<Project> TemplateChooser::_temp_project(const Samples& samples) const
{
    return temp_project(ctx_fields, samples);
}

MadeFormat TemplateChooser::make(
    const QString& format_key, Project* project, const QStringList& headers) const
{
    return make_format(format_key, *t, ctx_fields, project, headers);
}

QPixmap TemplateChooser::thumb(const Template& made, const Project& p) const
{
    return QPixmap::fromImage(format_thumbnail(made, p));
}

TemplatePtr TemplateChooser::build(Project& project, const QStringList& headers) const
{
    TemplatePtr made = make(key, &project, headers).t;
    QString name = setup ? setup->name() : QString();
    if (name.isEmpty()) name = default_template_name(made->width, made->height);
    made->name = project.unique_template_name(name);
    return made;
}

void TemplateChooser::set_context(std::vector<FieldDef> fields, bool data)
{
    ctx_fields = std::move(fields);
    has_data = data;
    // Only the price key gives way when data arrives; any other choice stays, and losing the data
    // does not bring price back.
    if (has_data && key == QLatin1String("price")) key = AUTO_FORMAT;
    _dirty = true;
}

void TemplateChooser::size_changed()
{
    _dirty = true;
}

void TemplateChooser::show_formats()
{
    if (!_dirty) return;
    // A rebuild that throws leaves the mark set, so the next showing tries again.
    formats->rebuild();
    _dirty = false;
}

} // namespace orvanta
