/*
 * Pins down the behaviour of the label records: an Element is one item on a label, a Template
 * holds shared pointers to its elements, and a Project holds the templates, fields and embedded
 * pictures. The tests go from single records (defaults, number kinds, equality) to label geometry,
 * then to copies and snapshots, and last to operations that search or rewrite a whole project.
 * Most of them run a table of cases, with SCOPED_TRACE naming the case that failed. Elements are
 * shared by pointer, so many checks ask whether an object is the same one or just equal in value.
 */
#include "core/model/model.h"
#include "platform/data_folders.h"
#include "tests/support/temp_environment.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvanta;
using Json = nlohmann::ordered_json;

namespace {

// Identifiers are eight lowercase hexadecimal digits. The pattern is static, so it is built once
// and reused by later calls.
bool is_identifier(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

TEST(Model, NewRecordsCarryTheirDefaults)
{
    Element e { .type = "text" };
    EXPECT_EQ(e.x, 2.0);
    EXPECT_EQ(e.y, 2.0);
    EXPECT_EQ(e.w, 20.0);
    EXPECT_EQ(e.h, 6.0);
    // The default is a float, not just a number equal to 2, and this decides whether it is written
    // as 2.0 or 2.
    EXPECT_FALSE(e.x.is_integer());
    EXPECT_EQ(e.rotation, 0);
    EXPECT_FALSE(e.locked);
    EXPECT_TRUE(is_identifier(e.id));
    EXPECT_EQ(e.source, "static");
    EXPECT_EQ(e.size, 12.0);
    EXPECT_EQ(e.align, "right");
    EXPECT_EQ(e.fit, "shrink");
    EXPECT_EQ(e.min_size, 5.0);
    EXPECT_EQ(e.number_format, "none");
    EXPECT_EQ(e.date_format, "dd/MM/yyyy");
    EXPECT_TRUE(e.show_digits);
    EXPECT_FALSE(e.bold || e.hide_empty || e.filled || e.invert);
    EXPECT_EQ(e.symbology, "auto");
    EXPECT_EQ(e.stroke, 0.4);
    EXPECT_EQ(e.radius, 0.0);
    Element other { .type = "text" };
    // The identifier is drawn for each new object, so two elements made from the same initialiser
    // still differ.
    EXPECT_NE(e.id, other.id);

    Template t;
    EXPECT_EQ(t.name, "מדבקה");
    EXPECT_EQ(t.width, 50.0);
    EXPECT_EQ(t.height, 30.0);
    EXPECT_EQ(t.dpi, 203);
    EXPECT_EQ(t.columns, 1);
    EXPECT_EQ(t.mode, "auto");
    EXPECT_EQ(t.media, "gap");
    EXPECT_EQ(t.fill_order, "rtl");
    EXPECT_EQ(t.counter_start, 1);
    EXPECT_EQ(t.counter_step, 1);
    EXPECT_EQ(t.safe_margin, 2.5);
    EXPECT_TRUE(t.elements.empty());
    EXPECT_TRUE(is_identifier(t.id));

    Project p;
    EXPECT_EQ(p.name, "פרויקט חדש");
    EXPECT_FALSE(p.datasource.has_value());
    EXPECT_TRUE(p.fields.empty() && p.assets.empty() && p.templates.empty() && p.path.isEmpty());
}

// The kind of a number decides its text in the saved file, 47 or 47.0, so it must follow the
// arithmetic done on it and not the value that results.
TEST(Model, NumbersRememberIntegerOrFloat)
{
    Element e { .type = "rect", .w = 47 };
    EXPECT_TRUE(e.w.is_integer());
    e.w += 1; // integer arithmetic stays integer
    EXPECT_TRUE(e.w.is_integer());
    EXPECT_EQ(e.w, 48);
    e.w += 0.5;
    EXPECT_FALSE(e.w.is_integer());
    e.h = 30;
    e.h /= 2; // division gives a float
    EXPECT_FALSE(e.h.is_integer());
    EXPECT_EQ(e.h, 15.0);
    // 48.5 * 2 is the whole number 97, yet it stays a float, because the kind comes from the type
    // assigned and not from whether there is a fraction.
    e.x = e.w * 2; // any computed double is a float
    EXPECT_FALSE(e.x.is_integer());
    // 47 and 47.0 are the same value for equality, as in the file's reader.
    EXPECT_EQ(
        (Element { .type = "rect", .w = 47, .id = "a" }), (Element { .type = "rect", .w = 47.0, .id = "a" }));
}

TEST(Model, EqualityComparesEveryField)
{
    // The identifier takes part in equality. It is fixed here and carried over by the copy, so
    // each inequality below has a single cause.
    Element a { .type = "text", .id = "0000000a" };
    Element b = a;
    EXPECT_EQ(a, b);
    b.invert = true;
    EXPECT_NE(a, b);
    b = a;
    b.id = "0000000b";
    EXPECT_NE(a, b);

    Template t1, t2;
    // New templates get different identifiers, so without this line they would be unequal before
    // the elements are even looked at.
    t2.id = t1.id;
    EXPECT_TRUE(t1 == t2);
    t1.elements.push_back(std::make_shared<Element>(a));
    t2.elements.push_back(std::make_shared<Element>(a)); // another object, equal value
    EXPECT_TRUE(t1 == t2);
    // The pointers lead to separate objects, so this moves the element of t2 alone. Templates
    // compare the elements' values, not their addresses.
    t2.elements[0]->x = 3.0;
    EXPECT_FALSE(t1 == t2);

    Project p1, p2;
    // Two new projects are equal as they stand, unlike two new elements or templates, which differ
    // by identifier.
    EXPECT_TRUE(p1 == p2);
    p2.path = "x.tvlx";
    EXPECT_FALSE(p1 == p2);
}

// The last dot of the file name decides, without regard to letter case, and both slash and
// backslash end a folder name. An extension outside the known set, or none, gives an empty kind.
TEST(Model, DataSourceKindFromTheExtension)
{
    struct Case {
        const char* path;
        const char* kind;
    } cases[] = {
        /* 0 */ { "Prices.XLSM", "xlsx" },
        /* 1 */ { "c:\\data\\list.TXT", "csv" },
        /* 2 */ { "/home/a/old.xls", "xls" },
        /* 3 */ { "export.2024.csv", "csv" },
        /* 4 */ { "book.xlsb", "" },
        /* 5 */ { "table", "" },
        /* 6 only a dot name */ { ".csv", "" },
        /* 7 the folder's dot does not count */ { "folder.d/table", "" },
        /* 8 */ { "folder.d\\table", "" },
        /* 9 */ { "", "" },
        /* 10 */ { "a/..data.xlsx", "xlsx" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DataSource { c.path }.kind(), c.kind);
    }
}

// The desktop's documents folder, as xdg-user-dirs writes it for a Hebrew desktop, for an
// English one, and when no one wrote it.
TEST(Model, DefaultProjectsFolderLiesInTheDesktopsDocumentsFolder)
{
    struct Case {
        const char* user_dirs; // the content of user-dirs.dirs; null when there is no such file
        const char* folder; // under the home folder
    };
    const Case cases[] = {
        /* 0 */ { "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/שולחן העבודה\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/מסמכים\"\n",
            "מסמכים/Orvanta" },
        /* 1 */ { "XDG_DOCUMENTS_DIR=\"$HOME/Docs/Shop\"\n", "Docs/Shop/Orvanta" },
        /* 2 */ { nullptr, "Documents/Orvanta" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case gets its own home and configuration folder, so nothing left by an earlier case
        // or by the user's real desktop settings can reach the result.
        orvanta::testing::TempHome home;
        QTemporaryDir config;
        // Set even when the case writes no user-dirs.dirs. The lookup then finds an empty folder
        // and has to fall back to Documents. Being declared after config, this object is destroyed
        // before the folder it points to.
        orvanta::testing::ScopedEnv config_env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        if (c.user_dirs) {
            // The file lives in this block, so its destructor flushes and closes it before
            // default_projects_dir is asked below.
            QFile file(config.filePath("user-dirs.dirs"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.user_dirs);
        }
        EXPECT_EQ(default_projects_dir(), home.file(QString::fromUtf8(c.folder)));
        // Not created until a project is saved there; the program's own data stays hidden.
        EXPECT_FALSE(QFileInfo::exists(default_projects_dir()));
        EXPECT_EQ(former_projects_dir(), home.file(".tarvel-mirelune/Projects"));
    }
}

// The liner holds the columns, the gaps between them and a margin on both sides: 3 * 50 + 2 * 2 +
// 2 * 1 = 156 in the last case. Only the exact text "rtl" puts position 0 in the rightmost column,
// for example 1.5 + 50 + 3 = 54.5, and other texts count from the left.
TEST(Geometry, LinerWidthAndColumnPositions)
{
    struct Case {
        int columns;
        double col_gap, side_margin;
        const char* fill_order;
        double liner_width;
        std::vector<double> column_x; // for positions 0, 1, ...
    } cases[] = {
        /* 0 default */ { 1, 3, 0, "rtl", 50, { 0 } },
        /* 1 two across, right first */ { 2, 3, 0, "rtl", 103, { 53, 0 } },
        /* 2 */ { 2, 3, 0, "ltr", 103, { 0, 53 } },
        /* 3 side margins */ { 2, 3, 1.5, "rtl", 106, { 54.5, 1.5 } },
        /* 4 zero columns count as one */ { 0, 3, 0, "rtl", 50, { 0 } },
        /* 5 letter case counts: from the left */ { 2, 3, 0, "RTL", 103, { 0, 53 } },
        /* 6 empty order: from the left */ { 3, 2, 1, "", 156, { 1, 53, 105 } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Template t;
        t.columns = cases[i].columns;
        t.col_gap = cases[i].col_gap;
        t.side_margin = cases[i].side_margin;
        t.fill_order = cases[i].fill_order;
        EXPECT_DOUBLE_EQ(t.liner_width(), cases[i].liner_width);
        for (size_t j = 0; j < cases[i].column_x.size(); ++j)
            EXPECT_DOUBLE_EQ(t.column_x(int(j)), cases[i].column_x[j]) << "position " << j;
    }
}

// Sizes are written with up to six significant digits and no trailing zeros, so 33.333333 becomes
// 33.3333 and 50 stays 50. The column suffix appears from two columns on.
TEST(Geometry, SizeLabelAndSafeRect)
{
    struct Case {
        double width, height;
        int columns;
        const char* label;
    } cases[] = {
        /* 0 */ { 50, 30, 1, "50×30" },
        /* 1 */ { 50, 30, 2, "50×30 · 2 לרוחב" },
        /* 2 */ { 62.5, 40, 1, "62.5×40" },
        /* 3 */ { 33.333333, 20, 1, "33.3333×20" },
        /* 4 */ { 100.25, 30, 3, "100.25×30 · 3 לרוחב" },
        /* 5 no suffix for zero columns */ { 100.25, 30, 0, "100.25×30" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Template t;
        t.width = cases[i].width;
        t.height = cases[i].height;
        t.columns = cases[i].columns;
        EXPECT_EQ(t.size_label(), QString::fromUtf8(cases[i].label));
    }
    Template t;
    // The margin is taken off both sides: 50 - 2 * 2.5 = 45 and 30 - 2 * 2.5 = 25.
    EXPECT_EQ(t.safe_rect(), QRectF(2.5, 2.5, 45, 25));
    t.safe_margin = 30; // not clamped
    // A margin of 30 gives 50 - 60 = -10 and 30 - 60 = -30. Callers must therefore expect a
    // rectangle with negative sides, as fit_to_safe does when it leaves such a label alone.
    EXPECT_EQ(t.safe_rect(), QRectF(30, 30, -10, -30));
}

namespace {

struct Box {
    const char* type;
    double x, y, w, h, size;
};

// Builds a label from bare boxes. The other fields keep their defaults, and the numbers arrive as
// doubles, so the template starts with floats throughout.
std::shared_ptr<Template> template_of(
    std::initializer_list<Box> boxes, double width = 50, double height = 30, double margin = 2.5)
{
    auto t = std::make_shared<Template>();
    t->width = width;
    t->height = height;
    t->safe_margin = margin;
    for (const Box& b : boxes)
        t->elements.push_back(std::make_shared<Element>(
            Element { .type = b.type, .x = b.x, .y = b.y, .w = b.w, .h = b.h, .size = b.size }));
    return t;
}

} // namespace

// The design is treated as one block: an axis that is too long is scaled to the safe length, and
// one that fits is just shifted. In case 1 the block is 60 wide, so the factor is 45 / 60 = 0.75,
// the second x becomes 2.5 + 30 * 0.75 = 25 and the text size 12 * 0.75 = 9. The barcode keeps its
// size field, and the vertical positions stay as they were.
TEST(Geometry, FitToSafe)
{
    struct Case {
        std::shared_ptr<Template> t;
        // This is also the return value of fit_to_safe. When it is false, even a third decimal
        // must survive, so the rounding belongs to the fit alone.
        bool changed;
        std::vector<Box> after;
    } cases[] = {
        /* 0 moved only */
        { template_of({ { "text", 1, 1, 20, 6, 12 } }), true, { { "text", 2.5, 2.5, 20, 6, 12 } } },
        /* 1 squeezed across; text by the smaller factor */
        { template_of({ { "text", 0, 5, 30, 6, 12 }, { "barcode", 30, 12, 30, 10, 12 } }), true,
            { { "text", 2.5, 5, 22.5, 6, 9 }, { "barcode", 25, 12, 22.5, 10, 12 } } },
        /* 2 size floored at 4 */
        { template_of({ { "text", 0, 0, 100, 60, 6 } }), true, { { "text", 2.5, 2.5, 45, 25, 4 } } },
        /* 3 moved left until the right edge is on the margin */
        { template_of({ { "rect", 30, 5, 20, 10, 12 } }), true, { { "rect", 27.5, 5, 20, 10, 12 } } },
        /* 4 within the tolerance, third decimal kept */
        { template_of({ { "text", 2.495, 2.5, 20, 6, 12 } }), false, { { "text", 2.495, 2.5, 20, 6, 12 } } },
        /* 5 0.02 beyond: fitted and every element rounded */
        { template_of({ { "text", 2.48, 2.5, 20, 6, 12 }, { "rect", 10.123, 10.456, 5.001, 2.005, 12 } }),
            true, { { "text", 2.5, 2.5, 20, 6, 12 }, { "rect", 10.14, 10.46, 5, 2, 12 } } },
        /* 6 a text already below 4 points is raised to 4 when the design shrinks */
        { template_of({ { "text", 0, 0, 90, 10, 3 } }), true, { { "text", 2.5, 2.5, 45, 10, 4 } } },
        /* 7 a vertical line of width 0 beyond the right margin */
        { template_of({ { "line", 49, 5, 0, 10, 12 } }), true, { { "line", 47.5, 5, 0, 10, 12 } } },
        /* 8 halves of the exact binary value go to even */
        { template_of({ { "rect", 0, 0, 200, 10, 12 }, { "text", 5.35, 0, 0.25, 1, 24.5 },
                          { "text", 0, 0, 0.75, 1, 12.5 } },
              100, 100, 0),
            true,
            { { "rect", 0, 0, 100, 10, 12 }, { "text", 2.67, 0, 0.12, 1, 12.2 },
                { "text", 0, 0, 0.38, 1, 6.2 } } },
        /* 9 no room inside the margins: left alone rather than turned inside out */
        { template_of({ { "text", 0, 0, 20, 6, 12 } }, 50, 30, 15), false, { { "text", 0, 0, 20, 6, 12 } } },
        /* 10 no elements */
        { template_of({}), false, {} },
    };
    // Boxes are rounded to two decimals and text sizes to one. In case 8 the factor is 0.5: 0.125
    // is an exact tie and goes to the even 0.12, 0.375 goes to 0.38, and 12.25 goes to 12.2. The
    // product for 5.35 lies just below 2.675 in binary, so it becomes 2.67 without being a tie.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Template& t = *cases[i].t;
        EXPECT_EQ(t.fit_to_safe(), cases[i].changed);
        ASSERT_EQ(t.elements.size(), cases[i].after.size());
        for (size_t j = 0; j < t.elements.size(); ++j) {
            const Element& e = *t.elements[j];
            const Box& b = cases[i].after[j];
            // Rounded results must be exactly the double of the decimal text.
            EXPECT_EQ(e.x, b.x) << j;
            EXPECT_EQ(e.y, b.y) << j;
            EXPECT_EQ(e.w, b.w) << j;
            EXPECT_EQ(e.h, b.h) << j;
            EXPECT_EQ(e.size, b.size) << j;
            // A line may have width 0, but no case may end with a negative side.
            EXPECT_GE(double(e.w), 0);
            EXPECT_GE(double(e.h), 0);
            if (cases[i].changed) {
                // Rounding must leave floats behind even where the result is whole, as with a
                // width of 20.
                EXPECT_FALSE(e.x.is_integer() || e.w.is_integer()) << j;
            }
        }
    }
}

TEST(Geometry, FitLeavesOtherFieldsAlone)
{
    // The block is 100 wide and has to shrink to 45, so the text size becomes 12 * 0.45 = 5.4. A
    // locked element is fitted like the others.
    auto t = template_of({ { "text", 0, 0, 100, 10, 12 } });
    Element& e = *t->elements[0];
    e.locked = true;
    e.rotation = 90;
    e.min_size = 8;
    e.stroke = 0.3;
    ASSERT_TRUE(t->fit_to_safe());
    EXPECT_EQ(e.x, 2.5);
    EXPECT_TRUE(e.locked);
    EXPECT_EQ(e.rotation, 90);
    EXPECT_EQ(e.min_size, 8); // may now lie above the size
    EXPECT_EQ(e.size, 5.4);
    EXPECT_EQ(e.stroke, 0.3);
}

TEST(Copies, ElementAndTemplateClones)
{
    Element source { .type = "text", .locked = true, .text = "a" };
    // With false the copy keeps the identifier and equals its source. Without an argument it gets
    // a new one, while the other fields, such as locked, are carried over.
    auto same = source.clone(false);
    EXPECT_EQ(*same, source);
    EXPECT_NE(same.get(), &source);
    auto fresh = source.clone();
    EXPECT_NE(fresh->id, source.id);
    EXPECT_TRUE(fresh->locked);

    Template t;
    t.elements.push_back(std::make_shared<Element>(Element { .type = "image", .asset = "0a1b2c3d" }));
    t.elements.push_back(std::make_shared<Element>(Element { .type = "text", .w = 47 }));
    // Taken before the first clone, so the check at the end of the loop shows that neither cloning
    // nor editing a copy reaches the original.
    const Json before = t.to_dict();
    struct Case {
        // The null string and the empty string count as no name, and both give the original's name
        // with the copy suffix.
        QString name;
        QString expected;
    } cases[] = {
        /* 0 */ { QString(), "מדבקה - עותק" },
        /* 1 */ { "", "מדבקה - עותק" },
        /* 2 */ { "אחרת", "אחרת" },
    };
    for (const auto& c : cases) {
        auto copy = t.clone(c.name);
        EXPECT_EQ(copy->name, c.expected);
        EXPECT_NE(copy->id, t.id);
        ASSERT_EQ(copy->elements.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NE(copy->elements[i]->id, t.elements[i]->id);
            // This compares the pointers. Sharing an element between the two templates would let
            // an edit of one change the other.
            EXPECT_NE(copy->elements[i], t.elements[i]);
            Element expected = *t.elements[i];
            // The new identifier is the one permitted difference. Taking it over lets the full
            // equality check cover the remaining fields.
            expected.id = copy->elements[i]->id;
            EXPECT_EQ(*copy->elements[i], expected);
        }
        // The asset key is copied as it is, so both templates refer to the same embedded picture.
        EXPECT_EQ(copy->elements[0]->asset, "0a1b2c3d");
        EXPECT_TRUE(copy->elements[1]->w.is_integer());
        copy->elements[1]->x = 9.0;
        EXPECT_EQ(t.to_dict(), before);
    }
}

// A snapshot is loaded into the existing template object, so holders of its pointer keep a valid
// template. The elements are rebuilt, however, so a pointer to an element goes stale and has to be
// looked up again by identifier.
TEST(Copies, LoadStateRestoresTheSameObject)
{
    auto t = std::make_shared<Template>();
    t->elements.push_back(std::make_shared<Element>(Element { .type = "text" }));
    const Json snapshot = t->to_dict();
    const Json kept = snapshot;
    const QString id = t->id;
    // Holding this pointer keeps the old element alive. Its address therefore cannot be reused for
    // a new one, and the pointer comparison below stays meaningful.
    const ElementPtr old_element = t->elements[0];

    t->name = "שונה";
    t->elements[0]->x = 9.0;
    t->elements.push_back(std::make_shared<Element>(Element { .type = "rect" }));
    for (int step = 0; step < 2; ++step) { // one snapshot serves any number of undo steps
        t->load_state(snapshot);
        EXPECT_EQ(t->to_dict(), snapshot);
        EXPECT_EQ(t->id, id);
        ASSERT_EQ(t->elements.size(), 1u);
        EXPECT_NE(t->elements[0], old_element); // new element objects
        EXPECT_EQ(t->elements[0]->id, old_element->id);
    }
    EXPECT_EQ(snapshot, kept);

    // A snapshot may lack members or carry unknown ones: missing elements give an empty list, a
    // missing identifier is replaced by a new one, and later_key is accepted.
    Json odd = snapshot;
    odd.erase("elements");
    odd.erase("id");
    odd["later_key"] = 1;
    t->load_state(odd);
    EXPECT_TRUE(t->elements.empty());
    EXPECT_NE(t->id, id);

    // A bad snapshot changes nothing at all.
    t->load_state(snapshot);
    Json bad = snapshot;
    bad["name"] = "חדש";
    // The faulty element stands behind a valid one and next to a changed name. The whole snapshot
    // must be read before the first assignment, or the new name would stay behind after the
    // exception.
    bad["elements"].push_back(Json::object({ { "x", 1 } }));
    EXPECT_THROW(t->load_state(bad), ProjectError);
    EXPECT_EQ(t->to_dict(), snapshot);
}

// With a duplicate identifier the first element in the list is returned, and an unknown identifier
// gives null.
TEST(Copies, ElementLookup)
{
    Template t;
    auto first = std::make_shared<Element>(Element { .type = "text", .id = "00000001" });
    auto twin = std::make_shared<Element>(Element { .type = "rect", .id = "00000001" });
    t.elements = { first, twin };
    EXPECT_EQ(t.element("00000001"), first);
    EXPECT_EQ(t.element("00000002"), nullptr);
}

namespace {

Project project_with_fields(std::initializer_list<FieldDef> fields)
{
    Project p;
    p.fields = fields;
    return p;
}

} // namespace

// A free base is returned unchanged. Otherwise the lowest free number from 2 up is added in
// brackets, and a number already in the base is treated as plain text, so "a (2)" becomes "a (2)
// (2)".
TEST(ProjectOps, UniqueNames)
{
    struct Case {
        std::vector<QString> taken;
        const char* base;
        const char* expected;
    } cases[] = {
        /* 0 free */ { { "שם" }, "מחיר", "מחיר" },
        /* 1 */ { { "מחיר" }, "מחיר", "מחיר (2)" },
        /* 2 only numbered forms taken */ { { "מחיר (2)", "מחיר (3)" }, "מחיר", "מחיר" },
        /* 3 */ { { "מחיר", "מחיר (2)", "מחיר (3)" }, "מחיר", "מחיר (4)" },
        /* 4 a gap is filled */ { { "מחיר", "מחיר (3)" }, "מחיר", "מחיר (2)" },
        /* 5 exact comparison */ { { "Price", "מחיר " }, "price", "price" },
        /* 6 */ { { "מחיר " }, "מחיר", "מחיר" },
        /* 7 a numbered base gets a second number */ { { "a (2)" }, "a (2)", "a (2) (2)" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Project p;
        // The taken names are given to fields and templates alike, so one table covers both
        // functions.
        for (const QString& name : cases[i].taken) {
            p.fields.push_back({ name });
            auto t = std::make_shared<Template>();
            t->name = name;
            p.templates.push_back(t);
        }
        EXPECT_EQ(p.unique_field_name(cases[i].base), cases[i].expected);
        EXPECT_EQ(p.unique_template_name(cases[i].base), cases[i].expected);
    }
}

// The search goes in steps: a field bound to the column, then an unbound field with the column's
// name, which gets bound, and last a new field under a free name. A field bound to a different
// column is not rebound, since that would cut it off from its own data.
TEST(ProjectOps, FieldForColumn)
{
    struct Case {
        std::vector<FieldDef> before;
        const char* column;
        const char* returned;
        std::vector<FieldDef> after;
    } cases[] = {
        /* 0 a bound field is found */
        { { { "a", "מחיר", "1" } }, "מחיר", "a", { { "a", "מחיר", "1" } } },
        /* 1 an unbound field of the name gets bound, keeping sample and place */
        { { { "x" }, { "מחיר", "", "5" } }, "מחיר", "מחיר", { { "x" }, { "מחיר", "מחיר", "5" } } },
        /* 2 the field of the name is bound elsewhere: a numbered new one */
        { { { "מחיר", "עמודה", "5" } }, "מחיר", "מחיר (2)",
            { { "מחיר", "עמודה", "5" }, { "מחיר (2)", "מחיר", "" } } },
        /* 3 nothing matches: appended with an empty sample */
        { { { "a" } }, "ברקוד", "ברקוד", { { "a" }, { "ברקוד", "ברקוד", "" } } },
        /* 4 the first of two bound fields */
        { { { "a", "c" }, { "b", "c" } }, "c", "a", { { "a", "c" }, { "b", "c" } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Project p;
        p.fields = cases[i].before;
        EXPECT_EQ(p.field_for_column(cases[i].column), cases[i].returned);
        EXPECT_EQ(p.fields, cases[i].after);
        // The first call leaves a field bound to the column, so the second finds it in the first
        // step and returns the same name.
        EXPECT_EQ(p.field_for_column(cases[i].column), cases[i].returned); // a second call adds nothing
        EXPECT_EQ(p.fields, cases[i].after);
    }
}

TEST(ProjectOps, FieldLookupAndSampleRecord)
{
    Project p = project_with_fields({ { "a", "", "1" }, { "b", "col", "2" }, { "a", "", "3" } });
    // The result points into the project's own list, so adding or removing fields can leave it
    // dangling.
    EXPECT_EQ(p.get_field("a"), &p.fields[0]);
    EXPECT_EQ(p.get_field("A"), nullptr);
    EXPECT_EQ(p.field_names(), QStringList({ "a", "b", "a" }));
    const Record record = p.sample_record();
    // A repeated name gives one key, at the place of its first field.
    EXPECT_EQ(record.keys(), QStringList({ "a", "b" }));
    EXPECT_EQ(record.get("a"), Value("3")); // the later field of the name wins
    EXPECT_EQ(record.get("b"), Value("2"));
    EXPECT_FALSE(record.contains("__row__"));
    EXPECT_TRUE(Project().sample_record().empty());
}

// Two written forms are rewritten, {{name}} and {{today+name}}, and they must match to the letter,
// without spaces or other signs. An unknown old name, an empty new name or an unchanged name
// leaves the project as it is.
TEST(ProjectOps, RenameField)
{
    struct Case {
        const char* old_name;
        const char* new_name;
        const char* text_before;
        const char* text_after;
        // True also where the text has no matching token, as in case 1: the bound element and
        // copies_field still take the new name. In case 7 the new name belongs to a second field,
        // so a caller who needs distinct names must check beforehand.
        bool renamed;
    } cases[] = {
        /* 0 both tokens */ { "מחיר", "עלות", "{{מחיר}} / {{מחיר}}", "{{עלות}} / {{עלות}}", true },
        /* 1 a longer name is left alone */ { "מחיר", "עלות", "{{מחיר לק\"ג}}", "{{מחיר לק\"ג}}", true },
        /* 2 days ahead */ { "ימים", "תוקף", "עד {{today+ימים}}", "עד {{today+תוקף}}", true },
        /* 3 other written forms stay */
        { "ימים", "תוקף", "{{ ימים }} {{today-ימים}} {{Today+ימים}}",
            "{{ ימים }} {{today-ימים}} {{Today+ימים}}", true },
        /* 4 unknown old name */ { "אין", "תוקף", "{{אין}}", "{{אין}}", false },
        /* 5 empty new name */ { "מחיר", "", "{{מחיר}}", "{{מחיר}}", false },
        /* 6 same name */ { "מחיר", "מחיר", "{{מחיר}}", "{{מחיר}}", false },
        /* 7 to a name another field has: renamed all the same */
        { "מחיר", "ימים", "{{מחיר}}", "{{ימים}}", true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Project p = project_with_fields({ { "מחיר", "עמודת מחיר" }, { "ימים" } });
        // Both members start with the same text, so the checks below can tell the one that holds a
        // field name and follows the rename from the one that does not.
        p.copies_field = cases[i].old_name;
        p.name_column = cases[i].old_name;
        auto t = std::make_shared<Template>();
        // Every type and source is rewritten: a static barcode value, a static text, a bound text.
        t->elements.push_back(
            std::make_shared<Element>(Element { .type = "barcode", .text = cases[i].text_before }));
        t->elements.push_back(std::make_shared<Element>(Element {
            .type = "text", .source = "field", .field = cases[i].old_name, .text = cases[i].text_before }));
        p.templates.push_back(t);

        p.rename_field(cases[i].old_name, cases[i].new_name);
        const QString expected_name = cases[i].renamed ? cases[i].new_name : cases[i].old_name;
        for (const auto& e : t->elements)
            EXPECT_EQ(e->text, cases[i].text_after);
        EXPECT_EQ(t->elements[1]->field, expected_name);
        EXPECT_EQ(t->elements[1]->source, "field");
        EXPECT_EQ(p.copies_field, expected_name);
        EXPECT_EQ(p.name_column, cases[i].old_name); // a column header, never a field name
        EXPECT_EQ(p.fields[0].column, "עמודת מחיר");
    }
}

TEST(ProjectOps, EmbeddedPictures)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("לוגו.png"));
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    // The length is given because the data contains a zero byte, where a plain C string would end.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x01\xff", 11);
    {
        // Both files are closed at the end of this block, so the content is on disk before
        // add_asset reads it. Opening the second for writing is enough to create it empty.
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    Project p;
    const QString key = p.add_asset(png);
    const QString again = p.add_asset(png);
    EXPECT_NE(key, again); // the same file twice gives two entries
    ASSERT_EQ(p.assets.size(), 2u);
    EXPECT_EQ(p.assets[0].second.name(), "לוגו.png");
    // Pictures are kept as base64 text: 11 bytes make 16 characters, the last of them padding.
    EXPECT_EQ(*p.assets[0].second.find("data"), "iVBORw0KGgoAAf8=");
    EXPECT_EQ(p.asset_bytes(key), bytes);
    // An empty file is still a picture with zero bytes, which differs from the missing value that
    // stands for no picture.
    EXPECT_EQ(p.asset_bytes(p.add_asset(empty)), QByteArray(""));
    EXPECT_THROW(p.add_asset(dir.filePath("none.png")), ProjectError);
    // Two copies of the picture and the empty file. The failed call must not leave an entry
    // behind.
    EXPECT_EQ(p.assets.size(), 3u);

    struct Case {
        AssetEntry entry;
        std::optional<QByteArray> bytes; // none with throws false: no picture
        bool throws;
    } cases[] = {
        /* 0 line breaks are skipped */ {
            { { { "data", "iVBO\r\nRw0K\nGgo=" } } }, QByteArray("\x89PNG\r\n\x1a\n"), false },
        /* 1 empty entry: no picture */ { {}, std::nullopt, false },
        /* 2 no data */ { { { { "name", "a.png" } } }, std::nullopt, true },
        /* 3 wrong length */ { { { { "data", "abc" } } }, std::nullopt, true },
        /* 4 data after the padding */ { { { { "data", "YQ==YQ==" } } }, std::nullopt, true },
        /* 5 too much padding */ { { { { "data", "Y===" } } }, std::nullopt, true },
    };
    // Line breaks inside the text are skipped, but other irregular base64 is refused as a whole
    // instead of being decoded in part. For instance, "abc" has three characters where groups of
    // four are needed.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Project q;
        q.assets.push_back({ "k", cases[i].entry });
        if (cases[i].throws) {
            EXPECT_THROW(q.asset_bytes("k"), ProjectError);
        } else {
            EXPECT_EQ(q.asset_bytes("k"), cases[i].bytes);
        }
    }
    // An empty key means that no picture is chosen, and the answer is an empty optional, not an
    // exception.
    EXPECT_EQ(p.asset_bytes(""), std::nullopt);
}

TEST(ProjectOps, TemplateLookups)
{
    Project p;
    for (const char* name : { "a", "b", "a" }) {
        auto t = std::make_shared<Template>();
        t->name = name;
        p.templates.push_back(t);
    }
    EXPECT_EQ(p.template_by_id(p.templates[1]->id), p.templates[1]);
    EXPECT_EQ(p.template_by_id("nothing"), nullptr);
    // Template names may repeat, and the first match in list order is returned. An identifier is
    // the way to reach the later one.
    EXPECT_EQ(p.template_by_name("a"), p.templates[0]);
    EXPECT_EQ(p.template_by_name("A"), nullptr);
}
