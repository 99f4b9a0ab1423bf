#include "core/datasource/data_error.h"
#include "core/datasource/reader_xlsx.h"
#include "tests/core/datasource/workbook_fixture.h"
#include "tests/support/biff8_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace orvanta;
using namespace orvanta::workbook_fixture;

namespace {

bool row_is_empty(const TableRow& row)
{
    for (const auto& value : row)
        if (!value.is_none() && !(value.is_text() && value.text().isEmpty())) return false;
    return true;
}

// The table as the user sees it, without the empty rows at its end.
Table without_trailing_empty_rows(Table table)
{
    while (!table.empty() && row_is_empty(table.back()))
        table.pop_back();
    return table;
}

// The minimal package with some of its parts replaced (made at run time: the hostile parts are
// large once inflated, though small in the file).
QString hostile_package(const QTemporaryDir& folder, const char* name,
    const std::vector<std::pair<const char*, QByteArray>>& parts)
{
    const QString path = folder.filePath(QString::fromUtf8(name));
    if (!QFile::copy(fixture("minimal.xlsx"), path)) return {};
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!archive) return {};
    for (const auto& [part, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, part, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    // The buffers must live until the archive is written.
    return zip_close(archive) == 0 ? path : QString();
}

QByteArray sheet_of(const QByteArray& rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows
        + "</sheetData></worksheet>";
}

constexpr const char* MAIN_NAMESPACE = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook part of the one sheet "Sheet1" (relationship rId1), with `before` and `after` around
// its sheet list; the extension and markup-compatibility prefixes are declared.
QByteArray workbook_of(const QByteArray& before, const QByteArray& after = {})
{
    return QByteArray("<workbook xmlns=\"") + MAIN_NAMESPACE
        + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
          "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
          "xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\" "
          "xmlns:x15ac=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac\" mc:Ignorable=\"x15 "
          "x15ac\">"
        + before + "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" + after
        + "</workbook>";
}

QByteArray styles_of(const QByteArray& inside)
{
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + inside
        + "</styleSheet>";
}

} // namespace

// Office-suite workbook: texts trimmed, whole floats as integers, barcodes as integers, dates,
// cached formula results of every type, an error cell, a row the file leaves out.
TEST(ReaderXlsx, ReadsValuesAsTheOfficeSuiteStoredThem)
{
    const Table expected = {
        { "שם", "מחיר", "ברקוד", "תאריך", "מועד", "נוסחה", none },
        { "חלב טרי", 12, std::int64_t(7290000000017), at(2024, 3, 1), at(2024, 3, 1, 12, 30, 45), 24, none },
        { "חלב Tnuva 3%", 12.5, -7, at(2023, 12, 31), at(1900, 3, 1), "חלב Tnuva 3%!", none },
        { none, none, none, none, none, none, none },
        { "", 1e15, 0.1, none, none, true, CellError { "#DIV/0!" } },
    };
    expect_rows(read_xlsx(fixture("mixed.xlsx"), "", 0), expected, "mixed.xlsx");
}

TEST(ReaderXlsx, ChoosesTheSheetByExactName)
{
    const Table data_first_row = { { "שם", "מחיר", "ברקוד", "תאריך", "מועד", "נוסחה", none } };
    const Table prices = { { none, none }, { none, none }, { "קוד", "פריט" }, { 1, "לחם" }, { 2, "גבינה" } };
    struct Case {
        const char* sheet;
        Table expected; // first row only for the first sheet
    } cases[] = {
        /*0*/ { "", data_first_row },
        /*1*/ { "מחירון", prices },
        /*2*/ { "Notes", { { "notes" } } },
        /*3*/ { "notes", data_first_row }, // letter case counts: not a name of the workbook
        /*4*/ { "missing", data_first_row },
    };
    for (const auto& c : cases) {
        Table table = read_xlsx(fixture("mixed.xlsx"), QString::fromUtf8(c.sheet), 0);
        if (c.expected.size() == 1 && table.size() > 1) table.resize(1);
        expect_rows(table, c.expected, c.sheet);
    }
    EXPECT_EQ(list_xlsx_sheets(fixture("mixed.xlsx")), QStringList({ "Data", "מחירון", "Notes" }));
}

TEST(ReaderXlsx, StopsAtMaxRows)
{
    struct Case {
        long max_rows;
        std::size_t rows;
    } cases[] = {
        /*0*/ { 2, 2 }, // only the two empty rows above the data
        /*1*/ { 4, 4 },
        /*2*/ { 0, 5 },
        /*3*/ { 99, 5 },
    };
    for (const auto& c : cases) {
        const Table table = read_xlsx(fixture("mixed.xlsx"), "מחירון", c.max_rows);
        EXPECT_EQ(table.size(), c.rows) << c.max_rows;
    }
    EXPECT_TRUE(without_trailing_empty_rows(read_xlsx(fixture("mixed.xlsx"), "מחירון", 2)).empty());
}

TEST(ReaderXlsx, DateSystems)
{
    const Table expected = { { at(1904, 1, 1, 12), at(2024, 3, 1), 5 } };
    expect_rows(read_xlsx(fixture("date1904.xlsx"), "", 0), expected, "date1904.xlsx");
    const Table iso = { { at(2024, 3, 1, 12, 30, 45), at(2023, 12, 31), QTime(8, 15) } };
    expect_rows(read_xlsx(fixture("iso_dates.xlsx"), "", 0), iso, "iso_dates.xlsx");
}

// 500 empty rows end a sheet, whether the file stores them (formatted rows) or leaves them out.
TEST(ReaderXlsx, RunOfEmptyRowsEndsTheSheet)
{
    struct Case {
        const char* file;
        const char* sheet;
        std::size_t rows; // without the empty rows at the end
        const char* last_text; // first value of the last row, when a text
    } cases[] = {
        /*0*/ { "empty_run.xlsx", "499", 510, "row 510" },
        /*1*/ { "empty_run.xlsx", "500", 10, nullptr },
        /*2*/ { "inline_strings.xlsx", "", 510, "row 510" },
        /*3*/ { "styled_rows.xlsx", "", 510, "row 510" },
        /*4*/ { "damaged/endless_rows.xlsx", "", 5, nullptr },
    };
    for (const auto& c : cases) {
        const Table raw = read_xlsx(fixture(c.file), QString::fromUtf8(c.sheet), 0);
        EXPECT_LE(raw.size(), c.rows + 500) << c.file << " " << c.sheet;
        const Table table = without_trailing_empty_rows(raw);
        ASSERT_EQ(table.size(), c.rows) << c.file << " " << c.sheet;
        if (c.last_text) {
            EXPECT_TRUE(table.back()[0] == Value(c.last_text)) << c.file;
        }
    }
}

TEST(ReaderXlsx, InlineStringsAndEscapes)
{
    const Table table = read_xlsx(fixture("inline_strings.xlsx"), "", 3);
    const Table expected = { { "שלום", "_x0041_BC", std::int64_t(7290000000017), false },
        { 2, none, none, none }, { 3, none, none, none } };
    expect_rows(table, expected, "inline_strings.xlsx");
}

TEST(ReaderXlsx, ReadsAtMostThreeHundredColumns)
{
    const Table table = read_xlsx(fixture("wide.xlsx"), "", 0);
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[0].size(), 300u);
    EXPECT_TRUE(table[0][299] == Value("col 300"));
    EXPECT_TRUE(table[1][299] == Value(300));
}

TEST(ReaderXlsx, DamagedFilesFailWithTheReadersDescription)
{
    struct Case {
        const char* file;
        const char* description_part;
    } cases[] = {
        /*0*/ { "damaged/csv_text.xlsx", "Not a zip archive" },
        /*1*/ { "damaged/truncated.xlsx", "zip" },
        /*2*/ { "damaged/no_shared_strings.xlsx", "missing part xl/sharedStrings.xml" },
        /*3*/ { "damaged/index_past_end.xlsx", "shared string 99999" },
        /*4*/ { "damaged/malformed.xlsx", "mismatched tag" },
        /*5*/ { "damaged/doctype.xlsx", "document type" },
        /*6*/ { "damaged/huge_cell.xlsx", "MiB" },
        /*7*/ { "missing.xlsx", "הקובץ או התיקייה לא נמצאו" },
        /*8*/ { "damaged/nested_rows.xlsx", "row 1 holds another row" },
        /*9*/ { "damaged/cell_outside_row.xlsx", "cell Z2 lies outside a row" },
    };
    const auto read = [](const QString& path) { read_xlsx(path, "", 0); };
    for (const auto& c : cases)
        expect_reader_error(read, c.file, c.description_part);
    EXPECT_THROW(list_xlsx_sheets(fixture("damaged/csv_text.xlsx")), ReaderError);
    EXPECT_THROW(list_xlsx_sheets(fixture("missing.xlsx")), ReaderError);
}

TEST(ReaderXlsx, RefusedAccessIsToldApart)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    QTemporaryDir folder;
    const QString path = folder.filePath("locked.xlsx");
    ASSERT_TRUE(QFile::copy(fixture("mixed.xlsx"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    EXPECT_THROW(read_xlsx(path, "", 0), FileAccessDenied);
    EXPECT_THROW(list_xlsx_sheets(path), FileAccessDenied);
}

// A sheet of several megabytes is parsed in pieces on several threads; every row must come back
// once, in order, with the rows the file leaves out in place.
TEST(ReaderXlsx, LargeSheetKeepsEveryRowInOrder)
{
    const Table table = read_xlsx(fixture("many_rows.xlsx"), "", 0);
    ASSERT_EQ(table.size(), 30000u);
    for (int i = 1; i <= 30000; ++i) {
        const TableRow& row = table[std::size_t(i - 1)];
        ASSERT_EQ(row.size(), 4u) << i;
        if (i >= 15001 && i <= 15100) {
            EXPECT_TRUE(row[0].is_none() && row[3].is_none()) << i;
            continue;
        }
        const TableRow expected = { QString("item %1").arg(i), i, i + 0.25, QString("group %1").arg(i % 7) };
        ASSERT_TRUE(row == expected) << "row " << i << ": " << describe(row[0]) << ", " << describe(row[1]);
    }
    EXPECT_EQ(read_xlsx(fixture("many_rows.xlsx"), "", 20000).size(), 20000u);
}

// Hostile packages, small in the file, end with a reading error as soon as they cross a limit:
// elements nested without end in any part, a part that inflates past its limit, more rows than a
// sheet can have.
TEST(ReaderXlsx, HostileWorkbooksEndWithAReadingError)
{
    QTemporaryDir folder;
    const QByteArray deep = QByteArray("<a>").repeated(200000);
    // A value every 400th row, the rows between left out: more rows than a sheet can have.
    QByteArray sparse_rows;
    for (int row = 1; row <= 2700; ++row)
        sparse_rows += "<row r=\"" + QByteArray::number(row * 400) + "\"><c><v>1</v></c></row>";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> parts;
        const char* description_part;
    } cases[] = {
        /*0*/ {
            "deep_sheet.xlsx", { { "xl/worksheets/sheet1.xml", sheet_of(deep) } }, "nested deeper than 64" },
        /*1*/
        { "deep_strings.xlsx", { { "xl/sharedStrings.xml", "<sst>" + QByteArray("<si>").repeated(200000) } },
            "nested deeper than 64" },
        /*2*/ { "deep_styles.xlsx", { { "xl/styles.xml", styles_of(deep) } }, "nested deeper than 64" },
        /*3*/
        { "big_styles.xlsx", { { "xl/styles.xml", styles_of(QByteArray((64 << 20) + 1, ' ')) } },
            "xl/styles.xml expands past 64 MiB" },
        /*4*/
        { "many_rows.xlsx", { { "xl/worksheets/sheet1.xml", sheet_of(sparse_rows) } },
            "the sheet holds more than 1048576 rows" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = hostile_package(folder, c.name, c.parts);
        ASSERT_FALSE(path.isEmpty());
        try {
            read_xlsx(path, "", 0);
            ADD_FAILURE() << "read";
        } catch (const ReaderError& error) {
            EXPECT_NE(std::string(error.what()).find(c.description_part), std::string::npos) << error.what();
        }
    }
}

// A workbook of a hundred thousand styles, each with a number format of its own, reads in linear
// time; the last style's format still makes its cell a date.
TEST(ReaderXlsx, ManyStylesAreLookedUpById)
{
    constexpr int STYLES = 100000;
    QByteArray formats;
    QByteArray styles;
    for (int i = 0; i < STYLES; ++i) {
        const int id = 200 + i;
        formats += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\""
            + (i == STYLES - 1 ? "dd/mm/yyyy" : "0.00") + "\"/>";
        styles += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
    }
    QTemporaryDir folder;
    const QString path = hostile_package(folder, "styles.xlsx",
        { { "xl/styles.xml",
              styles_of("<numFmts>" + formats + "</numFmts><cellXfs>" + styles + "</cellXfs>") },
            { "xl/worksheets/sheet1.xml",
                sheet_of("<row r=\"1\"><c r=\"A1\" s=\"" + QByteArray::number(STYLES - 1)
                    + "\"><v>45000</v></c><c r=\"B1\" s=\"1\"><v>45000</v></c></row>") } });
    ASSERT_FALSE(path.isEmpty());
    expect_rows(read_xlsx(path, "", 0), { { at(2023, 3, 15), 45000 } }, "styles.xlsx");
}

// Shared strings of several megabytes are parsed in pieces on several threads, as the sheet is:
// every string must keep its place and its normal form (runs joined, phonetic runs left out,
// escapes decoded, blanks trimmed, an empty string kept as empty text), with a namespace prefix.
TEST(ReaderXlsx, ManySharedStringsKeepTheirPlaceAndForm)
{
    constexpr int STRINGS = 120000;
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:sst "
                         "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
        + QByteArray::number(STRINGS) + "\" uniqueCount=\"" + QByteArray::number(STRINGS) + "\">";
    std::vector<QString> expected;
    for (int i = 0; i < STRINGS; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 6) {
        case 0:
            strings += "<x:si><x:t>item " + n + "</x:t></x:si>";
            expected.push_back("item " + QString::number(i));
            break;
        case 1:
            strings += "<x:si><x:t xml:space=\"preserve\">\u00A0 מוצר " + n + " </x:t></x:si>";
            expected.push_back("מוצר " + QString::number(i));
            break;
        case 2:
            strings
                += "<x:si><x:r><x:t xml:space=\"preserve\">part </x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t>"
                + n + "</x:t></x:r></x:si>";
            expected.push_back("part " + QString::number(i));
            break;
        case 3:
            strings += "<x:si><x:t>שם " + n + "</x:t><x:rPh sb=\"0\" eb=\"1\"><x:t>ふ</x:t></x:rPh></x:si>";
            expected.push_back("שם " + QString::number(i));
            break;
        case 4:
            strings += "<x:si><x:t>a_x0041_" + n + "</x:t></x:si>";
            expected.push_back("aA" + QString::number(i));
            break;
        default:
            strings += "<x:si><x:t/></x:si>";
            expected.push_back(QString());
            break;
        }
    }
    strings += "</x:sst>";
    // Row i shows string STRINGS - i: the last strings, read in the last piece, come first.
    QByteArray rows;
    for (int i = 1; i <= STRINGS; ++i) {
        const QByteArray r = QByteArray::number(i);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r + "\" t=\"s\"><v>"
            + QByteArray::number(STRINGS - i) + "</v></c></row>";
    }
    QTemporaryDir folder;
    const QString path = hostile_package(folder, "strings.xlsx",
        { { "xl/sharedStrings.xml", strings }, { "xl/worksheets/sheet1.xml", sheet_of(rows) } });
    ASSERT_FALSE(path.isEmpty());
    const Table table = read_xlsx(path, "", 0);
    ASSERT_EQ(table.size(), std::size_t(STRINGS));
    for (int i = 1; i <= STRINGS; ++i) {
        const TableRow& row = table[std::size_t(i - 1)];
        ASSERT_EQ(row.size(), 2u) << i;
        ASSERT_TRUE(row[0] == Value(i)) << i;
        ASSERT_TRUE(row[1].is_text()) << i << ": " << describe(row[1]);
        ASSERT_EQ(row[1].text(), expected[std::size_t(STRINGS - i)]) << i;
    }
}

namespace {

// Styles of two cell formats: 0 General, 1 a date (built-in format 14).
const QByteArray DATE_STYLES = styles_of("<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>");
// A1 is serial 45000 in date style 1: 2023-03-15 in the 1900 date system, 2027-03-16 in the 1904 one.
const QByteArray DATE_CELL = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c></row>";

// A large sheet in a prefixed namespace whose rows carry an extension's attribute and an
// extension's element named like a cell: read in pieces, each must know the prefixes.
QByteArray prefixed_sheet_with_extension_cells(int rows)
{
    QByteArray sheet = QByteArray("<x:worksheet xmlns:x=\"") + MAIN_NAMESPACE
        + "\" xmlns:e=\"urn:example:extension\" "
          "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\"><x:sheetData>";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray r = QByteArray::number(i);
        sheet += "<x:row r=\"" + r + "\" x14ac:dyDescent=\"0.25\"><x:c r=\"A" + r + "\"><x:v>" + r
            + "</x:v></x:c><e:c r=\"B" + r + "\"><x:v>9</x:v></e:c></x:row>";
    }
    return sheet + "</x:sheetData></x:worksheet>";
}

} // namespace

// Elements are read by namespace: an extension's element of the same local name (as recent Excel
// for Mac writes x15:workbookPr after workbookPr date1904="1"), the fallback of mc:AlternateContent
// and anything inside extLst never stand in for the main elements; the strict namespace reads as
// the transitional one.
TEST(ReaderXlsx, ElementsAreReadByNamespace)
{
    constexpr int PIECE_ROWS = 60000;
    const QByteArray strict = "http://purl.oclc.org/ooxml/spreadsheetml/main";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> parts;
        Table expected;
        QStringList sheets;
    } cases[] = {
        /*0*/ { "mac_1904.xlsx",
            { { "xl/workbook.xml",
                  workbook_of("<workbookPr date1904=\"1\" defaultThemeVersion=\"166925\"/>",
                      "<extLst><ext uri=\"{140A7094-0E35-4892-8432-C4D2E57EDEB5}\"><x15:workbookPr "
                      "chartTrackingRefBase=\"1\"/></ext></extLst>") },
                { "xl/styles.xml", DATE_STYLES }, { "xl/worksheets/sheet1.xml", sheet_of(DATE_CELL) } },
            { { at(2027, 3, 16) } }, { "Sheet1" } },
        /*1*/
        { "fallback_workbook.xlsx",
            { { "xl/workbook.xml",
                  workbook_of(
                      "<mc:AlternateContent><mc:Choice Requires=\"x15\"><x15ac:absPath url=\"/Users/\"/>"
                      "</mc:Choice><mc:Fallback><workbookPr date1904=\"1\"/></mc:Fallback>"
                      "</mc:AlternateContent>",
                      "<mc:AlternateContent><mc:Choice Requires=\"x15\"/><mc:Fallback><sheets><sheet "
                      "name=\"Ghost\" sheetId=\"9\" "
                      "r:id=\"rId1\"/></sheets></mc:Fallback></mc:AlternateContent>") },
                { "xl/styles.xml", DATE_STYLES }, { "xl/worksheets/sheet1.xml", sheet_of(DATE_CELL) } },
            { { at(2023, 3, 15) } }, { "Sheet1" } },
        /*2*/
        { "sheet_extension.xlsx",
            { { "xl/worksheets/sheet1.xml",
                "<worksheet xmlns=\"" + QByteArray(MAIN_NAMESPACE)
                    + "\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                      "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><x14:c "
                      "r=\"B1\"><v>5</v></x14:c>"
                      "</row></sheetData><extLst><ext uri=\"{x}\"><row r=\"2\"><c r=\"A2\"><v>7</v></c></row>"
                      "</ext></extLst></worksheet>" } },
            { { "milk" } }, { "Sheet1" } },
        /*3*/
        { "strings_fallback.xlsx",
            { { "xl/sharedStrings.xml",
                  "<sst xmlns=\"" + QByteArray(MAIN_NAMESPACE)
                      + "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                        "<si><t>milk</t></si><mc:AlternateContent><mc:Fallback><si><t>ghost</t></si></"
                        "mc:Fallback>"
                        "</mc:AlternateContent><si><t>bread</t></si></sst>" },
                { "xl/worksheets/sheet1.xml",
                    sheet_of("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>") } },
            { { "bread" } }, { "Sheet1" } },
        /*4*/
        { "differential_format.xlsx",
            { { "xl/styles.xml",
                  styles_of("<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts><cellXfs>"
                            "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs><dxfs><dxf><numFmt "
                            "numFmtId=\"164\" formatCode=\"0.00\"/></dxf></dxfs>") },
                { "xl/worksheets/sheet1.xml", sheet_of(DATE_CELL) } },
            { { at(2023, 3, 15) } }, { "Sheet1" } },
        /*5*/
        { "strict.xlsx",
            { { "xl/workbook.xml",
                  "<workbook xmlns=\"" + strict
                      + "\" xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\"><workbookPr "
                        "date1904=\"1\"/><sheets><sheet name=\"Strict\" sheetId=\"1\" "
                        "r:id=\"rId1\"/></sheets></workbook>" },
                { "xl/styles.xml",
                    "<styleSheet xmlns=\"" + strict
                        + "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>" },
                { "xl/sharedStrings.xml", "<sst xmlns=\"" + strict + "\"><si><t>milk</t></si></sst>" },
                { "xl/worksheets/sheet1.xml",
                    "<worksheet xmlns=\"" + strict
                        + "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c><c r=\"B1\" "
                          "t=\"s\"><v>0</v></c></row></sheetData></worksheet>" } },
            { { at(2027, 3, 16), "milk" } }, { "Strict" } },
        /*6*/
        { "pieces.xlsx", { { "xl/worksheets/sheet1.xml", prefixed_sheet_with_extension_cells(PIECE_ROWS) } },
            {}, { "Sheet1" } },
    };
    for (int i = 1; i <= PIECE_ROWS; ++i)
        cases[6].expected.push_back({ i });
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = hostile_package(folder, c.name, c.parts);
        ASSERT_FALSE(path.isEmpty());
        expect_rows(without_trailing_empty_rows(read_xlsx(path, "", 0)), c.expected, c.name);
        EXPECT_EQ(list_xlsx_sheets(path), c.sheets);
    }
}

// Workbooks from the 2006 preview of the format name their main namespace otherwise; every part
// of such a workbook reads as a transitional one.
TEST(ReaderXlsx, PreviewNamespaceReadsAsTransitional)
{
    const QByteArray preview = "http://schemas.microsoft.com/office/excel/2006/2";
    const QByteArray worksheet_type
        = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    const auto relationship = [](const char* id, const QByteArray& type, const char* target) {
        return QByteArray("<Relationship Id=\"") + id + "\" Type=\"" + type + "\" Target=\"" + target
            + "\"/>";
    };
    const auto sheet = [&](const QByteArray& rows) {
        return "<worksheet xmlns=\"" + preview + "\"><sheetData>" + rows + "</sheetData></worksheet>";
    };
    QTemporaryDir folder;
    const QString path = hostile_package(folder, "preview_2006.xlsx",
        { { "xl/_rels/workbook.xml.rels",
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  + relationship("rId1", worksheet_type, "worksheets/sheet1.xml")
                  + relationship("rId2", worksheet_type, "worksheets/sheet2.xml")
                  + relationship("rId3", worksheet_type, "worksheets/sheet3.xml")
                  + relationship("rId4",
                      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings",
                      "sharedStrings.xml")
                  + relationship("rId5",
                      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                      "styles.xml")
                  + "</Relationships>" },
            { "xl/workbook.xml",
                "<workbook xmlns=\"" + preview
                    + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      "<workbookPr date1904=\"1\"/><sheets><sheet name=\"Deli\" sheetId=\"1\" r:id=\"rId1\"/>"
                      "<sheet name=\"Dairy\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Bakery\" "
                      "sheetId=\"3\" "
                      "r:id=\"rId3\"/></sheets></workbook>" },
            { "xl/styles.xml",
                "<styleSheet xmlns=\"" + preview
                    + "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>" },
            { "xl/sharedStrings.xml",
                "<sst xmlns=\"" + preview + "\"><si><t>milk</t></si><si><t>bread</t></si></sst>" },
            { "xl/worksheets/sheet1.xml",
                sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>salami</t></is></c><c "
                      "r=\"B1\"><v>42.5</v>"
                      "</c></row>") },
            { "xl/worksheets/sheet2.xml",
                sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                      "s=\"1\"><v>45000</v></c></row>") },
            { "xl/worksheets/sheet3.xml", sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>") } });
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(list_xlsx_sheets(path), QStringList({ "Deli", "Dairy", "Bakery" }));
    expect_rows(read_xlsx(path, "Deli", 0), { { "salami", 42.5 } }, "Deli");
    expect_rows(read_xlsx(path, "Dairy", 0), { { "milk", at(2027, 3, 16) } }, "Dairy");
    expect_rows(read_xlsx(path, "Bakery", 0), { { "bread" } }, "Bakery");
}

// Some generators write an inline string's value again as <v>: the cell is its inline text.
TEST(ReaderXlsx, InlineStringIsItsTextAlone)
{
    QTemporaryDir folder;
    const QString path = hostile_package(folder, "inline_with_value.xlsx",
        { { "xl/worksheets/sheet1.xml",
            sheet_of("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>1.</t></is><v>1.0</v></c><c r=\"B1\" "
                     "t=\"inlineStr\"><v>2</v><is><r><t>a</t></r><r><t>b</t></r></is></c></row>") } });
    ASSERT_FALSE(path.isEmpty());
    expect_rows(read_xlsx(path, "", 0), { { "1.", "ab" } }, "inline_with_value.xlsx");
}

// A cell naming the shared string just past the last one (the index equal to the count) is told
// exactly and never read past the list; the last string itself reads.
TEST(ReaderXlsx, SharedStringIndexEqualToTheCountIsRefused)
{
    const QByteArray strings = "<sst xmlns=\"" + QByteArray(MAIN_NAMESPACE)
        + "\" count=\"2\" uniqueCount=\"2\"><si><t>milk</t></si><si><t>bread</t></si></sst>";
    QTemporaryDir folder;
    for (const int index : { 1, 2 }) {
        SCOPED_TRACE(index);
        const QString path = hostile_package(folder, index == 1 ? "index_1.xlsx" : "index_2.xlsx",
            { { "xl/sharedStrings.xml", strings },
                { "xl/worksheets/sheet1.xml",
                    sheet_of("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + QByteArray::number(index)
                        + "</v></c></row>") } });
        ASSERT_FALSE(path.isEmpty());
        if (index == 1) {
            expect_rows(read_xlsx(path, "", 0), { { "bread" } }, "index 1");
            continue;
        }
        try {
            read_xlsx(path, "", 0);
            ADD_FAILURE() << "read";
        } catch (const ReaderError& error) {
            EXPECT_NE(std::string(error.what()).find("cell A1 names shared string 2 of 2"), std::string::npos)
                << error.what();
        }
    }
}

// A row of more cells than a sheet has columns was not written by a spreadsheet program: it is
// refused at its 16,385th cell, whatever lies past the columns read, instead of inflating the rest.
// A row of exactly as many cells as a sheet has columns reads.
TEST(ReaderXlsx, RowOfMoreCellsThanASheetHasColumnsIsRefused)
{
    QByteArray full_row = "<row r=\"1\">";
    for (int i = 0; i < 16384; ++i)
        full_row += "<c><v>1</v></c>";
    full_row += "</row>";
    QByteArray hostile_row = "<row r=\"1\"><c r=\"A1\"><v>1</v></c>";
    const QByteArray far_cell = "<c r=\"KP1\"><v>1</v></c>";
    hostile_row += far_cell.repeated(1'000'000) + "</row>";
    QTemporaryDir folder;
    const QString full
        = hostile_package(folder, "full_row.xlsx", { { "xl/worksheets/sheet1.xml", sheet_of(full_row) } });
    ASSERT_FALSE(full.isEmpty());
    const Table table = read_xlsx(full, "", 0);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].size(), 300u);
    const QString hostile = hostile_package(
        folder, "hostile_row.xlsx", { { "xl/worksheets/sheet1.xml", sheet_of(hostile_row) } });
    ASSERT_FALSE(hostile.isEmpty());
    try {
        read_xlsx(hostile, "", 0);
        ADD_FAILURE() << "read";
    } catch (const ReaderError& error) {
        EXPECT_EQ(error.fault(), ReaderFault::too_large);
        EXPECT_NE(std::string(error.what()).find("row 1 holds more than 16384 cells"), std::string::npos)
            << error.what();
    }
}

// An .xlsx saved with a password is a compound document holding the encrypted package: it gets the
// message of a protected .xls, not the damaged one.
TEST(ReaderXlsx, PasswordProtectedPackageGetsThePasswordMessage)
{
    using namespace orvanta::testing::biff8;
    QTemporaryDir folder;
    const QString package = folder.filePath("protected.xlsx");
    ASSERT_TRUE(write_compound(package,
        { { "EncryptionInfo", std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) + std::string(200, 'i') },
            { "EncryptedPackage", std::string(4096, 'p') } }));
    try {
        read_xlsx(package, "", 0);
        ADD_FAILURE() << "read";
    } catch (const ReaderError& error) {
        EXPECT_EQ(error.fault(), ReaderFault::password) << error.what();
    }
    try {
        list_xlsx_sheets(package);
        ADD_FAILURE() << "listed";
    } catch (const ReaderError& error) {
        EXPECT_EQ(error.fault(), ReaderFault::password) << error.what();
    }
    // A protected .xls: its globals hold a FILEPASS record.
    std::string stream;
    put_record(stream, 0x0809, bof_body(0x0005));
    put_record(stream, 0x002F, std::string(6, '\0'));
    put_record(stream, 0x000A, "");
    const QString workbook = folder.filePath("protected.xls");
    ASSERT_TRUE(write_workbook(workbook, stream));
    const QString message = user_message(workbook);
    EXPECT_EQ(message, "שגיאה בקריאת הקובץ: הקובץ מוגן בסיסמה. שמור אותו בלי סיסמה ונסה שוב");
    EXPECT_EQ(user_message(package), message);
    // A compound document without the encrypted package is still damaged.
    const QString other = folder.filePath("other.xlsx");
    ASSERT_TRUE(write_compound(other, { { "Workbook", stream } }));
    EXPECT_EQ(user_message(other), "שגיאה בקריאת הקובץ: הקובץ פגום, או שתוכנו אינו מסוג הקובץ שבשמו");
}
