#include "core/datasource/xlsx_sheet.h"

#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/datasource/xlsx_archive.h"
#include "core/datasource/xlsx_split.h"
#include "core/datasource/xlsx_workbook.h"
#include "core/datasource/xml_stream.h"
#include "platform/cpu_cores.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <span>

namespace orvanta {

namespace {

enum class CellType { Number, SharedString, InlineString, FormulaString, Boolean, Error, IsoDate };

CellType cell_type(const char* t)
{
    if (!t) return CellType::Number;
    switch (t[0]) {
    case 's':
        return t[1] == 't' ? CellType::FormulaString : CellType::SharedString;
    case 'i':
        return CellType::InlineString;
    case 'b':
        return CellType::Boolean;
    case 'e':
        return CellType::Error;
    case 'd':
        return CellType::IsoDate;
    default:
        return CellType::Number;
    }
}

// Column number (0 for "A") of a cell reference such as "AB12"; -1 without letters.
long column_of(const char* reference)
{
    long column = 0;
    const char* at = reference;
    for (; *at >= 'A' && *at <= 'Z'; ++at)
        if (column <= MAX_COLS) column = column * 26 + (*at - 'A' + 1);
    return at == reference ? -1 : column - 1;
}

long whole_number(const char* text, long fallback)
{
    long number = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), number);
    return error == std::errc() ? number : fallback;
}

std::string cell_name(long row, long column)
{
    std::string letters;
    for (long n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters + std::to_string(row);
}

Value number_value(const std::string& text, bool& ok)
{
    // Whole numbers of up to 15 digits need no float round trip (barcodes are stored this way).
    const char* begin = text.data();
    const char* end = begin + text.size();
    const bool negative = begin != end && *begin == '-';
    const std::size_t digits = text.size() - (negative ? 1 : 0);
    if (digits > 0 && digits <= 15) {
        std::int64_t whole = 0;
        const auto [stop, error] = std::from_chars(begin, end, whole);
        if (error == std::errc() && stop == end) {
            ok = true;
            return Value(whole);
        }
    }
    double number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    ok = error == std::errc() && stop == end;
    return Value(number);
}

Value styled_number(const Value& number, NumberFormatKind kind, bool date1904)
{
    const double serial = number.is_integer() ? double(number.integer()) : number.number();
    switch (kind) {
    case NumberFormatKind::DateTime:
        return serial_date_time(serial, date1904);
    case NumberFormatKind::TimeOfDay:
        return serial_time_of_day(serial, date1904);
    case NumberFormatKind::Duration:
        return serial_duration(serial);
    case NumberFormatKind::Number:
        break;
    }
    return normal_cell(number);
}

// The time part of an ISO 8601 cell without its zone: the table keeps naive date-times.
QString without_zone(QString time)
{
    if (time.endsWith(u'Z')) time.chop(1);
    const qsizetype sign = std::max(time.lastIndexOf(u'+'), time.lastIndexOf(u'-'));
    if (sign > 0) time.truncate(sign);
    return time;
}

// An ISO 8601 cell: a date (with or without a time of day) or a time of day alone. Anything else
// stays the text it is.
Value iso_value(const std::string& utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
    const qsizetype t = text.indexOf(u'T');
    const QDate date = QDate::fromString(t < 0 ? text : text.left(t), Qt::ISODate);
    if (date.isValid() && t < 0) return Value::date_time(date, QTime(0, 0));
    const QTime time = QTime::fromString(without_zone(t < 0 ? text : text.mid(t + 1)), Qt::ISODateWithMs);
    if (date.isValid() && time.isValid()) return Value::date_time(date, time);
    if (t < 0 && time.isValid()) return Value(time);
    return normal_cell(Value(text));
}

using SharedRefs = std::span<const std::pair<std::uint32_t, std::uint32_t>>; // (column, string index)

// Receives the rows of a sheet as they are parsed.
class RowCollector {
public:
    virtual ~RowCollector() = default;
    // `number` is the row's own number, 0 when the file gives none; `shared` lists its cells that
    // wait for a shared string. Returns false when reading must stop.
    virtual bool row(long number, TableRow&& cells, bool empty, SharedRefs shared) = 0;
};

constexpr std::size_t SHARED_RUN = 16384;

// Builds the sheet's rows from row 1 on, with the rules that end the reading of a sheet.
class RowSink : public RowCollector {
public:
    RowSink(XlsxSheetRows& out, long max_rows)
        : out_(out)
        , max_rows_(max_rows)
    {
    }

    bool row(long number, TableRow&& cells, bool empty, SharedRefs shared) override
    {
        const long next = long(out_.rows.size()) + 1;
        // A row without a number follows the one before; rows out of order are taken in file order.
        const long target = std::max(number, next);
        // Rows the file leaves out are rows of none, so row numbers stay exact.
        while (long(out_.rows.size()) + 1 < target)
            if (!append({}, true)) return false;
        for (const auto& [column, index] : shared) {
            if (out_.shared.empty() || out_.shared.back().size() == SHARED_RUN) {
                out_.shared.emplace_back();
                out_.shared.back().reserve(SHARED_RUN);
            }
            out_.shared.back().push_back({ std::uint32_t(out_.rows.size()), column, index });
        }
        return append(std::move(cells), empty);
    }

private:
    bool append(TableRow&& cells, bool empty)
    {
        if (out_.rows.size() >= MAX_SHEET_ROWS)
            throw ReaderError("the sheet holds more than " + std::to_string(MAX_SHEET_ROWS) + " rows",
                ReaderFault::too_large);
        stored_cells_ += cells.size();
        check_table_cells(stored_cells_);
        out_.rows.push_back(std::move(cells));
        empty_run_ = empty ? empty_run_ + 1 : 0;
        return empty_run_ < MAX_EMPTY_RUN && (max_rows_ <= 0 || long(out_.rows.size()) < max_rows_);
    }

    XlsxSheetRows& out_;
    long max_rows_;
    int empty_run_ = 0;
    std::size_t stored_cells_ = 0;
};

class SheetHandler : public SaxHandler {
public:
    SheetHandler(RowCollector& collector, const XlsxSheetStyle& style)
        : collector_(collector)
        , style_(style)
    {
    }
    void set_parser(SaxParser* parser) { parser_ = parser; }

    void start(std::string_view name, const char** attributes) override
    {
        if (done_) return;
        if (name == "c")
            start_cell(attributes);
        else if (name == "v")
            // An inline string is its text alone; some writers add the same value as <v>.
            collecting_ = cell_open_ && type_ != CellType::InlineString;
        else if (name == "t")
            collecting_ = cell_open_ && in_inline_ && phonetic_depth_ == 0;
        else if (name == "is")
            in_inline_ = true;
        else if (name == "rPh")
            ++phonetic_depth_;
        else if (name == "row")
            start_row(attributes);
    }

    void end(std::string_view name) override
    {
        if (done_) return;
        if (name == "v" || name == "t")
            collecting_ = false;
        else if (name == "c")
            end_cell();
        else if (name == "is")
            in_inline_ = false;
        else if (name == "rPh")
            --phonetic_depth_;
        else if (name == "row")
            end_row();
    }

    void text(const char* data, int size) override
    {
        if (!collecting_) return;
        if (text_.size() + std::size_t(size) > MAX_CELL_TEXT_BYTES)
            throw ReaderError("cell " + cell_name(row_number_, column_) + " holds more than "
                    + std::to_string(MAX_CELL_TEXT_BYTES >> 20) + " MiB of text",
                ReaderFault::too_large);
        text_.append(data, std::size_t(size));
    }

private:
    void start_row(const char** attributes)
    {
        // A row inside a row would hand the inner row's cells on twice.
        if (in_row_) throw ReaderError("row " + std::to_string(row_number_) + " holds another row");
        in_row_ = true;
        const char* r = attribute(attributes, "r");
        row_number_ = r ? std::max(whole_number(r, 0), 0L) : 0;
        row_.clear();
        // One more for the row number that a data row made from the row adds.
        row_.reserve(row_capacity_ + 1);
        row_shared_.clear();
        last_column_ = -1;
        row_cells_ = 0;
    }

    void end_row()
    {
        in_row_ = false;
        bool empty = row_shared_.empty();
        for (const auto& value : row_)
            if (!is_empty_cell(value)) empty = false;
        row_capacity_ = std::max(row_capacity_, row_.size());
        if (!collector_.row(row_number_, std::move(row_), empty, row_shared_)) {
            done_ = true;
            if (parser_) parser_->stop();
        }
        row_ = TableRow();
        row_shared_.clear();
    }

    void start_cell(const char** attributes)
    {
        const char* r = nullptr;
        const char* t = nullptr;
        const char* s = nullptr;
        for (const char** at = attributes; *at; at += 2) {
            const char* name = at[0];
            if (name[0] != '\0' && name[1] == '\0') {
                if (name[0] == 'r')
                    r = at[1];
                else if (name[0] == 't')
                    t = at[1];
                else if (name[0] == 's')
                    s = at[1];
            }
        }
        if (!in_row_) throw ReaderError(std::string("cell ") + (r ? r : "") + " lies outside a row");
        if (++row_cells_ > MAX_SHEET_COLUMNS)
            throw ReaderError("row " + std::to_string(row_number_) + " holds more than "
                    + std::to_string(MAX_SHEET_COLUMNS) + " cells",
                ReaderFault::too_large);
        long column = r ? column_of(r) : -1;
        if (column < 0) column = last_column_ + 1;
        last_column_ = column;
        column_ = column;
        cell_open_ = column < MAX_COLS;
        type_ = cell_type(t);
        style_index_ = s ? whole_number(s, 0) : 0;
        text_.clear();
    }

    void end_cell()
    {
        if (!cell_open_) return;
        cell_open_ = false;
        collecting_ = false;
        const bool pending = type_ == CellType::SharedString && !text_.empty();
        Value value = cell_value();
        if (value.is_none() && !pending) return;
        if (std::size_t(column_) >= row_.size()) row_.resize(std::size_t(column_) + 1);
        row_[std::size_t(column_)] = std::move(value);
    }

    Value cell_value()
    {
        switch (type_) {
        case CellType::SharedString:
            return shared_string();
        case CellType::InlineString:
        case CellType::FormulaString:
            return Value(xlsx_text(text_));
        case CellType::Boolean:
            if (text_.empty()) return {};
            return Value(text_ == "1" || text_ == "true");
        case CellType::Error:
            return text_.empty() ? Value() : Value(CellError { QString::fromUtf8(text_.c_str()) });
        case CellType::IsoDate:
            return iso_value(text_);
        case CellType::Number:
            return number();
        }
        return {};
    }

    Value shared_string()
    {
        if (text_.empty()) return {};
        long index = -1;
        const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), index);
        if (error != std::errc() || index < 0 || index > long(UINT32_MAX))
            throw ReaderError("cell " + cell_name(row_number_, column_) + " names no shared string");
        row_shared_.emplace_back(std::uint32_t(column_), std::uint32_t(index));
        return {};
    }

    Value number()
    {
        if (text_.empty()) return {}; // a formula without a stored result
        bool ok = false;
        const Value value = number_value(text_, ok);
        if (!ok) throw ReaderError("cell " + cell_name(row_number_, column_) + " holds no number");
        const auto style = std::size_t(style_index_);
        const NumberFormatKind kind
            = style < style_.format_kinds.size() ? style_.format_kinds[style] : NumberFormatKind::Number;
        return styled_number(value, kind, style_.date1904);
    }

    RowCollector& collector_;
    const XlsxSheetStyle& style_;
    SaxParser* parser_ = nullptr;
    bool done_ = false;

    bool in_row_ = false;
    TableRow row_;
    std::size_t row_capacity_ = 0; // widest row so far: rows are built without regrowing
    long row_number_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> row_shared_;
    long last_column_ = -1;
    std::size_t row_cells_ = 0; // cells of the row so far, those past the columns read included

    bool cell_open_ = false;
    bool collecting_ = false;
    bool in_inline_ = false;
    int phonetic_depth_ = 0;
    long column_ = 0;
    CellType type_ = CellType::Number;
    long style_index_ = 0;
    std::string text_;
};

bool abandoned(const std::atomic<bool>* abandon)
{
    return abandon && *abandon;
}

XlsxSheetRows read_rows_in_order(const XlsxArchive& archive, const std::string& part,
    const XlsxSheetStyle& style, long max_rows, const std::atomic<bool>* abandon)
{
    XlsxSheetRows rows;
    RowSink sink(rows, max_rows);
    SheetHandler handler(sink, style);
    SaxParser parser(handler);
    handler.set_parser(&parser);
    bool running = true;
    archive.stream_part_ahead(part, MAX_SHEET_BYTES, [&](const char* data, std::size_t size) {
        running = !abandoned(abandon) && parser.feed(data, size, false, part);
        return running;
    });
    if (running) parser.feed("", 0, true, part);
    return rows;
}

// The most cells (a row counting as one more) that one piece may hold. A megabyte of an ordinary
// sheet holds some tens of thousands; a hostile one (a value far right in every row) holds
// millions, and all the pieces parsed ahead of the rows already taken would hold them at once.
// Such a sheet is read in one piece, where the table's limit applies as the rows come.
constexpr std::size_t MAX_SEGMENT_CELLS = 1u << 20;

// The rows of one piece of a sheet, parsed apart from the others and handed on in order later.
class SegmentRows : public RowCollector {
public:
    bool row(long number, TableRow&& cells, bool empty, SharedRefs shared) override
    {
        cells_ += cells.size() + 1;
        if (cells_ > MAX_SEGMENT_CELLS) throw ReadInOrder();
        numbers_.push_back(number);
        rows_.push_back(std::move(cells));
        empty_.push_back(empty);
        shared_begin_.push_back(shared_.size());
        shared_.insert(shared_.end(), shared.begin(), shared.end());
        return true;
    }

    // Hands the rows to `sink` in order; false once it stops the reading.
    bool replay(RowCollector& sink)
    {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const std::size_t begin = shared_begin_[i];
            const std::size_t end = i + 1 < rows_.size() ? shared_begin_[i + 1] : shared_.size();
            if (!sink.row(numbers_[i], std::move(rows_[i]), empty_[i],
                    SharedRefs(shared_).subspan(begin, end - begin)))
                return false;
        }
        return true;
    }

private:
    std::vector<long> numbers_;
    Table rows_;
    std::vector<bool> empty_;
    std::vector<std::size_t> shared_begin_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shared_;
    std::size_t cells_ = 0;
};

// Parses the pieces of the sheet on several threads, at most `workers` ahead of the rows already
// taken, so that stopping early (empty rows, max_rows) wastes little and memory stays bounded.
XlsxSheetRows read_rows_in_pieces(const XlsxArchive& archive, const std::string& part,
    const XlsxSheetStyle& style, long max_rows, std::size_t workers, const std::atomic<bool>* abandon)
{
    XlsxSheetRows rows;
    RowSink sink(rows, max_rows);
    read_in_pieces<SegmentRows>(
        archive, part, MAX_SHEET_BYTES, "sheetData", "row", workers, abandon,
        [&](const std::string& bytes, const PieceFrame& frame) {
            SegmentRows piece;
            SheetHandler handler(piece, style);
            parse_piece(bytes, frame, handler, part);
            return piece;
        },
        [&](SegmentRows&& piece) { return piece.replay(sink); });
    return rows;
}

} // namespace

XlsxSheetRows read_xlsx_sheet_rows(const XlsxArchive& archive, const std::string& part,
    const XlsxSheetStyle& style, long max_rows, const std::atomic<bool>* abandon)
{
    // The cores this process may run on (taskset, a container's share), not the machine's.
    const std::size_t cores = std::size_t(usable_cpu_count());
    if (cores >= 4) {
        try {
            return read_rows_in_pieces(
                archive, part, style, max_rows, std::min<std::size_t>(cores - 2, 8), abandon);
        } catch (const ReadInOrder&) {
            // A sheet the pieces cannot take (or a damaged one) is judged by the reading in one
            // piece, which gives the exact description. A limit that was crossed stays crossed:
            // reading a bomb twice would double its cost.
        }
    }
    return read_rows_in_order(archive, part, style, max_rows, abandon);
}

Table finish_xlsx_table(XlsxSheetRows sheet, const XlsxSharedStrings& shared_strings)
{
    Table& rows = sheet.rows;
    for (const auto& run : sheet.shared)
        for (const auto& cell : run) {
            if (cell.index >= shared_strings.size())
                throw ReaderError("cell " + cell_name(long(cell.row) + 1, long(cell.column))
                    + " names shared string " + std::to_string(cell.index) + " of "
                    + std::to_string(shared_strings.size()));
            // Every waiting cell has its place in its row; a place that is missing is a fault of ours,
            // and must not become a write past the row.
            if (cell.row >= rows.size() || cell.column >= rows[cell.row].size())
                throw ReaderError(
                    "cell " + cell_name(long(cell.row) + 1, long(cell.column)) + " lies outside the table");
            rows[cell.row][cell.column] = shared_strings.cell(cell.index);
        }
    // While reading, rows showing shared strings counted as not empty; now that their texts are
    // known, the run of empty rows that ends a sheet is found exactly.
    int empty_run = 0;
    std::size_t width = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::size_t used = rows[i].size();
        while (used > 0 && is_empty_cell(rows[i][used - 1]))
            --used;
        width = std::max(width, used);
        empty_run = used == 0 ? empty_run + 1 : 0;
        if (empty_run >= MAX_EMPTY_RUN) {
            rows.resize(i + 1);
            break;
        }
    }
    check_table_cells(rows.size() * width);
    for (auto& row : rows)
        row.resize(width);
    return std::move(rows);
}

} // namespace orvanta
