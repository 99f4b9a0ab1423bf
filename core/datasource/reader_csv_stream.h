#pragma once
// The CSV reader's fast road: the file is read in pieces, on every core the process may use, and
// split into fields straight from its bytes, each field decoded on its own, so neither the whole
// file nor its whole decoded text is ever held. The table is the one that decoding the whole file
// and parsing the text gives.
#include "core/datasource/csv_encodings.h"
#include "core/datasource/reader_csv.h"
#include "core/datasource/workbook_cells.h"

#include <cstddef>
#include <optional>

namespace orvanta {

// How a file is cut for reading: tests use small pieces to put every kind of cut in small files.
struct CsvPieces {
    std::size_t piece_bytes = std::size_t(256) << 10;
    int threads = 0; // 0: every core the process may run on
};

// The table of read_csv when the file is strict UTF-8, Windows-1255 or ISO-8859-8 (tried in that
// order, each judged on the whole file); none when it is none of them. The structural characters
// of every dialect are ASCII, which none of these encodings uses inside another character, so
// fields split on bytes exactly as on the decoded text. `max_rows` > 0 keeps that many records,
// the rest of the file still deciding the encoding. Throws ReaderError or FileAccessDenied as
// read_csv does, and ReaderError past `max_cells` stored cells (a record without fields taking one).
std::optional<Table> read_csv_in_pieces(const QString& path, long max_rows = 0,
    std::size_t max_cells = MAX_TABLE_CELLS, const CsvPieces& pieces = {});

// The records of UTF-8 text already in memory, split with `dialect` on the calling thread by the
// same walk as above; `max_rows` and `max_cells` as for read_csv_in_pieces.
Table parse_csv_utf8(const unsigned char* bytes, std::size_t size, const CsvDialect& dialect, long max_rows = 0,
    std::size_t max_cells = MAX_TABLE_CELLS);

} // namespace orvanta
