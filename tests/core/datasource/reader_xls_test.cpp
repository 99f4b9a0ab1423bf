#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/datasource/reader_xls.h"
#include "tests/core/datasource/workbook_fixture.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::workbook_fixture;

// Office-suite workbook: shared and rich texts, RK and NUMBER cells, dates, cached formula results
// of every type (the text one in its STRING record), an error cell, an empty row.
TEST(ReaderXls, ReadsValuesAsTheOfficeSuiteStoredThem)
{
    const Table expected = {
        { "שם", "מחיר", "ברקוד", "תאריך", "מועד", "נוסחה", none },
        { "חלב טרי", 12, std::int64_t(7290000000017), at(2024, 3, 1), at(2024, 3, 1, 12, 30, 45), 24, none },
        { "חלב Tnuva 3%", 12.5, -7, at(2023, 12, 31), at(1900, 3, 1), "חלב Tnuva 3%!", none },
        { none, none, none, none, none, none, none },
        { "", 1e15, 0.1, none, none, true, CellError { "#DIV/0!" } },
    };
    expect_rows(read_xls(fixture("mixed.xls"), "", 0), expected, "mixed.xls");
}

TEST(ReaderXls, ChoosesTheSheetByExactName)
{
    const Value data_first = "שם";
    struct Case {
        const char* sheet;
        std::size_t rows;
        std::size_t row;
        Value value;
    } cases[] = {
        /*0*/ { "", 5, 0, data_first },
        /*1*/ { "מחירון", 5, 2, "קוד" }, // data from row 3: two empty rows above it
        /*2*/ { "Notes", 1, 0, "notes" },
        /*3*/ { "notes", 5, 0, data_first }, // letter case counts
        /*4*/ { "missing", 5, 0, data_first },
    };
    for (const auto& c : cases) {
        const Table table = read_xls(fixture("mixed.xls"), QString::fromUtf8(c.sheet), 0);
        ASSERT_EQ(table.size(), c.rows) << c.sheet;
        EXPECT_TRUE(table[c.row][0] == c.value) << c.sheet << ": " << describe(table[c.row][0]);
    }
    EXPECT_EQ(list_xls_sheets(fixture("mixed.xls")), QStringList({ "Data", "מחירון", "Notes" }));
}

TEST(ReaderXls, DateSystemsAndLongTables)
{
    expect_rows(read_xls(fixture("date1904.xls"), "", 0), { { at(1904, 1, 1, 12), at(2024, 3, 1), 5 } }, "date1904.xls");

    // No run of empty rows ends an .xls sheet: row 700 is read.
    const Table long_table = read_xls(fixture("empty_run.xls"), "500", 0);
    ASSERT_EQ(long_table.size(), 700u);
    EXPECT_TRUE(long_table[699][0] == Value("row 700"));
    EXPECT_EQ(read_xls(fixture("empty_run.xls"), "500", 12).size(), 10u); // rows past the data are not made
}

TEST(ReaderXls, DamagedFilesFailWithTheReadersDescription)
{
    struct Case {
        const char* file;
        const char* description_part;
    } cases[] = {
        /*0*/ { "damaged/csv_text.xls", "OLE2" },
        /*1*/ { "damaged/truncated.xls", "" },
        /*2*/ { "damaged/broken_sst.xls", "past the end of its record" },
        /*3*/ { "damaged/record_past_end.xls", "runs past the end of the workbook stream" },
        /*4*/ { "missing.xls", "הקובץ או התיקייה לא נמצאו" },
    };
    const auto read = [](const QString& path) { read_xls(path, "", 0); };
    for (const auto& c : cases) expect_reader_error(read, c.file, c.description_part);
    EXPECT_THROW(list_xls_sheets(fixture("damaged/csv_text.xls")), ReaderError);
}

// A few KB naming the sheet's far corner: the rows between hold no cell and get no values (as a
// blank CSV line), so the table costs the cells the file holds, not 65,536 rows of 256.
TEST(ReaderXls, FarCornerCellCostsOnlyTheCellsTheFileHolds)
{
    for (const Table& table : { read_xls(fixture("damaged/far_cell.xls"), "", 0),
             read_table(fixture("damaged/far_cell.xls")) }) {
        ASSERT_EQ(table.size(), 65536u);
        std::size_t cells = 0;
        for (const TableRow& row : table) cells += row.size();
        EXPECT_EQ(cells, 256u);
        expect_rows(Table { TableRow(table.back().begin() + 253, table.back().end()) }, { { at(1904, 1, 1, 12), at(2024, 3, 1), 5 } },
            "far_cell.xls");
        EXPECT_TRUE(table[65535][252].is_none());
        EXPECT_TRUE(table[1].empty() && table[65534].empty());
    }
    // Data rows and names come out as from any table with empty rows.
    const LoadedTable loaded = load_table(fixture("damaged/far_cell.xls"), QString(), 1);
    EXPECT_EQ(loaded.headers.size(), 256);
    ASSERT_EQ(loaded.rows.size(), 1u);
    EXPECT_TRUE(loaded.rows[0].get(ROW_KEY) == Value(std::int64_t(65536)));
}
