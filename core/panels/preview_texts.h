#pragma once
// The row navigation and the displays of the preview bar, without the bar: which row a typed row
// number means, the row count note, the problems count and the zoom percentage.
#include "core/render/render_warning.h"

#include <QString>
#include <vector>

namespace orvanta {

// The index of the row numbered `number`, or of the first row after it when the number falls in a
// gap; past the last row the last index. `row_numbers` ascends; an empty list gives 0.
int row_index_for_number(const std::vector<int>& row_numbers, int number);

// `index` brought into the rows: 0 to n - 1, and 0 when there are none.
int clamp_row_index(int index, size_t n_rows);

// "באקסל · 1,234 שורות נתונים"; the plural stands for 0 and 1 as well.
QString row_count_note(size_t n_rows);

// "אין בעיות", or the number of warnings with "בעיה" for one and "בעיות" for more. Every pair counts,
// also two about one element.
QString warnings_status_text(size_t n_warnings);

// Menu entries and button texts read "&" as a shortcut mark; data shown there keeps it as written.
QString escape_ampersands(const QString& text);

// The canvas zoom in screen pixels per millimetre as a whole percentage, 96 pixels an inch being
// 100 %; halves go to the even neighbour. 1 -> "26%", 10 -> "265%".
QString zoom_percent_text(double px_per_mm);

} // namespace orvanta
