/*
 * Reads one worksheet of an xlsx archive into a table of typed values in two steps.
 * read_xlsx_sheet_rows streams the XML through a SAX parser into SheetHandler, which gathers a
 * cell's text between its start and end events and converts it by cell type and number format.
 * Shared strings are only noted there by row, column and index, so the rows can be read without
 * the string table. finish_xlsx_table must follow with that table: it fills in the texts, cuts the
 * sheet after a long run of empty rows and evens out the row widths.
 */
#include "core/xlsx_sheet.h"

#include "core/data_error.h"
#include "core/datasource.h"
#include "core/xlsx_archive.h"
#include "core/xlsx_workbook.h"
#include "core/xml_stream.h"

#include <charconv>
#include <cstring>

namespace orvanta {

namespace {

enum class CellType { Number, SharedString, InlineString, FormulaString, Boolean, Error, IsoDate };

// The first letter decides, except that "s" (shared string) and "str" (formula text) need the
// second. A missing or unknown type reads as a number.
CellType cell_type(const char* t)
{
    if (!t) return CellType::Number;
    switch (t[0]) {
    case 's': return t[1] == 't' ? CellType::FormulaString : CellType::SharedString;
    case 'i': return CellType::InlineString;
    case 'b': return CellType::Boolean;
    case 'e': return CellType::Error;
    case 'd': return CellType::IsoDate;
    default: return CellType::Number;
    }
}

// Column number (0 for "A") of a cell reference such as "AB12"; -1 without letters.
long column_of(const char* reference)
{
    // Letters count in base 26 with A as 1: "AB" gives 1 * 26 + 2 = 28, returned as 27. Growth
    // stops once the value passes MAX_COLS, so a long run of letters cannot overflow and still
    // ends up out of range.
    long column = 0;
    const char* at = reference;
    for (; *at >= 'A' && *at <= 'Z'; ++at)
        if (column <= MAX_COLS) column = column * 26 + (*at - 'A' + 1);
    return at == reference ? -1 : column - 1;
}

// Characters after the digits are ignored; text without leading digits, or a number too large for
// long, gives the fallback.
long whole_number(const char* text, long fallback)
{
    long number = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), number);
    return error == std::errc() ? number : fallback;
}

// Takes a 1-based row and a 0-based column, for error messages. Column 27 starts with n = 28: 27 %
// 26 gives B, then n = 1 gives A, so "AB".
std::string cell_name(long row, long column)
{
    std::string letters;
    for (long n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters + std::to_string(row);
}

Value number_value(const std::string& text, bool& ok)
{
    // Whole numbers of up to 15 digits need no float round trip (barcodes are stored this way).
    const char* begin = text.data();
    const char* end = begin + text.size();
    const bool negative = begin != end && *begin == '-';
    // The sign does not count towards the 15 digits.
    const std::size_t digits = text.size() - (negative ? 1 : 0);
    if (digits > 0 && digits <= 15) {
        std::int64_t whole = 0;
        const auto [stop, error] = std::from_chars(begin, end, whole);
        // Text such as "1.5" or "1E3" stops the integer parse early and goes on to the
        // floating-point one.
        if (error == std::errc() && stop == end) {
            ok = true;
            return Value(whole);
        }
    }
    double number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    // The whole text has to be consumed. On failure the returned value means nothing, so callers
    // check ok first.
    ok = error == std::errc() && stop == end;
    return Value(number);
}

Value styled_number(const Value& number, NumberFormatKind kind, bool date1904)
{
    const double serial = number.is_integer() ? double(number.integer()) : number.number();
    switch (kind) {
    case NumberFormatKind::DateTime: return serial_date_time(serial, date1904);
    case NumberFormatKind::TimeOfDay: return serial_time_of_day(serial, date1904);
    case NumberFormatKind::Duration: return serial_duration(serial);
    case NumberFormatKind::Number: break;
    }
    return normal_cell(number);
}

// The time part of an ISO 8601 cell without its zone: the table keeps naive date-times.
QString without_zone(QString time)
{
    // The offset is dropped, not applied: "10:30:00+02:00" becomes "10:30:00".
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
    // Without a "T" the whole text is tried as a time. A valid date followed by an unreadable time
    // matches neither case below and stays text.
    const QTime time = QTime::fromString(without_zone(t < 0 ? text : text.mid(t + 1)), Qt::ISODateWithMs);
    if (date.isValid() && time.isValid()) return Value::date_time(date, time);
    if (t < 0 && time.isValid()) return Value(time);
    return normal_cell(Value(text));
}

// Holds the state of the row and cell being read. Finished rows go to out_, where the position of
// a row is its number minus one.
class SheetHandler : public SaxHandler {
public:
    SheetHandler(XlsxSheetRows& out, const XlsxSheetStyle& style, long max_rows)
        : out_(out)
        , style_(style)
        , max_rows_(max_rows)
    {
    }
    // The parser is built from the handler, so this link is set afterwards; it must be in place
    // before the first feed because append_row stops the parser through it.
    void set_parser(SaxParser* parser) { parser_ = parser; }

    void start(std::string_view name, const char** attributes) override
    {
        if (done_) return;
        // Text counts from "v" in an open cell, and from "t" only inside "is" and outside "rPh",
        // so phonetic readings do not mix with the cell's own text.
        if (name == "c") start_cell(attributes);
        else if (name == "v") collecting_ = cell_open_;
        else if (name == "t") collecting_ = cell_open_ && in_inline_ && phonetic_depth_ == 0;
        else if (name == "is") in_inline_ = true;
        else if (name == "rPh") ++phonetic_depth_;
        else if (name == "row") start_row(attributes);
    }

    void end(std::string_view name) override
    {
        if (done_) return;
        if (name == "v" || name == "t") collecting_ = false;
        else if (name == "c") end_cell();
        else if (name == "is") in_inline_ = false;
        else if (name == "rPh") --phonetic_depth_;
        else if (name == "row") end_row();
    }

    void text(const char* data, int size) override
    {
        if (!collecting_) return;
        // Checked before appending, so the buffer never grows past the limit.
        if (text_.size() + std::size_t(size) > MAX_CELL_TEXT_BYTES)
            throw ReaderError("cell " + cell_name(row_number_, column_) + " holds more than "
                + std::to_string(MAX_CELL_TEXT_BYTES >> 20) + " MiB of text");
        // Text can come in several pieces, and an inline string in several "t" elements; they join
        // up because only start_cell clears the buffer.
        text_.append(data, std::size_t(size));
    }

private:
    void start_row(const char** attributes)
    {
        const long next = long(out_.rows.size()) + 1;
        const char* r = attribute(attributes, "r");
        // With two rows stored, r="5" first adds empty rows 3 and 4. A missing or unreadable
        // number means the next row.
        long number = r ? whole_number(r, next) : next;
        if (number < next) number = next; // rows out of order are taken in file order
        // Rows the file leaves out are rows of none, so row numbers stay exact.
        while (long(out_.rows.size()) + 1 < number && !done_) append_row({}, false);
        row_number_ = number;
        row_.clear();
        row_.reserve(row_capacity_);
        row_has_shared_ = false;
        last_column_ = -1;
    }

    void end_row()
    {
        // Shared strings are still none in row_, so the flag keeps a row of nothing but shared
        // strings from counting as empty.
        bool empty = !row_has_shared_;
        for (const auto& value : row_)
            if (!is_empty_cell(value)) empty = false;
        // The size has to be read before the row is moved away.
        row_capacity_ = std::max(row_capacity_, row_.size());
        append_row(std::move(row_), empty);
        row_ = TableRow();
    }

    void append_row(TableRow row, bool empty)
    {
        out_.rows.push_back(std::move(row));
        empty_run_ = empty ? empty_run_ + 1 : 0;
        // Rows filled in for gaps count towards the empty run too, so a huge jump in row numbers
        // ends the sheet instead of filling memory. A max_rows_ of zero or less sets no row limit.
        if (empty_run_ >= MAX_EMPTY_RUN || (max_rows_ > 0 && long(out_.rows.size()) >= max_rows_)) {
            done_ = true;
            parser_->stop();
        }
    }

    void start_cell(const char** attributes)
    {
        const char* r = nullptr;
        const char* t = nullptr;
        const char* s = nullptr;
        for (const char** at = attributes; *at; at += 2) {
            const char* name = at[0];
            if (name[0] != '\0' && name[1] == '\0') {
                if (name[0] == 'r') r = at[1];
                else if (name[0] == 't') t = at[1];
                else if (name[0] == 's') s = at[1];
            }
        }
        // A cell without a usable reference follows the previous one in its row.
        long column = r ? column_of(r) : -1;
        if (column < 0) column = last_column_ + 1;
        last_column_ = column;
        column_ = column;
        // A cell beyond the column limit stays closed: its text is not collected and end_cell
        // skips it, while the rest of the row is still read.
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
        // A shared string yields none for now but still needs its slot, since finish_xlsx_table
        // writes to that position directly.
        const bool pending = type_ == CellType::SharedString && !text_.empty();
        Value value = cell_value();
        if (value.is_none() && !pending) return;
        // Columns skipped on the way are filled with none; a repeated reference overwrites the
        // earlier value.
        if (std::size_t(column_) >= row_.size()) row_.resize(std::size_t(column_) + 1);
        row_[std::size_t(column_)] = std::move(value);
    }

    Value cell_value()
    {
        switch (type_) {
        case CellType::SharedString: return shared_string();
        case CellType::InlineString:
        case CellType::FormulaString: return Value(xlsx_text(text_));
        case CellType::Boolean:
            if (text_.empty()) return {};
            return Value(text_ == "1" || text_ == "true");
        case CellType::Error: return text_.empty() ? Value() : Value(CellError { QString::fromUtf8(text_.c_str()) });
        case CellType::IsoDate: return iso_value(text_);
        case CellType::Number: return number();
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
        // The row is stored 0-based: it is the index end_row will give this row when it appends
        // it.
        out_.shared.push_back({ std::uint32_t(row_number_ - 1), std::uint32_t(column_), std::uint32_t(index) });
        row_has_shared_ = true;
        return {};
    }

    Value number()
    {
        if (text_.empty()) return {}; // a formula without a stored result
        bool ok = false;
        const Value value = number_value(text_, ok);
        if (!ok) throw ReaderError("cell " + cell_name(row_number_, column_) + " holds no number");
        const auto style = std::size_t(style_index_);
        // A style index outside the list, including a negative one turned huge by the cast, is
        // treated as a plain number.
        const NumberFormatKind kind = style < style_.format_kinds.size() ? style_.format_kinds[style] : NumberFormatKind::Number;
        return styled_number(value, kind, style_.date1904);
    }

    // Both references must outlive the handler.
    XlsxSheetRows& out_;
    const XlsxSheetStyle& style_;
    long max_rows_;
    SaxParser* parser_ = nullptr;
    // Set by append_row when reading should end; later events are then ignored.
    bool done_ = false;
    int empty_run_ = 0;

    TableRow row_;
    std::size_t row_capacity_ = 0; // widest row so far: rows are built without regrowing
    // 1-based, as in the file.
    long row_number_ = 0;
    bool row_has_shared_ = false;
    // Starts at -1 so that a first cell without a reference lands in column 0.
    long last_column_ = -1;

    bool cell_open_ = false;
    bool collecting_ = false;
    bool in_inline_ = false;
    int phonetic_depth_ = 0;
    long column_ = 0;
    CellType type_ = CellType::Number;
    long style_index_ = 0;
    std::string text_;
};

} // namespace

XlsxSheetRows read_xlsx_sheet_rows(const XlsxArchive& archive, const std::string& part, const XlsxSheetStyle& style,
    long max_rows)
{
    XlsxSheetRows rows;
    SheetHandler handler(rows, style, max_rows);
    SaxParser parser(handler);
    handler.set_parser(&parser);
    bool running = true;
    archive.stream_part_ahead(part, MAX_SHEET_BYTES, [&](const char* data, std::size_t size) {
        // The answer of feed is passed on to the stream and also decides whether the closing,
        // empty feed is sent.
        running = parser.feed(data, size, false, part);
        return running;
    });
    if (running) parser.feed("", 0, true, part);
    return rows;
}

Table finish_xlsx_table(XlsxSheetRows sheet, const std::vector<QString>& shared_strings)
{
    Table& rows = sheet.rows;
    for (const auto& cell : sheet.shared) {
        if (cell.index >= shared_strings.size())
            throw ReaderError("cell " + cell_name(long(cell.row) + 1, long(cell.column)) + " names shared string "
                + std::to_string(cell.index) + " of " + std::to_string(shared_strings.size()));
        // The slot exists because end_cell widened the row for it. This has to happen before the
        // emptiness checks and the cut below.
        rows[cell.row][cell.column] = Value(shared_strings[cell.index]);
    }
    // While reading, rows showing shared strings counted as not empty; now that their texts are
    // known, the run of empty rows that ends a sheet is found exactly.
    int empty_run = 0;
    std::size_t width = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Counts the columns up to the last cell that is not empty; a row without one gives 0.
        std::size_t used = rows[i].size();
        while (used > 0 && is_empty_cell(rows[i][used - 1])) --used;
        width = std::max(width, used);
        empty_run = used == 0 ? empty_run + 1 : 0;
        if (empty_run >= MAX_EMPTY_RUN) {
            // The empty rows of the run itself are kept, as append_row does while reading. Rows
            // after the cut add nothing to the width.
            rows.resize(i + 1);
            break;
        }
    }
    // Short rows are padded with none, and columns empty in all remaining rows at the right edge
    // are dropped.
    for (auto& row : rows) row.resize(width);
    // The name refers to a member of the parameter, so without the move the whole table would be
    // copied.
    return std::move(rows);
}

} // namespace orvanta
