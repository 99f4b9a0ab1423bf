#include "core/designer/records.h"

#include "core/datasource/datasource.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

DataRow row_of(
    std::initializer_list<std::pair<QString, Value>> cells, std::optional<int> number = std::nullopt)
{
    DataRow row;
    for (const auto& [header, value] : cells)
        row.set(header, value);
    if (number) row.set(ROW_KEY, Value(*number));
    return row;
}

// Ten non-empty values in one column, `texts` of them product names, the rest numbers.
std::vector<DataRow> column_rows(const QString& header, int texts)
{
    std::vector<DataRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(
            row_of({ { header, i < texts ? Value(QStringLiteral("מוצר %1").arg(i)) : Value(i) } }));
    return rows;
}

TEST(Records, NameColumnGuess)
{
    struct Case {
        QStringList headers;
        std::vector<DataRow> rows;
        QString expected;
    };
    const Case cases[] = {
        /* 0 key order beats header order */ { { "מוצר", "תיאור קצר" }, {}, "תיאור קצר" },
        /* 1 containment, not equality */ { { "מחיר", "שם הפריט" }, {}, "שם הפריט" },
        /* 2 Latin keys in any case */ { { "SKU", "Product NAME" }, {}, "Product NAME" },
        /* 3 eight of ten texts pass */ { { "A" }, column_rows("A", 8), "A" },
        /* 4 seven of ten fall back to the first header */ { { "B", "A" }, column_rows("A", 7), "B" },
        /* 5 no headers */ { {}, {}, "" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(guess_name_column(cases[i].headers, cases[i].rows), cases[i].expected) << i;
}

TEST(Records, NameColumnTextTestReadsCellsAsTheyAre)
{
    struct Case {
        Value value;
        bool name;
    };
    const Case cases[] = {
        /* 0 */ { Value("12.50"), false },
        /* 1 */ { Value("1.2.3"), false },
        /* 2 */ { Value("-5"), true },
        /* 3 */ { Value("1,000"), true },
        /* 4 */ { Value("1 2"), true },
        /* 5 points only count as text */ { Value("..."), true },
        /* 6 a number cell is no text */ { Value(12.5), false },
        /* 7 */ { Value(QDate(2024, 1, 2)), false },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Second column of one row: it passes exactly when its single value reads as a name.
        std::vector<DataRow> rows { row_of({ { "empty", Value() }, { "X", cases[i].value } }) };
        EXPECT_EQ(guess_name_column({ "empty", "X" }, rows) == "X", cases[i].name) << i;
    }
    // A column whose first 30 cells are empty is passed over, whatever lies below them.
    std::vector<DataRow> rows(30, row_of({ { "A", Value() }, { "B", Value("גבינה") } }));
    rows.push_back(row_of({ { "A", Value("חלב") }, { "B", Value("גבינה") } }));
    EXPECT_EQ(guess_name_column({ "A", "B" }, rows), "B");
}

TEST(Records, ChosenNameColumnOnlyWhileLoaded)
{
    EXPECT_EQ(name_column("קוד", { "קוד", "שם" }, {}), "קוד");
    // The reloaded table lost the chosen header: the guess stands in.
    EXPECT_EQ(name_column("קוד ישן", { "קוד", "שם" }, {}), "שם");
    EXPECT_EQ(name_column("", {}, {}), "");
}

TEST(Records, RecordsHoldFieldsInOrderThenTheRowNumber)
{
    const std::vector<FieldDef> fields { { "מחיר", "Price", "" }, { "הערה", "", "ידני" },
        { "חסר", "Gone", "x" }, { "ריק", "", "" } };
    const DataRow row = row_of({ { "Price", Value(12.5) }, { "Other", Value("y") } }, 7);
    const Record record = record_from_row(fields, row);
    EXPECT_EQ(record.keys(), (QStringList { "מחיר", "הערה", "חסר", "ריק", ROW_KEY }));
    EXPECT_EQ(record.get("מחיר"), Value(12.5)); // raw value, not text
    EXPECT_EQ(record.get("הערה"), Value("ידני"));
    EXPECT_TRUE(record.get("חסר").is_none());
    EXPECT_EQ(record.get("ריק"), Value(""));
    EXPECT_EQ(record.get(ROW_KEY), Value(7));
    // A field named like the row key is overwritten by the row number.
    const Record shadowed = record_from_row({ { ROW_KEY, "", "field" } }, row);
    EXPECT_EQ(shadowed.keys(), QStringList { ROW_KEY });
    EXPECT_EQ(shadowed.get(ROW_KEY), Value(7));
}

// The window's records of a whole table are each the record of its row, their keys shared: rows
// of one load, rows of other key lists, repeated field names, a field named like the row key.
TEST(Records, RecordsOfATableAreTheRecordsOfItsRows)
{
    const DataRow shape = row_of({ { "Price", Value() }, { "Name", Value() } }, 0);
    std::vector<DataRow> rows;
    for (int i = 0; i < 5; ++i) {
        DataRow row = shape;
        row.set_at(0, Value(i + 0.5));
        row.set_at(1, Value(QStringLiteral("מוצר %1").arg(i)));
        row.set_at(2, Value(i + 2));
        rows.push_back(row);
    }
    rows.push_back(row_of({ { "Name", Value("בלי מחיר") } }, 9)); // other keys, the price missing
    rows.push_back(row_of({ { "Price", Value(3) } })); // no row number
    rows.push_back(rows[1]);
    const std::vector<std::vector<FieldDef>> field_lists {
        { { "מחיר", "Price", "" }, { "שם", "Name", "" }, { "הערה", "", "ידני" }, { "חסר", "Gone", "x" } },
        { { "שם", "Name", "" }, { "שם", "Price", "" }, { ROW_KEY, "", "field" }, { "ריק", "", "" } },
        {},
    };
    for (const auto& fields : field_lists) {
        TableRecords records;
        records.bind(fields, rows);
        ASSERT_EQ(records.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Record expected = record_from_row(fields, rows[i]);
            EXPECT_EQ(records[i].keys(), expected.keys()) << i;
            EXPECT_TRUE(records[i] == expected) << i;
            EXPECT_TRUE(records[i].same_keys(records[0])) << i;
        }
    }
    const std::vector<DataRow> no_rows;
    TableRecords none;
    none.bind(field_lists[0], no_rows);
    EXPECT_TRUE(none.empty());
}

// Records are made from the rows they are bound to when asked, with the fields of the binding: a
// row changed or added since shows in them, a field changed since does not; a record taken before
// keeps its own values.
TEST(Records, TableRecordsFollowTheirRowsAndKeepTheirFields)
{
    std::vector<DataRow> rows { row_of({ { "Price", Value("5.90") } }, 2) };
    std::vector<FieldDef> fields { { "מחיר", "Price", "" }, { "הערה", "", "ידני" } };
    TableRecords records;
    records.bind(fields, rows);
    const Record before = records[0];
    fields[1].sample = QStringLiteral("אחר");
    rows = { row_of({ { "Price", Value("6.40") } }, 2), row_of({ { "Price", Value("1.00") } }, 3) };
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].get("מחיר"), Value("6.40"));
    EXPECT_EQ(records[1].get(ROW_KEY), Value(3));
    EXPECT_EQ(records[1].get("הערה"), Value("ידני"));
    EXPECT_EQ(before.get("מחיר"), Value("5.90"));
    records.clear();
    EXPECT_TRUE(records.empty());
}

TEST(Records, SearchWrapsAndTriesTheShownRowLast)
{
    const std::vector<DataRow> rows {
        row_of({ { "שם", Value("חלב") }, { "קוד", Value(1.5) } }, 7),
        row_of({ { "שם", Value("גבינה") }, { "תאריך", Value(QDate(2024, 3, 5)) } }, 8),
        row_of({ { "שם", Value("חלב עיזים") } }, 9),
        row_of({ { "שם", Value("Milk") } }, 10),
    };
    struct Case {
        int shown;
        QString text;
        std::optional<int> found;
    };
    const Case cases[] = {
        /* 0 next match after the shown row */ { 0, "חלב", 2 },
        /* 1 wraps to the top */ { 2, "חלב", 0 },
        /* 2 the shown row is tried last */ { 1, "גבינה", 1 },
        /* 3 blanks around the text are ignored */ { 1, "  חלב \u00A0", 2 },
        /* 4 blank only: nothing */ { 0, "   ", std::nullopt },
        /* 5 case counts */ { 0, "milk", std::nullopt },
        /* 6 numbers as displayed */ { 0, "1.5", 0 },
        /* 7 dates as day/month/year */ { 0, "05/03/2024", 1 },
        /* 8 the row number is not searched */ { 0, "9", std::nullopt },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(find_row(rows, cases[i].shown, cases[i].text), cases[i].found) << i;
    EXPECT_EQ(find_row({}, 0, "x"), std::nullopt);
}

TEST(Records, UnmappedFieldUses)
{
    Project project;
    project.fields = { { "שם", "Name", "" }, { "מחיר", "price ", "" }, { "ידני", "", "x" } };
    Template t;
    const auto add
        = [&](const QString& type, const QString& source, const QString& field, const QString& text) {
              auto el = std::make_shared<Element>(
                  Element { .type = type, .source = source, .field = field, .text = text });
              t.elements.push_back(el);
              return el->id;
          };
    const QString bound_ok = add("text", "field", "שם", "");
    const QString bound_bad = add("barcode", "field", "מחיר", "");
    const QString mixed = add("text", "mixed", "", "{{מחיר}} / {{ מחיר }} {{today}} {{ידני}} {{אין}}");
    add("text", "static", "", "{{מחיר}}");
    add("image", "field", "אין כזה", "");
    Q_UNUSED(bound_ok);
    const QString message = QStringLiteral("\"מחיר\" לא מקושר לעמודה בקובץ - בחר עמודה בפאנל המאפיינים");
    const std::vector<RenderWarning> expected { { bound_bad, message }, { mixed, message },
        { mixed, message } };
    EXPECT_EQ(unmapped_warnings(t, project, { "Name", "price" }), expected);
    EXPECT_TRUE(unmapped_warnings(t, project, {}).empty());
}

TEST(Records, DistinctWarningsKeepFirstOrder)
{
    const std::vector<RenderWarning> unmapped { { "a", "x" }, { "a", "x" } };
    const std::vector<RenderWarning> rendered { { "a", "y" }, { std::nullopt, "z" }, { "a", "x" },
        { std::nullopt, "z" } };
    const std::vector<RenderWarning> expected { { "a", "x" }, { "a", "y" }, { std::nullopt, "z" } };
    EXPECT_EQ(distinct_warnings(unmapped, rendered), expected);
}

TEST(Records, DataFilePath)
{
    struct Case {
        QString project_path;
        std::optional<DataSource> ds;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        /* 0 */ { "/shop/p.tvlx", std::nullopt, std::nullopt },
        /* 1 */ { "/shop/p.tvlx", DataSource { "" }, std::nullopt },
        /* 2 relative to the project's folder */
        { "/shop/p.tvlx", DataSource { "data.csv" }, "/shop/data.csv" },
        /* 3 */ { "/shop/p.tvlx", DataSource { "sub/data.csv" }, "/shop/sub/data.csv" },
        /* 4 unsaved project: unchanged */ { "", DataSource { "data.csv" }, "data.csv" },
        /* 5 */ { "/x/p.tvlx", DataSource { "/data/a.xlsx" }, "/data/a.xlsx" },
        /* 6 */ { "/x/p.tvlx", DataSource { "C:\\data\\a.xlsx" }, "C:\\data\\a.xlsx" },
        /* 7 */ { "/x/p.tvlx", DataSource { "\\\\server\\a.csv" }, "\\\\server\\a.csv" },
        /* 8 */ { "/p.tvlx", DataSource { "a.csv" }, "/a.csv" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(data_file_path(cases[i].project_path, cases[i].ds), cases[i].expected) << i;
}

} // namespace
} // namespace orvanta
