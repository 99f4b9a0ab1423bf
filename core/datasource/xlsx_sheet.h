#pragma once
// Streaming reading of one .xlsx sheet into rows. Cells that show a shared string keep its index
// until the shared strings are read, so both parts can be read side by side.
#include "core/datasource/value.h"
#include "core/datasource/workbook_cells.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta {

class XlsxArchive;
class XlsxSharedStrings;

struct SharedStringCell {
    std::uint32_t row;
    std::uint32_t column;
    std::uint32_t index;
};

struct XlsxSheetRows {
    Table rows; // from sheet row 1 on; rows the file skips are empty
    // Cells still waiting for their shared string, in runs of a fixed size: one list grown by
    // doubling copied a million cells again and again into fresh memory.
    std::vector<std::vector<SharedStringCell>> shared;
};

struct XlsxSheetStyle {
    std::vector<NumberFormatKind> format_kinds; // by cell style index
    bool date1904 = false;
};

// Reads the rows of the sheet part from row 1 until the part ends, `max_rows` rows are read (when
// positive) or the run of empty rows that ends a sheet is reached. At most the first columns up to
// the width limit are kept. Rows showing shared strings count as not empty while being read.
// Reading ends early, with the rows read so far, once `abandon` is set.
XlsxSheetRows read_xlsx_sheet_rows(const XlsxArchive& archive, const std::string& part,
    const XlsxSheetStyle& style, long max_rows, const std::atomic<bool>* abandon = nullptr);

// Fills the shared strings into their cells, drops what lies past the run of empty rows that ends
// a sheet, and gives every row the table's width (the last column holding a value).
Table finish_xlsx_table(XlsxSheetRows sheet, const XlsxSharedStrings& shared_strings);

} // namespace orvanta
