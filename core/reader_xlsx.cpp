#include "core/reader_xlsx.h"

#include "core/data_error.h"
#include "core/xlsx_archive.h"
#include "core/xlsx_sheet.h"
#include "core/xlsx_workbook.h"

#include <future>

namespace orvanta {

namespace {

// The sheet named `name` when the workbook has it, else the first sheet of cells.
const XlsxSheetRef& choose_sheet(const XlsxWorkbook& workbook, const QString& name)
{
    if (workbook.sheets.empty()) throw ReaderError("the workbook has no sheets");
    if (!name.isEmpty())
        for (const auto& sheet : workbook.sheets)
            if (sheet.name == name) return sheet;
    for (const auto& sheet : workbook.sheets)
        if (sheet.worksheet) return sheet;
    throw ReaderError("the workbook has no worksheet");
}

} // namespace

Table read_xlsx(const QString& path, const QString& sheet_name, long max_rows)
{
    XlsxArchive archive(path);
    const XlsxWorkbook workbook = read_xlsx_workbook(archive);
    const XlsxSheetRef& sheet = choose_sheet(workbook, sheet_name);
    if (sheet.part.empty()) throw ReaderError("sheet " + sheet.name.toStdString() + " has no part");

    XlsxSheetStyle style;
    style.date1904 = workbook.date1904;
    if (!workbook.styles_part.empty()) style.format_kinds = read_xlsx_styles(archive, workbook.styles_part);
    // The shared strings are read on a second thread, from a second handle on the file (an archive
    // handle serves one thread), while the sheet streams on this one; cells wait with the index.
    std::future<std::vector<QString>> shared_strings;
    if (!workbook.shared_strings_part.empty())
        shared_strings = std::async(std::launch::async, [&path, part = workbook.shared_strings_part] {
            const XlsxArchive own_archive(path);
            return read_xlsx_shared_strings(own_archive, part);
        });
    XlsxSheetRows rows = read_xlsx_sheet_rows(archive, sheet.part, style, max_rows);
    return finish_xlsx_table(std::move(rows), shared_strings.valid() ? shared_strings.get() : std::vector<QString>());
}

QStringList list_xlsx_sheets(const QString& path)
{
    XlsxArchive archive(path);
    QStringList names;
    for (const auto& sheet : read_xlsx_workbook(archive).sheets) names.append(sheet.name);
    return names;
}

} // namespace orvanta
