#include "ui/mainwindow/mainwindow.h"

#include <QStringList>

namespace orvanta {

void MainWindow::_select_all()
{
    if (!_in_designer() || !canvas_has_focus()) return;
    QStringList ids;
    for (const ElementPtr& el : template_->elements)
        ids << el->id;
    canvas_select_ids(ids);
}

void MainWindow::copy_selected()
{
    if (!canvas_has_focus()) return;
    std::vector<ElementPtr> clip;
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
        copy->x = copy->x + 1.0;
        copy->y = copy->y + 1.0;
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
    commit(std::nullopt);
}

void MainWindow::delete_selected()
{
    const std::vector<ElementPtr> selected = _selected();
    if (selected.empty() || !template_) return;
    std::erase_if(template_->elements, [&](const ElementPtr& el) {
        return std::find(selected.begin(), selected.end(), el) != selected.end();
    });
    canvas_rebuild(QStringList());
    commit(std::nullopt);
}

void MainWindow::duplicate_selected() { }

void MainWindow::reorder(int direction)
{
    Q_UNUSED(direction);
}

void MainWindow::nudge(double dx, double dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
}

void MainWindow::add_element(const QString& type)
{
    Q_UNUSED(type);
}

void MainWindow::align_selected(const QString& how)
{
    Q_UNUSED(how);
}

void MainWindow::distribute(const QString& axis)
{
    Q_UNUSED(axis);
}

void MainWindow::pick_image(const ElementPtr& el)
{
    Q_UNUSED(el);
}

QString MainWindow::bind_column(const QString& header)
{
    Q_UNUSED(header);
    return QString();
}

} // namespace orvanta
