/*
 * Turns an icon name and colour into a pixmap by running a small vector drawing in a 24-unit box.
 * A request first looks in a cache; on a miss, a transparent double-resolution pixmap gets a
 * scaled painter, and the name is looked up in a table of drawing functions. Each drawing starts
 * with an outline pen and no brush, so those that need solid areas set their own brush. The
 * product mark takes a separate route that bypasses the table and varies its detail with the size
 * it will be seen at.
 */
#include "ui/theme/icons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <initializer_list>
#include <map>
#include <tuple>
#include <utility>

namespace orvanta::theme {

namespace {

using DrawFn = void (*)(QPainter& p, const QColor& c, const QString& name);

QPolygonF points(std::initializer_list<QPointF> list)
{
    return QPolygonF(QList<QPointF>(list));
}

void polyline(QPainter& p, std::initializer_list<QPointF> list)
{
    p.drawPolyline(points(list));
}

void rounded(QPainter& p, double x, double y, double w, double h, double r)
{
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

void glyph(QPainter& p, const QColor& c, const char* family, int pixel_size, const QString& text)
{
    QFont font(QString::fromUtf8(family));
    // Pixel size counts box units here, since the painter is already scaled; a point size would
    // also depend on the screen's resolution.
    font.setPixelSize(pixel_size);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c);
    p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, text);
}

void draw_new(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 5, 3, 14, 18, 2);
    p.drawLine(QPointF(12, 9), QPointF(12, 15));
    p.drawLine(QPointF(9, 12), QPointF(15, 12));
}

void draw_open(QPainter& p, const QColor&, const QString&)
{
    QPainterPath path(QPointF(3, 7));
    for (const QPointF& to :
        { QPointF(9, 7), QPointF(11, 9), QPointF(21, 9), QPointF(21, 19), QPointF(3, 19) })
        path.lineTo(to);
    // Closing the subpath joins the last corner to the first with the pen's join style, where a
    // plain line back would end in two caps.
    path.closeSubpath();
    p.drawPath(path);
}

void draw_save(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 4, 4, 16, 16, 2);
    p.drawRect(QRectF(8, 4, 8, 5));
    p.drawRect(QRectF(7, 13, 10, 7));
}

// "redo" is "undo" mirrored about x = 12; only the mirror is undone afterwards.
void draw_undo_redo(QPainter& p, const QColor&, const QString& name)
{
    QPainterPath path(QPointF(6, 10));
    path.cubicTo(QPointF(9, 5), QPointF(18, 5), QPointF(19, 12));
    path.cubicTo(QPointF(19.5, 16), QPointF(16, 19), QPointF(12, 19));
    p.save();
    if (name == QLatin1String("redo")) {
        // Together these two calls map x to 24 - x, so the arrow's corner at (6, 10) lands at (18,
        // 10). The translation has to come first: after the flip it would move the drawing the
        // other way, out of the box.
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    p.drawPath(path);
    polyline(p, { { 6, 5 }, { 6, 10 }, { 11, 10 } });
    p.restore();
}

void draw_text(QPainter& p, const QColor& c, const QString&)
{
    glyph(p, c, UI_FONT, 17, QStringLiteral("T"));
}

// The ninth bar starts at 23.5 and is cut by the box edge.
void draw_barcode(QPainter& p, const QColor& c, const QString&)
{
    // Without a pen the bars keep their exact widths; a 1.7-unit outline would close the 1-unit
    // gaps between them.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    double x = 4.0;
    for (double width : { 1.5, 1.0, 2.5, 1.0, 1.0, 2.0, 1.5, 1.0, 2.5 }) {
        p.drawRect(QRectF(x, 5, width, 14));
        x += width + 1;
    }
}

void draw_image(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 3, 5, 18, 14, 2);
    polyline(p, { { 4, 17 }, { 9, 11 }, { 13, 15 }, { 16, 12 }, { 20, 17 } });
    p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
}

void draw_line(QPainter& p, const QColor& c, const QString&)
{
    p.drawLine(QPointF(4, 12), QPointF(20, 12));
    // The brush is set after the line and fills only the end dots, which would otherwise be rings.
    p.setBrush(c);
    p.drawEllipse(QPointF(4, 12), 1.4, 1.4);
    p.drawEllipse(QPointF(20, 12), 1.4, 1.4);
}

void draw_rect(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 4, 6, 16, 12, 2.5);
}

void draw_lock(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 5, 10.5, 14, 10.5, 2.2);
    QPainterPath shackle(QPointF(8, 10.5));
    shackle.lineTo(8, 7.5);
    // The arc's box is centred on (12, 7.5), so 180 degrees is (8, 7.5), where the left leg ends.
    // The negative sweep runs clockwise over the top to (16, 7.5); a positive one would bend down
    // into the lock's body.
    shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
    shackle.lineTo(16, 10.5);
    p.drawPath(shackle);
    p.drawLine(QPointF(12, 14.5), QPointF(12, 17));
}

void draw_phone(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 7, 2.5, 10, 19, 2.2);
    p.drawLine(QPointF(10.5, 18.3), QPointF(13.5, 18.3));
}

void draw_print(QPainter& p, const QColor&, const QString&)
{
    p.drawRect(QRectF(7, 3, 10, 6));
    rounded(p, 3, 9, 18, 8, 2);
    p.drawRect(QRectF(7, 14, 10, 7));
}

void draw_fit(QPainter& p, const QColor&, const QString&)
{
    // Each tuple is one side of the frame: its x, its top y and the direction in which the
    // horizontal strokes run inwards. For the right side, d = -1 takes the strokes from x = 20 to
    // x = 15, while the lower corner uses fixed y values of 15 and 20.
    for (const auto& [a, b, d] : { std::tuple { 4.0, 4.0, 1.0 }, std::tuple { 20.0, 4.0, -1.0 } }) {
        polyline(p, { { a, b + 5 }, { a, b }, { a + 5 * d, b } });
        polyline(p, { { a, 15 }, { a, 20 }, { a + 5 * d, 20 } });
    }
}

void draw_plus(QPainter& p, const QColor&, const QString&)
{
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void draw_minus(QPainter& p, const QColor&, const QString&)
{
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void draw_copy(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 8, 8, 12, 12, 2);
    polyline(p, { { 5, 15 }, { 4, 15 }, { 4, 4 }, { 15, 4 }, { 15, 5 } });
}

void draw_trash(QPainter& p, const QColor&, const QString&)
{
    p.drawLine(QPointF(4, 7), QPointF(20, 7));
    p.drawRect(QRectF(9, 4, 6, 3));
    rounded(p, 6, 7, 12, 13, 2);
    p.drawLine(QPointF(10, 11), QPointF(10, 16));
    p.drawLine(QPointF(14, 11), QPointF(14, 16));
}

// Angles in sixteenths of a degree: from 30 degrees, 290 degrees round.
void draw_refresh(QPainter& p, const QColor&, const QString&)
{
    // The 70 degrees left open form the gap on the right, and the arrow's corner at (19, 9) sits
    // beside the arc's start near (18.1, 8.5).
    p.drawArc(QRectF(5, 5, 14, 14), 480, 4640);
    polyline(p, { { 19, 4 }, { 19, 9 }, { 14, 9 } });
}

void draw_data(QPainter& p, const QColor&, const QString&)
{
    rounded(p, 4, 4, 16, 16, 2);
    p.drawLine(QPointF(4, 9), QPointF(20, 9));
    p.drawLine(QPointF(4, 14.5), QPointF(20, 14.5));
    p.drawLine(QPointF(10, 9), QPointF(10, 20));
}

void draw_field(QPainter& p, const QColor& c, const QString&)
{
    // A radius of half the height turns the rectangle into a pill.
    rounded(p, 3, 7, 18, 10, 5);
    p.setBrush(c);
    p.drawEllipse(QPointF(8, 12), 1.3, 1.3);
}

void draw_front(QPainter& p, const QColor& c, const QString&)
{
    p.drawRect(QRectF(4, 4, 10, 10));
    // The filled square is drawn second so that it hides the outlined square's corner where the
    // two overlap, from 10 to 14 on both axes.
    p.setBrush(c);
    p.drawRect(QRectF(10, 10, 10, 10));
}

// The front square stays white over any button background.
void draw_back(QPainter& p, const QColor& c, const QString&)
{
    p.setBrush(c);
    p.drawRect(QRectF(4, 4, 10, 10));
    p.setBrush(QColor("white"));
    p.drawRect(QRectF(10, 10, 10, 10));
}

void draw_thermal(QPainter& p, const QColor& c, const QString&)
{
    rounded(p, 4, 6, 16, 12, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A 4 by 3 checkerboard in steps of 3 units with 2-unit dots. Even i + j selects six of the
    // twelve cells, and the last column ends at 6.5 + 9 + 2 = 17.5, inside the frame's right edge
    // at 20.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if ((i + j) % 2 == 0) p.drawRect(QRectF(6.5 + 3 * i, 8.5 + 3 * j, 2, 2));
}

void draw_tag(QPainter& p, const QColor& c, const QString&)
{
    glyph(p, c, "Consolas", 11, QStringLiteral("{}"));
}

void draw_prev(QPainter& p, const QColor&, const QString&)
{
    // Points right, and draw_next points left, as suits an interface read from right to left.
    polyline(p, { { 10, 6 }, { 16, 12 }, { 10, 18 } });
}

void draw_next(QPainter& p, const QColor&, const QString&)
{
    polyline(p, { { 14, 6 }, { 8, 12 }, { 14, 18 } });
}

void draw_search(QPainter& p, const QColor&, const QString&)
{
    p.drawEllipse(QPointF(10.5, 10.5), 5.5, 5.5);
    p.drawLine(QPointF(15, 15), QPointF(20, 20));
}

void draw_resize(QPainter& p, const QColor&, const QString&)
{
    p.drawRect(QRectF(4, 8, 12, 12));
    polyline(p, { { 14, 4 }, { 20, 4 }, { 20, 10 } });
    p.drawLine(QPointF(20, 4), QPointF(13, 11));
}

void draw_warn(QPainter& p, const QColor&, const QString&)
{
    QPainterPath triangle(QPointF(12, 4));
    triangle.lineTo(21, 20);
    triangle.lineTo(3, 20);
    triangle.closeSubpath();
    p.drawPath(triangle);
    p.drawLine(QPointF(12, 10), QPointF(12, 14));
    // A single point shows as a round dot because the outline pen has width and round caps.
    p.drawPoint(QPointF(12, 17));
}

void draw_check(QPainter& p, const QColor&, const QString&)
{
    polyline(p, { { 5, 12.5 }, { 10, 17 }, { 19, 7 } });
}

// Names compared exactly, letter case included.
constexpr std::array<std::pair<const char*, DrawFn>, 31> DRAWINGS { {
    { "new", draw_new },
    { "open", draw_open },
    { "save", draw_save },
    { "undo", draw_undo_redo },
    { "redo", draw_undo_redo },
    { "text", draw_text },
    { "barcode", draw_barcode },
    { "image", draw_image },
    { "line", draw_line },
    { "rect", draw_rect },
    { "lock", draw_lock },
    { "phone", draw_phone },
    { "print", draw_print },
    { "fit", draw_fit },
    { "plus", draw_plus },
    { "minus", draw_minus },
    { "copy", draw_copy },
    { "trash", draw_trash },
    { "refresh", draw_refresh },
    { "data", draw_data },
    { "field", draw_field },
    { "front", draw_front },
    { "back", draw_back },
    { "thermal", draw_thermal },
    { "tag", draw_tag },
    { "prev", draw_prev },
    { "next", draw_next },
    { "search", draw_search },
    { "resize", draw_resize },
    { "warn", draw_warn },
    { "check", draw_check },
} };

// A transparent pixmap of `size` logical pixels at ratio 2 with a painter mapping the 24-unit box onto
// it, handed to `paint`.
template <typename Paint> QPixmap boxed_pixmap(int size, Paint paint)
{
    // The device pixel ratio makes the painter work in logical pixels, so the scale below depends
    // on size alone. At size 48 the pixmap holds 96 x 96 real pixels and one box unit covers 2
    // logical pixels.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, so it has to be cleared before anything is drawn with
    // transparency around it.
    pixmap.fill(Qt::transparent);
    // A size of zero or less gives a null pixmap, on which a painter cannot begin.
    if (size <= 0) return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    paint(p);
    p.end();
    return pixmap;
}

} // namespace

QPen icon_pen(const QString& color, double width)
{
    // The width scales with the painter: 1.7 units become 3.4 logical pixels in a 48-pixel icon,
    // keeping the outline in proportion.
    QPen pen(QColor(color), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void draw_icon(const QString& name, QPainter& p, const QString& color)
{
    p.setPen(icon_pen(color));
    p.setBrush(Qt::NoBrush);
    const QColor c(color);
    // An exact match ends the search. An unknown name draws nothing, though the painter's pen and
    // brush have already been changed above.
    for (const auto& [key, draw] : DRAWINGS) {
        if (name == QLatin1String(key)) {
            draw(p, c, name);
            return;
        }
    }
}

void draw_logo(QPainter& p, double px)
{
    // The caller may go on drawing with this painter, as the splash card does, so the mark's pen
    // and brush changes are undone at the end.
    p.save();
    p.setPen(Qt::NoPen);

    // A square with three rounded corners; the bottom left one is cut where the flap peels.
    QPainterPath body(QPointF(6.7, 1.5));
    body.lineTo(17.3, 1.5);
    body.quadTo(22.5, 1.5, 22.5, 6.7);
    body.lineTo(22.5, 17.3);
    body.quadTo(22.5, 22.5, 17.3, 22.5);
    body.lineTo(8.6, 22.5);
    body.lineTo(1.5, 15.4);
    body.lineTo(1.5, 6.7);
    body.quadTo(1.5, 1.5, 6.7, 1.5);
    body.closeSubpath();
    p.setBrush(QColor(ACCENT));
    p.drawPath(body);

    // The flap shares the body's cut edge from (1.5, 15.4) to (8.6, 22.5) and lies over the body
    // on its inner side, so it must be painted after it.
    QPainterPath flap(QPointF(1.5, 15.4));
    flap.lineTo(8.6, 15.6);
    flap.quadTo(8.4, 18.5, 8.6, 22.5);
    flap.closeSubpath();
    p.setBrush(QColor(LAVENDER));
    p.drawPath(flap);

    if (px >= 40) {
        p.setBrush(QColor("white"));
        p.drawRoundedRect(QRectF(9.5, 5.0, 10.4, 2.0), 1.0, 1.0);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawRoundedRect(QRectF(13.0, 8.4, 6.9, 1.4), 0.7, 0.7);
        p.setBrush(QColor("white"));
        // Nine bars and eight gaps of 0.45 take 6.8 + 3.6 units, so the barcode runs from 10.4 to
        // 20.8, short of the body's edge at 22.5.
        double x = 10.4;
        for (double width : { 0.9, 0.5, 1.1, 0.5, 0.8, 0.5, 1.1, 0.5, 0.9 }) {
            p.drawRect(QRectF(x, 12.2, width, 6.6));
            x += width + 0.45;
        }
    } else if (px >= 20) {
        p.setBrush(QColor("white"));
        // Fewer, wider bars stay legible at small sizes; they run from 11.5 to 18.1.
        double x = 11.5;
        for (double width : { 1.6, 1.0, 1.6 }) {
            p.drawRect(QRectF(x, 9.5, width, 8.5));
            x += width + 1.2;
        }
    }
    p.restore();
}

// Needs a running QGuiApplication, as any QPixmap does. Results for unknown names are cached like
// the others.
QIcon icon(const QString& name, const QString& color, int size)
{
    // Only the interface thread draws icons, so the cache needs no lock. It is never trimmed: the screens
    // ask for a few dozen combinations.
    static std::map<std::tuple<QString, QString, int>, QIcon> cache;
    auto key = std::make_tuple(name, color, size);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    const QPixmap pixmap = boxed_pixmap(size, [&](QPainter& p) {
        if (name == QLatin1String("logo"))
            draw_logo(p, size);
        else
            draw_icon(name, p, color);
    });
    // The key is moved only after the lookup and the drawing are done; the drawing reads the
    // arguments, not the key.
    return cache.emplace(std::move(key), QIcon(pixmap)).first->second;
}

QPixmap logo_pixmap(int px)
{
    return boxed_pixmap(px, [&](QPainter& p) { draw_logo(p, px); });
}

QIcon app_icon()
{
    QIcon result;
    // The mark is redrawn for each size instead of being scaled down, so its detail follows the
    // size: 16 has no bars, 24 and 32 have three, and 48 upwards have the full barcode.
    for (int size : { 16, 24, 32, 48, 64, 128, 256 })
        result.addPixmap(logo_pixmap(size));
    return result;
}

} // namespace orvanta::theme
