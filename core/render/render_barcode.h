#pragma once
// Barcode elements: the symbol laid out on whole dots, bars, guard bars reaching into the digit
// band, the human-readable text, size warnings, and the striped placeholder previews show.
#include "core/barcode/barcode.h"
#include "core/model/model.h"
#include "core/tokens/tokens.h"
#include "core/datasource/value.h"

#include <QRectF>
#include <cstdint>

class QPainter;

namespace orvanta {

// Where a symbol goes in its box; whole dots except the digit band height.
struct BarcodeLayout {
    int avail = 0; // box width, truncated
    int module = 0; // dots a module, at most 4; below 1 the box is too narrow
    double dh = 0; // height of the digit band under the bars
    int bar_h = 0; // height of the ordinary bars
    int guard_extra = 0; // how far guard bars reach into the digit band
    // Wide enough that a box far off the label (a hand-edited file) cannot overflow the sums.
    std::int64_t x0 = 0; // left edge of the first bar module
    std::int64_t y0 = 0; // top of the bars
    std::int64_t ty = 0; // top of the digit band
    int font_pixels = 0; // pixel size of the digits
};

BarcodeLayout barcode_layout(const Encoded& enc, const QRectF& r, double k, bool show_digits);

// Encodes value with the element's symbology and draws it into r, with its warnings. An unreadable
// value or a box too narrow gives a warning, and the placeholder unless ctx is printing.
void draw_barcode(
    QPainter& p, const Element& el, const QRectF& r, double k, const Value& value, Context* ctx);

// Grey stripes and a red frame: a barcode that cannot be drawn, shown on screen only.
void draw_invalid(QPainter& p, const QRectF& r, double k);

} // namespace orvanta
