/*
 * Computes what the label canvas shows and how a drag changes a box, as functions of their
 * arguments alone. The liner strip is the base of both the scene rectangle and the fitted
 * rectangle, whose size then yields a zoom. Snapping works on plain lists of target coordinates,
 * label lines and box lines alike, where list order settles ties. Handle squares are sized in
 * pixels and converted to millimetres, so hit testing needs the current zoom, while a resize step
 * works in millimetres only.
 */
#include "core/canvas/canvas_geometry.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// How far the liner strip reaches into the neighbouring rows: the row gap and at most 9 mm of them.
double neighbour_peek(const Template& t)
{
    // The share applies up to a height of 20 mm, where it reaches the cap: 10 mm gives 4.5, 30 mm
    // gives 9.
    return std::min(double(t.height) * 0.45, 9.0);
}

} // namespace

double screen_mm(double pixels, double px_per_mm)
{
    return pixels / std::max(px_per_mm, 0.1);
}

double canvas_dots_per_mm(int dpi)
{
    return (dpi > 0 ? dpi : 203) / 25.4;
}

double snap_grid(double v)
{
    // nearbyint follows the current rounding mode, by default halves to even: 10.75 is 21.5 steps,
    // becomes 22 and gives 11.0.
    return std::nearbyint(v / GRID) * GRID;
}

std::optional<SnapHit> best_offset(
    const std::vector<double>& vals, const std::vector<double>& cands, double tol)
{
    std::optional<SnapHit> best;
    for (double v : vals)
        for (double t : cands) {
            const double d = t - v;
            // The strict comparison keeps the first pair on a tie. The offset is signed: values 0
            // and 10 against targets 1 and 9.5 with tolerance 2 give -0.5 and target 9.5.
            if (std::abs(d) <= tol && (!best || std::abs(d) < std::abs(best->offset)))
                best = SnapHit { d, t };
        }
    return best;
}

std::optional<double> nearest_target(double v, const std::vector<double>& cands, double tol)
{
    std::optional<double> best;
    for (double t : cands)
        if (std::abs(t - v) <= tol && (!best || std::abs(t - v) < std::abs(*best - v))) best = t;
    return best;
}

SnapTargets label_targets(double width, double height, double safe_margin)
{
    const double m = safe_margin;
    return { { 0.0, m, width / 2, width - m, width }, { 0.0, m, height / 2, height - m, height } };
}

void add_box_targets(SnapTargets& targets, const QRectF& box)
{
    // Appending puts these lines after those already listed, so on equal distance the earlier ones
    // win.
    targets.xs.insert(targets.xs.end(), { box.x(), box.x() + box.width() / 2, box.x() + box.width() });
    targets.ys.insert(targets.ys.end(), { box.y(), box.y() + box.height() / 2, box.y() + box.height() });
}

QRectF stock_rect(const Template& t)
{
    const double x0 = t.column_x(0);
    const double peek = neighbour_peek(t) + t.row_gap;
    // The label's corner stays the origin, so the strip starts at negative coordinates. With
    // height 30 and row gap 3 it runs from -12 to 42.
    return QRectF(-x0, -peek, t.liner_width(), t.height + 2 * peek);
}

QRectF canvas_scene_rect(const Template& t)
{
    return QRectF(0, 0, t.width, t.height).united(stock_rect(t)).adjusted(-30, -30, 30, 30);
}

QRectF fit_rect(const Template& t)
{
    if (t.columns > 1 || t.side_margin > 0) {
        const QRectF strip = stock_rect(t);
        // Only the neighbours' part is trimmed, never the row gap: for height 30 and gap 3 the
        // trim is 5.4, leaving -6.6 to 36.6.
        const double trim = 0.6 * neighbour_peek(t);
        return strip.adjusted(0, trim, 0, -trim);
    }
    return QRectF(0, 0, t.width, t.height);
}

double fit_zoom(const QRectF& r, double viewport_width, double viewport_height)
{
    double ppm = FIT_ZOOM_MAX;
    // The tighter side decides: a 50 x 30 mm rectangle in 1060 x 460 pixels allows 20 across but
    // 13.3 down, so 13.3 is used.
    if (r.width() > 0) ppm = std::min(ppm, (viewport_width - FIT_MARGIN_PX) / r.width());
    if (r.height() > 0) ppm = std::min(ppm, (viewport_height - FIT_MARGIN_PX) / r.height());
    if (std::isnan(ppm)) return ZOOM_MIN;
    // A viewport smaller than the margin gives a negative quotient, which is raised to the lower
    // limit here.
    return std::max(ZOOM_MIN, ppm);
}

double clamp_zoom(double ppm)
{
    // Every comparison with not-a-number is false, so without this test the clamp below would
    // return ZOOM_MAX.
    if (std::isnan(ppm)) return ZOOM_MIN;
    return std::max(ZOOM_MIN, std::min(ZOOM_MAX, ppm));
}

std::vector<std::pair<QString, QRectF>> handle_squares(double w, double h, double px_per_mm)
{
    const double s = screen_mm(7, px_per_mm);
    // Anchors are paired with HANDLES by index, so both lists must keep the same order.
    const std::array<QPointF, 8> anchors = { QPointF(0, 0), QPointF(w / 2, 0), QPointF(w, 0),
        QPointF(w, h / 2), QPointF(w, h), QPointF(w / 2, h), QPointF(0, h), QPointF(0, h / 2) };
    std::vector<std::pair<QString, QRectF>> squares;
    squares.reserve(anchors.size());
    for (size_t i = 0; i < anchors.size(); ++i)
        squares.emplace_back(HANDLES[i], QRectF(anchors[i].x() - s / 2, anchors[i].y() - s / 2, s, s));
    return squares;
}

std::optional<QString> handle_under(double w, double h, double px_per_mm, const QPointF& local_pos)
{
    for (const auto& [name, square] : handle_squares(w, h, px_per_mm)) {
        // The zone is 1.6 times the square, about 11 pixels wide on screen.
        const QRectF zone = square.adjusted(
            -0.3 * square.width(), -0.3 * square.height(), 0.3 * square.width(), 0.3 * square.height());
        // QRectF::contains counts the edges as inside, as the hit zone does.
        if (zone.contains(local_pos)) return name;
    }
    return std::nullopt;
}

QRectF resize_box(
    const QRectF& r0, const QString& handle, const QPointF& d, bool keep_ratio, const EdgeSnap& snap)
{
    double l = r0.left(), t = r0.top(), r = r0.x() + r0.width(), b = r0.y() + r0.height();
    // The letters of the handle name are the edges it moves: "tl" moves top and left, "r" only the
    // right one.
    const bool moves_l = handle.contains(u'l'), moves_r = handle.contains(u'r');
    const bool moves_t = handle.contains(u't'), moves_b = handle.contains(u'b');
    if (moves_l) l = snap(l + d.x(), QStringLiteral("x"));
    if (moves_r) r = snap(r + d.x(), QStringLiteral("x"));
    if (moves_t) t = snap(t + d.y(), QStringLiteral("y"));
    if (moves_b) b = snap(b + d.y(), QStringLiteral("y"));
    // A start box of zero width would give a ratio of 0 and a division by it below.
    if (keep_ratio && handle.size() == 2 && r0.height() > 0 && r0.width() > 0) {
        // The height derived from the width replaces the snapped vertical edge, and the opposite
        // edge stays put. A 40 x 20 box dragged by "br" to width 50 becomes 25 high.
        const double ratio = r0.width() / r0.height();
        if (moves_b)
            b = t + (r - l) / ratio;
        else
            t = b - (r - l) / ratio;
    }
    // A box dragged past its opposite edge has a negative width and is caught here too; the moved
    // edge is set back. This runs after the ratio, so the minimum outranks it.
    if (r - l < MIN_BOX_MM) {
        if (moves_l)
            l = r - MIN_BOX_MM;
        else
            r = l + MIN_BOX_MM;
    }
    if (b - t < MIN_BOX_MM) {
        if (moves_t)
            t = b - MIN_BOX_MM;
        else
            b = t + MIN_BOX_MM;
    }
    return QRectF(l, t, r - l, b - t);
}

double grid_step(double px_per_mm)
{
    const double s = std::max(px_per_mm, 0.1);
    if (s >= 7) return 1.0;
    if (s >= 2.5) return 5.0;
    return 10.0;
}

std::vector<double> grid_lines(double length, double step)
{
    std::vector<double> lines;
    // The negated test also stops a not-a-number step; a step of zero would never end the loop.
    if (!(step > 0)) return lines;
    // The position grows by adding the step, as the lines are drawn.
    for (double v = step; v < length; v += step)
        lines.push_back(v);
    return lines;
}

RulerSteps ruler_steps(double px_per_mm)
{
    RulerSteps steps;
    // The marks thin out as the zoom falls, staying 5 pixels apart at 5 px/mm and 8 pixels apart
    // at 1.6.
    steps.minor = px_per_mm >= 5 ? 1 : (px_per_mm >= 1.6 ? 5 : 10);
    steps.numbered = px_per_mm < 9 ? 10 : 5;
    return steps;
}

int ruler_mark_length(int m, bool major)
{
    // A numbered mark is tested first, since it may also be a multiple of 5.
    if (major) return 9;
    return m % 5 == 0 ? 5 : 3;
}

std::pair<int, int> ruler_range(double origin_px, double length_px, double px_per_mm)
{
    const double ppm = std::max(px_per_mm, 0.1);
    // The extra millimetre makes up for truncation, which moves a negative start inward: origin 35
    // at 10 px/mm gives -3.5, then -3, then -4.
    return { int(std::trunc(-origin_px / ppm)) - 1, int(std::trunc((length_px - origin_px) / ppm)) + 1 };
}

} // namespace orvanta
