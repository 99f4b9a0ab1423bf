#include "ui/mainwindow/mainwindow.h"

#include "core/designer/template_fields.h"

#include <QStatusBar>

namespace orvanta {

void MainWindow::switch_template(const QString& tid)
{
    if (!project_) return;
    const TemplatePtr t = project_->template_by_id(tid);
    if (!t || t == template_) return;
    template_ = t;
    if (!_snaps.contains(t->id)) _snaps[t->id] = t->to_dict();
    canvas_show_template();
    templates_reload();
    props_show_selection();
    canvas_fit_later();
    schedule_refresh();
}

void MainWindow::rename_template(const QString& tid, const QString& name)
{
    if (!project_) return;
    const TemplatePtr t = project_->template_by_id(tid);
    if (!t || name.isEmpty() || name == t->name) return;
    t->name = project_->unique_template_name(name);
    _snaps[tid] = t->to_dict();
    // The new baseline must not be folded into an older step's run, whose `before` has the old name.
    ++snap_generation;
    mark_dirty();
    templates_reload();
}

void MainWindow::set_template_attr(const QString& attr, const nlohmann::ordered_json& value)
{
    if (!template_) return;
    if (!set_template_field(*template_, attr, value)) return;
    commit(QStringLiteral("tpl:") + attr);
    if (attr == QLatin1String("dpi")) canvas_rebuild(std::nullopt);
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
    // The resize dialog comes with the wizards; until then the command offers nothing.
}

} // namespace orvanta
