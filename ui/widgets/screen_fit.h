#pragma once
// Top-level windows that stay within the free area of their screen (the desktop's panels left out).
// Sizes are given for a large screen; on a smaller one the minimum and the size shrink to the room
// the screen has, and the contents scroll or fold in what is left.
#include <QScrollArea>
#include <QSize>

namespace orvanta {

// Sets `window`'s minimum to `minimum` where its screen has room for it and, at every showing,
// brings its size and place within the screen's free area. Call once, with the sizes the window
// asks for on a large screen; `opening` (when valid) is the size it opens at there.
void keep_on_screen(QWidget& window, QSize minimum, QSize opening = QSize());

// A window kept on screen asks for at least `minimum` (its contents grew); bounded by the screen
// like the first.
void grow_minimum_on_screen(QWidget& window, QSize minimum);

// `page` inside a frameless scroll area that asks its layout for the page's whole size, so the
// window shows the page whole where the screen has room; a window held smaller by its screen
// squeezes the area first, and the page scrolls in it. The area takes ownership of the page.
QScrollArea* scrolling(QWidget* page);

// `page` inside a frameless area that lays it to the room it has, its lists and tables shrinking
// first as in any layout; only a window shorter than the page's minimum makes it scroll. The area
// takes ownership of the page.
QScrollArea* squeezing(QWidget* page);

} // namespace orvanta
