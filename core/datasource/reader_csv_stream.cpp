#include "core/datasource/reader_csv_stream.h"

#include "core/datasource/data_error.h"
#include "core/datasource/hebrew_code_pages.h"
#include "core/datasource/workbook_cells.h"
#include "core/model/unicode_text.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace orvanta {

namespace {

enum class Encoding { Utf8, Windows1255, Iso8859_8 };

// Large enough that the first piece holds the sample the dialect is guessed from.
constexpr size_t PIECE_BYTES = size_t(1) << 20;
// Enough bytes for CSV_SNIFF_CHARS code points of any encoding (four UTF-8 bytes at most each).
constexpr size_t SNIFF_BYTES = size_t(CSV_SNIFF_CHARS) * 4;

[[noreturn]] void throw_for_errno(int error)
{
    if (error == EACCES || error == EPERM) throw FileAccessDenied(std::strerror(error));
    throw ReaderError(error ? std::strerror(error) : "read error");
}

class ByteFile {
public:
    explicit ByteFile(const QString& path)
        : file_(nullptr, &std::fclose)
    {
        const QByteArray native = QFile::encodeName(path);
        errno = 0;
        file_.reset(std::fopen(native.constData(), "rb"));
        if (!file_) throw_for_errno(errno);
    }

    // Up to `size` bytes; fewer only at the end of the file.
    size_t read(unsigned char* into, size_t size)
    {
        errno = 0;
        const size_t got = std::fread(into, 1, size, file_.get());
        if (got < size && std::ferror(file_.get())) throw_for_errno(errno);
        return got;
    }

    void rewind()
    {
        std::clearerr(file_.get());
        if (std::fseek(file_.get(), 0, SEEK_SET) != 0) throw_for_errno(errno);
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

bool is_utf8_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

const std::array<char16_t, 128>& high_bytes(Encoding encoding)
{
    return encoding == Encoding::Windows1255 ? CP1255_HIGH_BYTES : ISO8859_8_HIGH_BYTES;
}

bool defines_all(const unsigned char* bytes, size_t size, const std::array<char16_t, 128>& table)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] >= 0x80 && table[bytes[i] - 0x80] == 0) return false;
    return true;
}

bool is_valid(Encoding encoding, const unsigned char* bytes, size_t size)
{
    if (encoding == Encoding::Utf8) return is_strict_utf8(bytes, size);
    return defines_all(bytes, size, high_bytes(encoding));
}

// The end of the last whole character of a piece, so a UTF-8 sequence is never cut between two.
size_t whole_characters_end(Encoding encoding, const unsigned char* bytes, size_t size)
{
    if (encoding != Encoding::Utf8 || size == 0) return size;
    size_t lead = size - 1;
    while (lead > 0 && size - lead < 4 && is_utf8_continuation(bytes[lead]))
        --lead;
    const unsigned char byte = bytes[lead];
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return lead + length > size ? lead : size;
}

// Appends the UTF-16 units of checked bytes to out, which has room for one unit a byte.
size_t decode_checked(Encoding encoding, const unsigned char* bytes, size_t size, char16_t* out)
{
    char16_t* const start = out;
    if (encoding != Encoding::Utf8) {
        const std::array<char16_t, 128>& table = high_bytes(encoding);
        for (size_t i = 0; i < size; ++i)
            *out++ = bytes[i] < 0x80 ? char16_t(bytes[i]) : table[bytes[i] - 0x80];
        return size_t(out - start);
    }
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
        } else if (lead < 0xE0) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if (lead < 0xF0) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            const char32_t code = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12)
                | ((bytes[i + 2] & 0x3F) << 6) | (bytes[i + 3] & 0x3F);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            i += 4;
        }
    }
    return size_t(out - start);
}

QString decode_sample(Encoding encoding, const unsigned char* bytes, size_t size)
{
    size_t length = std::min(size, SNIFF_BYTES);
    while (length < size && encoding == Encoding::Utf8 && is_utf8_continuation(bytes[length]))
        --length;
    std::vector<char16_t> units(length);
    const size_t count = decode_checked(encoding, bytes, length, units.data());
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(count));
}

// Equal texts in one column share one string: a shop's table repeats its units, departments,
// suppliers and dates on row after row. The last text seen at each slot is kept.
class ColumnTexts {
public:
    QString text(size_t column, const char16_t* units, size_t size)
    {
        if (size == 0) return QString();
        if (size > LONGEST || column >= COLUMNS) return make(units, size);
        std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ units[i]) * 1099511628211ULL;
        if (columns_.size() <= column) columns_.resize(column + 1);
        if (!columns_[column]) columns_[column] = std::make_unique<Slot[]>(SLOTS);
        Slot& slot = columns_[column][hash & (SLOTS - 1)];
        if (slot.hash == hash && size_t(slot.text.size()) == size
            && std::memcmp(slot.text.constData(), units, size * sizeof(char16_t)) == 0)
            return slot.text;
        slot.hash = hash;
        slot.text = make(units, size);
        return slot.text;
    }

private:
    static constexpr size_t SLOTS = 1024;
    static constexpr size_t LONGEST = 64; // longer texts rarely repeat
    static constexpr size_t COLUMNS = 256;

    struct Slot {
        std::uint64_t hash = 0;
        QString text;
    };

    static QString make(const char16_t* units, size_t size)
    {
        return QString(reinterpret_cast<const QChar*>(units), qsizetype(size));
    }

    std::vector<std::unique_ptr<Slot[]>> columns_;
};

// The parser's states while it walks a record; the same walk as the text parser's, on bytes.
enum class CsvState { StartRecord, StartField, InField, InQuotedField, QuoteInQuotedField };

class ByteParser {
public:
    ByteParser(Encoding encoding, const CsvDialect& dialect, long max_rows, size_t max_cells)
        : encoding_(encoding)
        , delimiter_(char(dialect.delimiter.unicode()))
        , quote_(char(dialect.quote.unicode()))
        , double_quote_(dialect.double_quote)
        , skip_initial_space_(dialect.skip_initial_space)
        , max_rows_(max_rows)
        , max_cells_(max_cells)
    {
    }

    bool full() const { return max_rows_ > 0 && long(table_.size()) >= max_rows_; }

    // One piece of the file, cut between two whole characters.
    void feed(const unsigned char* bytes, size_t size)
    {
        bytes_ = bytes;
        size_ = size;
        pos_ = 0;
        // A CR that ended the last piece and an LF that starts this one are one line end.
        if (cr_at_piece_end_ && size_ > 0 && bytes_[0] == '\n') ++pos_;
        cr_at_piece_end_ = false;
        while (pos_ < size_ && !full())
            step();
    }

    // At the end of the file a started record is complete, an unclosed quote included.
    Table finish()
    {
        if (!full() && state_ != CsvState::StartRecord) {
            save_field();
            end_record();
        }
        return std::move(table_);
    }

private:
    static bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

    void step()
    {
        const unsigned char c = bytes_[pos_];
        switch (state_) {
        case CsvState::StartRecord:
            if (is_line_end(c)) {
                end_line();
                end_record();
                return;
            }
            state_ = CsvState::StartField;
            return;
        case CsvState::StartField:
            if (is_line_end(c)) {
                save_field();
                end_line();
                end_record();
            } else if (c == quote_) {
                state_ = CsvState::InQuotedField;
                ++pos_;
            } else if (c == ' ' && skip_initial_space_) {
                ++pos_;
            } else if (c == delimiter_) {
                save_field();
                ++pos_;
            } else {
                state_ = CsvState::InField;
            }
            return;
        case CsvState::InField:
            take_plain_run();
            if (pos_ >= size_) return;
            save_field();
            if (bytes_[pos_] == delimiter_) {
                state_ = CsvState::StartField;
                ++pos_;
            } else {
                end_line();
                end_record();
            }
            return;
        case CsvState::InQuotedField:
            take_quoted_run();
            if (pos_ >= size_) return;
            ++pos_; // the quote
            state_ = double_quote_ ? CsvState::QuoteInQuotedField : CsvState::InField;
            return;
        case CsvState::QuoteInQuotedField:
            if (c == quote_) {
                field_.push_back(char(c));
                state_ = CsvState::InQuotedField;
                ++pos_;
            } else if (c == delimiter_) {
                save_field();
                state_ = CsvState::StartField;
                ++pos_;
            } else if (is_line_end(c)) {
                save_field();
                end_line();
                end_record();
            } else {
                // Text after a closing quote is kept as data of the same field.
                state_ = CsvState::InField;
            }
            return;
        }
    }

    // Bytes up to the next delimiter or line end. A field that is nothing but this run (the common
    // case) is decoded straight from the piece when it ends there.
    void take_plain_run()
    {
        const size_t start = pos_;
        while (pos_ < size_) {
            const unsigned char c = bytes_[pos_];
            if (c == delimiter_ || c == '\n' || c == '\r') break;
            ++pos_;
        }
        if (field_.empty() && pos_ < size_) {
            run_ = bytes_ + start;
            run_size_ = pos_ - start;
        } else {
            field_.append(reinterpret_cast<const char*>(bytes_ + start), pos_ - start);
        }
    }

    // Bytes up to the next quote; delimiters and line breaks are data here.
    void take_quoted_run()
    {
        const unsigned char* start = bytes_ + pos_;
        const void* quote = std::memchr(start, quote_, size_ - pos_);
        const size_t length = quote ? size_t(static_cast<const unsigned char*>(quote) - start) : size_ - pos_;
        field_.append(reinterpret_cast<const char*>(start), length);
        pos_ += length;
    }

    // A line ends at LF, CR LF, or a CR alone.
    void end_line()
    {
        if (bytes_[pos_] == '\r') {
            ++pos_;
            if (pos_ == size_)
                cr_at_piece_end_ = true;
            else if (bytes_[pos_] == '\n')
                ++pos_;
            return;
        }
        ++pos_;
    }

    void save_field()
    {
        const unsigned char* raw = run_ ? run_ : reinterpret_cast<const unsigned char*>(field_.data());
        const size_t raw_size = run_ ? run_size_ : field_.size();
        if (units_.size() < raw_size) units_.resize(raw_size);
        const size_t count = decode_checked(encoding_, raw, raw_size, units_.data());
        size_t begin = 0;
        size_t end = count;
        while (begin < end && is_unicode_space(units_[begin]))
            ++begin;
        while (end > begin && is_unicode_space(units_[end - 1]))
            --end;
        count_cell();
        record_.emplace_back(texts_.text(record_.size(), units_.data() + begin, end - begin));
        field_.clear();
        run_ = nullptr;
    }

    // The workbooks' cell limit holds here as on the whole-text road: a small file of nothing but
    // delimiters or line breaks must not take all memory. A record without fields takes a cell.
    void count_cell() { check_table_cells(++stored_cells_, "file", max_cells_); }

    void end_record()
    {
        if (record_.empty()) count_cell();
        const size_t width = record_.size();
        table_.push_back(std::move(record_));
        record_ = TableRow();
        record_.reserve(width);
        state_ = CsvState::StartRecord;
    }

    Encoding encoding_;
    char delimiter_;
    char quote_;
    bool double_quote_;
    bool skip_initial_space_;
    long max_rows_;
    size_t max_cells_;
    size_t stored_cells_ = 0;

    const unsigned char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool cr_at_piece_end_ = false;
    CsvState state_ = CsvState::StartRecord;
    std::string field_; // the bytes of a field that is more than one plain run in one piece
    const unsigned char* run_ = nullptr; // a field still lying in the piece, not yet copied
    size_t run_size_ = 0;
    std::vector<char16_t> units_;
    ColumnTexts texts_;
    TableRow record_;
    Table table_;
};

// The table when the whole file is valid in `encoding`, else none.
std::optional<Table> read_in(ByteFile& file, Encoding encoding, long max_rows, size_t max_cells)
{
    std::vector<unsigned char> buffer(PIECE_BYTES + 4);
    std::optional<ByteParser> parser;
    size_t carried = 0;
    for (bool first = true;; first = false) {
        const size_t got = file.read(buffer.data() + carried, PIECE_BYTES);
        const size_t size = carried + got;
        const bool last = got < PIECE_BYTES;
        const unsigned char* bytes = buffer.data();
        const size_t end = last ? size : whole_characters_end(encoding, bytes, size);
        if (!is_valid(encoding, bytes, end)) return std::nullopt;
        size_t start = 0;
        if (first && encoding == Encoding::Utf8 && end >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
            start = 3; // the byte-order mark is no part of the text
        if (first)
            parser.emplace(encoding, csv_dialect_of(decode_sample(encoding, bytes + start, end - start)), max_rows, max_cells);
        if (!parser->full()) parser->feed(bytes + start, end - start);
        if (last) break;
        carried = size - end;
        std::memmove(buffer.data(), bytes + end, carried);
    }
    return parser->finish();
}

} // namespace

bool is_strict_utf8(const unsigned char* bytes, size_t size)
{
    size_t i = 0;
    while (i < size) {
        // Plain ASCII is most of any shop's table: eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t block;
            std::memcpy(&block, bytes + i, 8);
            if (block & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= size) break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > size) return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
        for (size_t k = 2; k < length; ++k)
            if (!is_utf8_continuation(bytes[i + k])) return false;
        i += length;
    }
    return true;
}

std::optional<Table> read_csv_in_pieces(const QString& path, long max_rows, size_t max_cells)
{
    ByteFile file(path);
    for (const Encoding encoding : { Encoding::Utf8, Encoding::Windows1255, Encoding::Iso8859_8 }) {
        if (encoding != Encoding::Utf8) file.rewind();
        if (std::optional<Table> table = read_in(file, encoding, max_rows, max_cells)) return table;
    }
    return std::nullopt;
}

} // namespace orvanta
