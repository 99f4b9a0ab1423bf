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
    Context ctx = make_ctx();
    // The items draw through the same context: with the record, counter, view and minute they last
    // drew with, every one of them would come out as it is.
    const DrawnContext drawn = DrawnContext::of(ctx);
    if (_items_drawn != drawn) {
        canvas_refresh_items();
        _items_drawn = drawn;
    }
    ctx.warnings.emplace();
    // Rendering errors are not caught: they reach the error hook and this refresh ends there.
    const QImage label = renderer(*template_, project_.get(), ctx);
    const std::vector<RenderWarning> warnings
        = distinct_warnings(unmapped_warnings(*template_), *ctx.warnings);
    canvas_show_marks(warnings, label);
    // The thumbnail and the thermal view share one printed form of the label.
    const QImage mono = show_tokens ? QImage() : mono_preview(label);
    // A thumbnail never shows field names.
    if (!show_tokens) {
        const QIcon thumbnail = template_icon_of_mono(mono);
        thumbs.store(*template_, ctx, thumbnail);
        templates_set_icon(template_->id, thumbnail);
    }
    preview_set_warnings(warnings);
    preview_set_summary(
        preview_mode == QLatin1String("data") && !records.empty() ? row_name(row_index) : QString());
    canvas_set_thermal(thermal && !show_tokens ? std::optional<QImage>(mono) : std::nullopt);
}

QIcon MainWindow::list_thumbnail(const Template& t)
{
    // The same context template_icon would make, kept for the lookup: the clock must not move on
    // between the key and the drawing.
    Context ctx = make_ctx();
    ctx.show_tokens = false;
    QIcon icon = thumbs.find(t, ctx);
    if (!icon.isNull()) return icon;
    const QImage label = renderer(t, project_.get(), ctx);
    icon = template_icon(t, &label);
    thumbs.store(t, ctx, icon);
    return icon;
}

} // namespace orvanta
