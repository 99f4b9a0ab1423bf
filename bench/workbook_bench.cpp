// Reading speed and peak memory of the workbook readers on large generated files. The files are
// written once into /tmp/orvanta_workbook_bench; bench/workbook_vs_tools.sh times the same files
// with xlsx2csv and catdoc's xls2csv.
#include "core/datasource/reader_xls.h"
#include "core/datasource/reader_xlsx.h"
#include "tests/support/biff8_writer.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>
#include <zip.h>

using namespace orvanta;

namespace {

using namespace orvanta::testing::biff8;

const QString FOLDER = QStringLiteral("/tmp/orvanta_workbook_bench");
constexpr int BENCH_ROWS = 100000;
// The sheet's dimension ends at the fixed letter T, the twentieth column, and the unique texts
// number themselves by row * 20 + column, so both depend on this value.
constexpr int BENCH_COLUMNS = 20;
// Must stay within 65,536, the row limit of a BIFF8 sheet, because row numbers are written as
// 16-bit values.
constexpr int XLS_ROWS = 65000;
constexpr int XLS_COLUMNS = 12;
constexpr int LAST_SHEET_ROW = 1048576;

// Takes a zero-based column and spells it in letters from the last to the first. Column 27 starts
// as n = 28: 27 % 26 gives B, then n = 27 / 26 = 1 gives A in front, so "AB".
std::string column_name(int column)
{
    std::string name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

// Cells pick from this list with % 8, so the divisor in table_parts has to follow the number of
// entries.
const char* CATEGORIES[] = { "חלבי", "בשרי", "פרווה", "ירקות", "מאפים", "שתייה", "Deli", "Snacks" };

// Shared strings and the sheet of a 100,000 x 20 table: four unique texts and two repeated ones a
// row, integers, prices, 13-digit barcodes, dates and date-times, as an office suite writes them.
struct SheetParts {
    std::string strings;
    std::string sheet;
};

// Builds both parts in one pass, since a text cell holds only the index its string got when it was
// added. With styled_rows_to_end the sheet also gets empty formatted rows down to the last row the
// format allows.
SheetParts table_parts(bool styled_rows_to_end)
{
    SheetParts parts;
    std::string strings_body;
    int string_count = 0;
    // Returns the string's zero-based place in the shared table, counted before the increment.
    // Text goes in unescaped, so it must hold no XML markup characters, and equal texts are not
    // merged.
    auto add_string = [&](const std::string& text) {
        strings_body += "<si><t xml:space=\"preserve\">" + text + "</t></si>";
        return string_count++;
    };
    // Added before the rows so that the categories take ids 0 to 7 and can be referenced again and
    // again without new entries.
    std::vector<int> category_ids;
    for (const char* category : CATEGORIES)
        category_ids.push_back(add_string(category));

    std::string& sheet = parts.sheet;
    sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension "
            "ref=\"A1:T"
        + std::to_string(BENCH_ROWS) + "\"/><sheetData>";
    for (int row = 1; row <= BENCH_ROWS; ++row) {
        const std::string r = std::to_string(row);
        sheet += "<row r=\"" + r
            + "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
              "outlineLevel=\"0\" collapsed=\"false\">";
        for (int column = 0; column < BENCH_COLUMNS; ++column) {
            const std::string ref = column_name(column) + r;
            std::string cell;
            // The twenty columns run through the ten kinds of cell twice. The s attribute in each
            // cell is an index into cellXfs in STYLES.
            switch (column % 10) {
            case 0:
            case 1: {
                // Since column is below 20, row * 20 + column never repeats: row 1 starts at 20
                // and row 2 at 40. That keeps each of these texts a separate shared string.
                const int id = add_string("מוצר " + std::to_string(row * 20 + column)
                    + " Product name, a longer description of the goods on the shelf");
                cell = "<c r=\"" + ref + "\" s=\"0\" t=\"s\"><v>" + std::to_string(id) + "</v></c>";
                break;
            }
            case 2:
                cell = "<c r=\"" + ref + "\" s=\"0\" t=\"s\"><v>" + std::to_string(category_ids[row % 8])
                    + "</v></c>";
                break;
            case 3:
                cell = "<c r=\"" + ref + "\" s=\"0\" t=\"n\"><v>" + std::to_string(row) + "</v></c>";
                break;
            case 4:
                // Adding 10 keeps the decimals at two digits, 10 to 99. Row 1234 gives 234 and 10
                // + 64, so 234.74.
                cell = "<c r=\"" + ref + "\" s=\"3\" t=\"n\"><v>" + std::to_string(row % 1000) + "."
                    + std::to_string(10 + row % 90) + "</v></c>";
                break;
            case 5:
                cell = "<c r=\"" + ref + "\" s=\"0\" t=\"n\"><v>" + std::to_string(7290000000000LL + row)
                    + "</v></c>";
                break;
            case 6:
                // Dates are day serials, 44000 to 45999 here; only style 1 tells a reader that the
                // number is a date.
                cell = "<c r=\"" + ref + "\" s=\"1\" t=\"n\"><v>" + std::to_string(44000 + row % 2000)
                    + "</v></c>";
                break;
            case 7:
                // The fraction is the part of the day gone by: 0.5213541667 of 86,400 seconds is
                // 45,045 seconds, or 12:30:45.
                cell = "<c r=\"" + ref + "\" s=\"2\" t=\"n\"><v>" + std::to_string(44000 + row % 2000)
                    + ".5213541667</v></c>";
                break;
            case 8: {
                const int id = add_string("ספק " + std::to_string(row * 20 + column) + " Supplier Ltd.");
                cell = "<c r=\"" + ref + "\" s=\"0\" t=\"s\"><v>" + std::to_string(id) + "</v></c>";
                break;
            }
            default:
                // Adding the column makes the two columns of this kind differ within a row: in row
                // 1, column 9 takes category 2 and column 19 takes category 4.
                cell = "<c r=\"" + ref + "\" s=\"0\" t=\"s\"><v>"
                    + std::to_string(category_ids[(row + column) % 8]) + "</v></c>";
                break;
            }
            sheet += cell;
        }
        sheet += "</row>";
    }
    // Adds 948,576 rows that carry a style but no cells, while the dimension written above still
    // ends at BENCH_ROWS. A reader has to get through them without counting them as data.
    if (styled_rows_to_end)
        for (int row = BENCH_ROWS + 1; row <= LAST_SHEET_ROW; ++row)
            sheet += "<row r=\"" + std::to_string(row)
                + "\" s=\"4\" customFormat=\"true\" ht=\"12.8\" hidden=\"false\" "
                  "customHeight=\"false\" outlineLevel=\"0\" collapsed=\"false\"/>";
    sheet += "</sheetData></worksheet>";
    // Assembled after the rows because its opening tag carries string_count, which is final only
    // now: 8 categories and six new texts a row make 600,008.
    parts.strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
        + std::to_string(string_count) + "\" uniqueCount=\"" + std::to_string(string_count) + "\">"
        + strings_body + "</sst>";
    return parts;
}

// The part names listed here must match the names write_xlsx gives the archive entries.
const char* CONTENT_TYPES = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)";
const char* ROOT_RELS = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// The sheet is found through r:id="rId2", which WORKBOOK_RELS maps to worksheets/sheet1.xml; the
// two ids have to change together.
const char* WORKBOOK = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId2"/></sheets></workbook>)";
const char* WORKBOOK_RELS = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
// The order of cellXfs is what the cells' s values refer to: 0 plain, 1 date, 2 date-time, 3 two
// decimals, 4 the grey fill of the empty styled rows. Inserting an entry in the middle would shift
// the meaning of the cells already numbered.
const char* STYLES = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="yyyy\-mm\-dd\ hh:mm:ss"/></numFmts><fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFDDDDDD"/></patternFill></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="5"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="0" fillId="1" borderId="0" xfId="0"/></cellXfs></styleSheet>)";

void add_part(zip_t* archive, const char* name, const std::string& content)
{
    // The buffer must live until zip_close; the caller keeps it.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
}

void write_xlsx(const QString& path, bool styled_rows_to_end)
{
    const SheetParts parts = table_parts(styled_rows_to_end);
    // Copied into strings that last for the whole function. Passing the literals straight to
    // add_part would create temporaries that die before zip_close reads their buffers.
    const std::string fixed[] = { CONTENT_TYPES, ROOT_RELS, WORKBOOK, WORKBOOK_RELS, STYLES };
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    add_part(archive, "[Content_Types].xml", fixed[0]);
    add_part(archive, "_rels/.rels", fixed[1]);
    add_part(archive, "xl/workbook.xml", fixed[2]);
    add_part(archive, "xl/_rels/workbook.xml.rels", fixed[3]);
    add_part(archive, "xl/styles.xml", fixed[4]);
    add_part(archive, "xl/sharedStrings.xml", parts.strings);
    add_part(archive, "xl/worksheets/sheet1.xml", parts.sheet);
    // libzip reads the buffers, compresses them and writes the archive only here, so parts and
    // fixed must still be alive.
    zip_close(archive);
}

// A BIFF8 workbook of one sheet: 65,000 rows of 12 columns of dates, date-times, prices and
// whole numbers, stored as an office suite stores them (NUMBER cells, whole numbers as RK cells).
std::string xls_stream()
{
    std::string globals;
    put_record(globals, 0x0809, bof_body(0x0005));
    std::string body;
    put16(body, 1200);
    put_record(globals, 0x0042, body);
    body.clear();
    put16(body, 0);
    put_record(globals, 0x0022, body);
    // Cells refer to these records by position: 15 is the plain style, 16 uses built-in format 14
    // (a date) and 17 uses format 22 (a date with time).
    for (int i = 0; i < 18; ++i) {
        body.assign(20, '\0');
        const unsigned format = i == 16 ? 14 : i == 17 ? 22 : 0;
        body[2] = char(format);
        if (i < 15) body[4] = char(0xF5), body[5] = char(0xFF); // style records; 15 is the default cell style
        put_record(globals, 0x00E0, body);
    }
    const std::string sheet_name = "Dates";
    std::string sheet_entry;
    put32(sheet_entry, 0); // offset, filled in below
    put16(sheet_entry, 0);
    sheet_entry += char(sheet_name.size());
    sheet_entry += char(0);
    sheet_entry += sheet_name;
    // Taken before the record is added: the 4 skips the record's id and length, so this points at
    // the offset field that opens its body.
    const std::size_t offset_at = globals.size() + 4;
    put_record(globals, 0x0085, sheet_entry);
    put_record(globals, 0x000A, "");
    // The sheet is appended directly after the globals, so their final size is where it begins.
    // Any record added to the globals after this line would make the stored offset wrong.
    const std::uint32_t sheet_offset = std::uint32_t(globals.size());
    // Stored lowest byte first, as BIFF expects: 0x01A2 becomes A2 01 00 00.
    for (int i = 0; i < 4; ++i)
        globals[offset_at + i] = char((sheet_offset >> (8 * i)) & 0xFF);

    std::string sheet;
    put_record(sheet, 0x0809, bof_body(0x0010));
    body.clear();
    // The sheet's extent: first row, one past the last row, first column, one past the last
    // column, then a reserved field.
    put32(body, 0);
    put32(body, XLS_ROWS);
    put16(body, 0);
    put16(body, XLS_COLUMNS);
    put16(body, 0);
    put_record(sheet, 0x0200, body);
    for (int row = 0; row < XLS_ROWS; ++row) {
        for (int column = 0; column < XLS_COLUMNS; ++column) {
            body.clear();
            put16(body, unsigned(row));
            put16(body, unsigned(column));
            switch (column % 4) {
            case 0:
            case 1: { // a date, a date-time
                put16(body, column % 2 ? 17 : 16);
                const double serial = 40000 + (row + column) % 5000 + (column % 2 ? 0.5213541667 : 0.0);
                // Copies the double's bytes as they lie in memory, which matches the file format
                // on a little-endian machine.
                body.append(reinterpret_cast<const char*>(&serial), 8);
                put_record(sheet, 0x0203, body);
                break;
            }
            case 2: { // a price
                put16(body, 15);
                // The remainder is taken in whole numbers before the division: row 20000, column 2
                // gives 140002, then 40002, then 400.02.
                const double price = (row * 7 + column) % 100000 / 100.0;
                body.append(reinterpret_cast<const char*>(&price), 8);
                put_record(sheet, 0x0203, body);
                break;
            }
            default: // a whole number, as an RK value
                put16(body, 15);
                // An RK value keeps its number in the upper 30 bits; bit 1 marks a whole number
                // and bit 0, left clear, would mean division by 100. Row 1, column 3 gives 16,
                // stored as 16 * 4 + 2 = 66.
                put32(body, std::uint32_t((row * 13 + column) % 1000000) << 2 | 0x02);
                put_record(sheet, 0x027E, body);
                break;
            }
        }
    }
    put_record(sheet, 0x000A, "");
    return globals + sheet;
}

void write_xls(const QString& path)
{
    write_workbook(path, xls_stream());
}

QString bench_file(const char* name)
{
    QDir().mkpath(FOLDER);
    const QString path = FOLDER + "/" + name;
    // An existing file is used as it is, so a change to the generators takes effect only once the
    // old file is deleted.
    if (QFile::exists(path)) return path;
    // Written under another name and renamed when done, so an interrupted run does not leave a
    // half-written file that the next run would take for a finished one.
    const QString partial = path + ".part";
    // Tests the requested name, since partial ends in ".part". A name ending in ".xlsx" does not
    // match ".xls" and goes to the other branch, where "styled" in the name asks for the extra
    // rows.
    if (QString(name).endsWith(".xls"))
        write_xls(partial);
    else
        write_xlsx(partial, QString(name).contains("styled"));
    QFile::rename(partial, path);
    return path;
}

// Peak resident memory since the last reset, in MiB (Linux keeps it in /proc/self/status).
void reset_peak_memory()
{
    // Writing 5 sets the kernel's peak back to the memory resident now, not to zero, so a later
    // reading still includes what the process already holds.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double peak_memory_mib()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // The line gives the peak in kB after a six-character label: 204800 kB becomes 200 MiB. If the
    // file or the line can't be read, the result is 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Times read(path) and reports the row count, the rows per second and the highest peak of the
// iterations. Callers get the path from bench_file as an argument, so generating the file is
// finished before timing starts.
template <typename Read> void read_rows(benchmark::State& state, const QString& path, Read read)
{
    std::size_t rows = 0;
    double peak_mib = 0;
    for (auto _ : state) {
        reset_peak_memory();
        auto table = std::make_unique<Table>(read(path));
        rows = table->size();
        // Read while the table is still alive, and kept as a maximum because the peak is reset at
        // the start of each iteration.
        peak_mib = std::max(peak_mib, peak_memory_mib());
        benchmark::DoNotOptimize(table->data());
        // Freeing the table is the caller's business, not the reading's.
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    // The rate flag multiplies the rows of one iteration by the iteration count and divides by the
    // measured time.
    state.counters["rows_per_s"]
        = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = peak_mib;
}

void BM_XlsxMixed100k(benchmark::State& state)
{
    read_rows(
        state, bench_file("mixed_100k.xlsx"), [](const QString& path) { return read_xlsx(path, {}, 0); });
}

// Holds the same data rows as BM_XlsxMixed100k, so the difference between the two results is the
// cost of the empty styled rows.
void BM_XlsxStyledRowsToSheetEnd(benchmark::State& state)
{
    read_rows(state, bench_file("mixed_100k_styled.xlsx"),
        [](const QString& path) { return read_xlsx(path, {}, 0); });
}

void BM_XlsDatesNumbers65k(benchmark::State& state)
{
    read_rows(state, bench_file("dates_numbers_65k.xls"),
        [](const QString& path) { return read_xls(path, {}, 0); });
}

} // namespace

// Iteration counts are fixed because one read of these files is long; the library would otherwise
// choose the number itself.
BENCHMARK(BM_XlsxMixed100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxStyledRowsToSheetEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsDatesNumbers65k)->Unit(benchmark::kMillisecond)->Iterations(5);
