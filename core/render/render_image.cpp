/*
 * Turns an image element into black and white dots on the label. The element's source decides
 * whether a file path or an embedded asset is read, and that choice, the name and the box size
 * form the key under which the prepared picture is cached. On a cache miss the picture is decoded,
 * flattened, scaled and dithered, then stored for later draws. A failure at any of these stages
 * travels up as a null QImage, and only the drawing step turns it into a warning or a placeholder.
 * The cache is shared between threads, and its mutex is held for the lookup or the store, not
 * while a picture is decoded.
 */
#include "core/render/render_image.h"

#include "core/datasource/datasource.h"
#include "core/model/number_text.h"
#include "core/render/render.h"
#include "core/model/unicode_text.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace orvanta {

namespace {

const QColor PLACEHOLDER_COLOUR = QColor(150, 158, 170);

// Serves both as the file path to open and as the value quoted in the warning, so a numeric cell
// 729 looks for a file named "729".
QString value_text(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::None:
        return {};
    case Value::Kind::Text:
        return value.text();
    case Value::Kind::Integer:
        return QString::number(value.integer());
    case Value::Kind::Float:
        return QString::fromStdString(shortest_text(value.number()));
    case Value::Kind::Boolean:
        return value.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return display(value);
    }
}

// Refuses pictures whose header announces more dots than MAX_PICTURE_DOTS before decoding them.
QImage read_picture(QImageReader& reader)
{
    const QSize size = reader.size();
    // Widening to qint64 before multiplying matters: 50000 x 50000 is 2.5 billion, beyond the int
    // range. A format that cannot tell its size in advance gives an invalid size and goes on to
    // read().
    if (size.isValid() && qint64(size.width()) * size.height() > MAX_PICTURE_DOTS) return {};
    return reader.read();
}

// Only regular files are read: a folder, a device or a named pipe would fail or block forever.
QImage read_picture_file(const QString& path)
{
    if (!QFileInfo(path).isFile()) return {};
    QImageReader reader(path);
    return read_picture(reader);
}

QImage read_picture_data(const QByteArray& bytes)
{
    // The reader only borrows the buffer, so the buffer must stay alive until read_picture
    // returns.
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    return read_picture(reader);
}

QImage read_asset(const Project& project, const QString& key)
{
    const std::optional<QByteArray> bytes = project.asset_bytes(key);
    if (!bytes) return {};
    return read_picture_data(*bytes);
}

QImage load_and_prepare(const PictureKey& key, const Project* project, double w, double h)
{
    const QImage cached = picture_cache().find(key);
    if (!cached.isNull()) return cached;
    // Dereferencing project is allowed here because load_image builds an "asset" key only when
    // project is not null.
    const QImage source = std::get<0>(key) == QLatin1String("path") ? read_picture_file(std::get<1>(key))
                                                                    : read_asset(*project, std::get<1>(key));
    if (source.isNull()) return {};
    const QImage prepared = prepare_picture(source, w, h);
    if (prepared.isNull()) return {};
    picture_cache().store(key, prepared);
    return prepared;
}

void mark_empty_box(QPainter& p, const QRectF& r, double k)
{
    p.save();
    p.setPen(QPen(PLACEHOLDER_COLOUR, std::max(1.0, 0.15 * k), Qt::DashLine));
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
    p.restore();
}

} // namespace

QImage PictureCache::find(const PictureKey& key) const
{
    const std::lock_guard lock(mutex_);
    const auto it = pictures_.find(key);
    return it == pictures_.end() ? QImage() : it->second;
}

void PictureCache::store(const PictureKey& key, const QImage& picture)
{
    const std::lock_guard lock(mutex_);
    // The test runs before the insert, so the map can reach 65 entries; the next store clears them
    // and leaves one. Images already handed out stay valid, since each QImage shares ownership of
    // its pixels.
    if (pictures_.size() > size_t(LIMIT)) pictures_.clear();
    pictures_[key] = picture;
}

int PictureCache::size() const
{
    const std::lock_guard lock(mutex_);
    return int(pictures_.size());
}

void PictureCache::clear()
{
    const std::lock_guard lock(mutex_);
    pictures_.clear();
}

PictureCache& picture_cache()
{
    static PictureCache cache;
    return cache;
}

QImage prepare_picture(const QImage& source, double width_dots, double height_dots)
{
    const int width = std::max(1, whole_dots(width_dots));
    const int height = std::max(1, whole_dots(height_dots));
    // A box this large (a hand-edited file) would need gigabytes; there is no label that big.
    const QSize fitted = source.size().scaled(width, height, Qt::KeepAspectRatio);
    // The fitted size is tested, not the box: a 100 x 50 picture in a 10000 x 10000 box would
    // become 10000 x 5000, 50 million dots, and is refused.
    if (qint64(fitted.width()) * fitted.height() > MAX_PICTURE_DOTS) return {};
    QImage flat(source.size(), QImage::Format_RGB32);
    if (flat.isNull()) return {};
    flat.fill(QColor(Qt::white));
    QPainter painter(&flat);
    painter.drawImage(0, 0, source);
    painter.end();
    // Scaling has to come before dithering, because smoothing an already dithered picture would
    // bring greys back. The last conversion gives 0 and 255 in the same format as the label
    // raster.
    const QImage scaled = flat.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaled.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither)
        .convertToFormat(QImage::Format_Grayscale8);
}

bool picture_value_empty(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::None:
        return true;
    case Value::Kind::Text:
        return value.text().isEmpty();
    case Value::Kind::Integer:
        return value.integer() == 0;
    case Value::Kind::Float:
        return value.number() == 0.0;
    case Value::Kind::Boolean:
        return !value.boolean();
    default:
        return false;
    }
}

QImage load_image(const Project* project, const Element& el, const Value& value, double w, double h)
{
    PictureKey key;
    if (el.source == QLatin1String("field")) {
        // A text of spaces alone is not empty to picture_value_empty but trims to an empty path,
        // so nothing is loaded and draw_image still warns.
        const QString path = picture_value_empty(value) ? QString() : trim_unicode(value_text(value));
        if (path.isEmpty() || !QFileInfo::exists(path)) return {};
        key = PictureKey(QStringLiteral("path"), path, whole_dots(w), whole_dots(h));
    } else {
        if (el.asset.isEmpty() || !project) return {};
        // The sizes are truncated just as prepare_picture truncates them, so boxes 240.2 and 240.9
        // dots wide can share one entry.
        key = PictureKey(QStringLiteral("asset"), el.asset, whole_dots(w), whole_dots(h));
    }
    return load_and_prepare(key, project, w, h);
}

void draw_image(QPainter& p, const Element& el, const QRectF& r, double k, const Value& value, Context* ctx,
    const Project* project)
{
    const QImage picture = load_image(project, el, value, r.width(), r.height());
    if (picture.isNull()) {
        if (el.source == QLatin1String("field") && !picture_value_empty(value))
            warn(ctx, &el, QStringLiteral("תמונה לא נמצאה: ") + value_text(value));
        if (!(ctx && ctx->printing)) mark_empty_box(p, r, k);
        return;
    }
    // Whole-dot positions keep the dithered dots from being resampled: an 80-dot picture in a
    // 101-dot box at 10 centres on 20.5, which rounds to 20.
    const int x = rounded_dots(r.left() + (r.width() - picture.width()) / 2);
    const int y = rounded_dots(r.top() + (r.height() - picture.height()) / 2);
    p.drawImage(QPoint(x, y), picture);
}

} // namespace orvanta
