#include "ui/mainwindow/mainwindow.h"

#include "core/designer/records.h"
#include "core/printing/mono.h"
#include "ui/mainwindow/refresh_scheduler.h"

namespace orvanta {

void MainWindow::schedule_refresh()
{
    _refresh_timer->schedule();
}

void MainWindow::_do_refresh()
{
    if (!_in_designer()) return;
    canvas_refresh_items();
    Context ctx = make_ctx();
    ctx.warnings.emplace();
    // Rendering errors are not caught: they reach the error hook and this refresh ends there.
    const QImage label = renderer(*template_, project_.get(), ctx);
    const std::vector<RenderWarning> warnings
        = distinct_warnings(unmapped_warnings(*template_), *ctx.warnings);
    canvas_show_marks(warnings, label);
    // A thumbnail never shows field names.
    if (!show_tokens) templates_set_icon(template_->id, template_icon(*template_, &label));
    preview_set_warnings(warnings);
    preview_set_summary(
        preview_mode == QLatin1String("data") && !records.empty() ? row_name(row_index) : QString());
    canvas_set_thermal(thermal && !show_tokens ? std::optional<QImage>(mono_preview(label)) : std::nullopt);
}

} // namespace orvanta
