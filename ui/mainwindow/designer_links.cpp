// The one place where the window talks to the canvas, the side panels and the properties panel:
// their signals reach the window's operations here, and the window's operations reach them only
// through these calls. Parts not built yet stand in as plain panels, and the calls to them do
// nothing but what the window itself can do.
#include "ui/mainwindow/mainwindow.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>

namespace orvanta {

void MainWindow::_connect_designer() { }

void MainWindow::canvas_show_template()
{
    scene_->clear();
}

void MainWindow::canvas_rebuild(const std::optional<QStringList>& keep)
{
    Q_UNUSED(keep);
}

void MainWindow::canvas_sync(const ElementPtr& el)
{
    Q_UNUSED(el);
}

void MainWindow::canvas_update_rulers() { }

void MainWindow::canvas_refresh_items() { }

void MainWindow::canvas_select_ids(const QStringList& ids)
{
    Q_UNUSED(ids);
}

void MainWindow::canvas_stock_changed()
{
    scene_->update();
}

void MainWindow::canvas_show_marks(const std::vector<RenderWarning>& warnings, const QImage& label)
{
    Q_UNUSED(warnings);
    Q_UNUSED(label);
}

void MainWindow::canvas_set_thermal(const std::optional<QImage>& print_form)
{
    Q_UNUSED(print_form);
    scene_->update();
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
    QTimer::singleShot(0, this, [] {});
}

void MainWindow::canvas_fit_now() { }

bool MainWindow::canvas_has_focus() const
{
    return canvas_view->hasFocus();
}

std::vector<ElementPtr> MainWindow::_selected() const
{
    return {};
}

void MainWindow::templates_reload() { }

void MainWindow::templates_set_icon(const QString& tid, const QIcon& icon)
{
    Q_UNUSED(tid);
    Q_UNUSED(icon);
}

void MainWindow::fields_reload() { }

void MainWindow::preview_set_rows() { }

void MainWindow::preview_set_mode(const QString& mode)
{
    Q_UNUSED(mode);
}

void MainWindow::preview_set_index(int i)
{
    Q_UNUSED(i);
}

void MainWindow::preview_update_nav() { }

void MainWindow::preview_set_warnings(const std::vector<RenderWarning>& warnings)
{
    Q_UNUSED(warnings);
}

void MainWindow::preview_set_summary(const QString& summary)
{
    Q_UNUSED(summary);
}

void MainWindow::props_show_selection() { }

void MainWindow::_zoom(double factor)
{
    Q_UNUSED(factor);
}

} // namespace orvanta
