#pragma once
// The one place where the user's data table is opened: CSV/text files and workbooks become plain
// tables of cell values, then named columns and numbered data rows.
#include "core/datasource/data_error.h"
#include "core/datasource/value.h"
#include "core/datasource/value_map.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace orvanta {

struct DataSource;

// The most columns read from an .xlsx sheet.
inline constexpr int MAX_COLS = 300;
// This many consecutive empty rows end the reading of an .xlsx sheet (stray formatting far below).
inline constexpr int MAX_EMPTY_RUN = 500;

// The key under which a data row, and every record made from one, holds its 1-based row number.
inline const QString ROW_KEY = QStringLiteral("__row__");

// The user's messages for failures to read a table.
inline const QString MSG_FILE_NOT_FOUND = QStringLiteral("קובץ הנתונים לא נמצא");
inline const QString MSG_UNSUPPORTED_KIND = QStringLiteral("סוג קובץ לא נתמך. נתמכים: xlsx, xls, csv");
inline const QString MSG_ACCESS_DENIED = QStringLiteral("אין הרשאה לקרוא את הקובץ. בדוק את ההרשאות ונסה שוב");
inline const QString MSG_READ_FAILED = QStringLiteral("שגיאה בקריאת הקובץ: ");
inline const QString MSG_OPEN_FAILED = QStringLiteral("לא ניתן לפתוח את הקובץ: ");

// "xlsx" (.xlsx, .xlsm), "xls", "csv" (.csv, .txt) or the empty text, by extension in any case.
QString table_kind(const QString& path);

// A workbook cell in normal form: whole floats below 1e15 become integers, texts lose the
// Unicode white space at both ends; everything else passes unchanged.
Value normal_cell(const Value& value);

// Empty means none or the empty text; 0, false and dates are values.
bool is_empty_cell(const Value& value);
bool is_empty_row(const TableRow& row);

// Row i of the result is row i + 1 of the sheet or the (i + 1)-th record of the file, with
// trailing empty rows and columns removed. `max_rows` > 0 stops reading after that many rows.
// Every failure is a DataError with the user's sentence; nothing partial is returned.
Table read_table(const QString& path, const QString& sheet = QString(), long max_rows = 0);

// Sheet names of a workbook in workbook order; an empty list for any other kind (the file is not
// touched then). Raises DataError.
QStringList list_sheets(const QString& path);

// The neutral text of a raw cell value, as tables, column names and searches show it.
QString display(const Value& value);

// Column names from row `header_row` (1-based) of a table: blanks trimmed, empty names become
// "עמודה N", repeats get " (2)", " (3)"; generated names of empty trailing columns are dropped.
QStringList headers_from(const Table& rows, long header_row);

struct LoadedTable {
    QStringList headers;
    std::vector<DataRow> rows; // non-empty rows below the header row, each with ROW_KEY
};

// Reads the table once and turns every non-empty row below the header row into a data row.
// Raises the DataError of read_table unchanged.
LoadedTable load_table(const QString& path, const QString& sheet, long header_row);
// The same for a project's data source (its path as given, its sheet and header row).
LoadedTable load(const DataSource& ds);

// Spreadsheet letters of a 0-based column position: 0 -> A, 26 -> AA, 702 -> AAA.
QString column_letter(long index);

} // namespace orvanta
