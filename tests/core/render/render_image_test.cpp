// Image elements: flattening, scaling and dithering, placement, the picture cache, the dashed box
// on screen, and paths that name no readable picture (missing, folders, devices, pipes, huge files).
#include "core/render/render_image.h"

#include "tests/core/render/render_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::collecting;
using test::messages;

const double K203 = 203 / 25.4;
const QString NOT_FOUND = QStringLiteral("תמונה לא נמצאה: ");

QImage solid(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

QString save_png(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// A bitmap header that announces 20000 x 20000 dots of 24 bits, without the dots.
QString save_huge_bitmap_header(const QTemporaryDir& dir)
{
    QByteArray bytes(54, '\0');
    const auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + 20000u * 20000u * 3u);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    qToLittleEndian<quint16>(1, bytes.data() + 26);
    qToLittleEndian<quint16>(24, bytes.data() + 28);
    const QString path = dir.filePath("huge.bmp");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

struct Drawn {
    QImage raster;
    QStringList warnings;
};

Drawn draw(const Element& el, const Value& value, bool printing, const Project* project = nullptr,
    QRectF box = QRectF(10, 10, 100, 60))
{
    QImage raster = test::blank(130, 90);
    QPainter p(&raster);
    Context ctx = collecting();
    ctx.printing = printing;
    draw_image(p, el, box, K203, value, &ctx, project);
    p.end();
    return { raster, messages(ctx) };
}

const Element FIELD_IMAGE { .type = "image", .source = "field", .field = "תמונה" };

TEST(RenderImage, PreparedPicturesAreBlackAndWhiteAndFitTheBox)
{
    struct Case {
        QImage source;
        double w, h;
        QSize size;
        int black; // -1: not checked
    };
    QImage transparent = solid(30, 30, Qt::transparent, QImage::Format_ARGB32);
    const Case cases[] = {
        /* 0: 100 x 50 into 40 x 40 */ { solid(100, 50, Qt::black), 40, 40, QSize(40, 20), 800 },
        /* 1: smaller pictures are enlarged */ { solid(10, 20, Qt::black), 40, 40, QSize(20, 40), 800 },
        /* 2: fractions cut off */ { solid(10, 20, Qt::black), 10.7, 20.2, QSize(10, 20), 200 },
        /* 3: a transparent background prints white */ { transparent, 30, 30, QSize(30, 30), 0 },
        /* 4: a zero or negative box still gives one dot */
        { solid(10, 10, Qt::black), 0, -5, QSize(1, 1), 1 },
        /* 5: mid grey dithers to a mix */
        { solid(40, 40, QColor(128, 128, 128)), 40, 40, QSize(40, 40), -1 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QImage prepared = prepare_picture(c.source, c.w, c.h);
        EXPECT_EQ(prepared.format(), QImage::Format_Grayscale8) << i;
        EXPECT_EQ(prepared.size(), c.size) << i;
        EXPECT_EQ(test::count_grey(prepared), 0) << i;
        if (c.black >= 0) {
            EXPECT_EQ(test::count_dots(prepared, 0), c.black) << i;
        }
    }
    const QImage grey = prepare_picture(cases[5].source, 40, 40);
    EXPECT_NEAR(test::count_dots(grey, 0), 800, 200);
}

TEST(RenderImage, PictureIsCentredOnWholeDots)
{
    QTemporaryDir dir;
    const QString path = save_png(dir, "black.png", solid(40, 40, Qt::black));
    struct Case {
        QRectF box;
        QRect ink;
    };
    const Case cases[] = {
        /* 0: 10 + (41 - 40) / 2 = 10.5 goes to 10 */ { QRectF(10, 10, 41, 40), QRect(10, 10, 40, 40) },
        /* 1: 11.5 goes to 12 */ { QRectF(11, 10, 41, 40), QRect(12, 10, 40, 40) },
        /* 2: 100 x 50 in 40 x 40 is drawn 10 dots below the top */
        { QRectF(0, 0, 40, 40), QRect(0, 10, 40, 20) },
    };
    const QString wide = save_png(dir, "wide.png", solid(100, 50, Qt::black));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Drawn drawn = draw(FIELD_IMAGE, Value(i == 2 ? wide : path), true, nullptr, cases[i].box);
        EXPECT_TRUE(drawn.warnings.isEmpty()) << i;
        EXPECT_EQ(test::ink_box(drawn.raster), cases[i].ink) << i;
    }
}

TEST(RenderImage, PicturesThatCannotBeShown)
{
    QTemporaryDir dir;
    const QString text_file = dir.filePath("notes.png");
    {
        QFile file(text_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    const QString pipe = dir.filePath("pipe.png");
    ASSERT_EQ(QProcess::execute("mkfifo", { pipe }), 0);
    const QString huge = save_huge_bitmap_header(dir);
    struct Case {
        Element el;
        Value value;
        QString warning; // empty: none
    };
    const Element embedded { .type = "image", .source = "static" };
    const Case cases[] = {
        /* 0: nothing chosen */ { embedded, Value(), {} },
        /* 1: no project */ { Element { .type = "image", .asset = "1234abcd" }, Value(), {} },
        /* 2 */ { FIELD_IMAGE, Value(), {} },
        /* 3 */ { FIELD_IMAGE, Value(""), {} },
        /* 4 */ { FIELD_IMAGE, Value(0), {} },
        /* 5 */ { FIELD_IMAGE, Value(0.0), {} },
        /* 6 */ { FIELD_IMAGE, Value(false), {} },
        /* 7 */ { FIELD_IMAGE, Value("  "), NOT_FOUND + "  " },
        /* 8 */ { FIELD_IMAGE, Value(dir.filePath("missing.png")), NOT_FOUND + dir.filePath("missing.png") },
        /* 9 */ { FIELD_IMAGE, Value(dir.path()), NOT_FOUND + dir.path() },
        /* 10 */ { FIELD_IMAGE, Value(text_file), NOT_FOUND + text_file },
        /* 11: a device */ { FIELD_IMAGE, Value("/dev/zero"), NOT_FOUND + "/dev/zero" },
        /* 12: a named pipe would block a reader forever */ { FIELD_IMAGE, Value(pipe), NOT_FOUND + pipe },
        /* 13: 20000 x 20000 dots */ { FIELD_IMAGE, Value(huge), NOT_FOUND + huge },
        /* 14: numbers are written as themselves */ { FIELD_IMAGE, Value(12.5), NOT_FOUND + "12.5" },
        /* 15 */ { FIELD_IMAGE, Value(42), NOT_FOUND + "42" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QStringList expected = c.warning.isEmpty() ? QStringList() : QStringList { c.warning };
        const Drawn on_screen = draw(c.el, c.value, false);
        const Drawn printed = draw(c.el, c.value, true);
        EXPECT_EQ(on_screen.warnings, expected) << i;
        EXPECT_EQ(printed.warnings, expected) << i;
        EXPECT_TRUE(test::all_white(printed.raster)) << i;
        // The dashed grey frame with both diagonals, no black.
        EXPECT_NE(test::dot(on_screen.raster, 10, 10), 255) << i;
        EXPECT_GT(test::count_grey(on_screen.raster), 200) << i;
        EXPECT_EQ(test::count_dots(on_screen.raster, 0), 0) << i;
    }
}

TEST(RenderImage, EmbeddedPictures)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    solid(20, 10, Qt::black).save(&buffer, "PNG");
    Project project;
    project.assets.push_back(
        { "0badf00d", AssetEntry { { { "name", "logo.png" }, { "data", png.toBase64() } } } });
    project.assets.push_back({ "0badf00e",
        AssetEntry { { { "name", "notes.txt" }, { "data", QByteArray("hello").toBase64() } } } });
    struct Case {
        QString asset;
        bool drawn;
    };
    const Case cases[] = {
        /* 0 */ { "0badf00d", true },
        /* 1: not a picture */ { "0badf00e", false },
        /* 2: a key the project does not hold */ { "deadbeef", false },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Element el { .type = "image", .asset = cases[i].asset };
        const Drawn printed = draw(el, Value(), true, &project);
        EXPECT_TRUE(printed.warnings.isEmpty()) << i;
        EXPECT_EQ(!test::all_white(printed.raster), cases[i].drawn) << i;
        if (cases[i].drawn) {
            EXPECT_EQ(test::ink_box(printed.raster), QRect(10, 15, 100, 50)) << i;
        }
    }
}

TEST(RenderImage, DamagedEmbeddedPictureReachesTheCallerWithThePainterRestored)
{
    Project project;
    project.assets.push_back(
        { "0badf00d", AssetEntry { { { "name", "logo.png" }, { "data", "@@not base64@@" } } } });
    const Element el {
        .type = "image", .x = 5, .y = 5, .w = 10, .h = 10, .rotation = 90, .asset = "0badf00d"
    };
    QImage raster = test::blank(100, 100);
    QPainter p(&raster);
    Context ctx = collecting();
    EXPECT_THROW(draw_element(p, el, element_rect(el, K203), K203, ctx, &project), ProjectError);
    // The next element of the canvas must not be drawn turned.
    EXPECT_TRUE(p.transform().isIdentity());
    p.end();
}

TEST(RenderImage, CacheKeysAndLimit)
{
    QTemporaryDir dir;
    const QString path = save_png(dir, "logo.png", solid(8, 8, Qt::black));
    PictureCache& cache = picture_cache();
    cache.clear();
    // Spaces around a path draw the picture; the trimmed path is the key, whole dots the size.
    EXPECT_FALSE(load_image(nullptr, FIELD_IMAGE, Value("  " + path + "\t"), 10.7, 20.2).isNull());
    EXPECT_FALSE(cache.find(PictureKey("path", path, 10, 20)).isNull());
    EXPECT_EQ(cache.size(), 1);
    // The same picture and size again is the stored picture itself.
    const QImage first = load_image(nullptr, FIELD_IMAGE, Value(path), 10.2, 20.9);
    EXPECT_EQ(first.constBits(), cache.find(PictureKey("path", path, 10, 20)).constBits());
    EXPECT_EQ(cache.size(), 1);
    // Failed loads are never stored.
    load_image(nullptr, FIELD_IMAGE, Value(dir.filePath("missing.png")), 10, 20);
    EXPECT_EQ(cache.size(), 1);
    // 65 sizes fill it to 65 entries; the next new size empties it first.
    for (int width = 11; width < 11 + 64; ++width)
        load_image(nullptr, FIELD_IMAGE, Value(path), width, 20);
    EXPECT_EQ(cache.size(), 65);
    load_image(nullptr, FIELD_IMAGE, Value(path), 200, 20);
    EXPECT_EQ(cache.size(), 1);
    cache.clear();
}

TEST(RenderImage, ReplacedFileKeepsItsCachedLook)
{
    QTemporaryDir dir;
    picture_cache().clear();
    const QString path = save_png(dir, "logo.png", solid(8, 8, Qt::black));
    const QImage before = load_image(nullptr, FIELD_IMAGE, Value(path), 16, 16);
    ASSERT_EQ(test::count_dots(before, 0), 256);
    save_png(dir, "logo.png", solid(8, 8, Qt::white));
    EXPECT_EQ(test::count_dots(load_image(nullptr, FIELD_IMAGE, Value(path), 16, 16), 0), 256);
    // A size not cached yet reads the new file.
    EXPECT_EQ(test::count_dots(load_image(nullptr, FIELD_IMAGE, Value(path), 17, 17), 0), 0);
    picture_cache().clear();
}

TEST(RenderImage, TurnsWithItsElement)
{
    QTemporaryDir dir;
    const QString path = save_png(dir, "bar.png", solid(40, 10, Qt::black));
    Record record;
    record.set("pic", path);
    auto tpl = test::label(50, 30, 254,
        { Element { .type = "image",
            .x = 10,
            .y = 5,
            .w = 4,
            .h = 16,
            .rotation = 90,
            .source = "field",
            .field = "pic" } });
    Context ctx = collecting(record);
    const QImage raster = render_template(*tpl, nullptr, ctx, true);
    EXPECT_TRUE(messages(ctx).isEmpty());
    // The turned box is 160 x 40 dots; the 4:1 picture fills it and stands upright on the label.
    EXPECT_EQ(test::ink_box(raster), QRect(100, 50, 40, 160));
    picture_cache().clear();
}

} // namespace
} // namespace orvanta
