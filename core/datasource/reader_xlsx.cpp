#include "core/datasource/reader_xlsx.h"

#include "core/datasource/data_error.h"
#include "core/datasource/reader_xls.h"
#include "core/datasource/xlsx_archive.h"
#include "core/datasource/xlsx_sheet.h"
#include "core/datasource/xlsx_workbook.h"

#include "core/datasource/xml_stream.h"

#include <atomic>
#include <future>
#include <optional>
#include <zip.h>

namespace orvanta {

namespace {

// The sheet named `name` when the workbook has it, else the first sheet of cells.
const XlsxSheetRef& choose_sheet(const XlsxWorkbook& workbook, const QString& name)
{
    if (workbook.sheets.empty()) throw ReaderError("the workbook has no sheets", ReaderFault::no_sheets);
    if (!name.isEmpty())
        for (const auto& sheet : workbook.sheets)
            if (sheet.name == name) return sheet;
    for (const auto& sheet : workbook.sheets)
        if (sheet.worksheet) return sheet;
    throw ReaderError("the workbook has no worksheet", ReaderFault::no_sheets);
}

// A package saved with a password is no archive but a compound document holding the encrypted
// package; it is told as protected, as a protected .xls is, not as damaged.
void open_package(std::optional<XlsxArchive>& archive, const QString& path)
{
    try {
        archive.emplace(path);
    } catch (const ReaderError&) {
        if (is_encrypted_package(path))
            throw ReaderError("the workbook is protected by a password", ReaderFault::password);
        throw;
    }
}

} // namespace

Table read_xlsx(const QString& path, const QString& sheet_name, long max_rows)
{
    std::optional<XlsxArchive> package;
    open_package(package, path);
    const XlsxArchive& archive = *package;
    const XlsxWorkbook workbook = read_xlsx_workbook(archive);
    const XlsxSheetRef& sheet = choose_sheet(workbook, sheet_name);
    if (sheet.part.empty()) throw ReaderError("sheet " + sheet.name.toStdString() + " has no part");

    XlsxSheetStyle style;
    style.date1904 = workbook.date1904;
    if (!workbook.styles_part.empty()) style.format_kinds = read_xlsx_styles(archive, workbook.styles_part);
    // The shared strings are read on a second thread, from a second handle on the file (an archive
    // handle serves one thread), while the sheet streams on this one; cells wait with the index.
    // When either reading fails the other one is abandoned at once, so a hostile part ends the
    // whole reading as soon as it crosses its limit.
    std::atomic<bool> abandon = false;
    std::future<XlsxSharedStrings> shared_strings;
    if (!workbook.shared_strings_part.empty())
        shared_strings
            = std::async(std::launch::async, [&path, &abandon, part = workbook.shared_strings_part] {
                  try {
                      const XlsxArchive own_archive(path);
                      return read_xlsx_shared_strings(own_archive, part, &abandon);
                  } catch (...) {
                      abandon = true;
                      throw;
                  }
              });
    XlsxSheetRows rows;
    try {
        rows = read_xlsx_sheet_rows(archive, sheet.part, style, max_rows, &abandon);
    } catch (...) {
        abandon = true;
        throw;
    }
    return finish_xlsx_table(
        std::move(rows), shared_strings.valid() ? shared_strings.get() : XlsxSharedStrings());
}

void check_xlsx_reader()
{
    struct Probe : SaxHandler {
        bool seen = false;
        void start(std::string_view name, const char** attributes) override
        {
            seen = name == "sheet" && relationship_id(attributes) != nullptr;
        }
        void end(std::string_view) override { }
        void text(const char*, int) override { }
    } probe;
    SaxParser parser(probe);
    const char document[]
        = "<x:sheet xmlns:x='http://schemas.openxmlformats.org/spreadsheetml/2006/main' r:id='rId1' "
          "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'/>";
    parser.feed(document, sizeof document - 1, true, "probe");
    if (!probe.seen) throw std::runtime_error("expat does not report elements");
    // Bytes that are no archive must be refused as such.
    zip_error_t error;
    zip_error_init(&error);
    static const char not_a_zip[] = "name,price\n";
    zip_source_t* source = zip_source_buffer_create(not_a_zip, sizeof not_a_zip - 1, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (archive)
        zip_discard(archive);
    else if (source)
        zip_source_free(source);
    if (archive || code != ZIP_ER_NOZIP) throw std::runtime_error("libzip does not recognise archives");
}

QStringList list_xlsx_sheets(const QString& path)
{
    std::optional<XlsxArchive> package;
    open_package(package, path);
    QStringList names;
    for (const auto& sheet : read_xlsx_workbook(*package).sheets)
        names.append(sheet.name);
    return names;
}

} // namespace orvanta
