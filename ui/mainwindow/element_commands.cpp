// Commands on the elements of the current template: selection, placement, the clipboard, order,
// nudging, locking, alignment, field drops and pictures. Each ends in one undo step or none.
#include "core/designer/element_layout.h"
#include "core/model/number_text.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>

namespace orvanta {

namespace {

QStringList ids_of(const std::vector<ElementPtr>& els)
{
    QStringList ids;
    for (const ElementPtr& el : els)
        ids << el->id;
    return ids;
}

} // namespace

void MainWindow::_select_all()
{
    // The canvas must have the focus; while a text editor has it, the selection stays as it is.
    if (!_in_designer() || !canvas_has_focus()) return;
    canvas_select_ids(ids_of(template_->elements));
}

void MainWindow::_selection_changed()
{
    // Gathers a burst of signals into one panel update. Every signal raises the counter, but only
    // the first starts the zero timer: three signals in one handler add 3 and lead to a single
    // _apply_selection() once the event loop runs again.
    ++_selection_changes;
    if (_sel_pending) return;
    _sel_pending = true;
    QTimer::singleShot(0, this, [this] { _apply_selection(); });
}

void MainWindow::_apply_selection()
{
    // Cleared before any return, or no later selection change would start a timer again.
    _sel_pending = false;
    if (!template_) return;
    // Read now and not at the signal, so the panel gets the final selection of the burst.
    const std::vector<ElementPtr> selected = _selected();
    // A switch or an undo builds the panel after its rebuild announced the selection; building
    // the same panel again would show nothing new.
    if (_props_shown.selection_changes == _selection_changes && _props_shown.tpl == template_
        && _props_shown.els == selected)
        return;
    props_show_for(selected);
}

// Needs a current template, as template_ is dereferenced unchecked.
QPointF MainWindow::_place(double w, double h) const
{
    return place_position(*template_, w, h);
}

void MainWindow::copy_selected()
{
    if (!canvas_has_focus()) return;
    std::vector<ElementPtr> clip;
    // Clones keep the clipboard apart from later edits to the originals. Copying with nothing
    // selected empties the clipboard.
    for (const ElementPtr& el : _selected())
        clip.push_back(el->clone());
    _clip = std::move(clip);
}

void MainWindow::paste()
{
    if (_clip.empty() || !_in_designer() || !canvas_has_focus()) return;
    QStringList pasted;
    for (const ElementPtr& el : _clip) {
        ElementPtr copy = el->clone();
        // An element copied at x = 10 is pasted at 11, and the next paste puts it at 12.
        copy->x = el->x + 1.0;
        copy->y = el->y + 1.0;
        pasted << copy->id;
        template_->elements.push_back(copy);
    }
    // The clipboard moves on by the same millimetre, so the next paste lands further still.
    std::vector<ElementPtr> moved;
    for (const ElementPtr& el : _clip) {
        ElementPtr next = el->clone();
        next->x = next->x + 1.0;
        next->y = next->y + 1.0;
        moved.push_back(next);
    }
    _clip = std::move(moved);
    canvas_rebuild(pasted);
    // commit() compares the whole template with its last snapshot, so all changes must be in
    // template_ by now. The paste is one undo step however many elements it adds.
    commit(std::nullopt);
}

void MainWindow::duplicate_selected()
{
    const std::vector<ElementPtr> selected = _selected();
    if (selected.empty() || !_in_designer()) return;
    QStringList copies;
    for (const ElementPtr& el : selected) {
        ElementPtr copy = el->clone();
        // The copies become the selection, so a repeat starts from them: x = 10 gives 11.5 and
        // then 13.
        copy->x = el->x + 1.5;
        copy->y = el->y + 1.5;
        copies << copy->id;
        template_->elements.push_back(copy);
    }
    canvas_rebuild(copies);
    commit(std::nullopt);
}

void MainWindow::delete_selected()
{
    const std::vector<ElementPtr> selected = _selected();
    if (selected.empty() || !template_) return;
    const QStringList ids = ids_of(selected);
    std::erase_if(template_->elements, [&](const ElementPtr& el) { return ids.contains(el->id); });
    // An empty list asks for no selection at all, while std::nullopt would leave the choice to the
    // scene.
    canvas_rebuild(QStringList());
    commit(std::nullopt);
}

void MainWindow::reorder(int direction)
{
    const std::vector<ElementPtr> selected = _selected();
    if (selected.empty() || !template_) return;
    const QStringList ids = ids_of(selected);
    // The menu passes 1 for the front and -1 for the back. If the order comes out the same,
    // commit() finds no difference and adds no undo step.
    template_->elements = reordered(template_->elements, QSet<QString>(ids.begin(), ids.end()), direction);
    canvas_rebuild(std::nullopt);
    commit(std::nullopt);
}

void MainWindow::nudge(double dx, double dy)
{
    std::vector<ElementPtr> moving;
    // Locked elements stay put while the rest of a mixed selection moves; if all are locked,
    // nothing is committed.
    for (const ElementPtr& el : _selected())
        if (!el->locked) moving.push_back(el);
    if (moving.empty()) return;
    for (const ElementPtr& el : moving) {
        // Rounding to 3 decimals stops binary remainders from building up over many steps: 0.1 +
        // 0.2 is stored as 0.3, not 0.30000000000000004.
        el->x = round_to(el->x + dx, 3);
        el->y = round_to(el->y + dy, 3);
        canvas_sync(el);
    }
    if (moving.size() == 1) props_refresh_geometry(moving.front());
    canvas_update_rulers();
    // commit() hands this key on to the undo command; the other commands here pass std::nullopt.
    commit(QStringLiteral("nudge"));
}

void MainWindow::add_element(const QString& type)
{
    if (!_in_designer()) return;
    const ElementPtr el = new_element(*template_, type);
    template_->elements.push_back(el);
    canvas_rebuild(QStringList { el->id });
    commit(std::nullopt);
    // Fills the panel at once. When the selection change announced by the rebuild is applied
    // later, _apply_selection() finds this element already shown and returns.
    props_show_for({ el });
    // Adding a picture and choosing its file are two steps: cancelling keeps the empty picture.
    if (type == QLatin1String("image")) pick_image(el);
}

void MainWindow::align_selected(const QString& how)
{
    const std::vector<ElementPtr> selected = _selected();
    if (selected.size() < 2) return;
    align_elements(selected, how);
    // The elements were changed in place and the list is the same, so their items are only synced,
    // with no canvas rebuild.
    elements_edited(selected, std::nullopt);
}

void MainWindow::distribute(const QString& axis)
{
    const std::vector<ElementPtr> placed = distribute_elements(_selected(), axis);
    // An empty result means that nothing was placed, so no undo step is made.
    if (placed.empty()) return;
    elements_edited(placed, std::nullopt);
}

void MainWindow::_field_dropped(const QString& name, const QPointF& pos, const ElementPtr& target)
{
    if (!template_ || !project_) return;
    // A drop on an element binds that element to the field; a drop elsewhere creates a new element
    // at pos.
    if (target) {
        bind_dropped_field(*target, name);
        elements_edited({ target }, std::nullopt);
        canvas_select_ids({ target->id });
        props_show_for({ target });
        statusBar()->showMessage(QStringLiteral("האלמנט קושר לשדה \"") + name + QLatin1Char('"'), 3000);
        return;
    }
    const ElementPtr el = dropped_element(*template_, project_->get_field(name), name, pos);
    template_->elements.push_back(el);
    canvas_rebuild(QStringList { el->id });
    commit(std::nullopt);
    props_show_for({ el });
}

void MainWindow::_context_menu(const QPoint& pos)
{
    QMenu menu(this);
    menu.addAction(theme::icon("copy"), QStringLiteral("שכפל\tCtrl+D"), this, [this] { duplicate_selected(); });
    menu.addAction(theme::icon("front"), QStringLiteral("הבא לחזית"), this, [this] { reorder(1); });
    menu.addAction(theme::icon("back"), QStringLiteral("שלח לרקע"), this, [this] { reorder(-1); });
    const std::vector<ElementPtr> selected = _selected();
    // The lock entry acts on one element, so it appears only for a selection of one, and its text
    // names the action and not the present state.
    if (selected.size() == 1) {
        const ElementPtr el = selected.front();
        menu.addAction(theme::icon("lock"), el->locked ? QStringLiteral("שחרר נעילה") : QStringLiteral("נעל"), this,
            [this, el] { _toggle_lock(el); });
    }
    menu.addSeparator();
    menu.addAction(theme::icon("trash", theme::DANGER), QStringLiteral("מחק\tDelete"), this,
        [this] { delete_selected(); });
    prompts::popup_menu(menu, pos);
}

void MainWindow::_toggle_lock(const ElementPtr& e)
{
    e->locked = !e->locked;
    elements_edited({ e }, std::nullopt);
    // The selection has not changed, so no signal would refresh the panel; it is rebuilt here to
    // show the new lock state.
    props_show_for({ e });
}

void MainWindow::pick_image(const ElementPtr& el)
{
    if (!project_) return;
    const QString path = prompts::open_file_name(this, QStringLiteral("בחר תמונה"), QDir::homePath(),
        QStringLiteral("תמונות (*.png *.jpg *.jpeg *.bmp *.gif)"));
    // Cancelling leaves the element and the undo stack untouched.
    if (path.isEmpty()) return;
    // A file that cannot be read fails here, before the element changes.
    el->asset = project_->add_asset(path);
    el->source = QStringLiteral("static");
    // The asset and the source go into one commit, so a single undo takes both back.
    elements_edited({ el }, std::nullopt);
    props_show_for({ el });
}

} // namespace orvanta
