#pragma once
// The arithmetic of the label canvas that needs no window: the liner strip and the rectangles the
// view shows, snapping to alignment lines and to the grid, the resize handles, a resize step, the
// zoom of a fit and the steps of the background grid and of the rulers. Lengths are millimetres,
// zooms screen pixels per millimetre.
#include "core/model/model.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

// The snapping grid of moves and resizes, and the arrow-key nudge step without Shift.
inline constexpr double GRID = 0.5;
// The eight resize handles, clockwise from the top-left corner; where their hit zones overlap the
// earlier one wins.
inline const std::array<QString, 8> HANDLES
    = { QStringLiteral("tl"), QStringLiteral("t"), QStringLiteral("tr"), QStringLiteral("r"),
          QStringLiteral("br"), QStringLiteral("b"), QStringLiteral("bl"), QStringLiteral("l") };

// Zoom limits of the view; a fit stops at FIT_ZOOM_MAX so small labels do not fill the screen.
inline constexpr double ZOOM_MIN = 1.0;
inline constexpr double ZOOM_MAX = 80.0;
inline constexpr double FIT_ZOOM_MAX = 40.0;
// Pixels of the viewport kept free around a fitted rectangle (30 on every side).
inline constexpr double FIT_MARGIN_PX = 60.0;

// N screen pixels in millimetres at a zoom; the floor keeps the division finite at any zoom.
double screen_mm(double pixels, double px_per_mm);

// Printer dots per millimetre of a resolution; a resolution of 0 or less (a damaged file) counts
// as 203 dpi so nothing divides by zero.
double canvas_dots_per_mm(int dpi);

// v on the nearest multiple of GRID, exact halves to the even multiple (10.25 -> 10.0).
double snap_grid(double v);

// Offset that puts one of the reference values exactly on a target, and that target.
struct SnapHit {
    double offset = 0.0;
    double target = 0.0;
    bool operator==(const SnapHit&) const = default;
};

// The smallest shift within tol that puts one of vals on one of cands. Ties go to the pair met
// first: the earlier reference value, then the earlier target. A target exactly tol away counts.
std::optional<SnapHit> best_offset(
    const std::vector<double>& vals, const std::vector<double>& cands, double tol);

// The target nearest to v within tol, the earlier one on a tie; none when no target is in reach.
std::optional<double> nearest_target(double v, const std::vector<double>& cands, double tol);

// Alignment lines of the label on both axes, in the order that breaks ties.
struct SnapTargets {
    std::vector<double> xs;
    std::vector<double> ys;
};

// Label edges, safe-margin lines and centre: [0, m, W/2, W - m, W] and the same for heights.
SnapTargets label_targets(double width, double height, double safe_margin);

// Appends another element's near edge, centre and far edge on both axes.
void add_box_targets(SnapTargets& targets, const QRectF& box);

// The liner strip around the label at (0, 0): the label's own column is position 0 in fill order,
// and the strip reaches min(0.45 * height, 9) mm plus the row gap into the rows above and below.
QRectF stock_rect(const Template& t);

// The label united with the liner strip, grown by 30 mm on every side.
QRectF canvas_scene_rect(const Template& t);

// What a fit to the window shows: the label alone, or on a liner with several columns or a side
// margin the strip less 60 % of the peeked part of the neighbouring rows (that part being capped at
// 9 mm, so a tall label is never cut off).
QRectF fit_rect(const Template& t);

// The zoom at which r fits a viewport of the given pixels less FIT_MARGIN_PX, between ZOOM_MIN and
// FIT_ZOOM_MAX. Sides of zero or less length (a template of zero size) do not limit the zoom.
double fit_zoom(const QRectF& r, double viewport_width, double viewport_height);

// A zoom kept within ZOOM_MIN to ZOOM_MAX (not-a-number gives ZOOM_MIN).
double clamp_zoom(double ppm);

// The eight handle squares (7 screen pixels) of a box w x h at its corners and edge midpoints, in
// HANDLES order, in item coordinates.
std::vector<std::pair<QString, QRectF>> handle_squares(double w, double h, double px_per_mm);

// The first handle whose square grown by 30 % of its side on every side holds the point.
std::optional<QString> handle_under(double w, double h, double px_per_mm, const QPointF& local_pos);

// Snaps one moved edge: (coordinate, axis "x" or "y") -> snapped coordinate.
using EdgeSnap = std::function<double(double, const QString&)>;

// Smallest width and height a handle resize leaves.
inline constexpr double MIN_BOX_MM = 0.8;

// One resize step: the start box r0 with the edges of `handle` moved by d, each moved edge passed
// through snap; with keep_ratio on a corner handle the height follows the width; the box never gets
// narrower or lower than MIN_BOX_MM and never flips. A start box without positive width and height
// keeps no ratio. The result is unrounded.
QRectF resize_box(
    const QRectF& r0, const QString& handle, const QPointF& d, bool keep_ratio, const EdgeSnap& snap);

// The step of the background grid lines at a zoom: 1 mm from 7 px/mm, 5 mm from 2.5, else 10 mm.
double grid_step(double px_per_mm);

// Positions of the grid lines strictly inside (0, length), step apart; none for a step of zero or
// less.
std::vector<double> grid_lines(double length, double step);

// Marks of a ruler at a zoom: every `minor` mm, numbered every `numbered` mm inside the label.
struct RulerSteps {
    int minor = 1;
    int numbered = 10;
    bool operator==(const RulerSteps&) const = default;
};
RulerSteps ruler_steps(double px_per_mm);

// Length in pixels of the ruler mark at millimetre m: 9 when it is numbered, 5 on multiples of 5,
// else 3.
int ruler_mark_length(int m, bool major);

// The whole millimetres a ruler of `length_px` pixels looks at, with the label's origin at
// `origin_px`: a candidate beyond each end, truncated toward zero.
std::pair<int, int> ruler_range(double origin_px, double length_px, double px_per_mm);

} // namespace orvanta
