/*
 * Exercises the path from choosing a label format to a finished template and its thumbnail.
 * format_list supplies the keys, make_format turns a key and a working template into a MadeFormat,
 * and format_thumbnail draws that result. Without a project, the built-in formats come with one of
 * their own, held in owned; with a project, make_format points at the caller's and may add fields
 * to it. The built-in formats are compared with what build returns, so their exact contents are
 * not repeated here.
 */
#include "core/dialogs/format_choice.h"

#include "core/model/number_text.h"

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

QStringList keys_of(const std::vector<FormatEntry>& entries)
{
    QStringList keys;
    for (const auto& e : entries)
        keys << e.key;
    return keys;
}

QStringList field_names(const Project& p)
{
    QStringList names;
    for (const auto& f : p.fields)
        names << f.name;
    return names;
}

// Coordinates may be rounded, so the safe area is widened by 0.01 mm on each side before the
// check; an element lying on the margin would otherwise fail on a rounding step.
void expect_inside_safe_area(const Template& t)
{
    const QRectF safe = t.safe_rect().adjusted(-0.01, -0.01, 0.01, 0.01);
    for (const auto& e : t.elements)
        EXPECT_TRUE(safe.contains(QRectF(e->x, e->y, e->w, e->h)))
            << e->type.toStdString() << " " << e->x << "," << e->y;
}

} // namespace

TEST(FormatChoice, FormatList)
{
    const QStringList builtin { "blank", "price", "price2", "dates", "per100", "juice", "deli", "nutrition",
        "warnings", "full" };
    EXPECT_EQ(keys_of(format_list(false)), builtin);
    // The automatic entry is put in front of the same list, so with it every built-in format moves
    // down one place.
    EXPECT_EQ(keys_of(format_list(true)), QStringList { "auto" } + builtin);
    EXPECT_EQ(format_list(true).front(), (FormatEntry { "auto", "אוטומטי מהשדות", "לפי העמודות בקובץ" }));
    EXPECT_EQ(format_list(false)[2], (FormatEntry { "price2", "מחיר קטן · 2 לרוחב", "גליל זוגי 50×25" }));
}

TEST(FormatChoice, BuiltInFormatAtItsOwnSizeIsNotScaled)
{
    Template working; // 50 x 30
    const auto [reference, samples] = build(QStringLiteral("price"));
    const MadeFormat made = make_format(QStringLiteral("price"), working, {});
    // Must stop the test on a mismatch, because the loop below indexes both lists by the
    // reference's size.
    ASSERT_EQ(made.t->elements.size(), reference->elements.size());
    for (size_t i = 0; i < reference->elements.size(); ++i) {
        EXPECT_DOUBLE_EQ(made.t->elements[i]->x, reference->elements[i]->x);
        EXPECT_DOUBLE_EQ(made.t->elements[i]->w, reference->elements[i]->w);
        EXPECT_DOUBLE_EQ(made.t->elements[i]->size, reference->elements[i]->size);
    }
    ASSERT_NE(made.owned, nullptr);
    // project is a plain pointer into owned here, so it is valid only as long as the MadeFormat
    // keeps owned.
    EXPECT_EQ(made.project, made.owned.get());
    EXPECT_EQ(field_names(*made.project), samples.names());
}

TEST(FormatChoice, BuiltInFormatIsScaledToTheWorkingSize)
{
    Template working;
    working.width = 60;
    working.height = 40;
    // Columns, gaps, side margin, resolution and safe margin are set so that the checks below can
    // tell whether they are carried over from the working template as they are, without scaling.
    working.columns = 2;
    working.col_gap = 4;
    working.side_margin = 1;
    working.row_gap = 2.5;
    working.dpi = 300;
    working.safe_margin = 2.0;
    const auto reference = build(QStringLiteral("price")).first;
    const MadeFormat made = make_format(QStringLiteral("price"), working, {});
    const Template& t = *made.t;
    EXPECT_DOUBLE_EQ(t.width, 60);
    EXPECT_DOUBLE_EQ(t.height, 40);
    EXPECT_EQ(t.columns, 2);
    EXPECT_DOUBLE_EQ(t.col_gap, 4);
    EXPECT_DOUBLE_EQ(t.side_margin, 1);
    EXPECT_DOUBLE_EQ(t.row_gap, 2.5);
    EXPECT_EQ(t.dpi, 300);
    EXPECT_DOUBLE_EQ(t.safe_margin, 2.0);
    expect_inside_safe_area(t);
    // Texts follow the smaller factor, 60/50 = 1.2 (40/30 is larger).
    ASSERT_EQ(t.elements[0]->type, "text");
    EXPECT_DOUBLE_EQ(t.elements[0]->size, round_to(reference->elements[0]->size * 1.2, 1));
}

TEST(FormatChoice, AutoLayoutUsesWorkingSizeAndRoll)
{
    Template working;
    working.width = 70;
    working.height = 50;
    working.columns = 3;
    working.dpi = 300;
    // Each field is name, column, sample.
    const std::vector<FieldDef> fields { { "שם", "שם", "חלב" }, { "מחיר", "מחיר", "5.9" },
        { "כמות", "כמות", "2" } };
    const MadeFormat made = make_format(QStringLiteral("auto"), working, fields);
    EXPECT_DOUBLE_EQ(made.t->width, 70);
    EXPECT_DOUBLE_EQ(made.t->height, 50);
    EXPECT_EQ(made.t->columns, 3);
    EXPECT_EQ(made.t->dpi, 300);
    EXPECT_EQ(made.t->printer, QString());
    EXPECT_EQ(made.t->mode, "auto");
    // The throw-away project has no copies field, so "כמות" is a plain field; the title is "שם".
    ASSERT_GE(made.t->elements.size(), 3u);
    EXPECT_EQ(made.t->elements[0]->field, "שם");
    EXPECT_EQ(field_names(*made.project), (QStringList { "שם", "מחיר", "כמות" }));
    expect_inside_safe_area(*made.t);
}

TEST(FormatChoice, RealProjectGainsOnlyTheFormatsMissingFields)
{
    Template working;
    Project p;
    p.fields = { { "מחיר", "מחיר", "9.9" }, { "כמות", "כמות", "1" } };
    p.copies_field = "כמות";

    const MadeFormat automatic = make_format(QStringLiteral("auto"), working, {}, &p, { "מחיר", "כמות" });
    // With a project given, nothing is owned: the result points at p, so p must outlive it.
    EXPECT_EQ(automatic.project, &p);
    EXPECT_EQ(automatic.owned, nullptr);
    EXPECT_EQ(field_names(p), (QStringList { "מחיר", "כמות" })) << "the automatic layout adds no field";
    for (const auto& e : automatic.t->elements)
        EXPECT_NE(e->field, "כמות") << "the copies field is not laid out";

    const auto samples = build(QStringLiteral("price")).second;
    // The result is dropped because the call is made for its effect on p.fields. The headers now
    // include the barcode but not the product name, which gives one bound and one unbound field
    // below.
    make_format(QStringLiteral("price"), working, {}, &p, { "מחיר", "ברקוד" });
    QStringList expected { "מחיר", "כמות" };
    // Existing fields keep their places and the missing ones follow in the samples' order. A name
    // already there is not added twice, so the price field keeps its own definition.
    for (const QString& name : samples.names())
        if (!expected.contains(name)) expected << name;
    EXPECT_EQ(field_names(p), expected);
    const FieldDef* barcode = p.get_field("ברקוד");
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->column, "ברקוד") << "bound to the header of the same name";
    const FieldDef* name = p.get_field("שם מוצר");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->column, QString()) << "no such header: unbound";
}

TEST(FormatChoice, ThumbnailIsBlackAndWhiteAtTheResolution)
{
    Template working;
    const MadeFormat made = make_format(QStringLiteral("price"), working, {});
    const QImage thumb = format_thumbnail(*made.t, *made.project);
    ASSERT_FALSE(thumb.isNull());
    // 50 mm at 203 dots per inch is 50 * 203 / 25.4 = 399.6 dots; the tolerance of 1 accepts 399
    // or 400 pixels.
    EXPECT_NEAR(thumb.width(), 50 * 203 / 25.4, 1.0);
    // An all-white image would pass the two-value check in the loop, so at least one black pixel
    // is required as well.
    bool black = false;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x) {
            const int v = qGray(thumb.pixel(x, y));
            ASSERT_TRUE(v == 0 || v == 255);
            black = black || v == 0;
        }
    EXPECT_TRUE(black) << "the samples are printed";
}
