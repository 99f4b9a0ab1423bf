#pragma once
// Copies per row of a print job: the default a row gets from the copies column, and the number a
// copies cell holds. Both are clamped by one rule, so a value never wraps to 0 or below.
#include "core/datasource/value.h"

#include <QString>
#include <cstdint>

namespace orvanta {

// The most copies of one row: far above any shop's print, far below the int range that the batch
// and the rows laid out from it count in.
inline constexpr int MAX_COPIES = 1'000'000;
// The copies cell's editor accepts typing up to this; defaults and kept values may be larger.
inline constexpr int MAX_TYPED_COPIES = 9999;

// 0 for a negative count, MAX_COPIES for one above it.
int clamp_copies(std::int64_t copies);

// The copies a row gets when ticked: its copies-column value truncated toward zero when that is
// above 0 (a number, or a text that reads as a decimal number with blanks around it); 1 for
// anything else (no value, a date, "3,5", "abc", 0, a negative or non-finite number).
int default_copies(const Value& value);

// The copies a cell's text holds: a whole decimal number with blanks around it allowed; 0 for an
// empty text, a text that is no whole number ("2.5", "abc") and for a negative number.
int read_copies(const QString& text);

// The cell text of a number of copies: empty for 0.
QString copies_text(int copies);

} // namespace orvanta
