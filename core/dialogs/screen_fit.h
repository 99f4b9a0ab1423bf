#pragma once
// Windows sized for a large screen, brought within the free area of a smaller one: the sizes the
// screens ask for stay wherever the screen has room for them, and shrink to the room otherwise.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace orvanta {

// The room kept for a window frame that the window system has not told yet: a title bar. A
// minimum that leaves this much free still lets the user see the title bar and every button.
inline constexpr QMargins UNTOLD_FRAME_PX { 0, 40, 0, 0 };

// The larger of each side of the frame the window system told (zero when it told none yet) and
// the room kept for a title bar.
QMargins frame_allowance(QMargins told_frame);

// The frame `told` (logical pixels) as a window is fitted to it: at a pixel ratio that is not a whole
// number each of the frame, the window's place and its size is rounded to device pixels on its own,
// and the screen's free area in logical pixels may be rounded up, so the frame's edges can land a
// device pixel past where the logical pixels say; the frame is counted a pixel wider on each side.
QMargins frame_with_rounding(QMargins told, double device_pixel_ratio);

// A window's smallest size on a screen whose free area is `available`, for a frame of `frame`:
// `wanted` where the area has room for it and its frame, else as much as the area holds.
QSize minimum_on_screen(QSize wanted, const QRect& available, QMargins frame);

// The size a window opens at, `wanted` sized for a large screen, before the window system has told
// its frame: `wanted` where the area holds it whole, else as much as the area holds with room for a
// frame of `frame` (a title bar not yet told still fits above it).
QSize opening_on_screen(QSize wanted, const QRect& available, QMargins frame);

// The window's inner rectangle with its frame of `frame` inside `available`: a size too large for
// the area is brought down to it, and a window that sticks out is moved in, keeping its centre
// where it can. A window already inside is left as it is.
QRect geometry_on_screen(const QRect& wanted, const QRect& available, QMargins frame);

} // namespace orvanta
