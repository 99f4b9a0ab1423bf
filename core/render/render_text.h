#pragma once
// Text elements: the font size that fits the box (down to the element's minimum), greedy line
// breaking, cutting with an ellipsis, right-to-left lines for Hebrew and the inverted look.
#include "core/model/model.h"
#include "core/tokens/tokens.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace orvanta {

// The font of one size: the element's family (DEFAULT_FONT when empty), pixel size px rounded
// halves to even and at least 1, unhinted so the size on the raster does not follow the screen.
QFont text_font(const Element& el, double px);

// Greedy line breaking at spaces: lines no wider than width where the words allow; a word wider
// than width stands alone and is never split. Every paragraph gives at least one line.
QStringList wrap_lines(const QString& text, const QFontMetricsF& fm, double width);

// The next size the fit loop tries: 4 % smaller, at least one dot smaller, never below min_px.
double shrink_step(double px, double min_px);

// The outcome of the fit loop for a text box of width_dots x height_dots.
struct TextFit {
    double px = 0; // the last size tried, in dots
    QFont font;
    QStringList lines; // top to bottom, before any cutting
    bool fits = false;
};

// Remembered on each thread by every input it depends on, so a repaint of unchanged texts does not
// shape them again.
TextFit fit_text(const Element& el, const QString& text, double width_dots, double height_dots, double k);

// Makes every thread work its fits out afresh: for tests that compare with a fresh render.
void forget_text_fits();

// Draws the text into the box r (dots); warns once when it does not fit at the minimum size.
void draw_text(QPainter& p, const Element& el, const QRectF& r, double k, const QString& text, Context* ctx);

} // namespace orvanta
