/*
 * Checks the label formats that build() delivers by key against the raw designs that the FORMATS
 * builders return. The path runs from a key through the builder and the fit into the safe area to
 * a template and its samples, then on through apply_fields into a project and through save and
 * load. The table and warning helpers are also called directly, so their geometry can be checked
 * before fitting moves it. Identifiers differ from build to build, which is why layouts are
 * compared through a dictionary form that leaves them out.
 */
#include "core/model/library.h"

#include "core/model/json_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvanta;
using Json = nlohmann::ordered_json;

namespace {

// Returns a reference into FORMATS and compares keys exactly. A key without a row throws, so a
// mistyped key in a case ends its test with that key as the message.
const FormatRow& row_of(const char* key)
{
    for (const FormatRow& row : FORMATS)
        if (row.key == key) return row;
    throw std::logic_error(key);
}

// The template's dictionary form without its identifiers, for comparing two builds.
Json without_ids(const Template& t)
{
    // The dictionary is a separate value, so erasing identifiers here leaves the template itself
    // untouched.
    Json d = t.to_dict();
    d.erase("id");
    for (auto& e : d["elements"])
        e.erase("id");
    return d;
}

struct Geometry {
    double x, y, w, h;
};

// The boxes come from sums and products such as 57 * 0.66, which need not give the exact double of
// the decimal written in the test, hence the tolerance instead of equality.
void expect_box(const Element& e, Geometry box)
{
    EXPECT_NEAR(e.x, box.x, 1e-9);
    EXPECT_NEAR(e.y, box.y, 1e-9);
    EXPECT_NEAR(e.w, box.w, 1e-9);
    EXPECT_NEAR(e.h, box.h, 1e-9);
}

} // namespace

TEST(Library, CatalogueInGalleryOrder)
{
    QStringList keys;
    for (const FormatRow& row : FORMATS)
        keys << row.key;
    // Comparing the whole list fixes both the set of keys and their order, so a new or moved
    // format has to be entered here as well.
    EXPECT_EQ(keys,
        QStringList({ "blank", "price", "price2", "dates", "per100", "juice", "deli", "nutrition", "warnings",
            "full" }));
    EXPECT_EQ(row_of("price2").title, "מחיר קטן · 2 לרוחב");
    EXPECT_EQ(row_of("price2").subtitle, "גליל זוגי 50×25");
    EXPECT_EQ(row_of("deli").subtitle, "משקל, מחיר לק\"ג, לתשלום");
}

TEST(Library, EveryFormatBuilt)
{
    struct Case {
        const char* key;
        size_t elements;
        double width, height;
        // False means that the raw design already lies within the margin, so build returns the
        // same layout as the builder.
        bool fitted; // build moved the design into the safe area
        int samples;
    } cases[] = {
        /* 0 */ { "blank", 0, 50, 30, false, 0 },
        /* 1 */ { "price", 4, 50, 30, true, 3 },
        /* 2 */ { "price2", 4, 50, 25, true, 3 },
        /* 3 */ { "dates", 6, 50, 30, true, 4 },
        /* 4 */ { "per100", 6, 50, 30, false, 5 },
        /* 5 */ { "juice", 6, 50, 30, false, 4 },
        /* 6 */ { "deli", 8, 58, 40, true, 6 },
        /* 7 */ { "nutrition", 33, 60, 75, true, 11 },
        /* 8 */ { "warnings", 3, 50, 30, true, 3 },
        /* 9 */ { "full", 42, 100, 70, true, 18 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto [t, samples] = build(c.key);
        // The builder is called directly to get the design as it was before fitting, with
        // identifiers of its own.
        auto [raw, raw_samples] = row_of(c.key).builder();
        EXPECT_EQ(t->elements.size(), c.elements);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->height, c.height);
        EXPECT_EQ(samples.size(), c.samples);
        EXPECT_EQ(samples, raw_samples);
        // This comparison has to come before the next check, because fit_to_safe changes raw in
        // place. After that call the two layouts could no longer show whether build had moved
        // anything.
        EXPECT_EQ(without_ids(*t) != without_ids(*raw), c.fitted);
        EXPECT_EQ(raw->fit_to_safe(), c.fitted);

        // Every call builds from scratch: equal layouts, new identifiers.
        auto [again, again_samples] = build(c.key);
        EXPECT_EQ(without_ids(*again), without_ids(*t));
        EXPECT_NE(again->id, t->id);
        for (size_t i = 0; i < t->elements.size(); ++i)
            EXPECT_NE(again->elements[i]->id, t->elements[i]->id);
    }
}

TEST(Library, PriceShelfAfterFitting)
{
    // The fitted boxes touch the safe area of a 50×30 label with a 2.5 margin: the name spans 2.5
    // to 2.5 + 45 = 47.5, the price also ends at 18.3 + 29.2 = 47.5, and the barcode ends at 18.57
    // + 8.93 = 27.5, which is 30 - 2.5.
    auto [t, samples] = build("price");
    EXPECT_EQ(t->name, "מחיר מדף 50×30");
    struct Case {
        const char* type;
        double x, y, w, h, size;
    } cases[] = {
        /* 0 name */ { "text", 2.5, 2.5, 45.0, 7.59, 12.5 },
        /* 1 price */ { "text", 18.3, 10.09, 29.2, 8.04, 23.2 },
        /* 2 date */ { "text", 2.5, 12.77, 14.36, 3.57, 5.8 },
        /* 3 barcode keeps its size field */ { "barcode", 2.5, 18.57, 45.0, 8.93, 12.0 },
    };
    ASSERT_EQ(t->elements.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Element& e = *t->elements[i];
        EXPECT_EQ(e.type, cases[i].type);
        // Rounded results are exactly the doubles of these decimals.
        EXPECT_EQ(e.x, cases[i].x);
        EXPECT_EQ(e.y, cases[i].y);
        EXPECT_EQ(e.w, cases[i].w);
        EXPECT_EQ(e.h, cases[i].h);
        EXPECT_EQ(e.size, cases[i].size);
    }
    EXPECT_EQ(t->elements[0]->field, "שם מוצר");
    EXPECT_EQ(t->elements[0]->fit, "wrap");
    EXPECT_EQ(t->elements[0]->min_size, 6);
    EXPECT_EQ(t->elements[1]->number_format, "price");
    EXPECT_EQ(t->elements[2]->text, "{{today}}");
    EXPECT_EQ(t->elements[2]->date_format, "dd/MM/yy");
    EXPECT_EQ(t->elements[2]->align, "left");
}

// A fit rounds the numbers and leaves them as floats, so a format that needs no fit must come
// through build with its integers intact. In the file that is the difference between 45 and 45.0,
// while a computed position such as 13.0 keeps its fraction.
TEST(Library, LayoutsInsideTheMarginKeepTheirIntegersInTheFile)
{
    struct Case {
        const char* key;
        // The five spaces are the depth of an element's members at one space per level: the
        // templates member is at 1, the template at 2, its members at 3, the element at 4 and the
        // element's members at 5.
        std::vector<const char*> lines; // exact lines of the saved element objects
    } cases[] = {
        /* 0 */ {
            "per100", { "     \"w\": 45,", "     \"size\": 13,", "     \"y\": 13.0,", "     \"x\": 19," } },
        /* 1 */
        { "juice", { "     \"w\": 45,", "     \"h\": 6,", "     \"y\": 12.0,", "     \"size\": 20," } },
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Project p;
        p.templates.push_back(build(c.key).first);
        EXPECT_TRUE(p.templates[0]->width.is_integer());
        const QString path = dir.filePath(QStringLiteral("f.tvlx"));
        p.save(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file ends its lines with \r\n. Splitting at \n leaves the \r on each piece, so it is
        // added to the expected line below. Comparing whole lines also keeps "45," from matching
        // inside a longer number.
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const char* line : c.lines)
            EXPECT_TRUE(lines.contains(QByteArray(line) + '\r')) << line;
    }
}

TEST(Library, EveryFormatSavesAndLoadsBackUnchanged)
{
    QTemporaryDir dir;
    for (const FormatRow& row : FORMATS) {
        SCOPED_TRACE(row.key.toStdString());
        Project p;
        auto [t, samples] = build(row.key);
        // The samples become project fields before the save, so the field list passes through the
        // file together with the template.
        apply_fields(p, samples);
        p.templates.push_back(t);
        const QString path = dir.filePath(row.key + FILE_EXT);
        p.save(path);
        Project loaded = Project::load(path);
        // Project equality includes the path, so the saved project and the loaded one must also
        // agree on where the file lies.
        EXPECT_TRUE(loaded == p);
        // Equality treats 47 and 47.0 as the same number. Comparing the written text as well
        // catches an integer that came back as a float.
        EXPECT_EQ(write_json(loaded.to_dict()), write_json(p.to_dict()));
    }
}

TEST(Library, NutritionTableAndWarningMarks)
{
    // Values of the formats' own calls, before any fitting.
    {
        Template t;
        // The returned value is the y below the last row: the title takes 5.4 * 1.25 = 6.75, a gap
        // of 0.3 follows, and ten rows take 54, so 7.8 + 6.75 + 0.3 + 54 = 68.85.
        EXPECT_NEAR(_nutrition_table(t, 1.5, 7.8, 57, 5.4, NUTRITION, 7.5), 68.85, 1e-9);
        // One title and three elements for each of the ten rows, in the order label, value,
        // separator. Row r therefore has its label at 1 + 3 * r, which the indexes below rely on.
        ASSERT_EQ(t.elements.size(), 31u);
        const Element& title = *t.elements[0];
        expect_box(title, { 1.5, 7.8, 57, 6.75 });
        EXPECT_EQ(title.size, 8.5);
        EXPECT_FALSE(title.size.is_integer());
        EXPECT_TRUE(title.invert && title.bold);
        EXPECT_EQ(title.align, "center");
        EXPECT_EQ(title.text, "ערכים תזונתיים ל-100 גרם");
        // The label takes 0.66 of the width and sits at the right edge: 57 * 0.66 = 37.62, and 1.5
        // + 57 - 37.62 = 20.88. The value takes 0.32 from the left edge, which is 18.24.
        expect_box(*t.elements[1], { 20.88, 14.85, 37.62, 5.4 }); // label cell of a main row
        expect_box(*t.elements[2], { 1.5, 14.85, 18.24, 5.4 }); // its value cell
        // The row ends at 14.85 + 5.4 = 20.25, and the box of height 0.2 is centred on that line,
        // so it starts at 20.15.
        expect_box(*t.elements[3], { 1.5, 20.15, 57, 0.2 }); // its separator on the lower edge
        EXPECT_EQ(t.elements[3]->stroke, 0.25);
        const Element& sub_label = *t.elements[1 + 3 * 3]; // "of which sugars"
        // One step of indent takes 2.5 from the label's width: 37.62 - 2.5 = 35.12.
        EXPECT_NEAR(sub_label.w, 35.12, 1e-9);
        EXPECT_EQ(sub_label.text, "מתוכן סוכרים (גרם)");
        EXPECT_FALSE(sub_label.bold);
        EXPECT_EQ(t.elements[2 + 3 * 3]->field, "סוכרים (גרם)");
        EXPECT_EQ(t.elements[3 + 3 * 3]->stroke, 0.15);
        EXPECT_EQ(t.elements[2]->align, "left");
        EXPECT_EQ(t.elements[2]->min_size, 4);
    }
    {
        Template t;
        EXPECT_NEAR(_nutrition_table(t, 2, 11, 46, 5.0, NUTRITION, 7), 67.55, 1e-9);
        expect_box(*t.elements[0], { 2, 11, 46, 6.25 });
        EXPECT_EQ(t.elements[0]->size, 8);
        EXPECT_TRUE(t.elements[0]->size.is_integer()); // an integer size gives an integer title size
        expect_box(*t.elements[1], { 17.64, 17.55, 30.36, 5.0 });
        expect_box(*t.elements[2], { 2, 17.55, 14.72, 5.0 });
        EXPECT_NEAR(t.elements[1 + 3 * 3]->w, 27.86, 1e-9);
    }
    {
        // Without the title bar the rows start at y; an indent of 2 sets the label 5 mm in.
        Template t;
        const std::vector<NutritionRow> rows = { { "a", "a", 0, "" }, { "b", "b", 2, "" } };
        // Two rows of 4 from y = 10 end at 18. With no title element the indexes shift down by
        // one, so the second row starts at element 3.
        EXPECT_NEAR(_nutrition_table(t, 0, 10, 50, 4, rows, 7.0, false), 18, 1e-9);
        ASSERT_EQ(t.elements.size(), 6u);
        EXPECT_EQ(t.elements[0]->y, 10);
        EXPECT_NEAR(t.elements[3]->w, 50 * 0.66 - 5, 1e-9);
        EXPECT_FALSE(t.elements[3]->bold);
        EXPECT_EQ(t.elements[5]->stroke, 0.15);
        Template only_title;
        // An empty row list still gets the title and its gap: 10 + 4 * 1.25 + 0.3 = 15.3.
        EXPECT_NEAR(_nutrition_table(only_title, 0, 10, 50, 4, {}), 15.3, 1e-9);
        EXPECT_EQ(only_title.elements.size(), 1u);
    }
    // Three boxes share the length with a gap of 0.8 between neighbours. Stacked, each is (27 -
    // 1.6) / 3 = 8.466667 high and the second starts at 1.5 + 8.466667 + 0.8 = 10.766667. Side by
    // side, each is (47 - 1.6) / 3 = 15.133333 wide.
    struct MarkCase {
        bool vertical;
        std::vector<Geometry> boxes;
        const char* fit;
    } marks[] = {
        /* 0 stacked, as the "warnings" format */
        { true,
            { { 1.5, 1.5, 47, 8.466667 }, { 1.5, 10.766667, 47, 8.466667 },
                { 1.5, 20.033333, 47, 8.466667 } },
            "shrink" },
        /* 1 side by side, as the "full" format */
        { false,
            { { 51, 45, 15.133333, 7.5 }, { 66.933333, 45, 15.133333, 7.5 },
                { 82.866667, 45, 15.133333, 7.5 } },
            "wrap" },
    };
    for (size_t i = 0; i < std::size(marks); ++i) {
        SCOPED_TRACE(i);
        Template t;
        if (marks[i].vertical)
            _warnings(t, 1.5, 1.5, 47, 27, 11);
        else
            _warnings(t, 51, 45, 47, 7.5, 7, 0.8, false);
        ASSERT_EQ(t.elements.size(), 3u);
        for (size_t j = 0; j < 3; ++j) {
            const Element& e = *t.elements[j];
            EXPECT_NEAR(e.x, marks[i].boxes[j].x, 1e-6);
            EXPECT_NEAR(e.y, marks[i].boxes[j].y, 1e-6);
            EXPECT_NEAR(e.w, marks[i].boxes[j].w, 1e-6);
            EXPECT_NEAR(e.h, marks[i].boxes[j].h, 1e-6);
            EXPECT_EQ(e.field, WARNINGS[j].field);
            EXPECT_TRUE(e.invert && e.bold && e.hide_empty);
            EXPECT_EQ(e.radius, 1.0);
            EXPECT_EQ(e.source, "field");
            EXPECT_EQ(e.fit, marks[i].fit);
        }
    }
    EXPECT_EQ(WARNINGS[0].field, "אזהרת סוכר"); // sugar takes the leftmost box
}

TEST(Library, SampleOrders)
{
    // The deli total agrees with its other samples: 0.346 * 59.90 = 20.7254, shown as 20.73.
    struct Case {
        const char* key;
        Samples expected;
    } cases[] = {
        /* 0 deli keeps the base price and replaces name and barcode in place */
        { "deli",
            { { "שם מוצר", "סלט טונה" }, { "מחיר", "12.9" }, { "ברקוד", "2900123020733" },
                { "משקל (ק\"ג)", "0.346" }, { "מחיר לק\"ג", "59.90" }, { "סה\"כ לתשלום", "20.73" } } },
        /* 1 */
        { "price", { { "שם מוצר", "חומוס ביתי" }, { "מחיר", "12.9" }, { "ברקוד", "7290001000007" } } },
        /* 2 hidden marks keep their places with empty texts */
        { "warnings",
            { { "אזהרת סוכר", "כמות גבוהה של סוכר" }, { "אזהרת נתרן", "כמות גבוהה של נתרן" },
                { "אזהרת שומן רווי", "" } } },
        /* 3 */
        { "full",
            { { "שם מוצר", "חומוס ביתי" }, { "מחיר", "12.9" }, { "ברקוד", "7290001000007" },
                { "רכיבים",
                    "גרגרי חומוס מבושלים (60%), טחינה גולמית (25%), מים, מיץ לימון, שום, מלח, כמון." },
                { "תוקף (ימים)", "7" }, { "אנרגיה (קלוריות)", "166" }, { "חלבונים (גרם)", "7.9" },
                { "פחמימות (גרם)", "14.3" }, { "סוכרים (גרם)", "0.3" }, { "כפיות סוכר", "0" },
                { "שומנים (גרם)", "9.6" }, { "שומן רווי (גרם)", "1.4" }, { "שומן טראנס (גרם)", "0" },
                { "כולסטרול (מ\"ג)", "0" }, { "נתרן (מ\"ג)", "426" }, { "אזהרת סוכר", "" },
                { "אזהרת נתרן", "כמות גבוהה של נתרן" }, { "אזהרת שומן רווי", "" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The names are compared first, so that a wrong order shows up as two readable lists
        // before the full comparison of names and texts.
        EXPECT_EQ(build(c.key).second.names(), c.expected.names());
        EXPECT_TRUE(build(c.key).second == c.expected);
    }
    // The shared base is handed out as a copy.
    build("deli");
    // The deli format replaces the product name in its samples. If it wrote to BASE itself,
    // formats built later would get the deli name.
    EXPECT_EQ(*BASE.find("שם מוצר"), "חומוס ביתי");
}

TEST(Library, ApplyFields)
{
    struct Case {
        std::vector<FieldDef> before;
        Samples samples;
        QStringList headers;
        // The returned list holds just the names that were appended. A sample whose field already
        // exists is left out of it.
        QStringList added;
        std::vector<FieldDef> after;
    } cases[] = {
        /* 0 bound where a header matches, in the samples' order */
        { {}, BASE, { "מחיר", "ברקוד" }, { "שם מוצר", "מחיר", "ברקוד" },
            { { "שם מוצר", "", "חומוס ביתי" }, { "מחיר", "מחיר", "12.9" },
                { "ברקוד", "ברקוד", "7290001000007" } } },
        /* 1 an existing field keeps its binding and sample */
        { { { "מחיר", "עמודה", "5" } }, BASE, { "מחיר" }, { "שם מוצר", "ברקוד" },
            { { "מחיר", "עמודה", "5" }, { "שם מוצר", "", "חומוס ביתי" }, { "ברקוד", "", "7290001000007" } } },
        /* 2 headers compared exactly */
        { {}, { { "מחיר", "1" } }, { "מחיר ", "MHIR" }, { "מחיר" }, { { "מחיר", "", "1" } } },
        /* 3 no headers: unbound */
        { {}, { { "a", "1" }, { "b", "2" } }, {}, { "a", "b" }, { { "a", "", "1" }, { "b", "", "2" } } },
        /* 4 nothing to add */
        { { { "a" } }, {}, { "a" }, {}, { { "a" } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Project p;
        p.fields = cases[i].before;
        // Set to a value that no case uses, to show that adding fields leaves the project's name
        // column alone.
        p.name_column = "x";
        EXPECT_EQ(apply_fields(p, cases[i].samples, cases[i].headers), cases[i].added);
        EXPECT_EQ(p.fields, cases[i].after);
        EXPECT_EQ(p.name_column, "x");
    }
}

TEST(Library, UnknownKeysAreNotFound)
{
    // Keys are matched exactly, so neither letter case nor a trailing space is forgiven, and the
    // exception's text is the key as it was given.
    for (const char* key : { "auto", "", "PRICE", "price " }) {
        SCOPED_TRACE(key);
        try {
            build(key);
            ADD_FAILURE() << "built";
        } catch (const FormatNotFound& error) {
            EXPECT_STREQ(error.what(), key);
        }
    }
}
