#pragma once
// The texts of the print job dialog that follow from counts and choices: header line, copies
// note, search, summary, print button, range messages, the check report and the result note.
#include "core/printjob/row_ranges.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvanta {

// One ticked row: its index in the table and its copies (above 0).
using RowChoice = std::pair<int, int>;

// A batch above this many labels asks before printing.
inline constexpr std::int64_t LARGE_PRINT_LABELS = 300;
// A batch of more rows than this shows a progress window while its labels are made.
inline constexpr int PROGRESS_ROWS = 40;
// The missing-values report lists this many rows, then counts the rest.
inline constexpr int REPORT_LINES = 12;

// "<file name> · 1,234 שורות נתונים": the file name without its folders (either slash).
QString subtitle_text(const QString& data_path, std::int64_t row_count);

// The note on default copies: from the named column, or the fixed hint when there is none.
QString copies_note(const QString& copies_column);

// Whether a product name passes the search: the query with blanks trimmed occurs in it as typed
// (letter case counts); an empty query passes everything.
bool name_matches(const QString& name, const QString& query);
// The search as typed with its blanks trimmed, and the test of a name against it: a long table is
// searched with the query trimmed once, not once a row.
QString search_query(const QString& typed);
bool query_matches(const QString& name, const QString& trimmed_query);

// The sum of the copies of the chosen rows.
std::int64_t label_total(const std::vector<RowChoice>& chosen);

// Liner rows that n labels fill on stock of `columns` labels across (rounded up).
std::int64_t roll_rows(std::int64_t labels, int columns);

// "נבחרו 3 מוצרים · 8 מדבקות", with " · 4 שורות בגליל" on multi-column stock.
QString summary_text(std::int64_t products, std::int64_t labels, int columns);

// "  הדפס 8 מדבקות", or "  הדפס" with nothing to print.
QString print_button_text(std::int64_t labels);

// The information box text for an item of the range field that cannot be read.
QString range_error_text(const QString& item);

// The status note for row numbers that no row has; empty when all were found.
QString missing_rows_note(std::int64_t missing);

// The question before a large print.
QString large_print_text(std::int64_t labels);

// "שורה 7: <problem>, <problem>".
QString issue_line(const QString& row_key, const QStringList& problems);

// The report's text and its details (the first lines, then the count of the rest).
QString issues_text(qsizetype rows_with_issues, qsizetype chosen_rows);
QString issues_details(const QStringList& lines);

// "✓ נשלחו 8 מדבקות ל-<printer> · <route label>", plus the count of rows with missing values.
QString sent_note(
    std::int64_t labels, const QString& printer, const QString& route_label, qsizetype issue_rows);

// The label of a route key in MODES; the key itself for one the table does not hold.
QString route_label(const QString& key);

} // namespace orvanta
