// Barcode elements: the whole-dot layout, guard bars and digits, size warnings, the placeholder on
// screen only, and printed labels read back by an independent decoder (ZXing-C++).
#include "core/render/render_barcode.h"

#include "core/designer/element_layout.h"
#include "core/model/library.h"

#include "tests/core/barcode/barcode_raster.h"
#include "tests/core/render/render_fixture.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::collecting;
using test::label;
using test::messages;

// Warnings are compared as whole strings, so this text and the ones below must match the
// renderer's wording character for character.
const QString TOO_NARROW = QStringLiteral("אין מספיק רוחב לברקוד - הגדל את רוחב האלמנט");
const QString LOW_BARS = QStringLiteral("גובה הברקוד נמוך מ-4 מ\"מ - עלול להיות קשה לסריקה");

// The size is passed as the text the warning shows, rounded to two decimals: one dot at 203 dpi is
// 25.4 / 203 = 0.125 mm and reads 0.13, two dots at 300 dpi are 0.169 mm and read 0.17.
QString narrow_modules(const char* mm)
{
    return QStringLiteral("הברקוד צר מדי (") + QLatin1String(mm)
        + QStringLiteral(" מ\"מ למודול) - הגדל את רוחב הברקוד");
}

struct Drawn {
    QImage raster;
    QStringList warnings;
};

// Draws one barcode on a blank raster and returns the picture with the warnings it raised. Without
// a size the raster reaches 20 dots past the box to the right and below, so a box with negative
// width or no height needs an explicit size. The painter is ended before the image is handed on.
Drawn draw(const Element& el, const QRectF& box, int dpi, const Value& value, bool printing, QSize size = {})
{
    // A default QSize is -1 by -1, which isEmpty() reports as empty, so leaving the argument out
    // selects the size computed here.
    if (size.isEmpty()) size = QSize(int(box.right()) + 20, int(box.bottom()) + 20);
    QImage raster = test::blank(size.width(), size.height());
    QPainter p(&raster);
    Context ctx = collecting();
    ctx.printing = printing;
    draw_barcode(p, el, box, dots_per_mm(dpi), value, &ctx);
    p.end();
    return { raster, messages(ctx) };
}

TEST(RenderBarcode, LayoutOfAnEan13)
{
    const Encoded enc = encode(Value("4006381333931"));
    // The total counts the quiet zones too: 11 light modules on the left, 95 for the symbol and 7
    // on the right. The widths in the table are built around this number.
    ASSERT_EQ(enc.total(), 113);
    struct Case {
        int width, height, dpi;
        int module;
        double dh;
        int bar_h, guard_extra, font_pixels, x0;
        QStringList warnings;
    };
    // The module is the box width divided by 113, rounded down: 112 gives 0, 226 gives 2. The
    // first bar sits 11 modules in, after half of the free dots. In case 5, 904 / 113 = 8 is
    // capped at 4, the symbol takes 452 dots, 226 remain on each side, and x0 = 226 + 44 = 270.
    // The band heights fit the smaller of 28 % of the box and 2.6 mm: 11.2 of 40 dots in case 4,
    // 20.78 dots in case 1.
    const Case cases[] = {
        /* 0 */ { 112, 100, 203, 0, 20.78, 79, 10, 19, 0, { TOO_NARROW } },
        /* 1 */ { 113, 100, 203, 1, 20.78, 79, 10, 19, 11, { narrow_modules("0.13") } },
        /* 2: 2 / 7.992 = 0.2502 mm is not below 0.25 */ { 226, 100, 203, 2, 20.78, 79, 10, 19, 22, {} },
        /* 3 */ { 226, 100, 300, 2, 28, 72, 14, 25, 22, { narrow_modules("0.17") } },
        /* 4: the spare dot stays on the right */ { 227, 40, 203, 2, 11.2, 28, 5, 10, 22, { LOW_BARS } },
        /* 5: modules capped at 4 dots, 226 dots free each side */
        { 904, 100, 203, 4, 20.78, 79, 10, 19, 270, {} },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QRectF box(0, 0, c.width, c.height);
        const BarcodeLayout at = barcode_layout(enc, box, dots_per_mm(c.dpi), true);
        EXPECT_EQ(at.module, c.module) << i;
        EXPECT_NEAR(at.dh, c.dh, 0.005) << i;
        // With less than one whole dot a module nothing can be drawn, so apart from the module and
        // the band height only the warning is compared.
        if (c.module < 1) {
            EXPECT_EQ(draw(Element { .type = "barcode" }, box, c.dpi, Value("4006381333931"), false).warnings,
                c.warnings)
                << i;
            continue;
        }
        EXPECT_EQ(at.bar_h, c.bar_h) << i;
        EXPECT_EQ(at.guard_extra, c.guard_extra) << i;
        EXPECT_EQ(at.font_pixels, c.font_pixels) << i;
        EXPECT_EQ(at.x0, c.x0) << i;
        EXPECT_EQ(at.y0, 0) << i;
        // The box starts at row 0, so the digits' top equals the bar height: the band begins right
        // below the ordinary bars, and the guards reach into it.
        EXPECT_EQ(at.ty, c.bar_h) << i;
        EXPECT_EQ(draw(Element { .type = "barcode" }, box, c.dpi, Value("4006381333931"), true).warnings,
            c.warnings)
            << i;
    }
}

TEST(RenderBarcode, BoxEdgesRoundHalvesToEven)
{
    const Encoded enc = encode(Value("4006381333931"));
    struct Case {
        double left, top;
        int x0, y0;
    };
    // The halves tell the rounding rules apart: 10.5 goes down to 10 while 11.5 goes up to 12, and
    // rounding away from zero would turn -50.5 into -51. The 22 added to each x0 is the left quiet
    // zone, 11 modules of 2 dots.
    const Case cases[] = {
        /* 0 */ { 10.5, 10.5, 10 + 22, 10 },
        /* 1 */ { 11.5, 11.5, 12 + 22, 12 },
        /* 2: a box about the painter's origin */ { -150.3, -50.5, -150 + 22, -50 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const BarcodeLayout at
            = barcode_layout(enc, QRectF(cases[i].left, cases[i].top, 226, 100), 203 / 25.4, true);
        EXPECT_EQ(at.x0, cases[i].x0) << i;
        EXPECT_EQ(at.y0, cases[i].y0) << i;
    }
}

TEST(RenderBarcode, BarsGuardsAndDigitBand)
{
    // 226 x 100 dots at 203 dpi: modules of 2 dots from x0 = 22, bars 79 dots, guards 10 more.
    const Drawn drawn
        = draw(Element { .type = "barcode" }, QRectF(0, 0, 226, 100), 203, Value("4006381333931"), true);
    EXPECT_EQ(test::count_grey(drawn.raster.copy(0, 0, 240, 79)), 0); // bars are never antialiased
    struct Case {
        int x, y;
        uchar expected;
    };
    // Module n covers the columns 22 + 2n and 23 + 2n. Ordinary bars fill rows 0 to 78 and guards
    // rows 0 to 88, so the pairs at 78 and 79 and at 88 and 89 catch a bar that is one dot too
    // long or too short.
    const Case cases[] = {
        /* 0: start guard, module 0 */ { 22, 0, 0 },
        /* 1 */ { 23, 88, 0 },
        /* 2: the guard ends 10 dots into the band */ { 22, 89, 255 },
        /* 3: module 1 is light */ { 24, 40, 255 },
        /* 4: module 6 is an ordinary bar (digit 2 "0" in set A: 0001101) */ { 34, 78, 0 },
        /* 5 */ { 34, 79, 255 },
        /* 6: left quiet zone */ { 21, 40, 255 },
        /* 7: last module (94) of the end guard, right of it the quiet zone */ { 22 + 94 * 2 + 1, 88, 0 },
        /* 8 */ { 22 + 95 * 2, 40, 255 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(test::dot(drawn.raster, cases[i].x, cases[i].y), cases[i].expected) << i;
    // Digits sit in the band: the first digit in the left quiet zone.
    EXPECT_FALSE(test::all_white(drawn.raster.copy(4, 79, 14, 21)));
    const QRect ink = test::ink_box(drawn.raster);
    // The box ends at row 99, so the digits may reach at most one row below it.
    EXPECT_LE(ink.bottom(), 100);
}

TEST(RenderBarcode, WithoutDigitsOrBandHeight)
{
    struct Case {
        bool show_digits;
        int height;
        QStringList warnings;
        int guard_bottom; // last black row of a guard column, -1 for none
        int bar_bottom;
    };
    // Without digits no band is set aside, so guards and bars both end at row 99, the last of 100.
    // At height 0 nothing is inked, yet the low-bar warning is still raised.
    const Case cases[] = {
        /* 0: the bars take the whole box, guards no longer */ { false, 100, {}, 99, 99 },
        /* 1: no height: no band and no text, low bars */ { true, 0, { LOW_BARS }, -1, -1 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The raster size is fixed because the columns read below are 120 rows deep, and the
        // default size would give only 20 rows at height 0.
        const Drawn drawn = draw(Element { .type = "barcode", .show_digits = c.show_digits },
            QRectF(0, 0, 226, c.height), 203, Value("4006381333931"), true, QSize(260, 120));
        EXPECT_EQ(drawn.warnings, c.warnings) << i;
        // Columns 22 and 23 are module 0 of the start guard; 34 and 35 in the next line are module
        // 6, an ordinary bar.
        const QRect guard = test::ink_box(drawn.raster.copy(22, 0, 2, 120));
        const QRect bar = test::ink_box(drawn.raster.copy(34, 0, 2, 120));
        EXPECT_EQ(guard.isNull() ? -1 : guard.bottom(), c.guard_bottom) << i;
        EXPECT_EQ(bar.isNull() ? -1 : bar.bottom(), c.bar_bottom) << i;
        // No digits anywhere below the bars.
        EXPECT_TRUE(test::all_white(drawn.raster.copy(0, std::max(c.height, 0), 260, 120 - c.height))) << i;
    }
}

TEST(RenderBarcode, UnreadableValuesAndNarrowBoxes)
{
    // Takes the expected text from the encoder itself, so rewording an error message does not
    // break this test. If encode accepts the value the result is empty.
    const auto encode_error = [](const Value& value, const QString& symbology) {
        try {
            encode(value, symbology);
        } catch (const BarcodeError& error) {
            return error.message();
        }
        return QString();
    };
    struct Case {
        Value value;
        QString symbology;
        double width;
        QString warning;
    };
    const Case cases[] = {
        /* 0 */ {
            Value("שלום"), "auto", 300, QStringLiteral("ברקוד: ") + encode_error(Value("שלום"), "auto") },
        /* 1 */
        { Value("12345"), "ean13", 300, QStringLiteral("ברקוד: ") + encode_error(Value("12345"), "ean13") },
        /* 2 */ { Value("1x"), "EAN13", 300, QStringLiteral("ברקוד: ") + encode_error(Value("1x"), "EAN13") },
        /* 3 */ { Value("4006381333931"), "auto", 60, TOO_NARROW },
        /* 4: negative width */ { Value("4006381333931"), "auto", -60, TOO_NARROW },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A warning that ends right after the prefix means that encode raised no error, and the
        // case would then prove nothing.
        ASSERT_FALSE(c.warning.endsWith(": ")) << i;
        const Element el { .type = "barcode", .symbology = c.symbology };
        // Starting at 80 leaves room for the negative width, which reaches back to 20, and a width
        // of 300 ends at 380 inside the 400-dot raster.
        const QRectF box(80, 10, c.width, 100);
        const Drawn on_screen = draw(el, box, 203, c.value, false, QSize(400, 130));
        const Drawn printed = draw(el, box, 203, c.value, true, QSize(400, 130));
        EXPECT_EQ(on_screen.warnings, QStringList { c.warning }) << i;
        EXPECT_EQ(printed.warnings, QStringList { c.warning }) << i;
        EXPECT_FALSE(test::all_white(on_screen.raster)) << i;
        // Both runs give the same warning, but the placeholder belongs to the screen: a label
        // printed with an unreadable value stays blank there.
        EXPECT_TRUE(test::all_white(printed.raster)) << i;
    }
}

// A code whose last digit is not its check digit still prints, bar for bar as given, with a warning
// naming the digit it needs; on screen and in print alike.
TEST(RenderBarcode, WrongCheckDigitPrintsWithAWarning)
{
    const auto wrong = [](const char* needed) {
        return QStringList { QStringLiteral("ספרת הביקורת של הברקוד שגויה (צריכה להיות ") + needed
            + QStringLiteral(") - סורקים לא יקראו אותו") };
    };
    struct Case {
        Value value;
        QString symbology;
        QStringList warnings;
    };
    // The needed digit brings the weighted sum up to a multiple of ten. For 729000000001 with
    // weights 1 and 3 the sum is 7 + 6 + 9 + 3 = 25, so 5 is needed. Case 5 holds the same digits
    // as case 0 but as Code 128, where the EAN rule does not apply.
    const Case cases[] = {
        /* 0 */ { Value("7290000000017"), "auto", wrong("5") },
        /* 1 */ { Value("7290000000015"), "auto", {} },
        /* 2 */ { Value("2900123020735"), "ean13", wrong("3") },
        /* 3 */ { Value("96385070"), "ean8", wrong("4") },
        /* 4 */ { Value("96385074"), "auto", {} },
        /* 5 */ { Value("7290000000017"), "code128", {} },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Element el { .type = "barcode", .symbology = c.symbology };
        // Wide and high enough to raise no size warning that would mix with the one under test:
        // 360 / 113 gives 3 dots a module, about 0.38 mm.
        const QRectF box(10, 10, 360, 100);
        for (const bool printing : { false, true }) {
            const Drawn drawn = draw(el, box, 203, c.value, printing, QSize(400, 130));
            EXPECT_EQ(drawn.warnings, c.warnings) << i << (printing ? " printed" : " on screen");
            EXPECT_FALSE(test::all_white(drawn.raster)) << i;
        }
    }
}

TEST(RenderBarcode, PlaceholderStripes)
{
    struct Case {
        int width;
        int step;
    };
    // The stripe unit is the width divided by 40, rounded down, but at least 2 dots: 119 gives 2,
    // 120 gives 3, and 10 would give 0 and is raised to 2.
    const Case cases[] = { /* 0 */ { 119, 2 }, /* 1 */ { 120, 3 }, /* 2 */ { 400, 10 }, /* 3 */ { 10, 2 } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        QImage raster = test::blank(c.width + 40, 100);
        QPainter p(&raster);
        draw_invalid(p, QRectF(0, 0, c.width, 100), 5.0); // 127 dpi: a frame of one dot
        p.end();
        // A row in the striped upper 80 %, inside the frame: stripes at 0, 3, 4 and 7 steps of 9.
        for (int x = 2; x < c.width - 2; ++x) {
            // The pattern repeats every nine units from the left edge of the box. With a unit of 3
            // dots, columns 0 to 2 are dark, 3 to 8 light and 9 to 14 dark, as slots 3 and 4 join
            // into one broad stripe.
            const int slot = (x / c.step) % 9;
            const bool stripe = slot == 0 || slot == 3 || slot == 4 || slot == 7;
            EXPECT_EQ(test::dot(raster, x, 40) != 255, stripe) << i << " x " << x;
        }
        // Below the stripes only the frame.
        EXPECT_EQ(test::dot(raster, c.width / 2, 90), 255) << i;
        EXPECT_NE(test::dot(raster, c.width / 2, 0), 255) << i;
    }
}

TEST(RenderBarcode, FarOffBoxesEndTheirLoops)
{
    QImage raster = test::blank(50, 50);
    QPainter p(&raster);
    // Neighbouring doubles near 1e17 are 16 apart, so adding a stripe unit of 2 changes nothing,
    // and a loop that advances by adding would never end. The next two calls try a width far
    // beyond the range of int and one that is not a number.
    draw_invalid(p, QRectF(1e17, 0, 100, 10), 8.0);
    draw_invalid(p, QRectF(0, 0, 1e300, 10), 8.0);
    draw_invalid(p, QRectF(0, 0, std::numeric_limits<double>::quiet_NaN(), 10), 8.0);
    Context ctx = collecting();
    draw_barcode(
        p, Element { .type = "barcode" }, QRectF(1e15, 1e15, 1000, 100), 8.0, Value("4006381333931"), &ctx);
    p.end();
    // The test passes by getting here; what was painted is not examined.
    SUCCEED();
}

// The one symbol ZXing finds in an area of the raster, as "format:text". ZXing 1.4 trips an
// assertion when it merges several linear symbols of one image, so each is read on its own.
QString decoded(const QImage& raster, const QRect& area)
{
    // ZXing reads one brightness byte a pixel, hence the conversion. The view made below only
    // points into this image, so the image must live until the read is done.
    const QImage gray = raster.copy(area).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(
        ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // QImage pads rows to a multiple of four bytes, so the stride is passed apart from the width:
    // a row 241 dots wide takes 244 bytes, and without the stride each row would be read shifted.
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) return {};
    return QString::fromLatin1(test::format_name(result.format())) + ":"
        + QString::fromStdString(result.text());
}

// The element's box in dots with 2 mm around it.
QRect area_of(const Element& el, int dpi)
{
    const double k = dots_per_mm(dpi);
    // toAlignedRect rounds outward to whole dots, so no edge of the margin is lost. The result may
    // reach past the label, and a caller with a box near the edge has to clip it.
    return element_rect(el, k).adjusted(-2 * k, -2 * k, 2 * k, 2 * k).toAlignedRect();
}

TEST(RenderBarcodeJudge, PricedShelfLabelScans)
{
    for (int dpi : { 203, 300 }) {
        for (int rotation : { 0, 180 }) {
            // The template is built anew for each pair of settings, so a resolution or rotation
            // set here does not carry over into the next round.
            const auto [tpl, samples] = build("price");
            tpl->dpi = dpi;
            tpl->elements.back()->rotation = rotation;
            Record record;
            for (const auto& [name, sample] : samples)
                record.set(name, sample);
            const QString code = record.get("ברקוד").text();
            // Stops at a sample whose own check digit is wrong, which would otherwise look like a
            // rendering fault when the scan fails.
            ASSERT_EQ(check_digit(code.left(12)), code.right(1));
            Context ctx = collecting(record);
            const QImage raster = render_template(*tpl, nullptr, ctx, true);
            EXPECT_EQ(decoded(raster, raster.rect()), "EAN13:" + code) << dpi << " " << rotation;
            // No warning is accepted on this label; each one is reported with its text.
            for (const RenderWarning& w : *ctx.warnings) {
                ADD_FAILURE() << dpi << " " << w.message.toStdString();
            }
        }
    }
}

// What zbar reads in a raster, one "TYPE:text" line a symbol.
QStringList zbar_read(const QImage& raster)
{
    // The directory and the picture in it are deleted when this goes out of scope, so it has to
    // outlive the zbarimg process.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label.png"));
    if (!raster.save(path)) return { QStringLiteral("<not saved>") };
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), { QStringLiteral("--quiet"), path });
    // The wait is in milliseconds and also returns false when the program could not be started.
    // The bracketed text can never equal an expected symbol, so it shows up in the failed
    // comparison.
    if (!zbar.waitForFinished(30000)) return { QStringLiteral("<zbarimg did not run>") };
    // The output ends in a newline, and skipping empty parts keeps that from adding an empty entry
    // to the list.
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A new shop's first labels: every built-in format printed with its sample values, and a new
// barcode element as it is placed, must scan, read by ZXing and by zbar alike.
TEST(RenderBarcodeJudge, BuiltInSamplesAndANewBarcodeScan)
{
    for (int dpi : { 203, 300 }) {
        for (const FormatRow& format : FORMATS) {
            const auto [tpl, samples] = build(format.key);
            tpl->dpi = dpi;
            Record record;
            for (const auto& [name, sample] : samples)
                record.set(name, sample);
            for (const ElementPtr& el : tpl->elements) {
                if (el->type != QLatin1String("barcode")) continue;
                const QString code = record.get(el->field).text();
                const std::string where = format.key.toStdString() + " at " + std::to_string(dpi);
                Context ctx = collecting(record);
                const QImage raster = render_template(*tpl, nullptr, ctx, true);
                // QImage::copy fills whatever lies outside the image with zero pixels, so the area
                // is first cut to the label's own rectangle.
                const QImage symbol = raster.copy(area_of(*el, dpi) & raster.rect());
                EXPECT_EQ(decoded(symbol, symbol.rect()), "EAN13:" + code) << where;
                EXPECT_EQ(zbar_read(symbol), QStringList { "EAN-13:" + code }) << where;
                // Samples may raise other warnings, such as one about size; only the wording about
                // the check digit is ruled out here. The new barcode further down must raise none
                // at all.
                for (const QString& message : messages(ctx))
                    EXPECT_FALSE(message.contains(QStringLiteral("ספרת הביקורת"))) << where;
            }
        }
        auto tpl = label(50, 30, dpi);
        tpl->elements.push_back(new_element(*tpl, QStringLiteral("barcode")));
        Context ctx = collecting();
        const QImage raster = render_template(*tpl, nullptr, ctx, true);
        const QImage symbol = raster.copy(area_of(*tpl->elements[0], dpi) & raster.rect());
        // The new element carries its code in its own text, so no record is needed and the
        // expected value is taken from there.
        const QString code = tpl->elements[0]->text;
        EXPECT_EQ(decoded(symbol, symbol.rect()), "EAN13:" + code) << dpi;
        EXPECT_EQ(zbar_read(symbol), QStringList { "EAN-13:" + code }) << dpi;
        EXPECT_TRUE(messages(ctx).isEmpty()) << dpi << " " << messages(ctx).join(" | ").toStdString();
    }
}

TEST(RenderBarcodeJudge, Code128AndEan8ScanAtEveryQuarterTurn)
{
    for (int dpi : { 203, 300 }) {
        for (int rotation : { 0, 90, 180, 270 }) {
            const bool upright = rotation % 180 == 0;
            // The stored box is the turned symbol's footprint on the label.
            const auto box = [&](double x, double y, double w, double h) {
                return upright ? QRectF(x, y, w, h) : QRectF(x, y, h, w);
            };
            const QRectF code128_box = box(4, 4, 60, 16);
            // The second symbol moves to the other side when turned, so the two never overlap:
            // upright they take y 4 to 20 and 30 to 46, turned they take x 4 to 20 and 30 to 46.
            // The gap also keeps the 2 mm margins of area_of apart.
            const QRectF ean8_box = box(upright ? 4 : 30, upright ? 30 : 4, 40, 16);
            auto tpl = label(75, 75, dpi,
                { Element { .type = "barcode",
                      .x = code128_box.x(),
                      .y = code128_box.y(),
                      .w = code128_box.width(),
                      .h = code128_box.height(),
                      .rotation = rotation,
                      .text = "ORV-12345" },
                    Element { .type = "barcode",
                        .x = ean8_box.x(),
                        .y = ean8_box.y(),
                        .w = ean8_box.width(),
                        .h = ean8_box.height(),
                        .rotation = rotation,
                        .text = "9638507" } });
            Context ctx = collecting();
            const QImage raster = render_template(*tpl, nullptr, ctx, true);
            EXPECT_TRUE(messages(ctx).isEmpty()) << dpi << " " << rotation;
            EXPECT_EQ(decoded(raster, area_of(*tpl->elements[0], dpi)), "Code128:ORV-12345")
                << dpi << " " << rotation;
            // Only seven digits were given, so the eighth is worked out on the way: 9638507 with
            // weights 3 and 1 sums to 86, and 4 completes it to 90.
            EXPECT_EQ(decoded(raster, area_of(*tpl->elements[1], dpi)), "EAN8:96385074")
                << dpi << " " << rotation;
        }
    }
}

} // namespace
} // namespace orvanta
