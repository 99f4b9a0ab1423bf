#pragma once
// Icons, the product mark and the application icon, all drawn in code in a 24 x 24 box (y down).
// Pixmaps are painted at twice their logical size with a device pixel ratio of 2.
#include "ui/theme/theme.h"

#include <QIcon>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <array>

class QPainter;

namespace orvanta::theme {

// Every name the icon set draws; "logo" (the product mark) is handled by `icon` itself.
inline constexpr std::array<const char*, 31> ICON_NAMES { "new", "open", "save", "undo", "redo", "text",
    "barcode", "image", "line", "rect", "lock", "phone", "print", "fit", "plus", "minus", "copy", "trash",
    "refresh", "data", "field", "front", "back", "thermal", "tag", "prev", "next", "search", "resize", "warn",
    "check" };

// The named icon in `color` at `size` logical pixels. Cached for the whole run by the three arguments
// exactly as given (colour texts differing only in letter case are separate entries); an unknown name
// gives a fully transparent icon.
QIcon icon(const QString& name, const QString& color = INK, int size = 24);

// The pen of every icon outline: round caps and joins, width in box units.
QPen icon_pen(const QString& color, double width = 1.7);

// Draws one named pictogram with a painter already scaled so the 24 x 24 box fills the target.
// Leaves the painter's pen, brush and font as the drawing set them.
void draw_icon(const QString& name, QPainter& p, const QString& color);

// The product mark in the 24 x 24 box. `px` is the edge length it will be seen at and only picks the
// detail: below 20 body and flap, from 20 three bars, from 40 two rounded bars and a barcode.
void draw_logo(QPainter& p, double px);

// A new transparent pixmap of px x px logical pixels holding the product mark (not cached).
QPixmap logo_pixmap(int px);

// The product mark at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon app_icon();

} // namespace orvanta::theme
