#include "core/datasource/datasource.h"
#include "core/model/model.h"
#include "tests/core/printing/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace orvanta;

namespace {

// The file is closed and flushed when `file` goes out of scope at the return, so a reader given
// the path finds all the bytes. The open is checked with EXPECT because gtest's ASSERT macros
// return without a value and cannot be used in a function that returns one.
QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Only a DataError becomes a message; any other exception passes through and fails the calling
// test. A call that does not throw gives "(no error)", which matches no expected message, so an
// unexpected success fails the comparison too.
QString error_of(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DataError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// Gives a braced list the row type inside nested initializers. `row_of({})` is a row without
// cells, which the tests tell apart from `row_of({ "" })`, a row of one empty text.
TableRow row_of(std::initializer_list<Value> cells)
{
    return TableRow(cells);
}

} // namespace

TEST(Datasource, TableKindByExtension)
{
    // The extension is what follows the last dot of the file name, in either letter case. Dots
    // that open the name start no extension, so ".csv" and "..csv" have no kind while
    // ".hidden.csv" is csv. A backslash separates folders as a slash does, which is why the dot in
    // "C:\data.csv\prices" does not count.
    struct Case {
        const char* path;
        // An empty kind means that the path names no supported table format.
        const char* kind;
    } cases[] = {
        /*0*/ { "a.csv", "csv" },
        /*1*/ { "/x/A.TXT", "csv" },
        /*2*/ { "b.XLSX", "xlsx" },
        /*3*/ { "b.xlsm", "xlsx" },
        /*4*/ { "c.Xls", "xls" },
        /*5*/ { "a.b.Csv", "csv" },
        /*6*/ { ".csv", "" },
        /*7*/ { "/data/..csv", "" },
        /*8*/ { "/data/.hidden.csv", "csv" },
        /*9*/ { "dir.csv/file", "" },
        /*10*/ { "noext", "" },
        /*11*/ { "a.ods", "" },
        /*12*/ { "a.csv.bak", "" },
        /*13*/ { "", "" },
        /*14*/ { "C:\\data\\..csv", "" },
        /*15*/ { "C:\\data.csv\\prices", "" },
        /*16*/ { "C:\\data\\prices.Xlsm", "xlsx" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString path = QString::fromUtf8(cases[i].path);
        EXPECT_EQ(table_kind(path), QString::fromUtf8(cases[i].kind)) << "case " << i;
        // The project's data source names the same kind.
        DataSource ds;
        ds.path = path;
        EXPECT_EQ(ds.kind(), table_kind(path)) << "case " << i;
    }
}

TEST(Datasource, NormalCell)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A whole double becomes an integer only while its magnitude is below 1e15: 999999999999999.0
    // is converted, 1e15 and -1e15 stay doubles. Negative zero becomes plain 0. Texts lose Unicode
    // white space at both ends, and one made of nothing else becomes an empty text, not an empty
    // value.
    struct Case {
        Value in;
        Value out;
    } cases[] = {
        /*0*/ { 12.0, std::int64_t(12) },
        /*1*/ { -7.0, std::int64_t(-7) },
        /*2*/ { 12.5, 12.5 },
        /*3*/ { 1e15, 1e15 },
        /*4*/ { 999999999999999.0, std::int64_t(999999999999999) },
        /*5*/ { -1e15, -1e15 },
        /*6*/ { inf, inf },
        /*7*/ { -0.0, std::int64_t(0) },
        /*8*/ { " \u00a0text\u2003\n", "text" },
        /*9*/ { "\u001c \t", "" },
        /*10*/ { true, true },
        /*11*/ { Value(), Value() },
        /*12*/ { std::int64_t(5), std::int64_t(5) },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(normal_cell(cases[i].in), cases[i].out) << "case " << i;
}

TEST(Datasource, FailureMessages)
{
    QTemporaryDir dir;
    // An existing file of an unsupported kind. Set against "missing.ods" below, it fixes the order
    // of the checks: existence comes first, so a missing file is reported as not found even when
    // its kind is unsupported.
    const QString ods = write_file(dir, "table.ods", "x");
    // CSV text under a workbook's name. The reader is chosen by the extension and not by the
    // content, so this has to end as a damaged file and not be read as CSV.
    const QString fake_xlsx = write_file(dir, "table.xlsx", "a,b\n1,2\n");
    // A folder whose name has a supported extension gets past the kind check, so it needs a
    // message of its own, unlike the plain temporary folder in case 4.
    QDir(dir.path()).mkdir("folder.csv");
    const QString not_found = "קובץ הנתונים לא נמצא";
    const QString unsupported = "סוג קובץ לא נתמך. נתמכים: xlsx, xls, csv";
    struct Case {
        QString path;
        QString message;
    } cases[] = {
        /*0*/ { "", not_found },
        /*1*/ { dir.filePath("missing.ods"), not_found },
        /*2*/ { dir.filePath("missing.csv"), not_found },
        /*3*/ { ods, unsupported },
        /*4*/ { dir.path(), unsupported }, // a folder exists; its kind is none
        /*5*/ { dir.filePath("folder.csv"), "שגיאה בקריאת הקובץ: זו תיקייה ולא קובץ" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(error_of([&] { read_table(cases[i].path); }), cases[i].message) << "case " << i;

    // The readers' own descriptions are technical English: the user reads Hebrew words for the fault.
    const QString workbooks = QStringLiteral(ORVANTA_FIXTURES "/workbooks/damaged/");
    const struct {
        QString path;
        QString message;
    } faults[] = {
        { fake_xlsx, "שגיאה בקריאת הקובץ: הקובץ פגום, או שתוכנו אינו מסוג הקובץ שבשמו" },
        { workbooks + "csv_text.xls", "שגיאה בקריאת הקובץ: הקובץ פגום, או שתוכנו אינו מסוג הקובץ שבשמו" },
        { workbooks + "nested_rows.xlsx", "שגיאה בקריאת הקובץ: הקובץ פגום, או שתוכנו אינו מסוג הקובץ שבשמו" },
        { workbooks + "truncated.xls", "שגיאה בקריאת הקובץ: הקובץ פגום, או שתוכנו אינו מסוג הקובץ שבשמו" },
        { workbooks + "huge_cell.xlsx", "שגיאה בקריאת הקובץ: הטבלה שבקובץ גדולה מדי" },
    };
    for (const auto& fault : faults)
        EXPECT_EQ(error_of([&] { read_table(fault.path); }), fault.message) << fault.path.toStdString();
    // Listing sheets reports a missing workbook with its own opening words, not with read_table's
    // not-found message. Only the beginning is compared, so the reason after the colon is left
    // open.
    EXPECT_TRUE(
        error_of([&] { list_sheets(dir.filePath("missing.xlsx")); }).startsWith("לא ניתן לפתוח את הקובץ: "));
    EXPECT_TRUE(
        error_of([&] { list_sheets(dir.filePath("missing.xls")); }).startsWith("לא ניתן לפתוח את הקובץ: "));
}

TEST(Datasource, RefusedAccessIsReportedAsMissingPermission)
{
    QTemporaryDir dir;
    const QString path = write_file(dir, "locked.csv", "a,b\n");
    // Takes away every permission, the owner's included. The temporary folder can still be cleaned
    // up on Unix, where deleting a file depends on the rights of its folder.
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    // An account such as root can open the file regardless, and then read_table would succeed and
    // the expectation below would fail for no fault of the reader.
    if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_EQ(error_of([&] { read_table(path); }), "אין הרשאה לקרוא את הקובץ. בדוק את ההרשאות ונסה שוב");
}

// For kinds without sheets the answer is an empty list even when the file does not exist, whereas
// a missing xlsx or xls throws.
TEST(Datasource, ListSheetsOfOtherKindsIsEmpty)
{
    QTemporaryDir dir;
    const QString csv = write_file(dir, "a.csv", "x\n");
    EXPECT_TRUE(list_sheets(csv).isEmpty());
    EXPECT_TRUE(list_sheets(dir.filePath("missing.csv")).isEmpty());
    EXPECT_TRUE(list_sheets(dir.filePath("missing.ods")).isEmpty());
}

TEST(Datasource, ReadsCsvTables)
{
    QTemporaryDir dir;
    using Rows = std::vector<TableRow>;
    // Blank lines between records stay as rows without cells, so later rows keep their numbers;
    // those at the end are dropped. A line of spaces is different: it holds one field, trimmed to
    // an empty text. In case 6 the widest column with content is the second, so "c,,," keeps one
    // empty cell and "d" stays a single cell.
    struct Case {
        const char* name;
        QByteArray bytes;
        // Zero means no limit. The limit counts records before trailing blank rows are dropped: in
        // case 8 the three blank lines use up the limit of 3, "4" is never reached, and the table
        // ends up empty.
        long max_rows;
        Rows expected;
    } cases[] = {
        /*0*/ { "empty.csv", "", 0, {} },
        /*1*/ { "upper.TXT", "a;b\n1;2\n", 0, { row_of({ "a", "b" }), row_of({ "1", "2" }) } },
        /*2*/ { "bom.csv", "\xEF\xBB\xBFname,price\n", 0, { row_of({ "name", "price" }) } },
        /*3*/ { "one.csv", "a\nb\n", 0, { row_of({ "a" }), row_of({ "b" }) } },
        /*4*/
        { "blank.csv", "x, 12.50 \n\ny\n\n\n", 0, { row_of({ "x", "12.50" }), row_of({}), row_of({ "y" }) } },
        /*5*/ { "spaces.csv", "a\n   \nb\n", 0, { row_of({ "a" }), row_of({ "" }), row_of({ "b" }) } },
        // trailing empty columns go; shorter rows are never lengthened
        /*6*/
        { "wide.csv", "a,b,,\nc,,,\nd\n", 0, { row_of({ "a", "b" }), row_of({ "c", "" }), row_of({ "d" }) } },
        /*7*/ { "limit.csv", "1\n2\n3\n4\n", 2, { row_of({ "1" }), row_of({ "2" }) } },
        /*8*/ { "limit_blank.csv", "\n\n\n4\n", 3, {} },
        /*9*/ { "only_blank.csv", " , \n\n,\n", 0, {} },
        /*10*/ { "cp1255.csv", "\xF9\xED,\xEE\xE7\xE9\xF8\n", 0, { row_of({ "שם", "מחיר" }) } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QString path = write_file(dir, c.name, c.bytes);
        // The sheet name has no effect on a CSV file.
        EXPECT_EQ(read_table(path, "ignored", c.max_rows), c.expected) << "case " << i;
    }
}

TEST(Datasource, Display)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles below 1e15 in magnitude show six significant digits, so 1234567.5 gives
    // "1.23457e+06"; from 1e15 the digits are kept, and from 1e16 the exponent form returns. A
    // date-time drops its time when hour and minute are both zero, even with 30 seconds left.
    // Durations split into days rounded down plus a positive remainder: 90061 is 86400 + 3600 + 60
    // + 1, and -1 is -86400 + 86399, hence "-1 day, 23:59:59".
    struct Case {
        Value value;
        const char* text;
    } cases[] = {
        /*0*/ { Value(), "" },
        /*1*/ { Value::date_time(QDate(2025, 3, 5), QTime(0, 0)), "05/03/2025" },
        /*2*/ { Value::date_time(QDate(2025, 3, 5), QTime(14, 7, 59)), "05/03/2025 14:07" },
        /*3*/ { Value::date_time(QDate(2025, 3, 5), QTime(0, 0, 30)), "05/03/2025" },
        /*4*/ { QDate(1999, 12, 31), "31/12/1999" },
        /*5*/ { 5.0, "5" },
        /*6*/ { 1234567.5, "1.23457e+06" },
        /*7*/ { 999999999999999.0, "1e+15" },
        /*8*/ { 1e15, "1000000000000000.0" },
        /*9*/ { 1e15 + 0.5, "1000000000000000.5" },
        /*10*/ { -1e15, "-1000000000000000.0" },
        /*11*/ { 1e16, "1e+16" },
        /*12*/ { 2.5e20, "2.5e+20" },
        /*13*/ { inf, "inf" },
        /*14*/ { -inf, "-inf" },
        /*15*/ { std::numeric_limits<double>::quiet_NaN(), "nan" },
        /*16*/ { 0.00001, "1e-05" },
        /*17*/ { -0.0, "-0" },
        /*18*/ { " a ", " a " },
        /*19*/ { true, "True" },
        /*20*/ { false, "False" },
        /*21*/ { std::int64_t(-42), "-42" },
        /*22*/ { std::int64_t(7290000000001), "7290000000001" },
        /*23*/ { QTime(14, 30), "14:30:00" },
        /*24*/ { QTime(8, 5, 3, 250), "08:05:03.250000" },
        /*25*/ { Duration { 90061 }, "1 day, 1:01:01" },
        /*26*/ { Duration { 2 * 86400 + 0.5 }, "2 days, 0:00:00.500000" },
        /*27*/ { Duration { -1 }, "-1 day, 23:59:59" },
        /*28*/ { CellError { "#N/A" }, "#N/A" },
        // a date-time shows its own wall-clock time whatever zone it was made in
        /*29*/ { QDateTime(QDate(2025, 3, 5), QTime(14, 7), Qt::OffsetFromUTC, 7200), "05/03/2025 14:07" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(display(cases[i].value), QString::fromUtf8(cases[i].text)) << "case " << i;
}

TEST(Datasource, HeadersFrom)
{
    const Value none;
    // Repeats are counted per original name, so in case 6 a literal "X (2)" is the first of its
    // own name and the result holds that text twice. Generated names join the same count, as case
    // 9 shows. Case 12 keeps column 3 because a 0 is content, and column 2 because a filled column
    // follows it. In case 13 the "x" above the header row is enough to keep column 3.
    struct Case {
        Table rows;
        // Counted from 1. Zero, a negative number or one past the last row gives no headers.
        long header_row;
        QStringList expected;
    } cases[] = {
        /*0*/ { {}, 1, {} },
        /*1*/ { { row_of({ "a" }) }, 2, {} },
        /*2*/ { { row_of({ "a" }) }, 0, {} },
        /*3*/ { { row_of({ "a" }) }, -1, {} },
        /*4*/ { { row_of({ " a ", "b" }), row_of({ 1, 2 }) }, 1, { "a", "b" } },
        // repeats and empty names
        /*5*/ { { row_of({ "X", "X", "X" }) }, 1, { "X", "X (2)", "X (3)" } },
        /*6*/ { { row_of({ "X", "X", "X", "X (2)" }) }, 1, { "X", "X (2)", "X (3)", "X (2)" } },
        /*7*/ { { row_of({ "a", "", "c" }) }, 1, { "a", "עמודה 2", "c" } },
        /*8*/ { { row_of({ "", "" }), row_of({ 1, 2 }) }, 1, { "עמודה 1", "עמודה 2" } },
        /*9*/ { { row_of({ "עמודה 2", "" }), row_of({ 1, 2 }) }, 1, { "עמודה 2", "עמודה 2 (2)" } },
        // a short header row gets generated names for the longest row's columns
        /*10*/ { { row_of({ "a" }), row_of({ 1, 2, 3 }) }, 1, { "a", "עמודה 2", "עמודה 3" } },
        // generated names of empty trailing columns go, from the end only
        /*11*/ { { row_of({ "a", none, "", none }), row_of({ 1, "", "", "" }) }, 1, { "a" } },
        /*12*/
        { { row_of({ "a", "", "", "" }), row_of({ 1, "", 0, "" }) }, 1, { "a", "עמודה 2", "עמודה 3" } },
        /*13*/
        { { row_of({ "", "", "x" }), row_of({ "a", "", "" }), row_of({ 1 }) }, 2,
            { "a", "עמודה 2", "עמודה 3" } },
        /*14*/ { { row_of({ "a", "b", "" }), row_of({ 1, "", "" }) }, 1, { "a", "b" } },
        // header cells are named by their display text
        /*15*/
        { { row_of({ 2024, 1.5, QDate(2025, 3, 5), true }) }, 1, { "2024", "1.5", "05/03/2025", "True" } },
        /*16*/ { { row_of({ "__row__" }), row_of({ 5 }) }, 1, { "__row__" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(headers_from(cases[i].rows, cases[i].header_row), cases[i].expected) << "case " << i;
}

TEST(Datasource, LoadGivesNumberedDataRows)
{
    QTemporaryDir dir;
    const QString path = write_file(dir, "t.csv",
        "Name,Price,Name,__row__\n"
        "milk,12.50,a,x\n"
        "\n"
        "bread\n"
        ",,,\n"
        "eggs,0,c\n");
    const LoadedTable loaded = load_table(path, "", 1);
    EXPECT_EQ(loaded.headers, QStringList({ "Name", "Price", "Name (2)", "__row__" }));
    using Entries = std::vector<std::pair<QString, Value>>;
    // Row numbers are positions in the file counted from 1 with the header included, so the
    // skipped blank and all-empty rows leave gaps: 2, 4, 6. The number takes the place of the
    // file's own "__row__" cell, here "x". Cells missing from the short "bread" row are empty
    // values, and prices stay texts.
    std::vector<Entries> expected = {
        { { "Name", "milk" }, { "Price", "12.50" }, { "Name (2)", "a" }, { "__row__", std::int64_t(2) } },
        { { "Name", "bread" }, { "Price", Value() }, { "Name (2)", Value() },
            { "__row__", std::int64_t(4) } },
        { { "Name", "eggs" }, { "Price", "0" }, { "Name (2)", "c" }, { "__row__", std::int64_t(6) } },
    };
    ASSERT_EQ(loaded.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Entries(loaded.rows[i].begin(), loaded.rows[i].end()), expected[i]) << "row " << i;
}

TEST(Datasource, LoadHeaderRowEdges)
{
    QTemporaryDir dir;
    const QString path = write_file(dir, "t.csv", "h1,h2\n1,2\n\n3\n");
    // Header row 0 means that the file has none, so rows 1, 2 and 4 are all data; header row 5
    // lies past the end and gives neither headers nor rows. With header row 4 the second name is
    // generated because earlier rows have a second column.
    struct Case {
        long header_row;
        QStringList headers;
        std::vector<std::int64_t> row_numbers;
        // One key per header plus the row number, so 2 + 1 = 3, or 1 without headers. It is not
        // compared when no rows are expected.
        qsizetype keys_per_row;
    } cases[] = {
        /*0*/ { 1, { "h1", "h2" }, { 2, 4 }, 3 },
        /*1*/ { 0, {}, { 1, 2, 4 }, 1 },
        /*2*/ { 4, { "3", "עמודה 2" }, {}, 0 },
        /*3*/ { 5, {}, {}, 0 },
        /*4*/ { 2, { "1", "2" }, { 4 }, 3 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const LoadedTable loaded = load_table(path, "", c.header_row);
        EXPECT_EQ(loaded.headers, c.headers) << "case " << i;
        std::vector<std::int64_t> numbers;
        for (const DataRow& row : loaded.rows) {
            numbers.push_back(row.get(ROW_KEY).integer());
            EXPECT_EQ(row.size(), c.keys_per_row) << "case " << i;
        }
        EXPECT_EQ(numbers, c.row_numbers) << "case " << i;
    }
    EXPECT_EQ(error_of([&] { load_table(dir.filePath("gone.csv"), "", 1); }), "קובץ הנתונים לא נמצא");

    DataSource ds;
    ds.path = path;
    ds.header_row = 2;
    EXPECT_EQ(load(ds).headers, QStringList({ "1", "2" }));
}

TEST(Datasource, ColumnLetter)
{
    // Indexes count from 0, and there is no zero digit: after the 26 single letters come 26 * 26 =
    // 676 pairs, so 701 is the last pair, "ZZ", and 702 starts "AAA". "XFD" is the last column of
    // an xlsx sheet.
    struct Case {
        long index;
        const char* letters;
    } cases[] = {
        /*0*/ { 0, "A" },
        /*1*/ { 25, "Z" },
        /*2*/ { 26, "AA" },
        /*3*/ { 27, "AB" },
        /*4*/ { 51, "AZ" },
        /*5*/ { 52, "BA" },
        /*6*/ { 701, "ZZ" },
        /*7*/ { 702, "AAA" },
        /*8*/ { 16383, "XFD" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(column_letter(cases[i].index), QString::fromUtf8(cases[i].letters)) << "case " << i;
}
