/*
 * Tests the two operations that place elements on a label: scale_template, which resizes an
 * existing template, and auto_layout, which appends elements chosen from a project's fields. Both
 * change the template in place. Scaling multiplies lengths, rounds them, applies minimum text
 * sizes and then fits everything into the safe area, so tests of the plain arithmetic set the safe
 * margin to 0. The layout tests work from the default 50 x 30 label with a margin of 2.5 unless
 * they set another size.
 */
#include "core/layout/template_layout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

using namespace orvanta;

namespace {

ElementPtr element(
    const char* type, double x, double y, double w, double h, double size = 12.0, double min_size = 5.0)
{
    auto e = std::make_shared<Element>();
    e->type = QString::fromUtf8(type);
    e->x = x;
    e->y = y;
    e->w = w;
    e->h = h;
    e->size = size;
    e->min_size = min_size;
    return e;
}

struct Box {
    double x, y, w, h;
};

// The comparison allows no rounding slack beyond a few units in the last place, so expected boxes
// must be given as already rounded to two decimals.
void expect_box(const Element& e, Box box, const char* what)
{
    EXPECT_DOUBLE_EQ(e.x, box.x) << what;
    EXPECT_DOUBLE_EQ(e.y, box.y) << what;
    EXPECT_DOUBLE_EQ(e.w, box.w) << what;
    EXPECT_DOUBLE_EQ(e.h, box.h) << what;
}

Project project_with(std::vector<FieldDef> fields, const char* copies = "")
{
    Project p;
    p.fields = std::move(fields);
    p.copies_field = QString::fromUtf8(copies);
    return p;
}

FieldDef field(const char* name, const char* sample = "")
{
    return FieldDef { QString::fromUtf8(name), QString(), QString::fromUtf8(sample) };
}

} // namespace

TEST(ScaleTemplate, KeepMovesNothing)
{
    // The mode is matched exactly: "Scale" with a capital is not "scale", and like the empty
    // string it changes the label size alone.
    for (const char* mode : { "keep", "Scale", "" }) {
        Template t;
        t.width = 60;
        t.height = 40;
        t.elements = { element("text", 50, 1, 30, 6, 10), element("barcode", 1, 30, 20, 20) };
        // A copy of the values is needed, since scaling works on the shared element itself and a
        // second pointer would show the same changes.
        const auto before = t.elements[0]->to_dict();
        scale_template(t, 30, 20, QString::fromUtf8(mode));
        EXPECT_DOUBLE_EQ(t.width, 30) << mode;
        EXPECT_DOUBLE_EQ(t.height, 20) << mode;
        EXPECT_EQ(t.elements[0]->to_dict(), before) << mode << ": an element over the edge stays there";
        expect_box(*t.elements[1], { 1, 30, 20, 20 }, mode);
    }
}

TEST(ScaleTemplate, ScaleHalvesEveryLengthAndFloorsSizes)
{
    // 60 x 40 to 30 x 20 with a safe margin of 0, so the closing fit has nothing to do.
    Template t;
    t.width = 60;
    t.height = 40;
    t.safe_margin = 0.0;
    // Both factors are 0.5. The first text's size goes from 10 to 5 and its minimum from 5 to 2.5,
    // which is raised to 3; the second text hits both floors, 4 for the size and 3 for the
    // minimum.
    t.elements = { element("text", 10, 4, 40, 8, 10, 5), element("text", 0, 20, 20, 6, 6, 2),
        element("barcode", 2.5, 30, 50, 10, 20, 9), element("line", 0.25, 0.75, 1.25, 0.5) };
    scale_template(t, 30, 20, QStringLiteral("scale"));
    EXPECT_DOUBLE_EQ(t.width, 30);
    EXPECT_DOUBLE_EQ(t.height, 20);
    expect_box(*t.elements[0], { 5, 2, 20, 4 }, "text");
    EXPECT_DOUBLE_EQ(t.elements[0]->size, 5.0);
    EXPECT_DOUBLE_EQ(t.elements[0]->min_size, 3.0);
    EXPECT_DOUBLE_EQ(t.elements[1]->size, 4.0) << "6 pt halves to 3, floored at 4";
    EXPECT_DOUBLE_EQ(t.elements[1]->min_size, 3.0);
    expect_box(*t.elements[2], { 1.25, 15, 25, 5 }, "barcode");
    EXPECT_DOUBLE_EQ(t.elements[2]->size, 20.0) << "only text sizes follow the label";
    // Two decimals, exact halves to the even digit (as Python's round gives them): 0.125 -> 0.12,
    // 0.375 -> 0.38, 0.625 -> 0.62.
    expect_box(*t.elements[3], { 0.12, 0.38, 0.62, 0.25 }, "line");
}

TEST(ScaleTemplate, SameSizeStillRoundsAndFloors)
{
    Template t;
    t.safe_margin = 0.0;
    // With a factor of 1 only rounding and floors act: 3.5 is raised to 4, 12.34 becomes 12.3 and
    // 5.06 becomes 5.1. 2.345 has no exact binary form, so it is not an exact half and goes to
    // 2.35, not to the even 2.34.
    t.elements
        = { element("text", 1.234, 2.345, 10.006, 5, 3.5, 2.0), element("text", 1, 1, 5, 5, 12.34, 5.06) };
    scale_template(t, 50, 30, QStringLiteral("scale"));
    expect_box(*t.elements[0], { 1.23, 2.35, 10.01, 5 }, "rounded");
    EXPECT_DOUBLE_EQ(t.elements[0]->size, 4.0);
    EXPECT_DOUBLE_EQ(t.elements[0]->min_size, 3.0);
    EXPECT_DOUBLE_EQ(t.elements[1]->size, 12.3);
    EXPECT_DOUBLE_EQ(t.elements[1]->min_size, 5.1);
}

TEST(ScaleTemplate, WiderLabelScalesAcrossOnly)
{
    Template t;
    t.safe_margin = 0.0;
    t.elements = { element("text", 10, 5, 20, 6, 10, 5) };
    // The factor is 100 / 50 = 2 across and 30 / 30 = 1 down. Text size takes the smaller one and
    // stays at 10, so the letters still fit the unchanged height.
    scale_template(t, 100, 30, QStringLiteral("scale"));
    expect_box(*t.elements[0], { 20, 5, 40, 6 }, "doubled across");
    EXPECT_DOUBLE_EQ(t.elements[0]->size, 10.0);
}

TEST(ScaleTemplate, ScaleEndsInsideTheSafeArea)
{
    Template t; // 50 x 30, safe margin 2.5
    // Fills the whole label, so after plain scaling it would be 40 x 20 and cross the margin on
    // every side. The margin itself is not scaled: 2.5 still holds on the smaller label.
    t.elements = { element("rect", 0, 0, 50, 30) };
    scale_template(t, 40, 20, QStringLiteral("scale"));
    const Element& e = *t.elements[0];
    EXPECT_GE(e.x, 2.5 - 0.01);
    EXPECT_GE(e.y, 2.5 - 0.01);
    EXPECT_LE(e.x + e.w, 40 - 2.5 + 0.01);
    EXPECT_LE(e.y + e.h, 20 - 2.5 + 0.01);
}

TEST(ScaleTemplate, ZeroSizedTemplateDoesNotDivideByZero)
{
    Template t;
    t.width = 0;
    t.height = 0;
    t.safe_margin = 0.0;
    t.elements = { element("text", 1, 2, 3, 4, 10, 5) };
    // Old sizes of 0 would be the divisors of both factors; here each factor acts as 1, while the
    // label still takes its new size.
    scale_template(t, 50, 30, QStringLiteral("scale"));
    EXPECT_DOUBLE_EQ(t.width, 50);
    EXPECT_DOUBLE_EQ(t.height, 30);
    expect_box(*t.elements[0], { 1, 2, 3, 4 }, "a size of nothing gives no factor: lengths stay");
    EXPECT_DOUBLE_EQ(t.elements[0]->size, 10.0);
}

TEST(AutoLayout, WorkedExample)
{
    const Project p = project_with(
        { field("שם מוצר", "חומוס ביתי"), field("מחיר", "12.9"), field("ברקוד", "7290001000007") });
    Template t;
    // Down the label: the title is 0.2 * 30 = 6 high from 2.5, and a gap of 0.5 puts the next row
    // at 9. Price and date share that row, and another 6.5 puts the barcode at 15.5, where it
    // fills the 12 mm left above the bottom margin at 27.5.
    auto_layout(p, t);
    ASSERT_EQ(t.elements.size(), 4u);
    const Element& title = *t.elements[0];
    const Element& price = *t.elements[1];
    const Element& date = *t.elements[2];
    const Element& barcode = *t.elements[3];
    expect_box(title, { 2.5, 2.5, 45, 6 }, "title");
    EXPECT_EQ(title.field, "שם מוצר");
    EXPECT_EQ(title.source, "field");
    EXPECT_TRUE(title.bold);
    EXPECT_DOUBLE_EQ(title.size, 16);
    EXPECT_EQ(title.align, "right");
    // The price takes the right half of the 45 mm between the margins, from 25 to 47.5; the date
    // ends at 24, leaving 1 mm between them.
    expect_box(price, { 25, 9, 22.5, 6 }, "price");
    EXPECT_EQ(price.field, "מחיר");
    EXPECT_EQ(price.number_format, "price");
    EXPECT_DOUBLE_EQ(price.size, 20);
    expect_box(date, { 2.5, 9, 21.5, 3.6 }, "date");
    EXPECT_EQ(date.source, "mixed");
    EXPECT_EQ(date.text, "{{today}}");
    EXPECT_EQ(date.align, "left");
    EXPECT_DOUBLE_EQ(date.size, 8);
    expect_box(barcode, { 2.5, 15.5, 45, 12 }, "barcode");
    EXPECT_EQ(barcode.type, "barcode");
    EXPECT_EQ(barcode.field, "ברקוד");
    EXPECT_EQ(barcode.symbology, "auto");
    // Comes last because it may move elements; its false result says that nothing had to move.
    EXPECT_FALSE(t.fit_to_safe()) << "everything already lies inside the safe area";
}

TEST(AutoLayout, WhichFieldsArePlaced)
{
    // Elements come in a set order, title, price, date, barcode, whatever the field order. In case
    // 3 the first field is taken for both the price and the barcode, so the second becomes the
    // title; in case 4 the second plain field and the second price are left out.
    struct Case {
        const char* name;
        std::vector<FieldDef> fields;
        const char* copies;
        std::vector<const char*> placed; // field (or text) of each element in order
    } cases[] = {
        /*0*/ { "no fields: only the date", {}, "", { "{{today}}" } },
        /*1*/
        { "copies field named like a price is skipped", { field("מחיר כמות"), field("מחיר") }, "מחיר כמות",
            { "מחיר", "{{today}}" } },
        /*2*/
        { "copies field is the only price: no price", { field("שם"), field("מחיר עותקים") }, "מחיר עותקים",
            { "שם", "{{today}}" } },
        /*3*/
        { "both kinds in one name: price and barcode, never the title",
            { field("price barcode"), field("שם") }, "",
            { "שם", "price barcode", "{{today}}", "price barcode" } },
        /*4*/
        { "only the first of each kind", { field("א"), field("ב"), field("מחיר 1"), field("מחיר 2") }, "",
            { "א", "מחיר 1", "{{today}}" } },
        /*5*/ { "barcode by its sample", { field("קוד", "12345670") }, "", { "{{today}}", "קוד" } },
    };
    for (const Case& c : cases) {
        const Project p = project_with(c.fields, c.copies);
        Template t;
        auto_layout(p, t);
        std::vector<QString> placed;
        // The date is tied to no field, so its text stands for it in the list; the other elements
        // are told apart by field name.
        for (const auto& e : t.elements)
            placed.push_back(e->source == "mixed" ? e->text : e->field);
        std::vector<QString> expected;
        for (const char* name : c.placed)
            expected.push_back(QString::fromUtf8(name));
        EXPECT_EQ(placed, expected) << c.name;
    }
}

TEST(AutoLayout, BarcodeAloneAndLowLabel)
{
    {
        const Project p = project_with({ field("ברקוד") });
        Template t;
        auto_layout(p, t);
        ASSERT_EQ(t.elements.size(), 2u);
        EXPECT_DOUBLE_EQ(t.elements[0]->y, 2.5) << "the date stands at the margin";
        // The date is only 3.6 high, but its row still takes the full 0.2 * 30 = 6 mm, so the
        // barcode starts at 9.
        EXPECT_DOUBLE_EQ(t.elements[1]->y, 2.5 + 0.2 * 30 + 0.5);
    }
    {
        // 30 x 15: y reaches 9.5, the barcode keeps 6 mm and ends at 15.5, past the label.
        const Project p = project_with({ field("שם"), field("מחיר"), field("ברקוד") });
        Template t;
        t.width = 30;
        t.height = 15;
        auto_layout(p, t);
        ASSERT_EQ(t.elements.size(), 4u);
        expect_box(*t.elements[3], { 2.5, 9.5, 25, 6 }, "low barcode");
    }
}

TEST(AutoLayout, KeepsElementsAlreadyThere)
{
    const Project p = project_with({ field("שם") });
    Template t;
    t.elements = { element("rect", 1, 1, 5, 5) };
    const ElementPtr first = t.elements[0];
    // The layout appends and does not clear, so the list grows from one element to three, the
    // title and the date being new. A caller that wants a fresh layout must empty the list first.
    auto_layout(p, t);
    ASSERT_EQ(t.elements.size(), 3u);
    EXPECT_EQ(t.elements[0], first);
    expect_box(*first, { 1, 1, 5, 5 }, "untouched");
}
