#pragma once
// Draws one template with one record into the label raster that previews and printing share:
// an 8-bit grayscale image in printer dots, 0 black (ink) and 255 white.
#include "core/model/model.h"
#include "core/render/render_warning.h"
#include "core/tokens/tokens.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace orvanta {

// Font of label texts without a family of their own, and of the digits under barcodes.
inline const QString DEFAULT_FONT = QStringLiteral("Arial");
// Millimetres per typographic point (1/72 inch): s points are s * PT_TO_MM * k dots.
inline constexpr double PT_TO_MM = 0.352778;
// The ink colour of every painter.
inline const QColor BLACK = QColor(0, 0, 0);

// The whole label as it prints (printing true) or as previews show it (placeholders for missing
// pictures and unreadable barcodes). Sets ctx.printing and appends the label's warnings to ctx.
// Painted on a painter thread of the global pool (see pool_painter.h), the caller waiting.
QImage render_template(const Template& tpl, const Project* project, Context& ctx, bool printing = false);

// The same label painted on the calling thread, whichever it is: for threads that render batches.
QImage render_template_here(
    const Template& tpl, const Project* project, Context& ctx, bool printing = false);

// Paints one element into its box r (dots, in the painter's current coordinates) and appends its
// warnings. The painter state is saved and restored around the element.
void draw_element(QPainter& p, const Element& el, const QRectF& r, double k, Context& ctx,
    const Project* project = nullptr);

// The element's box in dots, unrounded.
QRectF element_rect(const Element& el, double k);

// Appends (element id, message) when ctx collects warnings; el may be null for label warnings.
void warn(Context* ctx, const Element* el, const QString& message);

// True when the text holds a letter of the Hebrew block (U+0590 to U+05FF).
bool has_hebrew(const QString& text);

// Dots per millimetre of a printer resolution, unrounded.
double dots_per_mm(int dpi);

// The raster size of a label in dots, each side rounded to the nearest dot, halves to even.
QSize raster_size(double width_mm, double height_mm, double k);

// The resolution recorded in the raster, rounded like the size (7992 at 203 dpi).
int dots_per_metre(int dpi);

// The edge or near-edge warning of one element, empty when it lies well inside the label.
QString edge_warning(const Template& tpl, const Element& el);

// A length in dots truncated toward zero, kept inside the int range (NaN gives 0).
int whole_dots(double dots);

// A length in dots rounded to the nearest dot, halves to even, kept inside the int range.
int rounded_dots(double dots);

} // namespace orvanta
