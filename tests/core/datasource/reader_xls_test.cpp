#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/datasource/reader_xls.h"
#include "tests/core/datasource/workbook_fixture.h"
#include "tests/support/biff8_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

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
    expect_rows(read_xls(fixture("date1904.xls"), "", 0), { { at(1904, 1, 1, 12), at(2024, 3, 1), 5 } },
        "date1904.xls");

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
    for (const auto& c : cases)
        expect_reader_error(read, c.file, c.description_part);
    EXPECT_THROW(list_xls_sheets(fixture("damaged/csv_text.xls")), ReaderError);
}

// A few KB naming the sheet's far corner: the rows between hold no cell and get no values (as a
// blank CSV line), so the table costs the cells the file holds, not 65,536 rows of 256.
TEST(ReaderXls, FarCornerCellCostsOnlyTheCellsTheFileHolds)
{
    for (const Table& table :
        { read_xls(fixture("damaged/far_cell.xls"), "", 0), read_table(fixture("damaged/far_cell.xls")) }) {
        ASSERT_EQ(table.size(), 65536u);
        std::size_t cells = 0;
        for (const TableRow& row : table)
            cells += row.size();
        EXPECT_EQ(cells, 256u);
        expect_rows(Table { TableRow(table.back().begin() + 253, table.back().end()) },
            { { at(1904, 1, 1, 12), at(2024, 3, 1), 5 } }, "far_cell.xls");
        EXPECT_TRUE(table[65535][252].is_none());
        EXPECT_TRUE(table[1].empty() && table[65534].empty());
    }
    // Data rows and names come out as from any table with empty rows.
    const LoadedTable loaded = load_table(fixture("damaged/far_cell.xls"), QString(), 1);
    EXPECT_EQ(loaded.headers.size(), 256);
    ASSERT_EQ(loaded.rows.size(), 1u);
    EXPECT_TRUE(loaded.rows[0].get(ROW_KEY) == Value(std::int64_t(65536)));
}

namespace {

using namespace orvanta::testing::biff8;

// A BIFF8 workbook stream of one sheet: the DIMENSIONS record claims `claimed_rows` rows of
// `claimed_columns` columns, and `cells` (row, column, number) are written as NUMBER records in
// the order given.
std::string biff8_stream(std::uint32_t claimed_rows, unsigned claimed_columns,
    const std::vector<std::tuple<unsigned, unsigned, double>>& cells)
{
    std::string globals;
    put_record(globals, 0x0809, bof_body(0x0005));
    std::string body;
    for (int i = 0; i < 16; ++i) {
        body.assign(20, '\0');
        put_record(globals, 0x00E0, body);
    }
    const std::size_t offset_at = globals.size() + 4;
    body.clear();
    put32(body, 0);
    put16(body, 0);
    body += char(5);
    body += char(0);
    body += "Sheet";
    put_record(globals, 0x0085, body);
    put_record(globals, 0x000A, "");
    const auto sheet_offset = std::uint32_t(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[offset_at + std::size_t(i)] = char((sheet_offset >> (8 * i)) & 0xFF);
    std::string sheet;
    put_record(sheet, 0x0809, bof_body(0x0010));
    body.clear();
    put32(body, 0);
    put32(body, claimed_rows);
    put16(body, 0);
    put16(body, claimed_columns);
    put16(body, 0);
    put_record(sheet, 0x0200, body);
    for (const auto& [row, column, number] : cells) {
        body.clear();
        put16(body, row);
        put16(body, column);
        put16(body, 15);
        body.append(reinterpret_cast<const char*>(&number), 8);
        put_record(sheet, 0x0203, body);
    }
    put_record(sheet, 0x000A, "");
    return globals + sheet;
}

} // namespace

// A long sheet has its rows made ready on other threads from its DIMENSIONS record; the cells
// alone still decide the table: rows the record claims past the last cell are not made, a row of
// no cells stays empty, a cell right of the claimed columns widens the table, cells out of order
// land in their rows, and max_rows holds.
TEST(ReaderXls, LongSheetIsShapedByItsCellsNotItsDimensions)
{
    constexpr unsigned ROWS = 20000;
    std::vector<std::tuple<unsigned, unsigned, double>> cells;
    for (unsigned row = 0; row < ROWS; ++row) {
        if (row == 100) continue; // no cells
        for (unsigned column = 0; column < 6; ++column) {
            if (row == 5000 && column == 2) continue; // written last
            cells.emplace_back(row, column, row * 10 + column + 0.5);
        }
    }
    cells.emplace_back(7000, 9, 1.25); // right of the claimed columns
    cells.emplace_back(5000, 2, 50002.5);
    QTemporaryDir folder;
    const QString path = folder.filePath("long.xls");
    ASSERT_TRUE(write_workbook(path, biff8_stream(ROWS + 10000, 6, cells)));
    for (const long max_rows : { 0L, 12345L }) {
        SCOPED_TRACE(max_rows);
        const Table table = read_xls(path, "", max_rows);
        const std::size_t rows = max_rows > 0 ? std::size_t(max_rows) : ROWS;
        ASSERT_EQ(table.size(), rows);
        for (unsigned row = 0; row < rows; ++row) {
            ASSERT_EQ(table[row].size(), 10u) << row;
            for (unsigned column = 0; column < 10; ++column) {
                Value expected;
                if (row != 100 && column < 6) expected = Value(row * 10 + column + 0.5);
                if (row == 7000 && column == 9) expected = Value(1.25);
                ASSERT_TRUE(table[row][column] == expected)
                    << row << ", " << column << ": " << describe(table[row][column]);
            }
        }
    }
}
