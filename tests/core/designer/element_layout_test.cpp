/*
 * Checks the geometry and field binding of label elements against worked values in millimetres.
 * Two helpers build a bare label and plain boxes, and tables of cases run them through placement,
 * sizing, alignment, distribution and field remapping. New elements get their position from the
 * same cascade that the placement test covers, so a change there shows up in both. Aligning,
 * distributing, binding and remapping change the objects they are given, so those tests read the
 * result from their own inputs. Rounding and clamping are part of the expected values, so a
 * different order of those steps fails here.
 */
#include "core/designer/element_layout.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The safe margin is left at the Template default, and the expected values count on it being 2.5:
// a line on a 50 mm label starts at 2.5 and is 45 wide.
std::shared_ptr<Template> label(double w, double h, int dpi = 203)
{
    auto t = std::make_shared<Template>();
    t->width = w;
    t->height = h;
    t->dpi = dpi;
    return t;
}

ElementPtr box(double x, double y, double w, double h)
{
    // Designated initializers must follow the declaration order of the members, so moving a member
    // of Element can stop this from compiling. The id is left to Element, and the reorder test
    // needs it to differ between boxes.
    return std::make_shared<Element>(Element { .type = "rect", .x = x, .y = y, .w = w, .h = h });
}

TEST(ElementLayout, PlacementCascadesInsideTheSafeArea)
{
    struct Case {
        double w, h;
        int existing;
        double x, y;
    };
    // The position is the centred one plus 1.5 mm per step, the step being the element count
    // modulo 5, and each axis is limited by the margin on its own. In case 7, y starts at (30 -
    // 22) / 2 = 4, three steps make it 8.5, and the limit 30 - 2.5 - 22 = 5.5 cuts it, while x
    // keeps 15 + 4.5 = 19.5.
    const Case cases[] = {
        { 20, 6, 0, 15.0, 12.0 }, // 0: centred
        { 20, 6, 1, 16.5, 13.5 }, // 1
        { 20, 6, 2, 18.0, 15.0 }, // 2
        { 20, 6, 3, 19.5, 16.5 }, // 3
        { 20, 6, 4, 21.0, 18.0 }, // 4
        { 20, 6, 5, 15.0, 12.0 }, // 5: the cycle starts again
        { 48, 6, 0, 2.5, 12.0 }, // 6: wider than the safe area: at the margin
        { 20, 22, 3, 19.5, 5.5 }, // 7: the bottom margin wins over the cascade
        { 30, 7, 0, 10.0, 11.5 }, // 8: 11.5 stays (23 / 2)
    };
    for (const Case& c : cases) {
        auto t = label(50, 30);
        // The fillers are tiny and sit at the origin, far from the new element: the cascade goes
        // by how many elements there are, not by overlap.
        for (int i = 0; i < c.existing; ++i)
            t->elements.push_back(box(0, 0, 1, 1));
        const QPointF at = place_position(*t, c.w, c.h);
        EXPECT_DOUBLE_EQ(at.x(), c.x) << c.w << "x" << c.h << " after " << c.existing;
        EXPECT_DOUBLE_EQ(at.y(), c.y) << c.w << "x" << c.h << " after " << c.existing;
    }
    // A 1.2 mm margin and an element wider than the safe area: 2 x 1.2 = 2.4 snaps to 2, x = 1.0.
    auto narrow = label(50, 30);
    narrow->safe_margin = 1.2;
    EXPECT_DOUBLE_EQ(place_position(*narrow, 49, 6).x(), 1.0);
}

TEST(ElementLayout, NewElementsAreSizedFromTheLabel)
{
    struct Case {
        const char* type;
        double W, H;
        double x, y, w, h;
    };
    // Positions are centred, then snapped to 0.5 mm. Case 4 gives y = (30 - 13.5) / 2 = 8.25,
    // midway between 8 and 8.5, and must land on 8, so rounding halves upwards fails here. Barcode
    // heights are 0.45 H on the two lower labels (13.5 and 9), but 14 instead of 22.5 at H = 50.
    const Case cases[] = {
        { "text", 50, 30, 10, 11.5, 30, 7 }, // 0
        { "image", 50, 30, 19, 9, 12, 12 }, // 1
        { "line", 50, 30, 2.5, 14.5, 45, 1 }, // 2
        { "rect", 50, 30, 2.5, 2.5, 45, 25 }, // 3: fills the safe area
        { "barcode", 50, 30, 5, 8, 40, 13.5 }, // 4: 0.8 W
        { "barcode", 30, 20, 2.5, 5.5, 25, 9 }, // 5: the safe width wins over the 29.28 mm minimum
        { "barcode", 100, 50, 10, 18, 80, 14 }, // 6
    };
    for (const Case& c : cases) {
        auto t = label(c.W, c.H);
        const ElementPtr el = new_element(*t, c.type);
        EXPECT_EQ(el->type, c.type);
        EXPECT_DOUBLE_EQ(el->w, c.w) << c.type << " on " << c.W << "x" << c.H;
        EXPECT_DOUBLE_EQ(el->h, c.h) << c.type << " on " << c.W << "x" << c.H;
        EXPECT_DOUBLE_EQ(el->x, c.x) << c.type << " on " << c.W << "x" << c.H;
        EXPECT_DOUBLE_EQ(el->y, c.y) << c.type << " on " << c.W << "x" << c.H;
    }
    auto t = label(50, 30);
    const ElementPtr barcode = new_element(*t, "barcode");
    EXPECT_EQ(barcode->source, "static");
    // With the EAN-13 weights 1 and 3 the digits sum to 7 + 6 + 9 + 3 = 25, and 5 completes that
    // to 30.
    EXPECT_EQ(barcode->text, "7290000000015"); // 729000000001 with its check digit: a new label scans
    const ElementPtr frame = new_element(*t, "rect");
    EXPECT_DOUBLE_EQ(frame->stroke, 0.3);
    EXPECT_DOUBLE_EQ(frame->radius, 1.0);
    EXPECT_DOUBLE_EQ(new_element(*t, "line")->stroke, 0.3);
    EXPECT_EQ(new_element(*t, "text")->text, QStringLiteral("טקסט"));
    // The second text of that size steps 1.5 mm down and right.
    t->elements.push_back(new_element(*t, "text"));
    // Five elements were made from this label so far, but only the pushed one counts for the
    // cascade, because new_element leaves adding to its caller.
    const ElementPtr second = new_element(*t, "text");
    EXPECT_DOUBLE_EQ(second->x, 11.5);
    EXPECT_DOUBLE_EQ(second->y, 13.0);
}

TEST(ElementLayout, DroppedFieldsMakeFittingElements)
{
    const FieldDef plain { QStringLiteral("יצרן"), {}, QStringLiteral("תנובה") };
    const FieldDef barcode { QStringLiteral("ברקוד"), {}, {} };
    const FieldDef price { QStringLiteral("מחיר"), {}, QStringLiteral("12.90") };
    const FieldDef both { QStringLiteral("מחיר ברקוד"), {}, {} };
    struct Case {
        double W, H;
        // Points at the definitions above, which must outlive the table. Null stands for a dropped
        // name that has no field.
        const FieldDef* field;
        QPointF pos;
        const char* type;
        double x, y, w, h;
    };
    // The drop point becomes the centre of the element: 25 - 30 / 2 = 10 and 15 - 7 / 2 = 11.5.
    // The result is then kept within the label's edges, not its safe margin, so case 2 wants x =
    // 33 and gets 50 - 30 = 20.
    const Case cases[] = {
        { 50, 30, &plain, { 25, 15 }, "text", 10, 11.5, 30, 7 }, // 0
        { 50, 30, &barcode, { 25, 15 }, "barcode", 7.5, 9, 35, 12 }, // 1
        { 50, 30, &plain, { 48, 28 }, "text", 20, 23, 30, 7 }, // 2: flush with the right and bottom
        { 50, 30, &plain, { -5, -5 }, "text", 0, 0, 30, 7 }, // 3: flush with the left and top
        { 30, 20, &barcode, { 15, 10 }, "barcode", 1, 6, 28, 8 }, // 4: W - 2 caps the minimum
        { 50, 30, nullptr, { 25, 15 }, "text", 10, 11.5, 30, 7 }, // 5: no such field
        { 50, 30, &both, { 25, 15 }, "barcode", 7.5, 9, 35, 12 }, // 6: barcode wins
    };
    for (const Case& c : cases) {
        auto t = label(c.W, c.H);
        const QString name = c.field ? c.field->name : QStringLiteral("אין");
        // The name is passed beside the field because the element is bound to it even when the
        // field is null.
        const ElementPtr el = dropped_element(*t, c.field, name, c.pos);
        EXPECT_EQ(el->type, c.type) << name.toStdString();
        EXPECT_EQ(el->source, "field");
        EXPECT_EQ(el->field, name);
        EXPECT_DOUBLE_EQ(el->x, c.x) << name.toStdString() << " at " << c.pos.x();
        EXPECT_DOUBLE_EQ(el->y, c.y) << name.toStdString() << " at " << c.pos.y();
        EXPECT_DOUBLE_EQ(el->w, c.w) << name.toStdString();
        EXPECT_DOUBLE_EQ(el->h, c.h) << name.toStdString();
    }
    // The label is a temporary that is gone after this statement, so the element must not depend
    // on it later.
    const ElementPtr priced = dropped_element(*label(50, 30), &price, price.name, { 25, 15 });
    EXPECT_EQ(priced->number_format, "price");
    EXPECT_TRUE(priced->bold);
    EXPECT_DOUBLE_EQ(priced->size, 18);
}

TEST(ElementLayout, DropsOntoElementsBindOrAddTheToken)
{
    struct Case {
        const char* type;
        const char* source;
        const char* text;
        const char* field;
        const char* want_source;
        const char* want_text;
        const char* want_field;
    };
    // Only mixed text collects tokens, with a blank in between when there is text already. Other
    // sources switch to the field and keep their old text, as cases 2 and 4 show.
    const Case cases[] = {
        { "text", "mixed", "", "", "mixed", "{{מחיר}}", "" }, // 0: no leading blank
        { "text", "mixed", "רק", "", "mixed", "רק {{מחיר}}", "" }, // 1
        { "text", "static", "שלום", "", "field", "שלום", "מחיר" }, // 2
        { "text", "field", "", "קוד", "field", "", "מחיר" }, // 3: rebinds
        { "barcode", "static", "729", "", "field", "729", "מחיר" }, // 4
        { "image", "static", "", "", "field", "", "מחיר" }, // 5
    };
    for (const Case& c : cases) {
        Element el { .type = c.type, .source = c.source, .field = QString::fromUtf8(c.field),
            .text = QString::fromUtf8(c.text) };
        bind_dropped_field(el, QStringLiteral("מחיר"));
        EXPECT_EQ(el.source, c.want_source) << c.type << " " << c.source;
        EXPECT_EQ(el.text, QString::fromUtf8(c.want_text)) << c.type << " " << c.source;
        EXPECT_EQ(el.field, QString::fromUtf8(c.want_field)) << c.type << " " << c.source;
    }
}

TEST(ElementLayout, AlignmentWorkedValues)
{
    struct Case {
        const char* how;
        double a, b; // the two x (or y) after aligning
    };
    // The reference is the box around the selection, here 5 to 22. Right gives 22 - 10 = 12 and 22
    // - 4 = 18; the centre 13.5 gives 13.5 - 5 = 8.5 and 13.5 - 2 = 11.5. These results are not
    // snapped to the 0.5 mm grid.
    const Case cases[] = {
        { "left", 5, 5 }, // 0
        { "right", 12, 18 }, // 1
        { "hcenter", 8.5, 11.5 }, // 2
        { "top", 5, 5 }, // 3
        { "bottom", 12, 18 }, // 4
        { "vcenter", 8.5, 11.5 }, // 5
        { "diagonal", 5, 18 }, // 6: unknown: nothing moves
    };
    for (const Case& c : cases) {
        const bool vertical = QString(c.how) == "top" || QString(c.how) == "bottom" || QString(c.how) == "vcenter";
        // The same spans, 5 to 15 and 18 to 22, are laid along x or y, so one pair of expected
        // numbers serves both axes.
        const ElementPtr a = vertical ? box(0, 5, 3, 10) : box(5, 0, 10, 3);
        const ElementPtr b = vertical ? box(0, 18, 3, 4) : box(18, 0, 4, 3);
        align_elements({ a, b }, c.how);
        EXPECT_DOUBLE_EQ(vertical ? a->y : a->x, c.a) << c.how;
        EXPECT_DOUBLE_EQ(vertical ? b->y : b->x, c.b) << c.how;
    }
    const ElementPtr alone = box(5, 5, 10, 3);
    // A lone element is its own surrounding box, 5 to 15, so its right alignment is 15 - 10 = 5
    // and it stays.
    align_elements({ alone }, "right");
    EXPECT_DOUBLE_EQ(alone->x, 5);
}

TEST(ElementLayout, DistributionWorkedValues)
{
    struct Case {
        std::vector<std::pair<double, double>> start_size; // along the axis
        std::vector<double> want; // in the given order
    };
    // The gap is the span minus the summed sizes, divided by the count less one; case 0 has (60 -
    // 25) / 2 = 17.5, so the middle starts at 10 + 17.5 = 27.5. Case 2 has a gap of 7 / 3 and
    // shows that only the stored value is rounded: continuing from the rounded 3.33 would end at
    // 6.66 instead of 6.67.
    const Case cases[] = {
        { { { 0, 10 }, { 30, 5 }, { 50, 10 } }, { 0, 27.5, 50 } }, // 0: only the middle moves
        { { { 0, 10 }, { 30, 10 }, { 50, 20 } }, { 0, 25, 50 } }, // 1: gap 15
        { { { 0, 1 }, { 2, 1 }, { 3, 1 }, { 10, 1 } }, { 0, 3.33, 6.67, 10 } }, // 2: rounded to 0.01
        { { { 10, 1 }, { 0, 1 }, { 3, 1 }, { 2, 1 } }, { 10, 0, 6.67, 3.33 } }, // 3: sorted first
        { { { 0, 20 }, { 1, 20 }, { 10, 20 } }, { 0, 5, 10 } }, // 4: wider than the span: gap -15, even overlap
    };
    for (const char* axis : { "h", "v" }) {
        for (const Case& c : cases) {
            std::vector<ElementPtr> els;
            for (const auto& [start, size] : c.start_size)
                els.push_back(QString(axis) == "h" ? box(start, 0, size, 1) : box(0, start, 1, size));
            const std::vector<ElementPtr> placed = distribute_elements(els, axis);
            EXPECT_EQ(placed.size(), els.size());
            for (size_t i = 0; i < els.size(); ++i)
                EXPECT_DOUBLE_EQ(QString(axis) == "h" ? els[i]->x : els[i]->y, c.want[i]) << axis << " #" << i;
        }
    }
    const ElementPtr a = box(0, 0, 5, 1);
    const ElementPtr b = box(30, 0, 5, 1);
    // Two elements have nothing between them to move, and the empty result tells the caller so.
    EXPECT_TRUE(distribute_elements({ a, b }, "h").empty());
    EXPECT_DOUBLE_EQ(b->x, 30);
    // Equal starts keep the selection's order.
    const ElementPtr p = box(0, 0, 2, 1);
    const ElementPtr q = box(0, 0, 2, 1);
    const ElementPtr r = box(10, 0, 2, 1);
    // This needs a stable sort, since the order decides who moves: the gap is (12 - 6) / 2 = 3, so
    // the first given stays at 0 and the second goes to 5.
    const std::vector<ElementPtr> order = distribute_elements({ q, p, r }, "h");
    EXPECT_EQ(order[0], q);
    EXPECT_EQ(order[1], p);
}

TEST(ElementLayout, ReorderMovesTheChosenAsOneBlock)
{
    const ElementPtr A = box(0, 0, 1, 1), B = box(0, 0, 1, 1), C = box(0, 0, 1, 1), D = box(0, 0, 1, 1);
    const std::vector<ElementPtr> all { A, B, C, D };
    // A QSet has no order of its own, so the order inside the moved block has to come from the
    // list.
    const QSet<QString> chosen { B->id, D->id };
    // The block closes up as it moves: C drops out from between B and D, and both groups keep
    // their inner order.
    EXPECT_EQ(reordered(all, chosen, 1), (std::vector<ElementPtr> { A, C, B, D }));
    EXPECT_EQ(reordered(all, chosen, -1), (std::vector<ElementPtr> { B, D, A, C }));
    // A block already at the end stays there and does not wrap round.
    EXPECT_EQ(reordered(all, { C->id, D->id }, 1), all);
}

TEST(ElementLayout, FieldUsesAndTheDeleteQuestion)
{
    Project p;
    auto t1 = label(50, 30);
    auto t2 = label(50, 30);
    t1->elements.push_back(std::make_shared<Element>(Element { .type = "text", .source = "mixed", .text = "{{מחיר}} ו{{מחיר}}" }));
    t1->elements.push_back(std::make_shared<Element>(Element { .type = "text", .source = "static", .text = "{{מחיר}}" }));
    t1->elements.push_back(std::make_shared<Element>(Element { .type = "text", .source = "static", .text = "{{ מחיר }}" }));
    t2->elements.push_back(std::make_shared<Element>(Element { .type = "barcode", .source = "static", .field = "מחיר" }));
    p.templates = { t1, t2 };
    // Five mentions in four elements give 3, so the count is neither one per mention nor one per
    // element that mentions the name.
    EXPECT_EQ(field_use_count(p, QStringLiteral("מחיר")), 3);
    EXPECT_EQ(field_use_count(p, QStringLiteral("קוד")), 0);
    EXPECT_EQ(delete_field_question(QStringLiteral("קוד"), 0), QStringLiteral("למחוק את השדה \"קוד\"?"));
    EXPECT_EQ(delete_field_question(QStringLiteral("מחיר"), 3),
        QStringLiteral("למחוק את השדה \"מחיר\"?\n3 אלמנטים מקושרים אליו ויסומנו כחסרים."));
}

// Exact names are matched for the whole field list before partial ones. Case 3 depends on it: the
// shorter name comes first in the list and would otherwise take the header that belongs to the
// longer one.
TEST(ElementLayout, ConnectingATableRemapsTheFields)
{
    struct Case {
        std::vector<FieldDef> fields;
        QStringList headers;
        bool add_new;
        std::vector<FieldDef> want;
    };
    // Supplies the samples for fields that have none. A header without a value here leaves the
    // sample empty, as the new field in case 1 shows, and numbers are stored as text, 12.5
    // becoming "12.5".
    Record first;
    first.set(QStringLiteral("ברקוד"), Value(QStringLiteral("7290000000017")));
    first.set(QStringLiteral("מחיר ליח'"), Value(12.5));
    first.set(QStringLiteral("תיאור"), Value(QStringLiteral("חלב")));
    first.set(QStringLiteral("מחיר"), Value(9.9));
    const Case cases[] = {
        // 0: kept, bound by part of the name, sample filled, a new field for the free header
        { { { "ברקוד", "ברקוד", "" }, { "מחיר", "", "" } }, { "ברקוד", "מחיר ליח'", "תיאור" }, true,
            { { "ברקוד", "ברקוד", "7290000000017" }, { "מחיר", "מחיר ליח'", "12.5" }, { "תיאור", "תיאור", "חלב" } } },
        // 1: exact name first, so the longer header stays free
        { { { "מחיר", "", "" } }, { "מחיר", "מחיר מבצע" }, true,
            { { "מחיר", "מחיר", "9.9" }, { "מחיר מבצע", "מחיר מבצע", "" } } },
        // 2: two candidates: the field stays unbound
        { { { "קוד", "", "" } }, { "קוד פריט", "קוד ספק" }, false, { { "קוד", "", "" } } },
        // 3: the header is taken by the exact name, nothing left for the shorter name
        { { { "שם", "", "" }, { "שם מוצר", "", "" } }, { "שם מוצר" }, false,
            { { "שם", "", "" }, { "שם מוצר", "שם מוצר", "" } } },
        // 4: an old column nothing matches is kept; a given sample stays
        { { { "ישן", "קוד ישן", "x" } }, { "מחיר" }, false, { { "ישן", "קוד ישן", "x" } } },
        // 5: a new field named like a taken name gets a number
        { { { "מחיר", "מחיר מבצע", "1" } }, { "מחיר מבצע", "מחיר" }, true,
            { { "מחיר", "מחיר מבצע", "1" }, { "מחיר (2)", "מחיר", "9.9" } } },
    };
    int i = 0;
    for (const Case& c : cases) {
        Project p;
        p.fields = c.fields;
        remap_fields(p, c.headers, first, c.add_new);
        EXPECT_EQ(p.fields, c.want) << "case " << i;
        ++i;
    }
}

} // namespace
} // namespace orvanta
