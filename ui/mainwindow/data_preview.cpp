/*
 * Reads the project's table into headers_, rows_ and records, and supplies the record that the
 * label is drawn with. load_data() replaces all of that state at once. The preview handlers change
 * the mode, the row or a flag and schedule a refresh, and make_ctx() turns the current values into
 * a drawing context. current_record() and record_description() index records by row_index
 * unchecked, so whoever changes either must keep the index in range.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/datasource/datasource.h"
#include "core/designer/records.h"
#include "core/designer/window_text.h"
#include "core/model/unicode_text.h"
#include "core/printing/mono.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>

namespace orvanta {

void MainWindow::load_data(bool notify)
{
    // The old table goes first, so a failed read leaves no rows and a text in data_error instead
    // of stale rows.
    headers_.clear();
    rows_.clear();
    records.clear();
    data_error.reset();
    // Stamped before the read: a save while the file is read shows as a change next time.
    table_stamp_ = project_ ? table_stamp(project_->path, project_->datasource) : std::nullopt;
    if (const std::optional<QString> path = _ds_path()) {
        // The stored path stays as the user gave it; only the read goes through the resolved one.
        const DataSource ds { *path, project_->datasource->sheet, project_->datasource->header_row };
        try {
            LoadedTable table = load(ds);
            headers_ = std::move(table.headers);
            rows_ = std::move(table.rows);
        } catch (const DataError& error) {
            data_error = QString::fromUtf8(error.what());
        }
    }
    // Runs after a failed or skipped read too, so that records matches the emptied rows_.
    records.bind(project_ ? project_->fields : std::vector<FieldDef>(), rows_);
    // Keeps the shown row where it can: index 7 with 5 records becomes 4, and with no records the
    // limit is max(0, -1) = 0.
    row_index = std::min(row_index, std::max(0, int(records.size()) - 1));
    fields_reload();
    preview_set_rows();
    if (preview_mode == QLatin1String("data") && records.empty()) preview_mode = QStringLiteral("sample");
    if (notify) statusBar()->showMessage(load_note(data_error, qsizetype(records.size())), 4000);
    schedule_refresh();
}

bool MainWindow::reload_if_changed()
{
    // A true result means that a reload ran, not that it succeeded; the caller still has to look
    // at records.
    if (!project_ || !table_changed(table_stamp_, table_stamp(project_->path, project_->datasource)))
        return false;
    load_data(true);
    return true;
}

std::optional<QString> MainWindow::_ds_path() const
{
    if (!project_) return std::nullopt;
    return data_file_path(project_->path, project_->datasource);
}

QString MainWindow::guess_name_column() const
{
    return orvanta::guess_name_column(headers_, rows_);
}

QString MainWindow::name_column() const
{
    return orvanta::name_column(project_ ? project_->name_column : QString(), headers_, rows_);
}

QString MainWindow::row_name(int i) const
{
    // An index outside rows_ gives an empty name.
    if (i < 0 || i >= int(rows_.size())) return QString();
    const QString column = name_column();
    return display(rows_[size_t(i)].get(column));
}

Record MainWindow::record_from_row(const DataRow& row) const
{
    return orvanta::record_from_row(project_ ? project_->fields : std::vector<FieldDef>(), row);
}

Record MainWindow::current_record() const
{
    if (preview_mode == QLatin1String("data") && !records.empty()) return records[size_t(row_index)];
    return project_ ? project_->sample_record() : Record();
}

QString MainWindow::record_description() const
{
    if (preview_mode == QLatin1String("data") && !records.empty()) {
        return QStringLiteral("נתונים: שורה ") + display(records[size_t(row_index)].get(ROW_KEY))
            + QStringLiteral(" באקסל · ") + row_name(row_index);
    }
    return QStringLiteral("נתונים: ערכי הדוגמה של השדות");
}

Context MainWindow::make_ctx() const
{
    return Context(current_record(), template_ ? template_->counter_start : 1, std::nullopt, show_tokens);
}

std::vector<RenderWarning> MainWindow::unmapped_warnings(const Template& t) const
{
    if (!project_) return {};
    return orvanta::unmapped_warnings(t, *project_, headers_);
}

void MainWindow::_preview_mode(const QString& mode)
{
    // A reload that finds no rows has already turned the bar back to the sample values.
    if (mode == QLatin1String("data") && reload_if_changed() && records.empty()) return;
    preview_mode = mode;
    preview_update_nav();
    schedule_refresh();
}

void MainWindow::_preview_row(int i)
{
    // With 5 records, 9 becomes 4 and -1 becomes 0. No records is a case of its own because
    // std::clamp needs an upper bound that is not below the lower one, and here it would be -1.
    row_index = records.empty() ? 0 : std::clamp(i, 0, int(records.size()) - 1);
    schedule_refresh();
}

void MainWindow::_search(const QString& text)
{
    const QString needle = trim_unicode(text);
    if (needle.isEmpty() || records.empty()) return;
    // The index found in rows_ is used as an index into records below, so both must keep the same
    // order.
    const std::optional<int> found = find_row(rows_, row_index, needle);
    if (!found) {
        statusBar()->showMessage(search_not_found_note(needle), 3000);
        return;
    }
    preview_set_index(*found);
    _preview_row(*found);
}

void MainWindow::_tokens(bool on)
{
    show_tokens = on;
    schedule_refresh();
}

void MainWindow::_thermal(bool on)
{
    thermal = on;
    schedule_refresh();
}

QIcon MainWindow::template_icon(const Template& t, const QImage* img) const
{
    QImage label;
    if (img) {
        label = *img;
    } else {
        Context ctx = make_ctx();
        // The icon shows field values even while the canvas shows field names.
        ctx.show_tokens = false;
        label = renderer(t, project_.get(), ctx);
    }
    return template_icon_of_mono(mono_preview(label));
}

QIcon MainWindow::template_icon_of_mono(const QImage& mono)
{
    const double W = 156;
    const double H = 104;
    QPixmap pixmap(156, 104);
    // At ratio 2 the 156 by 104 pixels form a painting area of 78 by 52 units, which is why W and
    // H are halved below.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The smaller ratio keeps the proportions and leaves at least 2 units free on each side. A 400
    // by 240 image gets min(74 / 400, 48 / 240) = 0.185 and is drawn 74 by 44.4.
    const double s = std::min((W / 2 - 4) / mono.width(), (H / 2 - 4) / mono.height());
    const double w = mono.width() * s;
    const double h = mono.height() * s;
    const QRectF rect((W / 2 - w) / 2, (H / 2 - h) / 2, w, h);
    p.fillRect(rect.translated(0.6, 0.8), QColor(30, 40, 60, 40));
    p.drawImage(rect, mono);
    p.setPen(QColor(QStringLiteral("#B8BFCC")));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
    // Painting ends before the pixmap goes to the icon, as the painter would otherwise still be
    // active on it.
    p.end();
    return QIcon(pixmap);
}

} // namespace orvanta
