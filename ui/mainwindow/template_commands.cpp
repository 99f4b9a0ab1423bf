/*
 * Carries out the commands on a project's templates: switching, editing, adding, copying and
 * deleting. Edits to the design of the current template go through commit, while renaming, adding,
 * duplicating and deleting only call mark_dirty. Commands that change which template is shown
 * finish in switch_template, which looks the id up in the project, so a new template must be in
 * the list before the call.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/designer/template_fields.h"
#include "core/layout/template_layout.h"
#include "ui/dialogs/new_template_dialog.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/widgets/prompts.h"

#include <QDoubleSpinBox>
#include <QStatusBar>

namespace orvanta {

void MainWindow::switch_template(const QString& tid)
{
    if (!project_) return;
    const TemplatePtr t = project_->template_by_id(tid);
    // An unknown id or the template already shown changes nothing; a caller that needs the full
    // reload clears template_ first.
    if (!t || t == template_) return;
    template_ = t;
    // A baseline that exists is kept, so switching back and forth does not reset it.
    if (!_snaps.contains(t->id)) _snaps[t->id] = snapshot_of(*t);
    canvas_show_template();
    templates_reload();
    props_show_for({});
    canvas_fit_later();
    schedule_refresh();
}

void MainWindow::rename_template(const QString& tid, const QString& name)
{
    if (!project_) return;
    const TemplatePtr t = project_->template_by_id(tid);
    if (!t || name.isEmpty() || name == t->name) return;
    t->name = project_->unique_template_name(name);
    _snaps[tid] = snapshot_of(*t);
    // The new baseline must not be folded into an older step's run, whose `before` has the old name.
    ++snap_generation;
    mark_dirty();
    templates_reload();
}

void MainWindow::set_template_attr(const QString& attr, const nlohmann::ordered_json& value)
{
    if (!template_) return;
    if (!set_template_field(*template_, attr, value)) return;
    // The key names the field, as in "tpl:dpi", so that a run of changes to one field can merge
    // into one undo step.
    commit(QStringLiteral("tpl:") + attr);
    if (attr == QLatin1String("dpi"))
        canvas_rebuild(std::nullopt);
    else if (attr == QLatin1String("safe_margin"))
        canvas_stock_changed();
}

void MainWindow::set_stock_attr(const QString& attr, const nlohmann::ordered_json& value)
{
    set_template_attr(attr, value);
    canvas_stock_changed();
    templates_reload();
    if (attr == QLatin1String("columns") || attr == QLatin1String("side_margin")) canvas_fit_later();
}

void MainWindow::fit_safe()
{
    if (!template_) return;
    // False means nothing had to move, so no step is committed.
    if (!template_->fit_to_safe()) {
        statusBar()->showMessage(QStringLiteral("כל האלמנטים כבר בתוך השוליים"), 3000);
        return;
    }
    commit(std::nullopt);
    canvas_rebuild(std::nullopt);
    statusBar()->showMessage(QStringLiteral("העיצוב הוכנס לתוך השוליים הבטוחים"), 4000);
}

void MainWindow::resize_template()
{
    if (!template_) return;
    ResizeDialog dialog(*this, template_, this);
    if (prompts::exec_dialog(dialog) != QDialog::Accepted) return;
    scale_template(*template_, dialog.w->value(), dialog.h->value(), dialog.mode());
    commit(std::nullopt);
    canvas_rebuild(std::nullopt);
    templates_reload();
    props_show_for({});
    canvas_fit_later();
}

void MainWindow::add_template()
{
    if (!project_) return;
    NewTemplateDialog dialog(*project_, headers_, this);
    if (prompts::exec_dialog(dialog) != QDialog::Accepted) return;
    const TemplatePtr made = dialog.chooser->build(*project_, headers_);
    // The new template takes over the printer and mode of the one on screen.
    if (template_) {
        made->printer = template_->printer;
        made->mode = template_->mode;
    }
    project_->templates.push_back(made);
    mark_dirty();
    load_data();
    switch_template(made->id);
}

void MainWindow::duplicate_template(const QString& tid)
{
    if (!project_) return;
    const TemplatePtr source = project_->template_by_id(tid);
    if (!source) return;
    const TemplatePtr copy = source->clone(project_->unique_template_name(source->name + QStringLiteral(" - עותק")));
    auto& templates = project_->templates;
    // Placed right after its source: a copy of the first of three templates becomes the second of
    // four.
    templates.insert(std::find(templates.begin(), templates.end(), source) + 1, copy);
    mark_dirty();
    switch_template(copy->id);
    statusBar()->showMessage(QStringLiteral("התבנית שוכפלה. אפשר לשנות לה גודל בפאנל המאפיינים."), 5000);
}

void MainWindow::delete_template(const QString& tid)
{
    if (!project_) return;
    auto& templates = project_->templates;
    const TemplatePtr doomed = project_->template_by_id(tid);
    // An id of no template asks nothing and deletes nothing.
    if (!doomed) return;
    // At least one template must remain, or the index at the end would have nothing to point to.
    if (templates.size() < 2) {
        prompts::information(
            this, QStringLiteral("מחיקת תבנית"), QStringLiteral("פרויקט חייב להכיל לפחות תבנית אחת."));
        return;
    }
    if (!prompts::question(this, QStringLiteral("מחיקת תבנית"),
            QStringLiteral("למחוק את התבנית \"") + doomed->name + QStringLiteral("\"?")))
        return;
    const auto at = std::find(templates.begin(), templates.end(), doomed);
    const qsizetype index = at - templates.begin();
    templates.erase(at);
    mark_dirty();
    // The neighbour may be the template already shown; without this reset switch_template would
    // return early and leave the deleted one in the list.
    template_ = nullptr;
    // Opens the template before the deleted one: index 2 leads to 1, while index 0 gives max(0,
    // -1) = 0, the new first. The signed type lets the subtraction go below zero.
    switch_template(templates[size_t(std::max<qsizetype>(0, index - 1))]->id);
}

} // namespace orvanta
