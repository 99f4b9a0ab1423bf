#pragma once
// What the data-file picker shows of a table before it is bound: how many rows the preview holds,
// how each row is marked against the header row, the counts of the status line and the first
// record.
#include "core/datasource/value.h"
#include "core/datasource/value_map.h"

#include <QString>
#include <QStringList>

namespace orvanta {

// Rows the preview shows of a table of n_rows with the header at row header_row (1-based): the
// first max(8, header_row + 4) rows, or all when there are fewer.
int preview_row_count(qsizetype n_rows, int header_row);

enum class PreviewRowKind { Above, Header, Below };
// How the preview row at 0-based index sits against the 1-based header row.
PreviewRowKind preview_row_kind(int index, int header_row);

// Rows after the header row that hold any value other than none and the empty text.
qint64 data_row_count(const Table& rows, int header_row);

// "נמצאו 3 שדות · 12,345 שורות נתונים", a line break, and the first 12 names joined by "  ·  ".
QString table_status(const QStringList& headers, qint64 data_rows);

// The hint shown while no file is chosen.
QString no_file_hint();

// Header name to raw value of the first data row after the header row (none where the row is
// shorter); empty when there is none.
Record first_data_record(const Table& rows, int header_row, const QStringList& headers);

} // namespace orvanta
