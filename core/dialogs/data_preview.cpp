/*
 * Works out what the picker shows from the rows of a table. The header row is counted from 1 and
 * the rows from 0, so header_row used as an index is already the first row after the header.
 * Counting and the first record both start there and skip empty rows alike.
 */
#include "core/dialogs/data_preview.h"

#include "core/datasource/datasource.h"
#include "core/model/number_text.h"

#include <algorithm>

namespace orvanta {

int preview_row_count(qsizetype n_rows, int header_row)
{
    // Header row 2 gives 8 rows and header row 10 gives 14, which leaves four rows visible below
    // the header.
    const qsizetype wanted = std::max(8, header_row + 4);
    return int(std::min(n_rows, wanted));
}

PreviewRowKind preview_row_kind(int index, int header_row)
{
    if (index == header_row - 1) return PreviewRowKind::Header;
    return index < header_row - 1 ? PreviewRowKind::Above : PreviewRowKind::Below;
}

qint64 data_row_count(const Table& rows, int header_row)
{
    qint64 count = 0;
    // The clamp comes before the cast, because a negative number cast to size_t would become huge
    // and skip every row.
    for (size_t i = size_t(std::max(0, header_row)); i < rows.size(); ++i)
        if (!is_empty_row(rows[i])) ++count;
    return count;
}

QString table_status(const QStringList& headers, qint64 data_rows)
{
    // The count covers all headers, though only the first 12 are named.
    return QStringLiteral("נמצאו ") + QString::number(headers.size()) + QStringLiteral(" שדות · ")
        + QString::fromStdString(grouped_count(data_rows)) + QStringLiteral(" שורות נתונים\n")
        + headers.mid(0, 12).join(QStringLiteral("  ·  "));
}

QString no_file_hint()
{
    return QStringLiteral("בחר קובץ Excel \u200F(xlsx / xls) או CSV. הקובץ נקרא בלבד ולא משתנה.");
}

Record first_data_record(const Table& rows, int header_row, const QStringList& headers)
{
    Record record;
    for (size_t i = size_t(std::max(0, header_row)); i < rows.size(); ++i) {
        const TableRow& row = rows[i];
        if (is_empty_row(row)) continue;
        for (qsizetype j = 0; j < headers.size(); ++j)
            record.set(headers[j], size_t(j) < row.size() ? row[size_t(j)] : Value());
        break;
    }
    return record;
}

} // namespace orvanta
