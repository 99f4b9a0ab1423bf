#pragma once
// The building blocks every dialog shares: its push buttons and its framed label previews.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <functional>

class QDialog;
class QPushButton;
class QWidget;

namespace orvanta {

// A push button with the pointing-hand cursor, the "Primary" look when primary, and clicked
// connected to cb when one is given. Made without a parent: the layout it joins owns it.
QPushButton* _btn(const QString& text, bool primary = false, std::function<void()> cb = {});

// Enter in `dialog` presses `main` while it is enabled and does nothing otherwise: `main` becomes
// the default button, and no other push button of the dialog takes Enter over, not even when a page
// change leaves the focus on it. Call once the dialog's buttons are all in place.
void make_main_action(QDialog& dialog, QPushButton* main);

// Puts the keyboard in the first field of `page` (a text box, spin box or drop-down list that Tab reaches),
// its text selected as after Tab, so the keys typed next go there; a page without a field leaves the
// keyboard where it is. For a page that a dialog shows in place of another.
void focus_first_field(QWidget& page);

// The label image scaled to fit max_w x max_h logical pixels (enlarged when smaller), on a
// transparent pixmap 8 pixels larger with a soft shadow and, when border, a thin frame on the
// label's edge. The pixmap is made at `device_pixel_ratio` (the ratio of the screen it shows on),
// so it is as sharp as the screen. An image without pixels gives the bare 8 x 8 margin.
QPixmap label_pixmap(
    const QImage& img, int max_w, int max_h, bool border = true, double device_pixel_ratio = 1.0);

} // namespace orvanta
