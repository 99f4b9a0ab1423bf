#include "core/render/render.h"

#include "core/model/number_text.h"
#include "core/render/pool_painter.h"
#include "core/render/render_barcode.h"
#include "core/render/render_image.h"
#include "core/render/render_shape.h"
#include "core/render/render_text.h"

#include <QPainter>
#include <cmath>
#include <limits>

namespace orvanta {

namespace {

// What a barcode shows in token view, whatever its real value.
const QString SAMPLE_BARCODE = QStringLiteral("729000000001");

const QString OUTSIDE_LABEL = QStringLiteral("האלמנט חורג מגבולות המדבקה");

// Half a tenth of a millimetre of slack, so values typed to one decimal sit on the edge.
constexpr double EDGE_SLACK_MM = 0.05;

int clamp_to_int(double v)
{
    if (std::isnan(v)) return 0;
    constexpr double low = double(std::numeric_limits<int>::min());
    constexpr double high = double(std::numeric_limits<int>::max());
    return v <= low ? std::numeric_limits<int>::min() : v >= high ? std::numeric_limits<int>::max() : int(v);
}

bool crosses(double x, double y, double w, double h, double left, double top, double right, double bottom)
{
    return x < left - EDGE_SLACK_MM || y < top - EDGE_SLACK_MM || x + w > right + EDGE_SLACK_MM
        || y + h > bottom + EDGE_SLACK_MM;
}

QString near_edge_text(double margin_mm)
{
    return QStringLiteral("האלמנט קרוב לקצה המדבקה (פחות מ-")
        + QString::fromStdString(general_text(margin_mm)) + QStringLiteral(" מ\"מ)");
}

// Floor modulo: -90 gives 270 and 450 gives 90.
int degrees_modulo_360(int rotation)
{
    const int rest = rotation % 360;
    return rest < 0 ? rest + 360 : rest;
}

// Moves the painter to the centre of r and turns it; returns the box about the origin that the
// turned content fills, so at 90, 180 and 270 degrees it covers r exactly on the label.
QRectF rotate_about_centre(QPainter& p, const QRectF& r, int degrees)
{
    if (degrees == 0) return r;
    const double width = r.width();
    const double height = r.height();
    p.translate(r.center());
    p.rotate(degrees);
    if (degrees == 90 || degrees == 270) return QRectF(-height / 2, -width / 2, height, width);
    return QRectF(-width / 2, -height / 2, width, height);
}

// Restores the painter also when a painter throws (a damaged embedded picture), so the canvas's
// painter is never left turned for the next item.
class PainterState {
public:
    explicit PainterState(QPainter& p)
        : p_(p)
    {
        p_.save();
    }
    ~PainterState() { p_.restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& p_;
};

bool has_value(const QString& type)
{
    return type == QLatin1String("text") || type == QLatin1String("barcode")
        || type == QLatin1String("image");
}

struct ElementValue {
    Value value;
    bool empty = false;
};

ElementValue element_value(const Element& el, Context& ctx)
{
    if (el.type == QLatin1String("image") && el.source != QLatin1String("field")) return {};
    const Resolved resolved = resolve(el, ctx);
    for (const QString& name : resolved.missing)
        warn(&ctx, &el, QStringLiteral("השדה \"") + name + QStringLiteral("\" לא קיים בנתונים"));
    ElementValue out { Value(resolved.text), resolved.all_empty };
    // A code that a spreadsheet kept as a number reaches the encoder as that number.
    if (el.type != QLatin1String("text") && el.source == QLatin1String("field") && !ctx.show_tokens) {
        if (const Value* cell = ctx.record.find(el.field)) out.value = *cell;
    }
    return out;
}

void warn_empty_barcode(Context& ctx, const Element& el)
{
    if (el.source == QLatin1String("static"))
        warn(&ctx, &el, QStringLiteral("ברקוד קבוע ללא ערך - הקלד ערך בפאנל המאפיינים"));
    else
        warn(&ctx, &el, QStringLiteral("ערך הברקוד ריק"));
}

void dispatch(QPainter& p, const Element& el, const QRectF& box, double k, const Value& value, Context& ctx,
    const Project* project)
{
    if (el.type == QLatin1String("text")) {
        draw_text(p, el, box, k, value.is_text() ? value.text() : QString(), &ctx);
    } else if (el.type == QLatin1String("barcode")) {
        if (ctx.show_tokens) {
            // A fresh context: the sample's warnings never reach the label, and it draws as on screen.
            Context sample;
            draw_barcode(p, el, box, k, Value(SAMPLE_BARCODE), &sample);
        } else {
            draw_barcode(p, el, box, k, value, &ctx);
        }
    } else if (el.type == QLatin1String("image")) {
        draw_image(p, el, box, k, value, &ctx, project);
    } else {
        draw_shape(p, el, box, k);
    }
}

} // namespace

int whole_dots(double dots)
{
    return clamp_to_int(std::trunc(dots));
}

int rounded_dots(double dots)
{
    return clamp_to_int(round_half_even(dots));
}

double dots_per_mm(int dpi)
{
    return dpi / 25.4;
}

QSize raster_size(double width_mm, double height_mm, double k)
{
    return QSize(std::max(0, rounded_dots(width_mm * k)), std::max(0, rounded_dots(height_mm * k)));
}

int dots_per_metre(int dpi)
{
    return rounded_dots(dpi / 0.0254);
}

QRectF element_rect(const Element& el, double k)
{
    return QRectF(el.x * k, el.y * k, el.w * k, el.h * k);
}

void warn(Context* ctx, const Element* el, const QString& message)
{
    if (!ctx || !ctx->warnings) return;
    ctx->warnings->push_back(RenderWarning { el ? std::optional<QString>(el->id) : std::nullopt, message });
}

bool has_hebrew(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0590 && c.unicode() <= 0x05FF) return true;
    return false;
}

QString edge_warning(const Template& tpl, const Element& el)
{
    if (crosses(el.x, el.y, el.w, el.h, 0, 0, tpl.width, tpl.height)) return OUTSIDE_LABEL;
    const double m = tpl.safe_margin;
    if (crosses(el.x, el.y, el.w, el.h, m, m, tpl.width - m, tpl.height - m)) return near_edge_text(m);
    return {};
}

void draw_element(
    QPainter& p, const Element& el, const QRectF& r, double k, Context& ctx, const Project* project)
{
    ElementValue value;
    if (has_value(el.type)) value = element_value(el, ctx);
    if (value.empty && (el.hide_empty || el.type != QLatin1String("text"))) {
        if (el.type == QLatin1String("barcode") && !el.hide_empty) warn_empty_barcode(ctx, el);
        return;
    }
    const PainterState saved(p);
    const QRectF box = rotate_about_centre(p, r, degrees_modulo_360(el.rotation));
    dispatch(p, el, box, k, value.value, ctx, project);
}

QImage render_template(const Template& tpl, const Project* project, Context& ctx, bool printing)
{
    QImage raster;
    paint_on_pool_thread([&] { raster = render_template_here(tpl, project, ctx, printing); });
    return raster;
}

QImage render_template_here(const Template& tpl, const Project* project, Context& ctx, bool printing)
{
    const double k = dots_per_mm(tpl.dpi);
    const QSize size = raster_size(tpl.width, tpl.height, k);
    QImage raster(size, QImage::Format_Grayscale8);
    ctx.printing = printing;
    // A label that rounds to no dots (a zero or negative size or dpi in a hand-edited file) still
    // reports its elements' edge problems; there is nothing to paint on.
    if (raster.isNull()) {
        for (const auto& el : tpl.elements) {
            const QString edge = edge_warning(tpl, *el);
            if (!edge.isEmpty()) warn(&ctx, el.get(), edge);
        }
        return raster;
    }
    raster.fill(255u); // white, set directly: a colour would go through a painter
    raster.setDotsPerMeterX(dots_per_metre(tpl.dpi));
    raster.setDotsPerMeterY(dots_per_metre(tpl.dpi));
    QPainter p(&raster);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& el : tpl.elements) {
        const QString edge = edge_warning(tpl, *el);
        if (!edge.isEmpty()) warn(&ctx, el.get(), edge);
        draw_element(p, *el, element_rect(*el, k), k, ctx, project);
    }
    p.end();
    return raster;
}

} // namespace orvanta
