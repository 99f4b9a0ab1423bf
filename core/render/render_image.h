#pragma once
// Image elements: an embedded picture or a picture file named by a data cell, flattened on white,
// scaled into the box and dithered to black and white dots, prepared once per picture and box size.
#include "core/model/model.h"
#include "core/tokens/tokens.h"
#include "core/datasource/value.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <map>
#include <mutex>
#include <tuple>

class QPainter;

namespace orvanta {

// Pictures larger than this many dots are refused unread: decoding them would take gigabytes.
inline constexpr qint64 MAX_PICTURE_DOTS = 40'000'000;

// ("path" or "asset", the trimmed path or the asset key, box width and height in whole dots).
using PictureKey = std::tuple<QString, QString, int, int>;

// Prepared pictures shared by every render of the program, from any thread. It only grows until it
// holds more than LIMIT entries; the next new entry then empties it first. Failed loads are never
// stored.
class PictureCache {
public:
    static constexpr int LIMIT = 64;

    // The stored picture itself (shared, never changed), or a null image.
    QImage find(const PictureKey& key) const;
    void store(const PictureKey& key, const QImage& picture);
    int size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<PictureKey, QImage> pictures_;
};

PictureCache& picture_cache();

// A picture made ready for a thermal label: transparency flattened on white, scaled to fit
// width_dots x height_dots with its aspect ratio kept, dithered to dots of 0 and 255 only.
QImage prepare_picture(const QImage& source, double width_dots, double height_dots);

// True for the values that mean "no picture": none, an empty text, a zero number, false.
bool picture_value_empty(const Value& value);

// The prepared picture of an image element for a box of w x h dots, or a null image when there is
// no picture to draw (nothing chosen, no such regular file, not a readable picture, far too large).
QImage load_image(const Project* project, const Element& el, const Value& value, double w, double h);

// Centres the prepared picture in r; without one, warns for a field value that names no picture and,
// on screen only, marks the box with a dashed frame and both diagonals.
void draw_image(QPainter& p, const Element& el, const QRectF& r, double k, const Value& value, Context* ctx,
    const Project* project);

} // namespace orvanta
