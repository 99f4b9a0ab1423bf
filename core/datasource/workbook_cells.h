#pragma once
// Cell rules shared by the .xlsx and .xls readers: which number formats show dates, how a serial
// day number becomes a date-time, and the normal form of plain values.
#include "core/datasource/value.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {

// The most cells (rows times width) a sheet may give, about 640 MB of values: a small hostile file
// (a value far right in each of a million rows) must not take all memory. The largest real tables
// stay far below (1,048,576 rows of 19 columns).
constexpr std::size_t MAX_TABLE_CELLS = 20'000'000;

// Throws ReaderError when a table of `cells` cells would pass `max_cells`; `holder` names what holds
// them in the description ("the sheet holds more than ...").
void check_table_cells(std::size_t cells, std::string_view holder = "sheet", std::size_t max_cells = MAX_TABLE_CELLS);

// Opens a workbook for reading ourselves, so that a refused access (FileAccessDenied) is told apart
// from a missing or damaged file (ReaderError with the system's description).
FILE* open_workbook_file(const QString& path);

// What a number format makes of the number it shows.
enum class NumberFormatKind { Number, DateTime, TimeOfDay, Duration };

// The kind of a built-in format id that a workbook may use without storing its code.
NumberFormatKind builtin_format_kind(int format_id);

// The kind of number format of each cell style, from the format id of each style (by style index)
// and the format codes the workbook stores (id and code; a later code of the same id wins). Formats
// are looked up by id, so a workbook of a million styles and formats reads in linear time.
std::vector<NumberFormatKind> style_format_kinds(const std::vector<int>& style_format_ids,
    const std::vector<std::pair<int, QString>>& custom_formats);

// The kind of a format code such as "dd/mm/yyyy", "h:mm", "[h]:mm:ss" or "#,##0.00 [$₪-40D]".
NumberFormatKind format_code_kind(QStringView code);

// The date-time of a serial day number: days from 1904-01-01 in the 1904 date system; in the
// 1900 system from 1899-12-30, or 1899-12-31 below serial 60 (the system counts a 29 February
// 1900 that never was). The time of day is rounded to the millisecond, halves to even. A serial
// outside the calendar (negative, past the year 9999) stays a number.
Value serial_date_time(double serial, bool date1904);

// A time of day (0 <= serial < 1), rounded to the millisecond; other serials as serial_date_time.
Value serial_time_of_day(double serial, bool date1904);

// A span of days as a duration in seconds, rounded to the millisecond.
Value serial_duration(double serial);

} // namespace orvanta
