// The one place where the window talks to the canvas, the side panels and the properties panel:
// their signals reach the window's operations here, and the window's operations reach them only
// through these calls.
#include "core/datasource/datasource.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/element_item.h"
#include "ui/canvas/label_scene.h"
#include "ui/canvas/label_view.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/panels/fields_panel.h"
#include "ui/panels/preview_bar.h"
#include "ui/panels/properties_panel.h"
#include "ui/panels/templates_panel.h"

#include <QApplication>
#include <QTimer>

namespace orvanta {

QGraphicsScene* MainWindow::scene()
{
    return scene_;
}

void MainWindow::_connect_designer()
{
    templates_panel->thumb_provider = [this](const Template& t) { return list_thumbnail(t); };

    connect(scene_, &LabelScene::selectionChanged, this, [this] { _selection_changed(); });
    connect(scene_, &LabelScene::changed, this, [this](const std::optional<QString>& key) { commit(key); });
    connect(scene_, &LabelScene::geometry_live, this, [this](const ElementPtr& el) { props_refresh_geometry(el); });
    // A double click on an element opens nothing in the window.
    connect(scene_, &LabelScene::edit_requested, this, [](const QString&) { });
    connect(scene_, &LabelScene::context_requested, this, [this](const QPoint& pos) { _context_menu(pos); });
    connect(scene_, &LabelScene::field_dropped, this,
        [this](const QString& name, const QPointF& pos, const ElementPtr& target) { _field_dropped(name, pos, target); });
    connect(canvas->view, &LabelView::nudge, this, [this](double dx, double dy) { nudge(dx, dy); });
    connect(canvas->view, &LabelView::delete_pressed, this, [this] { delete_selected(); });
    connect(canvas->view, &LabelView::zoom_changed, preview, &PreviewBar::set_zoom);

    connect(templates_panel, &TemplatesPanel::selected, this, [this](const QString& tid) { switch_template(tid); });
    connect(templates_panel, &TemplatesPanel::add_requested, this, [this] { add_template(); });
    connect(templates_panel, &TemplatesPanel::duplicate_requested, this,
        [this](const QString& tid) { duplicate_template(tid); });
    connect(templates_panel, &TemplatesPanel::delete_requested, this,
        [this](const QString& tid) { delete_template(tid); });
    connect(templates_panel, &TemplatesPanel::rename_requested, this,
        [this](const QString& tid, const QString& name) { rename_template(tid, name); });

    connect(fields_panel, &FieldsPanel::connect_requested, this, [this] { connect_data(); });
    connect(fields_panel, &FieldsPanel::reload_requested, this, [this] { load_data(true); });
    connect(fields_panel, &FieldsPanel::add_requested, this, [this] { add_field(); });
    connect(fields_panel, &FieldsPanel::edit_requested, this, [this](const QString& name) { edit_field(name); });
    connect(fields_panel, &FieldsPanel::delete_requested, this, [this](const QString& name) { delete_field(name); });

    connect(preview, &PreviewBar::mode_changed, this, [this](const QString& mode) { _preview_mode(mode); });
    connect(preview, &PreviewBar::row_changed, this, [this](int i) { _preview_row(i); });
    connect(preview, &PreviewBar::search, this, [this](const QString& text) { _search(text); });
    connect(preview, &PreviewBar::tokens_toggled, this, [this](bool on) { _tokens(on); });
    connect(preview, &PreviewBar::thermal_toggled, this, [this](bool on) { _thermal(on); });
    connect(preview, &PreviewBar::zoom_in, this, [this] { _zoom(1.25); });
    connect(preview, &PreviewBar::zoom_out, this, [this] { _zoom(0.8); });
    connect(preview, &PreviewBar::zoom_fit, this, [this] { canvas->view->fit(); });
    connect(preview, &PreviewBar::warning_clicked, this, [this](const std::optional<QString>& id) {
        // A problem of the whole label selects nothing and leaves the selection alone.
        if (id && !id->isEmpty()) scene_->select_ids({ *id });
    });
}

void MainWindow::canvas_show_template()
{
    scene_->set_template(project_.get(), template_);
}

void MainWindow::canvas_forget_project()
{
    scene_->project = nullptr;
}

void MainWindow::canvas_rebuild(const std::optional<QStringList>& keep)
{
    if (!keep) {
        scene_->rebuild();
        return;
    }
    // The scene reads an empty keep list as "keep the selection"; an id no element has selects
    // nothing, which is what an empty list means here.
    scene_->rebuild(keep->isEmpty() ? QStringList { QString() } : *keep);
}

void MainWindow::canvas_sync(const ElementPtr& el)
{
    if (ElementItem* item = scene_->item(el->id)) item->sync();
}

void MainWindow::canvas_update_rulers()
{
    canvas->update_rulers();
}

void MainWindow::canvas_refresh_items()
{
    scene_->refresh_items();
}

void MainWindow::canvas_select_ids(const QStringList& ids)
{
    scene_->select_ids(ids);
}

void MainWindow::canvas_stock_changed()
{
    scene_->update_scene_rect();
    scene_->update();
}

void MainWindow::canvas_show_marks(const std::vector<RenderWarning>& warnings, const QImage& label)
{
    QSet<QString> ids;
    for (const RenderWarning& w : warnings)
        if (w.element_id && !w.element_id->isEmpty()) ids.insert(*w.element_id);
    // Only the items whose mark comes or goes look different.
    for (const auto& [id, item] : scene_->items_by_id)
        if (ids.contains(id) != scene_->warn_ids.contains(id)) item->update();
    scene_->warn_ids = ids;
    scene_->ghost = label;
}

void MainWindow::canvas_set_thermal(const std::optional<QImage>& print_form)
{
    scene_->set_thermal(print_form ? *print_form : QImage());
    // The background shows the new label only as ghost copies on the liner; the overlay and the
    // items repaint themselves where they changed.
    if (scene_->shows_ghost()) scene_->update();
}

QStringList MainWindow::canvas_selected_ids() const
{
    QStringList ids;
    for (const ElementPtr& el : _selected())
        ids << el->id;
    return ids;
}

void MainWindow::canvas_fit_later()
{
    QTimer::singleShot(0, this, [this] { canvas->view->fit(); });
}

void MainWindow::canvas_fit_now()
{
    canvas->view->fit();
}

bool MainWindow::canvas_has_focus() const
{
    return canvas->view->hasFocus();
}

std::vector<ElementPtr> MainWindow::_selected() const
{
    return scene_->selected_elements();
}

void MainWindow::templates_reload()
{
    if (project_) templates_panel->load(*project_, template_ ? template_->id : QString());
}

void MainWindow::templates_set_icon(const QString& tid, const QIcon& icon)
{
    templates_panel->set_icon(tid, icon);
}

void MainWindow::fields_reload()
{
    if (project_) fields_panel->load(*project_, headers_, int(records.size()), data_error);
}

void MainWindow::preview_set_rows()
{
    std::vector<int> numbers;
    numbers.reserve(rows_.size());
    for (const DataRow& row : rows_)
        {
        const Value number = row.get(ROW_KEY);
        numbers.push_back(number.is_integer() ? int(number.integer()) : 0);
    }
    preview->set_rows(std::move(numbers));
}

void MainWindow::preview_set_mode(const QString& mode)
{
    preview->set_mode(mode);
}

void MainWindow::preview_set_index(int i)
{
    preview->set_index(i);
}

void MainWindow::preview_update_nav()
{
    preview->_update_nav();
}

void MainWindow::preview_set_warnings(const std::vector<RenderWarning>& warnings)
{
    preview->set_warnings(warnings);
}

void MainWindow::preview_set_summary(const QString& summary)
{
    preview->set_summary(summary);
}

void MainWindow::props_show_selection()
{
    props_show_for(_selected());
}

void MainWindow::props_show_restored(const Template& settings_before)
{
    const std::vector<ElementPtr> selected = _selected();
    QWidget* focused = QApplication::focusWidget();
    // Settings changed since the build (through the panel or elsewhere) or by the undo, and a
    // focused editor that may hold a typed value the build would commit first, all build anew.
    const bool same = selected.empty() && template_ && _props_shown.tpl == template_
        && _props_shown.els.empty() && _props_shown.settings && *_props_shown.settings == settings_before
        && settings_before == *template_copy(*template_, false) && !(focused && props->isAncestorOf(focused));
    if (!same) {
        props_show_for(selected);
        return;
    }
    // The selection the rebuild announced is the one shown: the gathered change builds nothing.
    _props_shown.selection_changes = _selection_changes;
}

void MainWindow::props_show_for(const std::vector<ElementPtr>& els)
{
    props->show_for(template_, els);
    _props_shown = { template_, els, _selection_changes,
        template_ && els.empty() ? template_copy(*template_, false) : nullptr };
}

void MainWindow::props_refresh_geometry(const ElementPtr& el)
{
    props->refresh_geometry(el);
}

void MainWindow::_zoom(double factor)
{
    LabelView* view = canvas->view;
    view->auto_fit = false;
    view->set_zoom(view->px_per_mm() * factor);
}

} // namespace orvanta
