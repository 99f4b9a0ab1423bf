#pragma once
// The CSV reader's record splitter: walks consecutive windows of a file's bytes from a record
// start, cuts them into fields on the dialect's ASCII delimiter, quote and line ends, and hands
// each field to the column's text lookup. The cell and row budgets are judged as records end.
#include "core/datasource/csv_field_texts.h"
#include "core/datasource/reader_csv.h"
#include "core/datasource/value.h"
#include "core/datasource/workbook_cells.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// A stop offset no record reaches: the parse runs to the end of the bytes.
constexpr std::uint64_t NO_END = std::numeric_limits<std::uint64_t>::max();

// Each byte of a word that equals `byte` gets its high bit set; the lowest one set is exact.
inline std::uint64_t bytes_equal_to(std::uint64_t word, unsigned char byte)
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
            && budget_.cells->load(std::memory_order_relaxed) + unshared_cells_ + long_fields_
                > budget_.max_cells) {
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
        // One more for the row number that a data row made from the record adds.
        record_.reserve(width + 1);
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
        if (budget_.cells && unshared_cells_ > 0)
            budget_.cells->fetch_add(unshared_cells_, std::memory_order_relaxed);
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

} // namespace orvanta
