/*
 * Fits window sizes and positions to a screen's free area. room_for takes the frame off that area
 * and bounds each size, and start_inside then places each axis on its own. The sizes handed in and
 * out exclude the frame.
 */
#include "core/dialogs/screen_fit.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// A frame larger than the area gives 0, not a negative size.
QSize room_for(const QRect& available, QMargins frame)
{
    return QSize(std::max(0, available.width() - frame.left() - frame.right()),
        std::max(0, available.height() - frame.top() - frame.bottom()));
}

// The start of a span of `length` inside [low, low + room): a span longer than the room starts at
// its low end, so a title bar or a right-to-left window's first buttons stay reachable.
int start_inside(int start, int length, int low, int room)
{
    // This return also keeps the clamp valid, as its upper bound would otherwise fall below low.
    if (length >= room) return low;
    return std::clamp(start, low, low + room - length);
}

} // namespace

QMargins frame_allowance(QMargins told_frame)
{
    return QMargins(std::max(told_frame.left(), UNTOLD_FRAME_PX.left()),
        std::max(told_frame.top(), UNTOLD_FRAME_PX.top()),
        std::max(told_frame.right(), UNTOLD_FRAME_PX.right()),
        std::max(told_frame.bottom(), UNTOLD_FRAME_PX.bottom()));
}

QMargins frame_with_rounding(QMargins told, double device_pixel_ratio)
{
    if (device_pixel_ratio == std::floor(device_pixel_ratio)) return told;
    return told + QMargins(1, 1, 1, 1);
}

QSize minimum_on_screen(QSize wanted, const QRect& available, QMargins frame)
{
    return wanted.expandedTo(QSize(0, 0)).boundedTo(room_for(available, frame));
}

QSize opening_on_screen(QSize wanted, const QRect& available, QMargins frame)
{
    // The frame is not counted here: on a 1280×720 area 1280×720 stays, while 1280×721 becomes
    // 1280×680 with a 40 pixel title bar.
    if (wanted.width() <= available.width() && wanted.height() <= available.height()) return wanted;
    return wanted.boundedTo(room_for(available, frame));
}

QRect geometry_on_screen(const QRect& wanted, const QRect& available, QMargins frame)
{
    const QRect framed = wanted.marginsAdded(frame);
    if (available.contains(framed)) return wanted;
    const QSize inner = wanted.size().boundedTo(room_for(available, frame));
    QRect placed(QPoint(), inner.grownBy(frame));
    placed.moveCenter(framed.center());
    // Moves the framed rectangle, not the inner one. On a 1000 wide area starting at 0, a 300 wide
    // window at 900 moves to 700.
    placed.moveTo(start_inside(placed.x(), placed.width(), available.x(), available.width()),
        start_inside(placed.y(), placed.height(), available.y(), available.height()));
    return placed.marginsRemoved(frame);
}

} // namespace orvanta
