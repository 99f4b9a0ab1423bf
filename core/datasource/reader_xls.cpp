#include "core/datasource/reader_xls.h"

#include "core/datasource/biff_records.h"
#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/datasource/workbook_cells.h"
#include "core/model/unicode_text.h"
#include "platform/cpu_cores.h"

#include <QFile>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvanta {

namespace {

// The format has 256 columns (A to IV); a cell beyond them can only come from a damaged file.
constexpr std::size_t MAX_XLS_COLUMNS = 256;
// Nor more than 65,536 rows.
constexpr std::size_t MAX_XLS_ROWS = 65536;
// Sheets of fewer rows are read faster than threads start.
constexpr std::size_t PREPARED_ROWS_FROM = 4096;
// Empty cells a table may gain by taking its width in every row beyond four for each stored cell.
constexpr std::size_t PADDING_ALLOWANCE = std::size_t(1) << 20;

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T> using GsfPointer = std::unique_ptr<T, GObjectUnref>;

struct SheetEntry {
    QString name;
    std::int64_t offset; // of the sheet's BOF in the workbook stream
};

// What the workbook's own records (before the first sheet) tell about its sheets and cells.
struct Globals {
    bool biff8 = true;
    bool date1904 = false;
    int code_page = 1252;
    std::vector<SheetEntry> sheets;
    std::vector<std::pair<int, QString>> formats; // format id and code
    std::vector<int> xf_format_ids; // by XF index
    std::vector<QString> shared_strings; // in normal form
};

std::uint16_t le16(const std::vector<std::uint8_t>& body, std::size_t at)
{
    return std::uint16_t(body[at] | body[at + 1] << 8);
}

std::uint32_t le32(const std::vector<std::uint8_t>& body, std::size_t at)
{
    return std::uint32_t(le16(body, at)) | std::uint32_t(le16(body, at + 2)) << 16;
}

double le_double(const std::vector<std::uint8_t>& body, std::size_t at)
{
    const std::uint64_t bits = std::uint64_t(le32(body, at)) | std::uint64_t(le32(body, at + 4)) << 32;
    return std::bit_cast<double>(bits);
}

void need_bytes(const BiffRecord& record, std::size_t count)
{
    if (record.body.size() < count)
        throw ReaderError("record " + std::to_string(record.id) + " at offset "
            + std::to_string(record.offset) + " is too short");
}

// A number stored in 30 bits: an integer or the top of a double, either possibly divided by 100.
double rk_number(std::uint32_t rk)
{
    double number = (rk & 0x02) ? double(std::int32_t(rk) >> 2)
                                : std::bit_cast<double>(std::uint64_t(rk & 0xFFFFFFFCu) << 32);
    if (rk & 0x01) number /= 100;
    return number;
}

QString error_code(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#GETTING_DATA");
    }
}

Value text_cell(const QString& text)
{
    return normal_cell(Value(text));
}

// The library sets itself up once, on the first workbook read, not at program start.
void start_gsf()
{
    static std::once_flag ready;
    std::call_once(ready, gsf_init);
}

// The compound document and its workbook stream ("Workbook" in BIFF8, "Book" in BIFF5).
struct XlsFile {
    GsfPointer<GsfInfile> document;
    GsfPointer<GsfInput> stream;
};

// Excel 2.1 to 4.0 wrote a bare workbook stream, not a compound document: its first record is the
// BOF of BIFF2, 3 or 4.
bool is_bare_old_workbook(GsfInput* input)
{
    guint8 header[4];
    if (gsf_input_seek(input, 0, G_SEEK_SET) || !gsf_input_read(input, sizeof header, header)) return false;
    const unsigned id = unsigned(header[0] | header[1] << 8);
    const unsigned length = unsigned(header[2] | header[3] << 8);
    return (id == 0x0009 || id == 0x0209 || id == 0x0409) && length >= 4 && length <= 16;
}

GsfPointer<GsfInput> open_input(const QString& path)
{
    start_gsf();
    FILE* file = open_workbook_file(path);
    GsfPointer<GsfInput> input(gsf_input_stdio_new_FILE(QFile::encodeName(path).constData(), file, FALSE));
    if (!input) {
        std::fclose(file);
        throw ReaderError("the file cannot be read");
    }
    return input;
}

XlsFile open_xls(const QString& path)
{
    GsfPointer<GsfInput> input = open_input(path);
    GError* error = nullptr;
    XlsFile xls;
    xls.document.reset(gsf_infile_msole_new(input.get(), &error));
    if (!xls.document) {
        const std::string message = error ? error->message : "not a compound document";
        if (error) g_error_free(error);
        if (is_bare_old_workbook(input.get()))
            throw ReaderError("workbooks older than Excel 5 are not supported", ReaderFault::old_format);
        throw ReaderError(message);
    }
    // A file saved for Excel 95 and 97 alike holds both streams; the BIFF8 one is the workbook
    // (Unicode texts), as Excel reads it.
    int book = -1;
    for (int i = 0; i < gsf_infile_num_children(xls.document.get()); ++i) {
        const QString name = QString::fromUtf8(gsf_infile_name_by_index(xls.document.get(), i));
        if (name.compare(u"Workbook", Qt::CaseInsensitive) == 0) {
            book = i;
            break;
        }
        if (name.compare(u"Book", Qt::CaseInsensitive) == 0 && book < 0) book = i;
    }
    if (book >= 0) xls.stream.reset(gsf_infile_child_by_index(xls.document.get(), book));
    if (!xls.stream) throw ReaderError("the document holds no workbook stream");
    return xls;
}

// A record with the CONTINUE records that follow it.
std::vector<BiffRecord> with_continuations(BiffStream& stream, BiffRecord first)
{
    std::vector<BiffRecord> records;
    records.push_back(std::move(first));
    while (stream.peek_id() == biff::CONTINUE) {
        BiffRecord next;
        stream.next(next);
        records.push_back(std::move(next));
    }
    return records;
}

// A reader over the records' bodies; the records must outlive it.
BiffReader reader_of(const std::vector<BiffRecord>& records)
{
    std::vector<std::span<const std::uint8_t>> segments;
    for (const auto& record : records)
        segments.emplace_back(record.body);
    return BiffReader(std::move(segments));
}

BiffReader reader_of(const BiffRecord& record, std::size_t skip_first)
{
    BiffReader reader({ std::span<const std::uint8_t>(record.body) });
    reader.skip(skip_first);
    return reader;
}

void read_shared_strings(BiffStream& stream, BiffRecord record, Globals& globals)
{
    const auto records = with_continuations(stream, std::move(record));
    BiffReader reader = reader_of(records);
    reader.u32(); // total uses
    const std::uint32_t count = reader.u32();
    globals.shared_strings.reserve(std::min<std::uint32_t>(count, 1u << 20));
    for (std::uint32_t i = 0; i < count; ++i)
        globals.shared_strings.push_back(trim_unicode(reader.unicode_string(2)));
}

void read_sheet_entry(const BiffRecord& record, Globals& globals, CodePageDecoder& decoder)
{
    need_bytes(record, 8);
    const std::uint8_t type = record.body[5];
    BiffReader reader = reader_of(record, 6);
    const QString name = globals.biff8 ? reader.unicode_string(1) : reader.byte_string(1, decoder);
    if (type == 0) globals.sheets.push_back({ name, std::int64_t(le32(record.body, 0)) });
}

// A number format shows no cell data: a damaged one (its code running past the record) makes its
// cells plain numbers instead of refusing the whole table.
void read_format(const BiffRecord& record, Globals& globals, CodePageDecoder& decoder)
{
    if (record.body.size() < 2) return;
    QString code = QStringLiteral("General");
    try {
        BiffReader reader = reader_of(record, 2);
        code = globals.biff8 ? reader.unicode_string(2) : reader.byte_string(1, decoder);
    } catch (const ReaderError& error) {
        qWarning("table reader: number format %d is damaged (%s); read as General", le16(record.body, 0),
            error.what());
    }
    globals.formats.emplace_back(le16(record.body, 0), code);
}

void check_bof(const BiffRecord& record, Globals& globals)
{
    if (record.id != biff::BOF) {
        if (record.id == 0x0009 || record.id == 0x0209 || record.id == 0x0409)
            throw ReaderError("workbooks older than Excel 5 are not supported", ReaderFault::old_format);
        throw ReaderError("the workbook stream does not start with a BOF record");
    }
    need_bytes(record, 4);
    const std::uint16_t version = le16(record.body, 0);
    if (version != 0x0600 && version != 0x0500)
        throw ReaderError("unsupported workbook version " + std::to_string(version), ReaderFault::old_format);
    globals.biff8 = version == 0x0600;
}

// Reads the workbook globals up to their EOF record; the sheets themselves are not touched.
Globals read_globals(BiffStream& stream, bool with_cells)
{
    Globals globals;
    BiffRecord record;
    if (!stream.next(record)) throw ReaderError("the workbook stream is empty");
    check_bof(record, globals);
    CodePageDecoder decoder(globals.code_page);
    while (stream.next(record)) {
        switch (record.id) {
        case biff::END_OF_FILE:
            return globals;
        case biff::FILEPASS:
            throw ReaderError("the workbook is protected by a password", ReaderFault::password);
        case biff::CODEPAGE:
            // BIFF8 strings are Unicode whatever the record says.
            if (globals.biff8) break;
            need_bytes(record, 2);
            globals.code_page = le16(record.body, 0);
            decoder = CodePageDecoder(globals.code_page);
            break;
        case biff::DATEMODE:
            need_bytes(record, 2);
            globals.date1904 = le16(record.body, 0) == 1;
            break;
        case biff::BOUNDSHEET:
            read_sheet_entry(record, globals, decoder);
            break;
        case biff::FORMAT:
            if (with_cells) read_format(record, globals, decoder);
            break;
        case biff::XF:
            // A style too short to name its number format shows its cells as General (format 0),
            // and the styles after it keep their indexes.
            if (with_cells)
                globals.xf_format_ids.push_back(record.body.size() >= 4 ? le16(record.body, 2) : 0);
            break;
        case biff::SST:
            if (with_cells) read_shared_strings(stream, std::move(record), globals);
            break;
        default:
            break;
        }
    }
    throw ReaderError("the workbook globals have no end");
}

// Rows made ready on other threads ahead of the cells: fresh memory costs a page fault a page,
// which the reading thread would otherwise take one page at a time.
class PreparedRows {
public:
    PreparedRows(std::size_t rows, std::size_t capacity, std::size_t threads)
        : shares_(new Share[threads])
        , threads_count_(threads)
    {
        // Thread k makes rows k, k + threads, ...: the reading takes rows in order, and every
        // thread stays as far ahead of it as the others. Each makes its own list, so that the
        // list's memory, too, is first touched on that thread.
        threads_.reserve(threads);
        for (std::size_t first = 0; first < threads; ++first) {
            // A thread the system refuses leaves its rows to the reading thread.
            try {
                threads_.emplace_back([this, first, rows, threads, capacity] {
                    Share& share = shares_[first];
                    try {
                        share.rows.resize(rows > first ? (rows - first + threads - 1) / threads : 0);
                        for (std::size_t i = 0;
                             i < share.rows.size() && !stop_.load(std::memory_order_relaxed); ++i) {
                            share.rows[i].reserve(capacity);
                            share.ready.store(i + 1, std::memory_order_release);
                        }
                    } catch (const std::bad_alloc&) {
                        // The reading thread makes the rest of the rows itself.
                    }
                });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~PreparedRows()
    {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }
    PreparedRows(const PreparedRows&) = delete;
    PreparedRows& operator=(const PreparedRows&) = delete;

    // The row made ready for `row`, or none when it is not ready (yet).
    TableRow take(std::size_t row)
    {
        Share& share = shares_[row % threads_count_];
        const std::size_t at = row / threads_count_;
        if (at < share.ready.load(std::memory_order_acquire)) return std::move(share.rows[at]);
        return {};
    }

private:
    struct Share {
        std::vector<TableRow> rows;
        std::atomic<std::size_t> ready = 0; // rows made so far, from the first
    };
    std::unique_ptr<Share[]> shares_;
    std::size_t threads_count_;
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> threads_;
};

// The cells of one sheet, read straight into rows.
class SheetReader {
public:
    SheetReader(const Globals& globals, long max_rows)
        : globals_(globals)
        , max_rows_(max_rows)
        , decoder_(globals.code_page)
    {
        for (NumberFormatKind kind : style_format_kinds(globals.xf_format_ids, globals.formats))
            xf_is_date_.push_back(kind != NumberFormatKind::Number);
    }

    Table read(BiffStream& stream, std::int64_t offset)
    {
        stream_size_ = stream.size();
        stream.seek(offset);
        BiffRecord record;
        if (!stream.next(record) || record.id != biff::BOF)
            throw ReaderError("the sheet does not start with a BOF record");
        int depth = 1;
        while (depth > 0 && stream.next(record)) {
            if (record.id == biff::BOF)
                ++depth;
            else if (record.id == biff::END_OF_FILE)
                --depth;
            else if (depth == 1)
                cell_record(stream, record);
        }
        return finish();
    }

private:
    void cell_record(BiffStream& stream, BiffRecord& record)
    {
        switch (record.id) {
        case biff::NUMBER:
            need_bytes(record, 14);
            put_number(record, le16(record.body, 4), le_double(record.body, 6));
            break;
        case biff::RK:
            need_bytes(record, 10);
            put_number(record, le16(record.body, 4), rk_number(le32(record.body, 6)));
            break;
        case biff::MULRK:
            multiple_rk(record);
            break;
        case biff::LABELSST:
            shared_label(record);
            break;
        case biff::LABEL:
        case biff::RSTRING:
            label(record);
            break;
        case biff::BOOLERR:
            need_bytes(record, 8);
            put(record,
                record.body[7] ? Value(CellError { error_code(record.body[6]) })
                               : Value(record.body[6] != 0));
            break;
        case biff::FORMULA:
        case biff::FORMULA_BIFF3:
        case biff::FORMULA_BIFF4:
            // Some writers still put the older record numbers into BIFF8 files; the cached result
            // lies where it does in BIFF8.
            formula(record);
            break;
        case biff::DIMENSIONS:
            dimensions(record);
            break;
        case biff::STRING:
            formula_string(stream, std::move(record));
            break;
        default:
            break; // BLANK and MULBLANK cells are none, as is every cell not stored
        }
    }

    // The sheet's stated extent sizes the row list once instead of by doubling, and lets other
    // threads make the rows ready; the cells still decide the table, whatever the record claims.
    void dimensions(const BiffRecord& record)
    {
        if (record.body.size() < (globals_.biff8 ? 12u : 8u) || !table_.empty() || prepared_) return;
        std::size_t rows = globals_.biff8 ? le32(record.body, 4) : le16(record.body, 2);
        rows = std::min(rows, MAX_XLS_ROWS);
        if (max_rows_ > 0) rows = std::min(rows, std::size_t(max_rows_));
        table_.reserve(rows);
        const std::size_t columns
            = std::min<std::size_t>(le16(record.body, globals_.biff8 ? 10 : 6), MAX_XLS_COLUMNS);
        // Only as many rows as the stream could fill: each stored cell takes at least six bytes of
        // it, so a record that claims a full sheet over a few cells makes nothing ready.
        const std::size_t cores = std::size_t(usable_cpu_count());
        const std::size_t bytes = rows * (columns + 1) * sizeof(Value);
        if (cores >= 4 && rows >= PREPARED_ROWS_FROM && columns > 0 && bytes <= 3 * std::size_t(stream_size_))
            prepared_
                = std::make_unique<PreparedRows>(rows, columns + 1, std::min<std::size_t>(cores - 2, 4));
    }

    void put(const BiffRecord& record, Value value)
    {
        put_at(le16(record.body, 0), le16(record.body, 2), std::move(value));
    }

    void put_at(std::size_t row, std::size_t column, Value value)
    {
        if (max_rows_ > 0 && long(row) >= max_rows_) return;
        if (value.is_none() || column >= MAX_XLS_COLUMNS) return;
        // An empty text keeps its place but, like none, does not widen the table.
        if (!value.is_text() || !value.text().isEmpty()) width_ = std::max(width_, column + 1);
        if (row >= table_.size()) table_.resize(row + 1);
        TableRow& cells = table_[row];
        if (row != last_row_) {
            // A row is built without regrowing when it is as long as the one before.
            if (last_row_ < table_.size()) last_row_cells_ = table_[last_row_].size();
            last_row_ = row;
            if (cells.empty() && cells.capacity() == 0 && prepared_) cells = prepared_->take(row);
            // One more for the row number that a data row made from the row adds.
            if (cells.empty()) cells.reserve(std::max(last_row_cells_, column + 1) + 1);
        }
        ++stored_cells_;
        if (column >= cells.size()) cells.resize(column + 1);
        cells[column] = std::move(value);
    }

    Value number_value(std::size_t xf, double number) const
    {
        if (xf < xf_is_date_.size() && xf_is_date_[xf]) return serial_date_time(number, globals_.date1904);
        return normal_cell(Value(number));
    }

    void put_number(const BiffRecord& record, std::size_t xf, double number)
    {
        put(record, number_value(xf, number));
    }

    void multiple_rk(const BiffRecord& record)
    {
        need_bytes(record, 6);
        const std::size_t row = le16(record.body, 0);
        const std::size_t first = le16(record.body, 2);
        const std::size_t count = (record.body.size() - 6) / 6;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = 4 + i * 6;
            put_at(row, first + i, number_value(le16(record.body, at), rk_number(le32(record.body, at + 2))));
        }
    }

    void shared_label(const BiffRecord& record)
    {
        need_bytes(record, 10);
        const std::uint32_t index = le32(record.body, 6);
        if (index >= globals_.shared_strings.size())
            throw ReaderError("cell names shared string " + std::to_string(index) + " of "
                + std::to_string(globals_.shared_strings.size()));
        put(record, Value(globals_.shared_strings[index]));
    }

    void label(const BiffRecord& record)
    {
        need_bytes(record, 8);
        BiffReader reader = reader_of(record, 6);
        put(record, text_cell(globals_.biff8 ? reader.unicode_string(2) : reader.byte_string(2, decoder_)));
    }

    void formula(const BiffRecord& record)
    {
        need_bytes(record, record.id == biff::FORMULA ? 20 : 18);
        const auto& body = record.body;
        if (le16(body, 12) != 0xFFFF) {
            put_number(record, le16(body, 4), le_double(body, 6));
            return;
        }
        switch (body[6]) {
        case 0: // the text follows in a STRING record
            pending_row_ = le16(body, 0);
            pending_column_ = le16(body, 2);
            pending_string_ = true;
            break;
        case 1:
            put(record, Value(body[8] != 0));
            break;
        case 2:
            put(record, Value(CellError { error_code(body[8]) }));
            break;
        default:
            break; // an empty text
        }
    }

    void formula_string(BiffStream& stream, BiffRecord record)
    {
        if (!pending_string_) return;
        pending_string_ = false;
        const auto records = with_continuations(stream, std::move(record));
        BiffReader reader = reader_of(records);
        put_at(pending_row_, pending_column_,
            text_cell(globals_.biff8 ? reader.unicode_string(2) : reader.byte_string(2, decoder_)));
    }

    // Every row takes the table's width, unless that would make the table far larger than the cells
    // the file holds (a lone cell at the sheet's far corner): then each row ends at its last cell.
    Table finish()
    {
        const std::size_t padded = table_.size() * width_;
        if (padded <= 4 * stored_cells_ + PADDING_ALLOWANCE) {
            check_table_cells(padded);
            for (auto& row : table_)
                row.resize(width_);
        } else {
            std::size_t cells = 0;
            for (const auto& row : table_)
                cells += row.size();
            check_table_cells(cells);
        }
        return std::move(table_);
    }

    const Globals& globals_;
    long max_rows_;
    std::int64_t stream_size_ = 0;
    std::unique_ptr<PreparedRows> prepared_;
    CodePageDecoder decoder_;
    std::vector<bool> xf_is_date_;
    Table table_;
    std::size_t width_ = 0;
    std::size_t stored_cells_ = 0;
    std::size_t last_row_ = std::size_t(-1); // the row of the last stored cell
    std::size_t last_row_cells_ = 0; // the length of the row before it
    bool pending_string_ = false;
    std::size_t pending_row_ = 0;
    std::size_t pending_column_ = 0;
};

} // namespace

Table read_xls(const QString& path, const QString& sheet_name, long max_rows)
{
    XlsFile xls = open_xls(path);
    BiffStream stream(xls.stream.get());
    const Globals globals = read_globals(stream, true);
    if (globals.sheets.empty()) throw ReaderError("the workbook has no sheets", ReaderFault::no_sheets);
    const SheetEntry* sheet = &globals.sheets.front();
    for (const auto& entry : globals.sheets)
        if (entry.name == sheet_name) sheet = &entry;
    return SheetReader(globals, max_rows).read(stream, sheet->offset);
}

bool is_encrypted_package(const QString& path)
{
    GsfPointer<GsfInput> input = open_input(path);
    GsfPointer<GsfInfile> document(gsf_infile_msole_new(input.get(), nullptr));
    if (!document) return false;
    GsfPointer<GsfInput> package(gsf_infile_child_by_name(document.get(), "EncryptedPackage"));
    GsfPointer<GsfInput> info(gsf_infile_child_by_name(document.get(), "EncryptionInfo"));
    return package && info;
}

void check_xls_reader()
{
    start_gsf();
    // A block of zeros is no compound document and must be refused as such.
    static const guint8 zeros[512] = {};
    GsfPointer<GsfInput> input(gsf_input_memory_new(zeros, sizeof zeros, FALSE));
    if (!input) throw std::runtime_error("libgsf cannot open memory");
    GError* error = nullptr;
    GsfPointer<GsfInfile> document(gsf_infile_msole_new(input.get(), &error));
    if (error) g_error_free(error);
    if (document || !error) throw std::runtime_error("libgsf does not recognise compound documents");
}

QStringList list_xls_sheets(const QString& path)
{
    XlsFile xls = open_xls(path);
    BiffStream stream(xls.stream.get());
    QStringList names;
    for (const auto& sheet : read_globals(stream, false).sheets)
        names.append(sheet.name);
    return names;
}

} // namespace orvanta
