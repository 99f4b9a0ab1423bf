#pragma once
// The CSV and plain-text table reader: bytes are decoded by the first encoding that defines them
// all, the dialect is guessed from the start of the text, every field is trimmed and stays text.
// Failures throw ReaderError (the reader's own description) or FileAccessDenied.
#include "core/datasource/value.h"
#include "core/datasource/workbook_cells.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace orvanta {

struct DecodedText {
    QString text;
    QString encoding; // "utf-8-sig", "cp1255", "iso8859-8" or "utf-8-replace"
};

// Strict UTF-8 (one leading byte-order mark removed), then Windows-1255, then ISO-8859-8, each
// failing at the first byte it does not define; last UTF-8 with replacement characters.
DecodedText decode_csv(const QByteArray& bytes);

struct CsvDialect {
    QChar delimiter = u',';
    QChar quote = u'"';
    bool double_quote = true; // a quote inside a quoted field is written twice
    bool skip_initial_space = false; // blanks right after a delimiter are not data
    bool operator==(const CsvDialect&) const = default;
};

// How many characters of the text the dialect is guessed from.
inline constexpr int CSV_SNIFF_CHARS = 4096;

// Guesses the dialect from a sample, with comma, semicolon, tab and vertical bar as the only
// candidate delimiters; none when no delimiter can be told (one column, an empty sample).
std::optional<CsvDialect> sniff_csv_dialect(QStringView sample);

// The dialect for a whole text: guessed from its first characters, else the standard one.
CsvDialect csv_dialect_of(const QString& text);

// Splits a text into records; empty lines give empty rows, fields are trimmed texts.
// `max_rows` > 0 stops after that many records. A table of more than `max_cells` cells (a record
// without fields counting as one) fails with ReaderError, as a workbook's does.
Table parse_csv(const QString& text, const CsvDialect& dialect, long max_rows = 0,
    std::size_t max_cells = MAX_TABLE_CELLS);

// Reads a whole CSV file into rows (no trailing-row trimming).
Table read_csv(const QString& path, long max_rows = 0);

} // namespace orvanta
