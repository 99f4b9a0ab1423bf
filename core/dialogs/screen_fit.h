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

// A window's smallest size on a screen whose free area is `available`, for a frame of `frame`:
// `wanted` where the area has room for it and its frame, else as much as the area holds.
QSize minimum_on_screen(QSize wanted, const QRect& available, QMargins frame);

// The window's inner rectangle with its frame of `frame` inside `available`: a size too large for
// the area is brought down to it, and a window that sticks out is moved in, keeping its centre
// where it can. A window already inside is left as it is.
QRect geometry_on_screen(const QRect& wanted, const QRect& available, QMargins frame);

} // namespace orvanta
