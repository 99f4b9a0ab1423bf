#include "core/datasource/reader_csv_stream.h"

#include "core/datasource/csv_encodings.h"
#include "core/datasource/csv_field_texts.h"
#include "core/datasource/csv_file_bytes.h"
#include "core/datasource/data_error.h"
#include "core/datasource/workbook_cells.h"
#include "platform/cpu_cores.h"
#include "platform/thread_heap.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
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

// Read past a piece's end with it, so the record that crosses the end needs no second read.
constexpr size_t OVERRUN_BYTES = size_t(16) << 10;
constexpr std::uint64_t NO_END = std::numeric_limits<std::uint64_t>::max();
// Enough bytes for CSV_SNIFF_CHARS code points of any encoding (four UTF-8 bytes at most each).
constexpr size_t SNIFF_BYTES = size_t(CSV_SNIFF_CHARS) * 4;

// Each byte of a word that equals `byte` gets its high bit set; the lowest one set is exact.
std::uint64_t bytes_equal_to(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (0x0101010101010101ULL * byte);
    return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// What a record parser may still take. The cell count is shared by the readers of one file, so a
// small hostile file (nothing but delimiters) is stopped early; the exact limit is judged on the
// rows kept, in file order.
struct Budget {
    size_t max_rows = 0; // 0: no limit
    size_t max_cells = MAX_TABLE_CELLS;
    std::atomic<size_t>* cells = nullptr;
    const std::atomic<bool>* enough = nullptr; // set once no more rows are wanted
};

// A record's fields are kept in chunks of this many while it is being split.
constexpr size_t CHUNK_FIELDS = size_t(1) << 16;

// The parser's states while it walks a record.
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
    // The cells of this parse alone passed the limit, whatever other pieces hold.
    bool over_alone() const { return over_alone_; }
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
        std::optional<QString> text = texts_.text(record_fields(), raw, raw_size);
        if (!text) outcome_ = Outcome::NotText;
        record_.emplace_back(text ? std::move(*text) : QString());
        field_.clear();
        run_ = nullptr;
        if (record_.size() == CHUNK_FIELDS) long_record();
    }

    size_t record_fields() const { return long_fields_ + record_.size(); }

    // A record of many fields (a line of nothing but delimiters) is judged against the cell limit
    // while it is split, and kept in chunks, so that it never holds two copies of itself.
    void long_record()
    {
        long_fields_ += record_.size();
        long_chunks_.push_back(std::move(record_));
        record_ = TableRow();
        record_.reserve(CHUNK_FIELDS);
        if (own_cells_ + long_fields_ > budget_.max_cells) {
            outcome_ = Outcome::TooManyCells;
            over_alone_ = true;
        } else if (budget_.cells
            && budget_.cells->load(std::memory_order_relaxed) + unshared_cells_ + long_fields_ > budget_.max_cells) {
            outcome_ = Outcome::TooManyCells;
        }
    }

    // The chunks of a long record joined, once it is known to be within the limit.
    void join_long_record()
    {
        TableRow whole;
        whole.reserve(record_fields());
        for (TableRow& chunk : long_chunks_) {
            std::move(chunk.begin(), chunk.end(), std::back_inserter(whole));
            TableRow().swap(chunk);
        }
        std::move(record_.begin(), record_.end(), std::back_inserter(whole));
        long_chunks_.clear();
        long_fields_ = 0;
        record_ = std::move(whole);
    }

    void end_record()
    {
        if (outcome_ == Outcome::TooManyCells) return; // the record in hand is not kept
        if (!long_chunks_.empty()) join_long_record();
        const size_t width = std::min(record_.size(), CHUNK_FIELDS);
        unshared_cells_ += std::max<size_t>(record_.size(), 1); // a record without fields takes a cell
        own_cells_ += std::max<size_t>(record_.size(), 1);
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
    bool over_alone_ = false;
    std::uint64_t end_ = 0;
    size_t own_cells_ = 0;
    TableRow record_;
    std::vector<TableRow> long_chunks_;
    size_t long_fields_ = 0; // the fields in long_chunks_
    Table rows_;
};

// The cut of a file into pieces of about equal size: piece i holds the records that start in
// [begin(i), begin(i + 1)); the record that crosses the end belongs to the piece it started in.
struct Layout {
    CsvEncoding encoding;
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
    bool over_alone = false; // the piece's own cells passed the limit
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
        if (check_end > check_begin && !is_csv_text(layout_.encoding, window_.get() + check_begin, check_end - check_begin))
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
        if (layout_.encoding != CsvEncoding::Utf8) return std::min(at, window_size_);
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
        out.over_alone = parser.over_alone();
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
                threads_.emplace_back([this, i, workers] {
                    // A table takes about three times its file: cells, texts and rows.
                    const std::uint64_t share = layout_.size * 3 / workers;
                    if (share >= (std::uint64_t(1) << 20)) ready_thread_heap(size_t(share));
                    work(*readers_[i]);
                });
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
                if (!covered && !(piece.parsed && piece.start == at && (usable(piece.outcome) || piece.over_alone))) {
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
        // A parse stops at the limit only on counts that include every row kept before it.
        if (piece.outcome == Outcome::TooManyCells) over_limit_ = true;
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
std::optional<Table> read_in(ByteFile& file, ByteSource& source, CsvEncoding encoding, long max_rows, size_t max_cells,
    const CsvPieces& pieces)
{
    // The dialect is guessed from the start of the text, which must itself be text in the encoding.
    std::vector<unsigned char> head(SNIFF_BYTES + 8);
    const size_t got = source.read_at(&file, 0, head.data(), head.size());
    const size_t head_end = got < head.size() ? got : whole_characters_end(encoding, head.data(), got);
    if (!is_csv_text(encoding, head.data(), head_end)) return std::nullopt;
    size_t body_start = 0;
    if (encoding == CsvEncoding::Utf8 && head_end >= 3 && std::memcmp(head.data(), "\xEF\xBB\xBF", 3) == 0)
        body_start = 3; // the byte-order mark is no part of the text
    const CsvDialect dialect
        = csv_dialect_of(decode_csv_start(encoding, head.data() + body_start, head_end - body_start, SNIFF_BYTES));

    Layout layout { encoding, dialect, body_start, source.size(), std::max<size_t>(pieces.piece_bytes, 1), 1 };
    if (layout.size > body_start)
        layout.count = size_t((layout.size - body_start + layout.piece_bytes - 1) / layout.piece_bytes);
    const int threads = pieces.threads > 0 ? pieces.threads : usable_cpu_count();
    return PieceJoiner(source, layout, max_rows, max_cells, threads).run();
}

} // namespace

std::optional<Table> read_csv_in_pieces(const QString& path, long max_rows, size_t max_cells, const CsvPieces& pieces)
{
    ByteFile file(path);
    ByteSource source(path);
    source.measure(file);
    for (const CsvEncoding encoding : { CsvEncoding::Utf8, CsvEncoding::Windows1255, CsvEncoding::Iso8859_8 })
        if (std::optional<Table> table = read_in(file, source, encoding, max_rows, max_cells, pieces)) return table;
    return std::nullopt;
}

Table parse_csv_utf8(const unsigned char* bytes, size_t size, const CsvDialect& dialect, long max_rows, size_t max_cells)
{
    FieldTexts texts(CsvEncoding::Utf8);
    std::string field;
    std::atomic<size_t> cells { 0 };
    Budget budget;
    budget.max_rows = max_rows > 0 ? size_t(max_rows) : 0;
    budget.max_cells = max_cells;
    budget.cells = &cells;
    RecordParser parser(dialect, texts, field, 0, NO_END, budget);
    if (parser.feed(bytes, size)) parser.finish();
    if (parser.outcome() == Outcome::TooManyCells) check_table_cells(max_cells + 1, "file", max_cells);
    // Well-formed UTF-8 always decodes; anything else is a fault of the caller's bytes.
    if (parser.outcome() == Outcome::NotText) throw ReaderError("the text is not UTF-8", ReaderFault::not_text);
    return parser.take_rows();
}

} // namespace orvanta
