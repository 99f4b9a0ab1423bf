#include "ui/mainwindow/mainwindow.h"

#include "ui/mainwindow/snap_cmd.h"

#include <QTimer>
#include <QUndoStack>

namespace orvanta {

void MainWindow::commit(const std::optional<QString>& key)
{
    if (!template_) return;
    nlohmann::ordered_json form = template_->to_dict();
    const auto baseline = _snaps.find(template_->id);
    if (baseline == _snaps.end()) {
        // A step needs the state before the change; without one the current form becomes the
        // baseline, the change still counts as unsaved and is drawn, but it cannot be undone.
        _snaps[template_->id] = snapshot_of(std::move(form));
        mark_dirty();
        schedule_refresh();
        return;
    }
    if (*baseline->second == form) return;
    // The new form is both the step's `after` and the new baseline, and the old baseline becomes
    // the step's `before`: the forms move, none is copied.
    Snapshot after = snapshot_of(std::move(form));
    Snapshot before = std::exchange(baseline->second, after);
    undo->push(new SnapCmd(this, template_->id, std::move(before), std::move(after), key, snap_generation));
    mark_dirty();
    schedule_refresh();
}

void MainWindow::restore_state(const QString& tid, Snapshot state)
{
    if (!project_) return;
    const TemplatePtr t = project_->template_by_id(tid);
    if (!t) return;
    const QStringList keep = canvas_selected_ids();
    const std::shared_ptr<const Template> settings_before = template_copy(*t, false);
    t->load_state(*state);
    // The baseline is the step's own form, not a copy of it.
    _snaps[tid] = std::move(state);
    if (t == template_) {
        canvas_rebuild(keep);
    } else {
        template_ = nullptr;
        switch_template(tid);
    }
    templates_reload();
    props_show_restored(*settings_before);
    mark_dirty();
    schedule_refresh();
}

void MainWindow::elements_edited(const std::vector<ElementPtr>& els, const std::optional<QString>& key)
{
    // An edit without a key may change which fields are used, which the fields panel shows; it is
    // refilled after the caller's own signal has finished.
    if (!key) {
        QTimer::singleShot(0, this, [this] {
            if (project_) fields_reload();
        });
    }
    for (const ElementPtr& el : els)
        canvas_sync(el);
    canvas_update_rulers();
    commit(key);
}

} // namespace orvanta
