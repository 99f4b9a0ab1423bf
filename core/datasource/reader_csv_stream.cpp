#include "core/datasource/reader_csv_stream.h"

#include "core/datasource/csv_encodings.h"
#include "core/datasource/csv_file_bytes.h"
#include "core/datasource/csv_record_parser.h"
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
// A file from this size on leaves enough freed scratch to be worth giving back.
constexpr std::uint64_t RELEASE_BYTES = std::uint64_t(4) << 20;
// Enough bytes for CSV_SNIFF_CHARS code points of any encoding (four UTF-8 bytes at most each).
constexpr size_t SNIFF_BYTES = size_t(CSV_SNIFF_CHARS) * 4;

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
        Table table = joined();
        // The pieces' row lists and the readers' text lookups were freed among the table's cells:
        // some megabytes that would stay resident while the table is open.
        if (layout_.size >= RELEASE_BYTES) release_free_heap();
        return table;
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
