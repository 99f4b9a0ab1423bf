#pragma once
// The parts of an .xlsx package that a sheet needs: the sheet list, the date system, the number
// formats of the cell styles and the shared strings.
#include "core/datasource/csv_field_texts.h"
#include "core/datasource/value.h"
#include "core/datasource/workbook_cells.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class XlsxArchive;

struct XlsxSheetRef {
    QString name; // as the workbook stores it
    std::string part; // path of its part inside the package, empty when the workbook names none
    bool worksheet; // a sheet of cells (not a chart or dialog sheet)
};

struct XlsxWorkbook {
    std::vector<XlsxSheetRef> sheets; // in workbook order
    bool date1904 = false;
    std::string styles_part; // empty when the package has none
    std::string shared_strings_part; // empty when the package has none
};

// Inflated-size limits of the parts. The sheet itself is streamed and may be large; the parts
// that are held whole are bounded so that a small hostile file cannot claim gigabytes.
constexpr std::uint64_t MAX_SMALL_PART_BYTES = 64ull << 20;
constexpr std::uint64_t MAX_SHARED_STRINGS_BYTES = 512ull << 20;
constexpr std::size_t MAX_SHARED_STRINGS = 16u << 20;
constexpr std::uint64_t MAX_SHEET_BYTES = 2ull << 30;
// The most rows a sheet of the format holds (Excel's and LibreOffice's limit). A file of more rows
// was not written by a spreadsheet program: millions of one-cell rows would otherwise be read for
// many seconds before the table's cell limit refuses them.
constexpr std::size_t MAX_SHEET_ROWS = 1u << 20;
// Nor more columns (A to XFD): a row of more cells was not written by one either, and a hostile one
// of gigabytes of cells past the columns read must not be inflated to the part's limit.
constexpr std::size_t MAX_SHEET_COLUMNS = 1u << 14;
// Longest text of one cell in bytes; office suites stop far below (32,767 characters).
constexpr std::size_t MAX_CELL_TEXT_BYTES = 8u << 20;

// The shared strings of a workbook in order, in normal form, each as the text cell that shows it.
// Their characters lie in shared blocks of UTF-16 (a thousand strings to an allocation), and every
// cell showing a string shares its characters, as the cells shared the string in the workbook.
class XlsxSharedStrings {
public:
    std::size_t size() const { return cells_.size(); }
    const Value& cell(std::size_t index) const { return cells_[index]; }
    QString text(std::size_t index) const { return cells_[index].text(); }
    // Takes the UTF-8 text of one string as the part holds it and keeps it in normal form.
    void append(const std::string& utf8);
    // Takes the strings of `more` after these.
    void append(XlsxSharedStrings&& more);
    void reserve(std::size_t strings) { cells_.reserve(strings); }

private:
    TextBlocks blocks_;
    std::vector<Value> cells_;
};

// Reads the package relationships, the workbook part and the workbook relationships.
XlsxWorkbook read_xlsx_workbook(const XlsxArchive& archive);

// The kind of number format of each cell style, by style index.
std::vector<NumberFormatKind> read_xlsx_styles(const XlsxArchive& archive, const std::string& part);

// The shared strings in order, rich-text runs joined, phonetic runs left out, in normal form.
// Reading ends early, with what was read, once `abandon` is set.
XlsxSharedStrings read_xlsx_shared_strings(
    const XlsxArchive& archive, const std::string& part, const std::atomic<bool>* abandon = nullptr);

// Decodes the "_xHHHH_" escapes with which the format writes characters XML cannot hold.
QString decode_xml_escapes(const QString& text);

// A cell text of the format (UTF-8, escapes decoded) in normal form.
QString xlsx_text(const std::string& utf8);

} // namespace orvanta
