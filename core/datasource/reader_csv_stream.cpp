#include "core/datasource/reader_csv_stream.h"

#include "core/datasource/data_error.h"
#include "core/datasource/hebrew_code_pages.h"
#include "core/datasource/workbook_cells.h"
#include "core/model/unicode_text.h"
#include "platform/cpu_cores.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta {

namespace {

enum class Encoding { Utf8, Windows1255, Iso8859_8 };

// Enough bytes for CSV_SNIFF_CHARS code points of any encoding (four UTF-8 bytes at most each).
constexpr size_t SNIFF_BYTES = size_t(CSV_SNIFF_CHARS) * 4;
// Read past a piece's end with it, so the record that crosses the end needs no second read.
constexpr size_t OVERRUN_BYTES = size_t(16) << 10;
constexpr std::uint64_t NO_END = std::numeric_limits<std::uint64_t>::max();
// What a decoder returns for bytes that are no text in its encoding.
constexpr size_t NOT_TEXT = std::numeric_limits<size_t>::max();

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

    // Up to `size` bytes from `offset`; fewer only at the end of the file.
    size_t read_at(std::uint64_t offset, unsigned char* into, size_t size)
    {
        if (offset != position_) {
            std::clearerr(file_.get());
            if (std::fseek(file_.get(), long(offset), SEEK_SET) != 0) throw_for_errno(errno);
        }
        errno = 0;
        const size_t got = std::fread(into, 1, size, file_.get());
        if (got < size && std::ferror(file_.get())) throw_for_errno(errno);
        position_ = offset + got;
        return got;
    }

    // The size of a file that can seek; none for a pipe or a file that tells no size.
    std::optional<std::uint64_t> size()
    {
        if (std::fseek(file_.get(), 0, SEEK_END) != 0) return std::nullopt;
        position_ = NO_END;
        const long end = std::ftell(file_.get());
        if (end <= 0) return std::nullopt;
        return std::uint64_t(end);
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::uint64_t position_ = 0;
};

// The file's bytes by offset, each reader with its own handle. A file that tells no size (a pipe,
// a file of the proc folder) is read whole first.
class ByteSource {
public:
    explicit ByteSource(const QString& path)
        : path_(path)
    {
    }

    const QString& path() const { return path_; }

    // Fixes the size the reading goes by, before anything is read from `file`.
    void measure(ByteFile& file)
    {
        if (const std::optional<std::uint64_t> size = file.size()) {
            size_ = *size;
            return;
        }
        std::vector<unsigned char> bytes;
        for (;;) {
            const size_t used = bytes.size();
            bytes.resize(used + (size_t(1) << 20));
            const size_t got = file.read_at(used, bytes.data() + used, bytes.size() - used);
            bytes.resize(used + got);
            if (got == 0) break;
        }
        whole_ = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
        size_ = whole_->size();
    }

    std::uint64_t size() const { return size_; }
    bool is_whole() const { return bool(whole_); }

    // Up to `size` bytes from `offset`, through `file` unless the file was read whole.
    size_t read_at(ByteFile* file, std::uint64_t offset, unsigned char* into, size_t size) const
    {
        if (!whole_) return file->read_at(offset, into, size);
        if (offset >= whole_->size()) return 0;
        const size_t got = std::min(size, size_t(whole_->size() - offset));
        std::memcpy(into, whole_->data() + offset, got);
        return got;
    }

private:
    QString path_;
    std::uint64_t size_ = 0;
    std::shared_ptr<const std::vector<unsigned char>> whole_;
};

bool is_utf8_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// A single-byte code page over all 256 bytes: ASCII as itself, 0 for a byte it leaves undefined
// (the NUL byte, the one ASCII 0, is told apart by its value).
using ByteTable = std::array<char16_t, 256>;

constexpr ByteTable whole_table(const std::array<char16_t, 128>& high)
{
    ByteTable table {};
    for (size_t byte = 0; byte < 0x80; ++byte)
        table[byte] = char16_t(byte);
    for (size_t byte = 0x80; byte < 0x100; ++byte)
        table[byte] = high[byte - 0x80];
    return table;
}

constexpr ByteTable CP1255_BYTES = whole_table(CP1255_HIGH_BYTES);
constexpr ByteTable ISO8859_8_BYTES = whole_table(ISO8859_8_HIGH_BYTES);

const ByteTable& byte_table(Encoding encoding)
{
    return encoding == Encoding::Windows1255 ? CP1255_BYTES : ISO8859_8_BYTES;
}

// Without a branch a byte: Hebrew words and the ASCII between them alternate too often for one.
bool defines_all(const unsigned char* bytes, size_t size, const ByteTable& table)
{
    size_t i = 0;
    while (i < size) {
        const size_t stretch_end = std::min(size, i + 256);
        unsigned undefined = 0;
        for (; i < stretch_end; ++i)
            undefined |= unsigned(table[bytes[i]] == 0) & unsigned(bytes[i] != 0);
        if (undefined) return false;
    }
    return true;
}

bool is_valid(Encoding encoding, const unsigned char* bytes, size_t size)
{
    if (encoding == Encoding::Utf8) return is_strict_utf8(bytes, size);
    return defines_all(bytes, size, byte_table(encoding));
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

// UTF-16 units of UTF-8 bytes into `out` (room for one unit a byte), or NOT_TEXT. Only what keeps
// the decoding inside the bytes is checked here; strictness is judged on the whole file apart.
size_t decode_utf8(const unsigned char* bytes, size_t size, char16_t* out)
{
    char16_t* const start = out;
    size_t i = 0;
    while (i < size) {
        // Plain ASCII is most of any shop's table: eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t block;
            std::memcpy(&block, bytes + i, 8);
            if (block & 0x8080808080808080ULL) break;
            for (size_t k = 0; k < 8; ++k)
                out[k] = bytes[i + k];
            out += 8;
            i += 8;
        }
        if (i >= size) break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }
        if (lead < 0xC2 || lead > 0xF4) return NOT_TEXT;
        const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length > size - i) return NOT_TEXT;
        for (size_t k = 1; k < length; ++k)
            if (!is_utf8_continuation(bytes[i + k])) return NOT_TEXT;
        if (length == 2) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
        } else if (length == 3) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
        } else {
            const char32_t code = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12)
                | ((bytes[i + 2] & 0x3F) << 6) | (bytes[i + 3] & 0x3F);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
        }
        i += length;
    }
    return size_t(out - start);
}

size_t decode_single_byte(const ByteTable& table, const unsigned char* bytes, size_t size, char16_t* out)
{
    unsigned undefined = 0;
    for (size_t i = 0; i < size; ++i) {
        const char16_t unit = table[bytes[i]];
        out[i] = unit;
        undefined |= unsigned(unit == 0) & unsigned(bytes[i] != 0);
    }
    return undefined ? NOT_TEXT : size;
}

size_t decode(Encoding encoding, const unsigned char* bytes, size_t size, char16_t* out)
{
    if (encoding == Encoding::Utf8) return decode_utf8(bytes, size, out);
    return decode_single_byte(byte_table(encoding), bytes, size, out);
}

QString decode_sample(Encoding encoding, const unsigned char* bytes, size_t size)
{
    size_t length = std::min(size, SNIFF_BYTES);
    while (length < size && encoding == Encoding::Utf8 && is_utf8_continuation(bytes[length]))
        --length;
    std::vector<char16_t> units(length);
    const size_t count = decode(encoding, bytes, length, units.data());
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(count));
}

bool is_space(char16_t unit)
{
    // Printable ASCII, the bulk of any table, is never white space.
    if (unit > 0x20 && unit < 0x7F) return false;
    return is_unicode_space(unit);
}

bool same_units(const char16_t* a, const char16_t* b, size_t size)
{
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    for (; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Each byte of a word that equals `byte` gets its high bit set; the lowest one set is exact.
std::uint64_t bytes_equal_to(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (0x0101010101010101ULL * byte);
    return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

std::uint64_t hash_units(const char16_t* units, size_t size)
{
    std::uint64_t hash = std::uint64_t(size) * 0x9E3779B97F4A7C15ULL;
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, units + i, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
        hash ^= hash >> 29;
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, units + i, (size - i) * sizeof(char16_t));
    hash = (hash ^ rest) * 0x94D049BB133111EBULL;
    return hash ^ (hash >> 31);
}

// Cell texts are written one after another into shared blocks of UTF-16, each cell a QString that
// points into its block and holds a reference on it: one allocation for a thousand cells instead
// of one each, and a table that frees in a few calls. Each text is followed by a 0, as Qt keeps
// its strings. A block lives as long as one of its cells does.
class TextBlocks {
public:
    // Room for up to `units` units and the closing 0; good until the next call.
    char16_t* room(size_t units)
    {
        const size_t needed = units + 1;
        if (needed > LARGE_UNITS) {
            own_ = allocate(needed);
            return own_.data();
        }
        own_ = QStringPrivate();
        if (!block_.d_ptr() || BLOCK_UNITS - used_ < needed) {
            block_ = allocate(BLOCK_UNITS);
            used_ = 0;
        }
        return block_.data() + used_;
    }

    // The `size` units at `text`, inside the last room, as a string of its own.
    QString keep(const char16_t* text, size_t size)
    {
        QStringPrivate& holder = own_.d_ptr() ? own_ : block_;
        char16_t* const start = const_cast<char16_t*>(text);
        start[size] = 0;
        holder.d_ptr()->ref();
        QString kept(QStringPrivate(holder.d_ptr(), start, qsizetype(size)));
        if (&holder == &block_) used_ = size_t(start + size + 1 - block_.data());
        own_ = QStringPrivate();
        return kept;
    }

private:
    static constexpr size_t BLOCK_UNITS = (size_t(64) << 10) / sizeof(char16_t) - 32;
    // A longer text gets a block of its own, so a block never ends mostly empty.
    static constexpr size_t LARGE_UNITS = BLOCK_UNITS / 8;

    static QStringPrivate allocate(size_t units)
    {
        QStringPrivate block(QTypedArrayData<char16_t>::allocate(qsizetype(units)));
        Q_CHECK_PTR(block.data());
        return block;
    }

    QStringPrivate block_;
    size_t used_ = 0;
    QStringPrivate own_;
};

// The trimmed text of each field. Equal texts in one column share one string: a shop's table
// repeats its units, departments, suppliers and dates on row after row. The last text seen at each
// slot is kept.
class FieldTexts {
public:
    explicit FieldTexts(Encoding encoding)
        : encoding_(encoding)
    {
    }

    // None when the bytes are no text in the encoding.
    std::optional<QString> text(size_t column, const unsigned char* bytes, size_t size)
    {
        if (size == 0) return QString();
        char16_t* const units = blocks_.room(size);
        const size_t count = decode(encoding_, bytes, size, units);
        if (count == NOT_TEXT) return std::nullopt;
        size_t begin = 0;
        size_t end = count;
        while (begin < end && is_space(units[begin]))
            ++begin;
        while (end > begin && is_space(units[end - 1]))
            --end;
        const char16_t* const text = units + begin;
        const size_t length = end - begin;
        if (length == 0) return QString();
        if (length > LONGEST || column >= COLUMNS) return blocks_.keep(text, length);
        if (columns_.size() <= column) columns_.resize(column + 1);
        Column& texts = columns_[column];
        if (texts.unshared) return blocks_.keep(text, length);
        const std::uint64_t hash = hash_units(text, length);
        if (!texts.table) texts.table = std::make_unique<Slot[]>(SLOTS);
        Slot& slot = texts.table[hash & (SLOTS - 1)];
        if (slot.hash == hash && size_t(slot.text.size()) == length
            && same_units(text, reinterpret_cast<const char16_t*>(slot.text.constData()), length)) {
            ++texts.shared;
            return slot.text;
        }
        // A column of codes that never repeat (barcodes, SKUs) is not looked up any more.
        if (++texts.made == TRIAL && texts.shared < TRIAL / 16) {
            texts.unshared = true;
            texts.table.reset();
            return blocks_.keep(text, length);
        }
        slot.hash = hash;
        slot.text = blocks_.keep(text, length);
        return slot.text;
    }

private:
    static constexpr size_t SLOTS = 1024;
    static constexpr size_t LONGEST = 64; // longer texts rarely repeat
    static constexpr size_t COLUMNS = 256;

    static constexpr size_t TRIAL = 1024; // texts made before a column is judged

    struct Slot {
        std::uint64_t hash = 0;
        QString text;
    };

    struct Column {
        std::unique_ptr<Slot[]> table;
        size_t made = 0;
        size_t shared = 0;
        bool unshared = false;
    };

    Encoding encoding_;
    TextBlocks blocks_;
    std::vector<Column> columns_;
};

// What a record parser may still take. The cell count is shared by the readers of one file, so a
// small hostile file (nothing but delimiters) is stopped early; the exact limit is judged on the
// rows kept, in file order.
struct Budget {
    size_t max_rows = 0; // 0: no limit
    size_t max_cells = MAX_TABLE_CELLS;
    std::atomic<size_t>* cells = nullptr;
    const std::atomic<bool>* enough = nullptr; // set once no more rows are wanted
};

// The parser's states while it walks a record; the same walk as the text parser's, on bytes.
enum class CsvState { StartRecord, StartField, InField, InQuotedField, QuoteInQuotedField };

// Why a record parser stopped.
enum class Outcome {
    Running,
    Ended, // a record ended at or past the stop offset, or the file ended
    RowsTaken, // the row budget is used up
    TooManyCells, // the shared cell count passed the limit
    NotText, // a field is no text in the encoding
    NotWanted, // the reading needs no more rows
};

// Splits records out of consecutive windows of the file, from a record start, until the first
// record that ends at or past `stop_at`.
class RecordParser {
public:
    RecordParser(const CsvDialect& dialect, FieldTexts& texts, std::string& field, std::uint64_t start,
        std::uint64_t stop_at, const Budget& budget)
        : delimiter_(char(dialect.delimiter.unicode()))
        , quote_(char(dialect.quote.unicode()))
        , double_quote_(dialect.double_quote)
        , skip_initial_space_(dialect.skip_initial_space)
        , texts_(texts)
        , field_(field)
        , offset_(start)
        , stop_at_(stop_at)
        , budget_(budget)
    {
        field_.clear();
    }

    ~RecordParser() { share_cells(); }

    Outcome outcome() const { return outcome_; }
    // Where the last record ended; meaningful once the outcome is Ended.
    std::uint64_t end() const { return end_; }
    Table take_rows() { return std::move(rows_); }

    // The bytes that follow those fed before; false once the parse is over.
    bool feed(const unsigned char* bytes, size_t size)
    {
        bytes_ = bytes;
        size_ = size;
        pos_ = 0;
        // A CR that ended the last window and an LF that starts this one are one line end.
        if (cr_at_window_end_ && size_ > 0) {
            if (bytes_[0] == '\n') ++pos_;
            cr_at_window_end_ = false;
            check_end();
        }
        while (pos_ < size_ && outcome_ == Outcome::Running)
            step();
        offset_ += size_;
        return outcome_ == Outcome::Running;
    }

    // The end of the file: a started record is complete, an unclosed quote included.
    void finish()
    {
        if (outcome_ != Outcome::Running) return;
        bytes_ = nullptr;
        size_ = pos_ = 0;
        cr_at_window_end_ = false;
        if (state_ != CsvState::StartRecord) {
            save_field();
            end_record();
        }
        if (outcome_ == Outcome::Running || outcome_ == Outcome::RowsTaken) {
            outcome_ = Outcome::Ended;
            end_ = offset_;
        }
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
    // case) is decoded straight from the window when it ends there.
    void take_plain_run()
    {
        const size_t start = pos_;
        const unsigned char delimiter = static_cast<unsigned char>(delimiter_);
        // Eight bytes at a time while none of them ends the run.
        while (pos_ + 8 <= size_) {
            std::uint64_t word;
            std::memcpy(&word, bytes_ + pos_, 8);
            const std::uint64_t ends
                = bytes_equal_to(word, delimiter) | bytes_equal_to(word, '\n') | bytes_equal_to(word, '\r');
            if (ends) {
                pos_ += size_t(std::countr_zero(ends)) / 8;
                break;
            }
            pos_ += 8;
        }
        while (pos_ < size_) {
            const unsigned char c = bytes_[pos_];
            if (c == delimiter || c == '\n' || c == '\r') break;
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
                cr_at_window_end_ = true;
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
        std::optional<QString> text = texts_.text(record_.size(), raw, raw_size);
        if (!text) outcome_ = Outcome::NotText;
        record_.emplace_back(text ? std::move(*text) : QString());
        field_.clear();
        run_ = nullptr;
    }

    void end_record()
    {
        const size_t width = record_.size();
        unshared_cells_ += std::max<size_t>(width, 1); // a record without fields takes a cell
        rows_.push_back(std::move(record_));
        record_ = TableRow();
        record_.reserve(width);
        state_ = CsvState::StartRecord;
        if (outcome_ != Outcome::Running) return;
        // The shared count is touched now and then only: every core adds to it.
        if (++unshared_records_ == 64 || unshared_cells_ > budget_.max_cells) share_cells();
        if (budget_.cells && budget_.cells->load(std::memory_order_relaxed) > budget_.max_cells) {
            outcome_ = Outcome::TooManyCells;
            return;
        }
        if (!cr_at_window_end_ && check_end()) return;
        if (budget_.max_rows > 0 && rows_.size() >= budget_.max_rows) {
            outcome_ = Outcome::RowsTaken;
            return;
        }
        if (budget_.enough && budget_.enough->load(std::memory_order_relaxed)) outcome_ = Outcome::NotWanted;
    }

    bool check_end()
    {
        const std::uint64_t at = offset_ + pos_;
        if (at < stop_at_ || outcome_ != Outcome::Running) return false;
        outcome_ = Outcome::Ended;
        end_ = at;
        return true;
    }

    void share_cells()
    {
        if (budget_.cells && unshared_cells_ > 0) budget_.cells->fetch_add(unshared_cells_, std::memory_order_relaxed);
        unshared_cells_ = 0;
        unshared_records_ = 0;
    }

    char delimiter_;
    char quote_;
    bool double_quote_;
    bool skip_initial_space_;
    FieldTexts& texts_;
    std::string& field_; // the bytes of a field that is more than one plain run in one window

    std::uint64_t offset_; // of the window's first byte in the file
    std::uint64_t stop_at_;
    Budget budget_;
    size_t unshared_cells_ = 0;
    size_t unshared_records_ = 0;

    const unsigned char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool cr_at_window_end_ = false;
    CsvState state_ = CsvState::StartRecord;
    const unsigned char* run_ = nullptr; // a field still lying in the window, not yet copied
    size_t run_size_ = 0;
    Outcome outcome_ = Outcome::Running;
    std::uint64_t end_ = 0;
    TableRow record_;
    Table rows_;
};

// The cut of a file into pieces of about equal size: piece i holds the records that start in
// [begin(i), begin(i + 1)); the record that crosses the end belongs to the piece it started in.
struct Layout {
    Encoding encoding;
    CsvDialect dialect;
    std::uint64_t body_start; // after a byte-order mark
    std::uint64_t size;
    size_t piece_bytes;
    size_t count;

    std::uint64_t begin(size_t piece) const { return piece == 0 ? body_start : body_start + piece * piece_bytes; }
    std::uint64_t end(size_t piece) const { return piece + 1 == count ? size : begin(piece + 1); }
    std::uint64_t stop_at(size_t piece) const { return piece + 1 == count ? NO_END : end(piece); }
};

struct PieceRows {
    bool parsed = false;
    std::uint64_t start = 0; // the record start the parse began at
    Outcome outcome = Outcome::Running;
    std::uint64_t end = 0; // once Ended
    Table rows;
    std::exception_ptr failure;
};

// One reader's handle on the file and its reusable buffers; one per thread.
class PieceReader {
public:
    PieceReader(const ByteSource& source, const Layout& layout)
        : source_(source)
        , layout_(layout)
        , texts_(layout.encoding)
    {
        if (!source.is_whole()) file_.emplace(source.path());
    }

    // Checks the bytes of piece `index` for the encoding (false when one is no text in it), then
    // splits its records: from `start` when it is known to begin a record, else from the first
    // line start in the piece, to be confirmed by the piece before. Unparsed when `skip_rows`.
    bool read_piece(size_t index, std::optional<std::uint64_t> start, const Budget& budget, bool skip_rows,
        PieceRows& out)
    {
        const std::uint64_t begin = layout_.begin(index);
        const std::uint64_t end = layout_.end(index);
        const std::uint64_t from = index == 0 ? 0 : begin - 1;
        const std::uint64_t to = std::min(layout_.size, end + OVERRUN_BYTES);
        read(from, to - from);
        const size_t check_begin = index == 0 ? 0 : character_start(size_t(begin - from));
        const size_t check_end = index + 1 == layout_.count ? window_size_ : character_start(size_t(end - from));
        if (check_end > check_begin && !is_valid(layout_.encoding, window_.get() + check_begin, check_end - check_begin))
            return false;
        if (skip_rows) return true;
        if (!start) start = first_line_start(from, begin, end);
        if (!start || *start >= end) return true;
        parse(*start, layout_.stop_at(index), budget, from, out);
        return true;
    }

    // The records from `start`, a known record start, on.
    void parse_from(std::uint64_t start, std::uint64_t stop_at, const Budget& budget, PieceRows& out)
    {
        read(start, size_t(std::min<std::uint64_t>(layout_.size - start, layout_.piece_bytes + OVERRUN_BYTES)));
        parse(start, stop_at, budget, start, out);
    }

private:
    void read(std::uint64_t from, std::uint64_t size)
    {
        // Grown, never cleared: the bytes are overwritten by the read.
        if (window_capacity_ < size) {
            window_ = std::make_unique_for_overwrite<unsigned char[]>(size_t(size));
            window_capacity_ = size_t(size);
        }
        window_size_ = source_.read_at(file_ ? &*file_ : nullptr, from, window_.get(), size_t(size));
    }

    // The first position at or past `at` that is no UTF-8 continuation byte (three at most are
    // skipped), so that pieces are checked between whole characters.
    size_t character_start(size_t at) const
    {
        if (layout_.encoding != Encoding::Utf8) return std::min(at, window_size_);
        for (int skipped = 0; at < window_size_ && skipped < 3 && is_utf8_continuation(window_[at]); ++skipped)
            ++at;
        return std::min(at, window_size_);
    }

    // The first position in [begin, end) that follows a line end (not between the CR and LF of
    // one); every record but the first starts at such a position.
    std::optional<std::uint64_t> first_line_start(std::uint64_t from, std::uint64_t begin, std::uint64_t end) const
    {
        for (std::uint64_t at = begin; at < end && at - from < window_size_; ++at) {
            const unsigned char before = window_[size_t(at - 1 - from)];
            if (before == '\n') return at;
            if (before == '\r' && (at - from >= window_size_ || window_[size_t(at - from)] != '\n')) return at;
        }
        return std::nullopt;
    }

    void parse(std::uint64_t start, std::uint64_t stop_at, const Budget& budget, std::uint64_t from, PieceRows& out)
    {
        RecordParser parser(layout_.dialect, texts_, field_, start, stop_at, budget);
        out.parsed = true;
        out.start = start;
        std::uint64_t next = from + window_size_;
        bool running = start >= next || parser.feed(window_.get() + (start - from), size_t(next - start));
        while (running && next < layout_.size) {
            const size_t wanted = size_t(std::min<std::uint64_t>(layout_.size - next, 4 * OVERRUN_BYTES));
            read(next, wanted);
            if (window_size_ == 0) break; // the file became shorter
            next += window_size_;
            running = parser.feed(window_.get(), window_size_);
        }
        if (running) parser.finish();
        out.outcome = parser.outcome();
        out.end = parser.end();
        out.rows = parser.take_rows();
    }

    const ByteSource& source_;
    const Layout& layout_;
    std::optional<ByteFile> file_;
    std::unique_ptr<unsigned char[]> window_;
    size_t window_capacity_ = 0;
    size_t window_size_ = 0;
    std::string field_;
    FieldTexts texts_;
};

// Parses the pieces on `threads` threads, each piece from its first line start, and joins them in
// file order: a piece whose guessed start is not where the piece before really ended (its first
// line start lay inside a quoted field) is parsed again from there. Only a table the whole file
// agrees with the encoding is returned.
class PieceJoiner {
public:
    PieceJoiner(const ByteSource& source, const Layout& layout, long max_rows, size_t max_cells, int threads)
        : source_(source)
        , layout_(layout)
        , max_rows_(max_rows > 0 ? size_t(max_rows) : 0)
        , max_cells_(max_cells)
        , results_(layout.count)
        , ready_(layout.count, false)
    {
        const size_t workers = std::min(size_t(std::max(threads, 1)), layout.count);
        if (workers > 1) {
            for (size_t i = 0; i < workers; ++i)
                readers_.push_back(std::make_unique<PieceReader>(source, layout));
            for (size_t i = 0; i < workers; ++i)
                threads_.emplace_back([this, i] { work(*readers_[i]); });
        }
    }

    ~PieceJoiner()
    {
        cancelled_ = true;
        enough_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }

    std::optional<Table> run()
    {
        PieceReader own(source_, layout_);
        std::uint64_t at = layout_.body_start; // where the next record starts
        size_t index = 0;
        for (; index < layout_.count; ++index) {
            // A piece that a record of the pieces before runs through gives no rows of its own.
            const bool covered = index + 1 < layout_.count && at >= layout_.end(index);
            PieceRows piece;
            if (threads_.empty()) {
                if (!own.read_piece(index, at, exact_budget(), covered, piece)) return std::nullopt;
            } else {
                piece = wait_for(index);
                if (not_text_) break;
                if (piece.failure) std::rethrow_exception(piece.failure);
                if (!covered && !(piece.parsed && piece.start == at && usable(piece.outcome))) {
                    piece = PieceRows();
                    own.parse_from(at, layout_.stop_at(index), exact_budget(), piece);
                }
            }
            if (covered) continue;
            if (piece.outcome == Outcome::NotText) {
                not_text_ = true;
                break;
            }
            if (keep(piece) || piece.outcome != Outcome::Ended) break;
            at = piece.end;
            if (at >= layout_.size) break;
        }
        enough_ = true;
        if (threads_.empty() && !not_text_) {
            // The rest of the file still decides the encoding.
            for (size_t rest = index + 1; rest < layout_.count; ++rest) {
                PieceRows unused;
                if (!own.read_piece(rest, std::nullopt, exact_budget(), true, unused)) return std::nullopt;
            }
        }
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
        readers_.clear(); // their buffers and text lookups, before the table's row list is made
        if (not_text_) return std::nullopt;
        if (over_limit_) check_table_cells(max_cells_ + 1, "file", max_cells_);
        return joined();
    }

private:
    static bool usable(Outcome outcome) { return outcome == Outcome::Ended || outcome == Outcome::RowsTaken; }

    Budget exact_budget()
    {
        exact_cells_ = kept_cells_;
        Budget budget;
        budget.max_rows = max_rows_ > 0 ? max_rows_ - kept_rows_ : 0;
        budget.max_cells = max_cells_;
        budget.cells = &exact_cells_;
        return budget;
    }

    // The piece's rows in file order, up to the row limit; true when nothing more is wanted.
    bool keep(PieceRows& piece)
    {
        size_t taken = 0;
        bool enough = false;
        for (const TableRow& row : piece.rows) {
            if (max_rows_ > 0 && kept_rows_ >= max_rows_) {
                enough = true;
                break;
            }
            kept_cells_ += std::max<size_t>(row.size(), 1);
            if (kept_cells_ > max_cells_) {
                over_limit_ = true;
                enough = true;
                break;
            }
            ++taken;
            ++kept_rows_;
        }
        piece.rows.resize(taken);
        kept_.push_back(std::move(piece.rows));
        return enough || (max_rows_ > 0 && kept_rows_ >= max_rows_) || piece.outcome == Outcome::TooManyCells;
    }

    // The kept pieces' rows as one table, its row list allocated once.
    Table joined()
    {
        Table table;
        table.reserve(kept_rows_);
        for (Table& rows : kept_) {
            std::move(rows.begin(), rows.end(), std::back_inserter(table));
            Table().swap(rows);
        }
        return table;
    }

    PieceRows wait_for(size_t index)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_[index] || not_text_; });
        if (!ready_[index]) return PieceRows();
        return std::move(results_[index]);
    }

    void work(PieceReader& reader)
    {
        Budget budget;
        budget.max_rows = max_rows_;
        budget.max_cells = max_cells_;
        budget.cells = &shared_cells_;
        budget.enough = &enough_;
        for (;;) {
            const size_t index = next_.fetch_add(1);
            if (index >= layout_.count || cancelled_ || not_text_) return;
            PieceRows piece;
            bool text = true;
            try {
                const bool skip_rows = enough_ || shared_cells_.load(std::memory_order_relaxed) > max_cells_;
                text = reader.read_piece(index, index == 0 ? std::optional(layout_.body_start) : std::nullopt, budget,
                    skip_rows, piece);
            } catch (...) {
                piece.failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                if (!text) not_text_ = true;
                results_[index] = std::move(piece);
                ready_[index] = true;
            }
            changed_.notify_all();
        }
    }

    const ByteSource& source_;
    const Layout& layout_;
    size_t max_rows_;
    size_t max_cells_;

    std::vector<Table> kept_;
    size_t kept_rows_ = 0;
    size_t kept_cells_ = 0;
    std::atomic<size_t> exact_cells_ { 0 };
    bool over_limit_ = false;

    std::vector<std::unique_ptr<PieceReader>> readers_;
    std::vector<std::thread> threads_;
    std::atomic<size_t> next_ { 0 };
    std::atomic<size_t> shared_cells_ { 0 };
    std::atomic<bool> enough_ { false };
    std::atomic<bool> cancelled_ { false };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PieceRows> results_;
    std::vector<bool> ready_;
    std::atomic<bool> not_text_ { false };
};

// The table when the whole file is valid in `encoding`, else none.
std::optional<Table> read_in(ByteFile& file, ByteSource& source, Encoding encoding, long max_rows, size_t max_cells,
    const CsvPieces& pieces)
{
    // The dialect is guessed from the start of the text, which must itself be text in the encoding.
    std::vector<unsigned char> head(SNIFF_BYTES + 8);
    const size_t got = source.read_at(&file, 0, head.data(), head.size());
    const size_t head_end = got < head.size() ? got : whole_characters_end(encoding, head.data(), got);
    if (!is_valid(encoding, head.data(), head_end)) return std::nullopt;
    size_t body_start = 0;
    if (encoding == Encoding::Utf8 && head_end >= 3 && std::memcmp(head.data(), "\xEF\xBB\xBF", 3) == 0)
        body_start = 3; // the byte-order mark is no part of the text
    const CsvDialect dialect
        = csv_dialect_of(decode_sample(encoding, head.data() + body_start, head_end - body_start));

    Layout layout { encoding, dialect, body_start, source.size(), std::max<size_t>(pieces.piece_bytes, 1), 1 };
    if (layout.size > body_start)
        layout.count = size_t((layout.size - body_start + layout.piece_bytes - 1) / layout.piece_bytes);
    const int threads = pieces.threads > 0 ? pieces.threads : usable_cpu_count();
    return PieceJoiner(source, layout, max_rows, max_cells, threads).run();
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

std::optional<Table> read_csv_in_pieces(const QString& path, long max_rows, size_t max_cells, const CsvPieces& pieces)
{
    ByteFile file(path);
    ByteSource source(path);
    source.measure(file);
    for (const Encoding encoding : { Encoding::Utf8, Encoding::Windows1255, Encoding::Iso8859_8 })
        if (std::optional<Table> table = read_in(file, source, encoding, max_rows, max_cells, pieces)) return table;
    return std::nullopt;
}

} // namespace orvanta
