/*
 * Checks how job fields are derived from a project: which template fields need input and of what
 * kind, which column holds the product name, which data row a product means, and how the data
 * source loads. The first three tests run tables of cases through one loop and label failures with
 * the case index, so inserting a case shifts the later numbers. Rows are built in memory, except
 * in the last test, which reads a real CSV from a temporary folder.
 */
#include "core/remote/job_fields.h"

#include "tests/core/remote/remote_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

Project fields_project(const QStringList& names)
{
    Project project;
    for (const QString& name : names)
        project.fields.push_back({ name, QString(), QString() });
    return project;
}

// The number is stored as an ordinary cell under ROW_KEY, where the resolve_row test reads it back
// and where load_rows puts its own.
DataRow row_of(std::int64_t number, const std::vector<std::pair<QString, Value>>& cells)
{
    DataRow row;
    for (const auto& [header, value] : cells)
        row.set(header, value);
    row.set(ROW_KEY, Value(number));
    return row;
}

} // namespace

TEST(TemplateFields, KindsAndOrderOfFirstUse)
{
    struct Case {
        std::vector<ElementPtr> elements;
        std::vector<TemplateField> expected;
    };
    // A field used twice is listed once, at its first position, with the strongest kind: barcode
    // beats text in either order (0, 1), and days beats barcode (2). Spaces around the name inside
    // a token are dropped (3), but a minus sign or a capital Today yields no field (4). Names the
    // project lacks are skipped (6).
    const std::vector<Case> cases = {
        /*0*/ { { field_element("text", "a"), field_element("barcode", "a") }, { { "a", "barcode" } } },
        /*1*/ { { field_element("barcode", "a"), mixed_element("text", "{{a}}") }, { { "a", "barcode" } } },
        /*2*/
        { { mixed_element("text", "{{today+a}}"), field_element("barcode", "a") }, { { "a", "days" } } },
        /*3*/ { { mixed_element("text", "{{today+ shelf }}") }, { { "shelf", "days" } } },
        /*4*/
        { { mixed_element("text", "{{today-shelf}} {{Today+shelf}} {{today}} {{time}} {{counter}}") }, {} },
        /*5*/
        { { field_element("image", "a"), mixed_element("barcode", "{{b}}{{b}}") },
            { { "a", "text" }, { "b", "text" } } },
        /*6*/ { { field_element("text", "gone"), field_element("text", "") }, {} },
        // A field named exactly like a system token is that field.
        /*7*/ { { mixed_element("text", "{{today+7}}") }, { { "today+7", "text" } } },
        /*8*/ { { std::make_shared<Element>(Element { .type = "text", .text = "{{a}}" }) }, {} },
    };
    const Project project = fields_project({ "a", "b", "shelf", "today+7" });
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t;
        t.elements = cases[i].elements;
        const auto found = template_fields(project, t);
        // A fatal check, because the loop below indexes expected by the positions of found.
        ASSERT_EQ(found.size(), cases[i].expected.size()) << "case " << i;
        for (size_t j = 0; j < found.size(); ++j) {
            EXPECT_EQ(found[j].name, cases[i].expected[j].name) << "case " << i;
            EXPECT_EQ(found[j].kind, cases[i].expected[j].kind) << "case " << i;
        }
    }
}

TEST(GuessNameColumn, ChoiceThenHintsThenWordsThenFirst)
{
    auto texts = [](const QString& header, const QStringList& values) {
        std::vector<DataRow> rows;
        for (int i = 0; i < values.size(); ++i)
            rows.push_back(row_of(i + 2, { { header, Value(values[i]) } }));
        return rows;
    };
    // These two columns pin the threshold from both sides: eight words in ten rows win the column,
    // seven do not, and the guess falls back to the first header.
    std::vector<DataRow> seven_of_ten = texts("c", { "a", "b", "c", "d", "e", "f", "g", "1", "2", "3" });
    std::vector<DataRow> eight_of_ten = texts("c", { "a", "b", "c", "d", "e", "f", "g", "h", "2", "3" });
    std::vector<DataRow> numbers_as_text = texts("c", { "7290001", "12.90", "5" });
    std::vector<DataRow> commas = texts("c", { "12,90", "-5", "  " });
    std::vector<DataRow> numbers;
    for (int i = 0; i < 5; ++i)
        numbers.push_back(row_of(i + 2, { { "c", Value(i) } }));
    // Thirty blank rows come before the only word, and the column is still not chosen, so a late
    // word does not count.
    std::vector<DataRow> late_words(30, row_of(2, { { "c", Value() } }));
    late_words.push_back(row_of(40, { { "c", Value("word") } }));

    struct Case {
        QString chosen;
        QStringList headers;
        std::vector<DataRow> rows;
        QString expected;
    };
    // A chosen column counts only while it is among the headers (0, 1). Hints have a rank of their
    // own that beats header order: in case 10 the second header wins over "Product Name".
    const std::vector<Case> cases = {
        /*0*/ { "ברקוד", { "ברקוד", "תיאור", "שם פריט" }, {}, "ברקוד" },
        /*1*/ { "old", { "ברקוד", "תיאור", "שם פריט" }, {}, "שם פריט" },
        /*2*/ { "", { "Price", "Filename" }, {}, "Filename" },
        /*3*/ { "", { "x", "c" }, eight_of_ten, "c" },
        /*4*/ { "", { "x", "c" }, seven_of_ten, "x" },
        /*5*/ { "", { "x", "c" }, numbers_as_text, "x" },
        /*6*/ { "", { "x", "c" }, commas, "c" },
        /*7*/ { "", { "x", "c" }, numbers, "x" },
        /*8*/ { "", { "x", "c" }, late_words, "x" },
        /*9*/ { "", {}, {}, "" },
        /*10*/ { "", { "Product Name", "שם" }, {}, "שם" },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Project project;
        project.name_column = cases[i].chosen;
        EXPECT_EQ(guess_name_column(project, cases[i].headers, cases[i].rows), cases[i].expected)
            << "case " << i;
    }
}

TEST(ResolveRow, ByNumberAndNameThenByName)
{
    const std::vector<DataRow> rows
        = { row_of(2, { { "n", Value("חלב") } }), row_of(3, { { "n", Value("חלב") } }),
              row_of(4, { { "n", Value(12.0) } }), row_of(5, { { "n", Value("Milk") } }),
              row_of(6, { { "n", Value() } }), row_of(7, { { "n", Value(" ") } }) };
    struct Case {
        Json product;
        int expected_row; // 0: none
    };
    // A row number counts only if that row also holds the name: row 4 exists but holds 12, so case
    // 7 falls back to the first match, row 2. A number given as a string is ignored (3). Names are
    // trimmed but case-sensitive (4, 6), and the numeric cell 12.0 matches "12" (5). A missing or
    // null name matches blank cells, so row 7 is found by its number (8) and row 6 as the first
    // blank (9).
    const std::vector<Case> cases = {
        /*0*/ { { { "name", "חלב" }, { "row", 3 } }, 3 },
        /*1*/ { { { "name", "חלב" }, { "row", 3.0 } }, 3 },
        /*2*/ { { { "name", "חלב" }, { "row", 9 } }, 2 },
        /*3*/ { { { "name", "חלב" }, { "row", "3" } }, 2 },
        /*4*/ { { { "name", " חלב " } }, 2 },
        /*5*/ { { { "name", "12" } }, 4 },
        /*6*/ { { { "name", "milk" } }, 0 },
        /*7*/ { { { "name", "חלב" }, { "row", 4 } }, 2 },
        /*8*/ { { { "row", 7 } }, 7 },
        /*9*/ { { { "name", nullptr } }, 6 },
        /*10*/ { { { "name", "לחם" } }, 0 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // No match comes back as a null pointer, mapped to 0, which no row here uses as its
        // number.
        const DataRow* found = resolve_row(rows, "n", cases[i].product);
        EXPECT_EQ(found ? int(found->get(ROW_KEY).integer()) : 0, cases[i].expected_row) << "case " << i;
    }
    EXPECT_THROW(resolve_row(rows, "n", Json { { "name", 5 } }), std::invalid_argument);
}

TEST(LoadRows, DataPathBesideTheProjectFile)
{
    QTemporaryDir dir;
    Project project = shop_project(dir.path());
    write_products(dir.filePath("data.csv"), { "חלב,7290000000015,5.90" });
    EXPECT_EQ(ds_path(project), dir.filePath("data.csv"));
    const LoadedTable table = load_rows(project);
    EXPECT_EQ(table.headers, QStringList({ "שם מוצר", "ברקוד", "מחיר" }));
    ASSERT_EQ(table.rows.size(), 1u);
    // The header takes row 1, so the first product is row 2.
    EXPECT_EQ(table.rows[0].get(ROW_KEY), Value(2));

    // ds_path returns the path without requiring the file to exist; only load_rows throws.
    project.datasource->path = dir.filePath("missing.csv");
    EXPECT_EQ(ds_path(project), dir.filePath("missing.csv"));
    EXPECT_THROW(load_rows(project), DataError);
    // An empty path means no data source, which gives an empty table and not an error.
    project.datasource->path.clear();
    EXPECT_EQ(ds_path(project), std::nullopt);
    EXPECT_TRUE(load_rows(project).rows.empty());
    project.datasource.reset();
    EXPECT_TRUE(load_rows(project).headers.isEmpty());
}
