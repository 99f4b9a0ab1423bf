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

namespace {

// A workbook stream of one sheet named by `sheet_name` (bytes in the code page for BIFF5): the
// globals hold `globals_records` after the BOF, the sheet holds `sheet_records`.
std::string workbook_stream(bool biff8, const std::string& globals_records, const std::string& sheet_name,
    const std::string& sheet_records)
{
    const unsigned version = biff8 ? 0x0600 : 0x0500;
    std::string globals;
    put_record(globals, 0x0809, bof_body(0x0005, version));
    globals += globals_records;
    const std::size_t offset_at = globals.size() + 4;
    std::string body;
    put32(body, 0);
    put16(body, 0);
    body += char(sheet_name.size());
    if (biff8) body += char(0); // compressed Latin-1 characters
    body += sheet_name;
    put_record(globals, 0x0085, body);
    put_record(globals, 0x000A, "");
    const auto sheet_offset = std::uint32_t(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[offset_at + std::size_t(i)] = char((sheet_offset >> (8 * i)) & 0xFF);
    std::string sheet;
    put_record(sheet, 0x0809, bof_body(0x0010, version));
    sheet += sheet_records;
    put_record(sheet, 0x000A, "");
    return globals + sheet;
}

std::string cell_head(unsigned row, unsigned column, unsigned xf)
{
    std::string body;
    put16(body, row);
    put16(body, column);
    put16(body, xf);
    return body;
}

std::string number_record(unsigned row, unsigned column, unsigned xf, double number)
{
    std::string body = cell_head(row, column, xf);
    body.append(reinterpret_cast<const char*>(&number), 8);
    std::string record;
    put_record(record, 0x0203, body);
    return record;
}

// A LABEL of BIFF5: the text as bytes of the workbook's code page.
std::string byte_label(unsigned row, unsigned column, const std::string& bytes)
{
    std::string body = cell_head(row, column, 0);
    put16(body, unsigned(bytes.size()));
    body += bytes;
    std::string record;
    put_record(record, 0x0204, body);
    return record;
}

// A LABEL of BIFF8 with UTF-16 characters.
std::string unicode_label(unsigned row, unsigned column, const QString& text)
{
    std::string body = cell_head(row, column, 0);
    put16(body, unsigned(text.size()));
    body += char(1);
    for (const QChar c : text)
        put16(body, c.unicode());
    std::string record;
    put_record(record, 0x0204, body);
    return record;
}

std::string code_page_record(unsigned code_page)
{
    std::string body;
    put16(body, code_page);
    std::string record;
    put_record(record, 0x0042, body);
    return record;
}

QString written(const QTemporaryDir& folder, const char* name,
    const std::vector<std::pair<std::string, std::string>>& streams)
{
    const QString path = folder.filePath(QString::fromUtf8(name));
    return write_compound(path, streams) ? path : QString();
}

} // namespace

// A file saved for Excel 95 and 97 alike holds a BIFF5 "Book" and a BIFF8 "Workbook" stream; the
// BIFF8 one is read, so characters outside the old code page survive.
TEST(ReaderXls, ReadsTheBiff8StreamOfADualFormatFile)
{
    QTemporaryDir folder;
    const std::string old_book
        = workbook_stream(false, code_page_record(1252), "Sheet", byte_label(0, 0, "??? 5"));
    const std::string new_book = workbook_stream(true, "", "Sheet", unicode_label(0, 0, "חלב 5"));
    const QString path = written(folder, "dual.xls", { { "Book", old_book }, { "Workbook", new_book } });
    ASSERT_FALSE(path.isEmpty());
    expect_rows(read_xls(path, "", 0), { { "חלב 5" } }, "dual.xls");
    // A file of the BIFF5 stream alone still reads it.
    const QString old_only = written(folder, "old.xls", { { "Book", old_book } });
    expect_rows(read_xls(old_only, "", 0), { { "??? 5" } }, "old.xls");
}

// Some writers put the FORMULA record numbers of BIFF3 and BIFF4 into BIFF8 files; their cached
// results are read like those of BIFF8 formulas.
TEST(ReaderXls, ReadsFormulaResultsUnderOlderRecordNumbers)
{
    const auto formula = [](unsigned id, unsigned row, double result, bool biff8_layout) {
        std::string body = cell_head(row, 0, 0);
        body.append(reinterpret_cast<const char*>(&result), 8);
        put16(body, 0); // options
        if (biff8_layout) put32(body, 0);
        put16(body, 0); // no tokens
        std::string record;
        put_record(record, id, body);
        return record;
    };
    const std::string sheet
        = formula(0x0006, 0, 1.5, true) + formula(0x0406, 1, 2.5, false) + formula(0x0206, 2, 42, false);
    QTemporaryDir folder;
    const QString path
        = written(folder, "old_formulas.xls", { { "Workbook", workbook_stream(true, "", "Sheet", sheet) } });
    expect_rows(read_xls(path, "", 0), { { 1.5 }, { 2.5 }, { 42 } }, "old_formulas.xls");
}

// A BIFF5 workbook's texts and sheet names are decoded in the code page it names; expected texts
// are the characters the published code page tables give for the bytes.
TEST(ReaderXls, DecodesEveryCodePageOfAnOldWorkbook)
{
    struct Case {
        unsigned code_page;
        const char* bytes;
        const char* text;
    } cases[] = {
        /*0*/ { 1252, "caf\xE9 \x80", "café €" },
        /*1*/ { 1255, "\xE7\xEC\xE1 \xA4", "חלב ₪" },
        /*2*/ { 10005, "\xE7\xEC\xE1 \xA6", "חלב ₪" }, // Mac Hebrew
        /*3*/ { 862, "\x87\x8C\x81", "חלב" }, // DOS Hebrew
        /*4*/ { 10000, "\x80\x8E", "Äé" }, // Mac Roman
        /*5*/ { 10007, "\x80\xE0", "Аа" }, // Mac Cyrillic
        /*6*/ { 10006, "\xA1", "Γ" }, // Mac Greek
        /*7*/ { 10029, "\x81", "Ā" }, // Mac Central Europe
        /*8*/ { 10079, "\xA0\xDE\xE0\xA5", "ÝÞý•" }, // Mac Icelandic
        /*9*/ { 10081, "\xDA", "Ğ" }, // Mac Turkish
        /*10*/ { 10001, "\x82\xA0", "あ" }, // Mac Japanese
        /*11*/ { 10002, "\xA4\xA4", "中" }, // Mac Chinese (traditional)
        /*12*/ { 10003, "\xB0\xA1", "가" }, // Mac Korean
        /*13*/ { 10008, "\xD6\xD0", "中" }, // Mac Chinese (simplified)
        /*14*/ { 874, "\xA1", "ก" },
        /*15*/ { 932, "\x82\xA0\x83\x41", "あア" },
        /*16*/ { 936, "\xD6\xD0\xCE\xC4", "中文" },
        /*17*/ { 949, "\xC7\xD1", "한" },
        /*18*/ { 950, "\xA4\xA4\xA4\xE5", "中文" },
        /*19*/ { 1361, "\x88\x61", "가" }, // Johab
        /*20*/ { 1251, "\xCC\xEE\xEB\xEE\xEA\xEE", "Молоко" },
        /*21*/ { 437, "\x82", "é" },
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        const std::string stream
            = workbook_stream(false, code_page_record(c.code_page), c.bytes, byte_label(0, 0, c.bytes));
        const QString path = written(folder, "code_page.xls", { { "Book", stream } });
        ASSERT_FALSE(path.isEmpty());
        expect_rows(read_xls(path, "", 0), { { c.text } }, std::to_string(c.code_page));
        EXPECT_EQ(list_xls_sheets(path), QStringList({ QString::fromUtf8(c.text) }));
    }
}

// The reader refuses the file with `fault`, and the user is told `message`.
void expect_refused(const QString& path, ReaderFault fault, const char* message)
{
    try {
        read_xls(path, "", 0);
        ADD_FAILURE() << "read";
    } catch (const ReaderError& error) {
        EXPECT_EQ(error.fault(), fault) << error.what();
    }
    EXPECT_EQ(user_message(path), message);
}

// A code page no codec knows is told as such, never read as another one.
TEST(ReaderXls, UnknownCodePageGetsItsOwnMessage)
{
    QTemporaryDir folder;
    for (const unsigned code_page : { 4242u, 10004u }) {
        SCOPED_TRACE(code_page);
        const std::string stream
            = workbook_stream(false, code_page_record(code_page), "Sheet", byte_label(0, 0, "\xE0"));
        const QString path = written(folder, "unknown_code_page.xls", { { "Book", stream } });
        expect_refused(path, ReaderFault::code_page,
            "שגיאה בקריאת הקובץ: הקובץ כתוב בקידוד תווים שאינו מוכר. שמור אותו כ-xlsx ונסה שוב");
    }
}

// Records that carry no cell data, damaged: a number format whose text runs past its record, a
// style too short to name its format, a font and a cell style cut short. The table is read; the
// damaged format shows its cells as General, and the styles after the short one keep their places.
TEST(ReaderXls, DamagedFormatAndStyleRecordsFallBackToGeneral)
{
    const auto format = [](unsigned id, const std::string& code, unsigned declared) {
        std::string body;
        put16(body, id);
        put16(body, declared);
        body += char(0);
        body += code;
        std::string record;
        put_record(record, 0x041E, body);
        return record;
    };
    const auto xf = [](unsigned format_id) {
        std::string body(20, '\0');
        body[2] = char(format_id & 0xFF);
        body[3] = char(format_id >> 8);
        std::string record;
        put_record(record, 0x00E0, body);
        return record;
    };
    std::string globals = format(164, "dd/mm/yyyy", 200) + format(165, "dd/mm/yyyy", 10);
    put_record(globals, 0x0031, "\x01"); // FONT
    put_record(globals, 0x0293, "\x10"); // STYLE
    globals += xf(164) + xf(165);
    put_record(globals, 0x00E0, "\x00\x00"); // XF 2, too short
    globals += xf(165);
    const std::string sheet = number_record(0, 0, 0, 45000) + number_record(0, 1, 1, 45000)
        + number_record(0, 2, 2, 45000) + number_record(0, 3, 3, 45000);
    QTemporaryDir folder;
    const QString path = written(
        folder, "damaged_format.xls", { { "Workbook", workbook_stream(true, globals, "Sheet", sheet) } });
    expect_rows(
        read_xls(path, "", 0), { { 45000, at(2023, 3, 15), 45000, at(2023, 3, 15) } }, "damaged_format.xls");
}

// Excel 2.1 to 4.0 wrote a bare workbook stream without a compound document around it: such a file
// gets the old-version message, not the damaged one.
TEST(ReaderXls, ExcelTwoToFourFilesGetTheOldVersionMessage)
{
    struct Case {
        unsigned bof_id;
        unsigned version;
    } cases[] = {
        /*0*/ { 0x0009, 0x0002 }, // BIFF2
        /*1*/ { 0x0209, 0x0003 }, // BIFF3
        /*2*/ { 0x0409, 0x0004 }, // BIFF4
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bof_id);
        std::string body;
        put16(body, c.version);
        put16(body, 0x0010);
        if (c.bof_id != 0x0009) put16(body, 0);
        std::string stream;
        put_record(stream, c.bof_id, body);
        stream += number_record(0, 0, 0, 1);
        put_record(stream, 0x000A, "");
        const QString path = folder.filePath("old.xls");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(stream.data(), qint64(stream.size()));
        file.close();
        expect_refused(path, ReaderFault::old_format,
            "שגיאה בקריאת הקובץ: הקובץ שמור בגרסה ישנה של Excel. שמור אותו כ-xlsx ונסה שוב");
    }
}
