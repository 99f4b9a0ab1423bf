// Text elements: fonts, the shrink sequence, fitting, greedy wrapping, cutting, direction,
// alignment, the inverted box and the warning for text that does not fit.
#include "core/render/render_text.h"

#include "tests/core/render/render_fixture.h"

#include <QFontInfo>
#include <QPainter>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::collecting;
using test::label;
using test::messages;

const double K203 = 203 / 25.4;

// The pixel sizes a 12 pt text with a 5 pt minimum runs through at 203 dpi, largest first.
const int PIXELS_12PT_203[]
    = { 34, 32, 31, 30, 29, 28, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 14 };

QFontMetricsF metrics_at(int pixels)
{
    QFont font(DEFAULT_FONT);
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font);
}

QStringList no_wrap_lines(const QString& text)
{
    return text.split('\n');
}

TEST(RenderText, FontFollowsTheElement)
{
    struct Case {
        QString family;
        bool bold;
        double px;
        int pixels;
        QString resolved;
    };
    const Case cases[] = {
        /* 0 */ { "", false, 26.5, 26, "Liberation Sans" }, // the default family, ties to even
        /* 1 */ { "Arial", true, 27.5, 28, "Liberation Sans" },
        /* 2 */ { "", false, 0.3, 1, "Liberation Sans" }, // never below one pixel
        /* 3 */ { "", false, -8, 1, "Liberation Sans" },
        /* 4 */ { "DejaVu Sans", false, 12.49, 12, "DejaVu Sans" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QFont font = text_font(Element { .type = "text", .font = c.family, .bold = c.bold }, c.px);
        EXPECT_EQ(font.pixelSize(), c.pixels) << i;
        EXPECT_EQ(font.bold(), c.bold) << i;
        EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting) << i;
        EXPECT_EQ(QFontInfo(font).family(), c.resolved) << i;
    }
}

TEST(RenderText, ShrinkSequenceOf12PointsDownTo5)
{
    const double max_px = 12 * PT_TO_MM * K203;
    const double min_px = 5 * PT_TO_MM * K203;
    const double expected_px[] = { 33.833, 32.480, 31.181, 29.934, 28.736, 27.587, 26.483, 25.424, 24.407,
        23.407, 22.407, 21.407, 20.407, 19.407, 18.407, 17.407, 16.407, 15.407, 14.407, 14.097 };
    std::vector<double> sizes { max_px };
    while (sizes.back() > min_px)
        sizes.push_back(shrink_step(sizes.back(), min_px));
    ASSERT_EQ(sizes.size(), std::size(expected_px));
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_NEAR(sizes[i], expected_px[i], 0.0005) << i;
        EXPECT_EQ(text_font(Element { .type = "text" }, sizes[i]).pixelSize(), PIXELS_12PT_203[i]) << i;
    }
    EXPECT_EQ(sizes.back(), min_px);
}

TEST(RenderText, FitSizesOf12PointsWithA5PointMinimum)
{
    // The expected size is the first of the sequence at which Qt's own measure of every line
    // fits the box with half a dot to spare.
    const auto first_fitting = [](const QStringList& lines, double w, double h) {
        for (int pixels : PIXELS_12PT_203) {
            const QFontMetricsF fm = metrics_at(pixels);
            bool fits = lines.size() * fm.height() <= h + 0.5;
            for (const QString& line : lines)
                fits = fits && fm.horizontalAdvance(line) <= w + 0.5;
            if (fits) return pixels;
        }
        return 0;
    };
    const QString word = "Hummus 400g";
    struct Case {
        QString text;
        double w, h;
    };
    const Case cases[] = {
        /* 0: fits at the full size */ { word, metrics_at(34).horizontalAdvance(word) + 0.4, 100 },
        /* 1 */ { word, metrics_at(28).horizontalAdvance(word), 100 },
        /* 2 */ { word, metrics_at(20).horizontalAdvance(word) + 0.5, 100 },
        /* 3 */ { word, metrics_at(14).horizontalAdvance(word), 100 },
        /* 4: limited by height: three lines */ { "A\nB\nC", 300, 3 * metrics_at(22).height() },
        /* 5: never fits */ { word, 40, 100 },
        /* 6: never fits: too many lines */ { "1\n2\n3\n4\n5\n6\n7\n8\n9", 300, 100 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TextFit fit = fit_text(Element { .type = "text" }, c.text, c.w, c.h, K203);
        const int expected = first_fitting(no_wrap_lines(c.text), c.w, c.h);
        EXPECT_EQ(fit.fits, expected != 0) << i;
        EXPECT_EQ(fit.font.pixelSize(), expected ? expected : 14) << i;
        if (!expected) {
            EXPECT_DOUBLE_EQ(fit.px, 5 * PT_TO_MM * K203) << i;
        }
    }
}

TEST(RenderText, FitModes)
{
    const QString text = "one two three four five six seven";
    const double narrow = metrics_at(34).horizontalAdvance("three four") + 1;
    struct Case {
        QString fit;
        double size, min_size;
        bool fits;
        int pixels;
        qsizetype lines;
    };
    const Case cases[] = {
        /* 0: wrap fits at full size on four lines */ { "wrap", 12, 5, true, 34, 4 },
        /* 1: clip measures once and never shrinks */ { "clip", 12, 5, false, 34, 1 },
        /* 2: unknown words shrink like "shrink" */ { "squeeze", 12, 5, false, 14, 1 },
        /* 3: a minimum above the size: one measurement at the size */ { "shrink", 12, 20, false, 34, 1 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TextFit fit
            = fit_text(Element { .type = "text", .size = c.size, .fit = c.fit, .min_size = c.min_size }, text,
                narrow, 200, K203);
        EXPECT_EQ(fit.fits, c.fits) << i;
        EXPECT_EQ(fit.font.pixelSize(), c.pixels) << i;
        EXPECT_EQ(fit.lines.size(), c.lines) << i;
    }
}

TEST(RenderText, LinesOfTheFitLoop)
{
    const QFontMetricsF fm = metrics_at(34);
    struct Case {
        QString fit, text;
        double w;
        QStringList lines;
        int pixels;
    };
    const Case cases[] = {
        /* 0: an empty middle line still counts as a line */ { "shrink", "A\n\nB", 300, { "A", "", "B" }, 34 },
        /* 1: one word wider than the box shrinks, never splits */
        { "wrap", "Supercalifragilistic", fm.horizontalAdvance("Supercalifragilistic") / 2, { "Supercalifragilistic" },
            17 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TextFit fit = fit_text(Element { .type = "text", .fit = c.fit }, c.text, c.w, 200, K203);
        EXPECT_EQ(fit.lines, c.lines) << i;
        EXPECT_TRUE(fit.fits) << i;
        EXPECT_NEAR(fit.font.pixelSize(), c.pixels, 1) << i;
    }
}

TEST(RenderText, GreedyWrap)
{
    const QFontMetricsF fm = metrics_at(20);
    const double aaaa = fm.horizontalAdvance("aaaa");
    const double ab = fm.horizontalAdvance("aaaa b");
    struct Case {
        QString text;
        double width;
        QStringList expected;
    };
    const Case cases[] = {
        /* 0 */ { "aaaa b c", 1000, { "aaaa b c" } },
        /* 1 */ { "aaaa b c", ab, { "aaaa b", "c" } },
        /* 2 */ { "aaaa b c", aaaa, { "aaaa", "b c" } },
        /* 3: leading spaces dropped, runs of spaces become one */ { "  aaaa   b", 1000, { "aaaa b" } },
        /* 4: empty paragraphs give empty lines */ { "a\n\nb", 1000, { "a", "", "b" } },
        /* 5: a word wider than the box stands alone, unsplit */
        { "b aaaaaaaa c", aaaa, { "b", "aaaaaaaa", "c" } },
        /* 6 */ { "", 1000, { "" } },
        /* 7: a tab belongs to its word */ { "a\tb c", fm.horizontalAdvance("a\tb"), { "a\tb", "c" } },
        /* 8: trailing spaces do not make a line */ { "aaaa ", aaaa, { "aaaa" } },
        /* 9: the word after a break keeps its spaces: an empty word starts the new line */
        { "aaaaaaaa  b", aaaa, { "aaaaaaaa", "b" } },
        /* 10: breaks against the width exactly, without the half dot of the fit test */
        { "aaaa b", ab - 0.01, { "aaaa", "b" } },
        /* 11: zero width: one word a line */ { "a b", 0, { "a", "b" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(wrap_lines(cases[i].text, fm, cases[i].width), cases[i].expected) << i;
}

struct Drawn {
    QImage raster;
    QStringList warnings;
};

Drawn draw(Element el, const QString& text, int width = 240, int height = 80)
{
    QImage raster = test::blank(width, height);
    QPainter p(&raster);
    p.setRenderHint(QPainter::TextAntialiasing);
    Context ctx = collecting();
    draw_text(p, el, QRectF(0, 0, width, height), K203, text, &ctx);
    p.end();
    return { raster, messages(ctx) };
}

TEST(RenderText, WarningsAndEmptyTexts)
{
    const QString too_long = QStringLiteral("הטקסט \"%1\" לא נכנס גם בגודל המינימום");
    const QString thirty = QStringLiteral("אבגדהוזחטיכלמנסעפצקרשת12345678"); // 30 characters
    struct Case {
        Element el;
        QString text;
        QStringList warnings;
        bool ink;
    };
    const Case cases[] = {
        /* 0 */ { Element { .type = "text" }, "", {}, false },
        /* 1: the black box stays */ { Element { .type = "text", .invert = true }, "", {}, true },
        /* 2 */ { Element { .type = "text" }, thirty, { too_long.arg(thirty.left(24)) }, true },
        /* 3: code points, not UTF-16 units, are counted */
        { Element { .type = "text" }, QString(30, QChar('x')).replace(0, 1, QStringLiteral("😀")),
            { too_long.arg(QStringLiteral("😀") + QString(23, QChar('x'))) }, true },
        /* 4: clip never warns */ { Element { .type = "text", .fit = "clip" }, thirty, {}, true },
        /* 5: line feeds are quoted as they are */
        { Element { .type = "text" }, "1\n2\n3\n4\n5\n6\n7", { too_long.arg("1\n2\n3\n4\n5\n6\n7") }, true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Drawn drawn = draw(cases[i].el, cases[i].text, 100, 80);
        EXPECT_EQ(drawn.warnings, cases[i].warnings) << i;
        EXPECT_EQ(!test::all_white(drawn.raster), cases[i].ink) << i;
    }
}

TEST(RenderText, ZeroSizedBoxesShrinkToTheMinimumAndWarn)
{
    struct Case {
        int width, height;
    };
    const Case cases[] = { /* 0 */ { 0, 80 }, /* 1 */ { 240, 0 }, /* 2 */ { -10, -10 } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        QImage raster = test::blank(100, 100);
        QPainter p(&raster);
        Context ctx = collecting();
        draw_text(
            p, Element { .type = "text" }, QRectF(50, 10, cases[i].width, cases[i].height), K203, "W", &ctx);
        p.end();
        EXPECT_EQ(messages(ctx).size(), 1) << i;
        if (i == 0) {
            // Whatever shows is clipped to the box grown by one dot each side: a band two dots wide.
            const QRect ink = test::ink_box(raster);
            if (!ink.isNull()) {
                EXPECT_GE(ink.left(), 49) << i;
                EXPECT_LE(ink.right(), 50) << i;
            }
        }
    }
}

TEST(RenderText, ClipCutsLinesAndShowsTheMiddleOne)
{
    // Three lines in a box one line high: the block is centred, so only the middle one shows.
    const QFontMetricsF fm = metrics_at(34);
    const int box_height = int(fm.height());
    const Drawn three = draw(Element { .type = "text", .fit = "clip" }, "A\nB\nC", 240, box_height);
    const Drawn middle = draw(Element { .type = "text", .fit = "clip" }, "B", 240, box_height);
    EXPECT_TRUE(three.warnings.isEmpty());
    EXPECT_EQ(three.raster, middle.raster);
    // A long line is cut with an ellipsis to the box width.
    const Drawn cut = draw(Element { .type = "text", .align = "left", .fit = "clip" },
        "a line that is much wider than the box", 120, box_height);
    EXPECT_LE(test::ink_box(cut.raster).right(), 120);
    EXPECT_TRUE(cut.warnings.isEmpty());
}

TEST(RenderText, AlignmentAndDirection)
{
    struct Case {
        QString align, text;
        bool near_left, near_right;
    };
    const Case cases[] = {
        /* 0 */ { "left", "abc", true, false },
        /* 1 */ { "right", "abc", false, true },
        /* 2: unknown values act as "right" */ { "middle", "abc", false, true },
        /* 3: Hebrew runs right to left but "left" is still the left edge */ { "left", "שלום", true, false },
        /* 4 */ { "right", "שלום", false, true },
        /* 5 */ { "center", "שלום", false, false },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Drawn drawn = draw(Element { .type = "text", .align = cases[i].align }, cases[i].text, 400, 80);
        const QRect ink = test::ink_box(drawn.raster);
        EXPECT_EQ(ink.left() < 10, cases[i].near_left) << i;
        EXPECT_EQ(ink.right() > 390, cases[i].near_right) << i;
        if (cases[i].align == "center") {
            EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 200, 4) << i;
        }
    }
}

TEST(RenderText, MixedTextWithHebrewRunsRightToLeft)
{
    // Laid out right to left, "abc שלום" shows the Hebrew word first from the left edge.
    const Drawn mixed = draw(Element { .type = "text", .align = "left" }, "abc שלום", 400, 80);
    const Drawn hebrew = draw(Element { .type = "text", .align = "left" }, "שלום", 400, 80);
    const int hebrew_width = test::ink_box(hebrew.raster).right() + 1;
    EXPECT_EQ(mixed.raster.copy(0, 0, hebrew_width, 80), hebrew.raster.copy(0, 0, hebrew_width, 80));
    EXPECT_GT(test::ink_box(mixed.raster).right(), hebrew_width + 20);
}

TEST(RenderText, InvertedTextIsWhiteOnABlackBox)
{
    struct Case {
        int box_width;
        double radius;
        double pad;
    };
    // The text box is narrowed by the smaller of 1 mm and 8 % of the box width on each side.
    const Case cases[] = {
        /* 0 */ { 160, 0, K203 }, // 20 mm at 203 dpi
        /* 1 */ { 80, 0, 80 * 0.08 }, // 10 mm
        /* 2 */ { 160, 1.0, K203 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Drawn drawn
            = draw(Element { .type = "text", .align = "left", .radius = c.radius, .invert = true },
                "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII", c.box_width, 40);
        // The shrunk text starts its first white column at the pad.
        int first_white = -1;
        for (int x = 0; x < c.box_width && first_white < 0; ++x)
            for (int y = 0; y < 40; ++y)
                if (test::dot(drawn.raster, x, y) > 128) {
                    first_white = x;
                    break;
                }
        if (c.radius == 0) {
            EXPECT_NEAR(first_white, c.pad, 2.0) << i;
            EXPECT_EQ(test::dot(drawn.raster, 0, 0), 0) << i; // square corner
        } else {
            EXPECT_EQ(test::dot(drawn.raster, 0, 0), 255) << i; // rounded corner
        }
        EXPECT_EQ(test::dot(drawn.raster, c.box_width - 1, 20), 0) << i;
    }
}

// Text too large for Qt's glyph cache is filled from its outlines. Small text drawn in between at
// fractional positions (the next label's name and date) must not move those outlines: a price
// prints with the same dots whatever the thread painted before it. On a fresh thread, so the
// small glyphs are new to its caches.
TEST(RenderText, LargeTextKeepsItsDotsWhateverWasDrawnBefore)
{
    const auto price = label(40, 14, 300,
        { Element { .type = "text", .x = 1, .y = 1, .w = 38, .h = 12, .text = "₪ 18.90 מחיר", .size = 28, .bold = true } });
    const auto small = label(40, 14, 300, {});
    for (int i = 0; i < 6; ++i)
        small->elements.push_back(std::make_shared<Element>(Element { .type = "text", .x = 1.03 + 0.41 * i,
            .y = 1 + 2 * i, .w = 30, .h = 2, .text = "Qkw@&%$#zy", .size = 6 + 0.7 * i, .bold = true, .align = "left" }));
    QImage before, after;
    QThread* painter = QThread::create([&] {
        Context ctx;
        before = render_template_here(*price, nullptr, ctx, true);
        render_template_here(*small, nullptr, ctx, true);
        after = render_template_here(*price, nullptr, ctx, true);
    });
    painter->start();
    painter->wait();
    delete painter;
    ASSERT_FALSE(before.isNull());
    EXPECT_LT(test::count_dots(before, 255), before.width() * before.height());
    EXPECT_EQ(after, before);
}

// A remembered fit is found again only with every input the same: each change below alters the fit
// a fresh measurement gives, so a fit kept without that input would show on the label.
TEST(RenderText, RememberedFitsFollowEveryInput)
{
    struct Change {
        const char* what;
        std::function<void(Element&, QString&, QSizeF&, double&)> apply;
    };
    const std::vector<Change> changes = {
        { "text", [](Element&, QString& text, QSizeF&, double&) { text += QStringLiteral(" נוסף"); } },
        { "font", [](Element& el, QString&, QSizeF&, double&) { el.font = QStringLiteral("DejaVu Serif"); } },
        { "bold", [](Element& el, QString&, QSizeF&, double&) { el.bold = true; } },
        { "size", [](Element& el, QString&, QSizeF&, double&) { el.size = 4; } },
        { "min_size", [](Element& el, QString&, QSizeF&, double&) { el.min_size = 9; } },
        { "fit", [](Element& el, QString&, QSizeF&, double&) { el.fit = QStringLiteral("wrap"); } },
        { "width", [](Element&, QString&, QSizeF& box, double&) { box.setWidth(box.width() * 0.7); } },
        { "height", [](Element&, QString&, QSizeF& box, double&) { box.setHeight(12); } },
        { "dpi", [](Element&, QString&, QSizeF&, double& k) { k = 300 / 25.4; } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Element el { .type = "text", .size = 24, .fit = "shrink", .min_size = 3 };
        QString text = QStringLiteral("מחיר לקילו 129.90 ₪ מבצע");
        QSizeF box(180, 80);
        double k = K203;
        const TextFit before = fit_text(el, text, box.width(), box.height(), k);
        change.apply(el, text, box, k);
        const TextFit kept = fit_text(el, text, box.width(), box.height(), k);
        forget_text_fits();
        const TextFit fresh = fit_text(el, text, box.width(), box.height(), k);
        EXPECT_TRUE(fresh.px != before.px || fresh.lines != before.lines || fresh.font != before.font)
            << "the change does not alter the fit, so it proves nothing";
        EXPECT_EQ(kept.px, fresh.px);
        EXPECT_EQ(kept.font, fresh.font);
        EXPECT_EQ(kept.lines, fresh.lines);
        EXPECT_EQ(kept.fits, fresh.fits);
    }
}

// A label drawn with fits remembered from earlier labels is the same, dot for dot, as one drawn
// with none remembered, on the calling thread and on the painter threads.
TEST(RenderText, LabelWithRememberedFitsEqualsAFreshOne)
{
    auto tpl = label(60, 30, 203,
        { Element { .type = "text",
              .x = 2,
              .y = 2,
              .w = 56,
              .h = 12,
              .source = "field",
              .field = "שם",
              .size = 20 },
            Element { .type = "text",
                .x = 2,
                .y = 16,
                .w = 30,
                .h = 12,
                .text = "מבצע {{מחיר}}",
                .fit = "wrap" } });
    const auto draw = [&](const char* name, const char* price, bool here) {
        Record record;
        record.set("שם", Value(QString::fromUtf8(name)));
        record.set("מחיר", Value(QString::fromUtf8(price)));
        Context ctx(record);
        return here ? render_template_here(*tpl, nullptr, ctx) : render_template(*tpl, nullptr, ctx);
    };
    for (const bool here : { true, false }) {
        draw("גבינה", "12.90", here);
        const QImage with_memo = draw("גבינה צהובה עמק 28% פרוסה דקה", "1299.90", here);
        forget_text_fits();
        EXPECT_EQ(with_memo, draw("גבינה צהובה עמק 28% פרוסה דקה", "1299.90", here));
        // And back: the first record's fit is not taken for the second one's.
        const QImage back = draw("גבינה", "12.90", here);
        forget_text_fits();
        EXPECT_EQ(back, draw("גבינה", "12.90", here));
        EXPECT_NE(back, with_memo);
    }
}

} // namespace
} // namespace orvanta
