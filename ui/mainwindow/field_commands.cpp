// Commands on the project's data fields and its data file. They change the project, not a
// template: each marks the project dirty and reloads the table, and none is an undo step.
#include "core/datasource/datasource.h"
#include "core/designer/element_layout.h"
#include "core/model/unicode_text.h"
#include "ui/dialogs/connect_data_dialog.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace orvanta {

namespace {

// Both callers return right after this, so the entries made in the dialog are dropped and the
// project stays as it was.
void tell_name_taken(QWidget* parent)
{
    prompts::information(parent, QStringLiteral("שדה קיים"), QStringLiteral("כבר קיים שדה בשם הזה."));
}

// An entry without data, or no current entry at all, gives an empty string, the same value
// connect_data writes into a field it unbinds from its column.
QString chosen_column(const QComboBox& col)
{
    const QVariant data = col.currentData();
    return data.isValid() ? data.toString() : QString();
}

} // namespace

// Nothing reaches the project until the dialog is accepted and the name is found free, so both
// early exits leave it clean.
void MainWindow::add_field()
{
    if (!project_) return;
    FieldDialog dialog(*project_, nullptr, headers_, this);
    if (prompts::exec_dialog(dialog) != QDialog::Accepted) return;
    // Trimmed before the lookup, so " Price " counts as a duplicate of "Price".
    const QString name = trim_unicode(dialog.name->text());
    if (project_->get_field(name)) {
        tell_name_taken(this);
        return;
    }
    project_->fields.push_back(FieldDef { name, chosen_column(*dialog.col), dialog.sample->text() });
    // One name is held for the whole project, so ticking the box takes the role from the field
    // that had it; leaving it unticked changes nothing.
    if (dialog.copies->isChecked()) project_->copies_field = name;
    mark_dirty();
    load_data();
}

// The question carries the number of uses, because elements that use the field are not touched
// here.
void MainWindow::delete_field(const QString& name)
{
    if (!project_) return;
    const QString text = delete_field_question(name, field_use_count(*project_, name));
    if (!prompts::question(this, QStringLiteral("מחיקת שדה"), text)) return;
    std::erase_if(project_->fields, [&](const FieldDef& f) { return f.name == name; });
    mark_dirty();
    load_data();
}

void MainWindow::edit_field(const QString& name)
{
    if (!project_) return;
    const FieldDef* field = project_->get_field(name);
    if (!field) return;
    FieldDialog dialog(*project_, field, headers_, this);
    if (prompts::exec_dialog(dialog) != QDialog::Accepted) return;
    const QString renamed = trim_unicode(dialog.name->text());
    // An unchanged name must skip the lookup, which would find the field being edited and refuse
    // it.
    if (renamed != name && project_->get_field(renamed)) {
        tell_name_taken(this);
        return;
    }
    // Comes before the other edits: from here on the field is looked up, and compared with the
    // copies field, by its new name.
    project_->rename_field(name, renamed);
    FieldDef* edited = project_->get_field(renamed);
    edited->column = chosen_column(*dialog.col);
    edited->sample = dialog.sample->text();
    if (dialog.copies->isChecked())
        project_->copies_field = renamed;
    else if (project_->copies_field == renamed)
        project_->copies_field.clear();
    // The rename rewrote elements without a step; every baseline takes it in, and no later step
    // may fold an earlier state into its run.
    _snaps.clear();
    // Covers every template of the project, not just the one on the canvas.
    for (const TemplatePtr& t : project_->templates)
        _snaps[t->id] = snapshot_of(*t);
    ++snap_generation;
    mark_dirty();
    load_data();
    canvas_rebuild(std::nullopt);
}

// The load must be complete on return: print_from_file reads the rows straight afterwards to
// decide whether to go on.
void MainWindow::connect_data()
{
    if (!project_) return;
    ConnectDataDialog dialog(*project_, this);
    if (prompts::exec_dialog(dialog) != QDialog::Accepted) return;
    if (dialog.disconnect) {
        // Fields outlive the connection; just their column bindings are emptied.
        project_->datasource.reset();
        for (FieldDef& f : project_->fields)
            f.column.clear();
    } else {
        // Without a usable source the command ends before the project is changed or marked dirty.
        const std::optional<DataSource> ds = dialog.dsw->datasource();
        if (!ds) return;
        project_->datasource = *ds;
        remap_fields(*project_, dialog.dsw->headers(), dialog.dsw->first_record(), dialog.add_new->isChecked());
    }
    mark_dirty();
    load_data(true);
    props_show_selection();
}

// Returns the name of the field that stands for the column, or an empty string without a project.
// The project is marked dirty and the table reloaded only when the call altered a binding.
QString MainWindow::bind_column(const QString& header)
{
    if (!project_) return QString();
    // Copies name and column of each field, so both an added field and a newly bound one show as a
    // difference: ("Price", "") turning into ("Price", "Price") counts, a column already bound
    // does not.
    const auto bindings = [this] {
        std::vector<std::pair<QString, QString>> pairs;
        for (const FieldDef& f : project_->fields)
            pairs.emplace_back(f.name, f.column);
        return pairs;
    };
    const auto before = bindings();
    const QString name = project_->field_for_column(header);
    if (bindings() != before) {
        FieldDef* f = project_->get_field(name);
        // A sample the user already has is kept; an empty one takes the column's value from the
        // first loaded row.
        if (f && f->sample.isEmpty() && !rows_.empty()) f->sample = display(rows_.front().get(header));
        mark_dirty();
        load_data();
    }
    return name;
}

} // namespace orvanta
