#pragma once
// Reading a long list element of a package part (the rows of a sheet, the shared strings) in
// pieces cut between its items and parsed on several threads, then taken in file order.
#include "core/datasource/xlsx_archive.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta {

class SaxHandler;

// The pieces cannot be parsed apart; the part is read again in one piece, which also gives the
// exact description of a fault.
struct ReadInOrder { };

// Buffers of pieces already parsed, filled again: fresh memory costs a page fault a page, and the
// pieces of a large part add up to hundreds of megabytes.
class PieceBuffers {
public:
    std::string take();
    void give(std::string&& buffer);

private:
    std::mutex mutex_;
    std::vector<std::string> spare_;
};

// What a piece is wrapped in to be parsed on its own: the list's start tag, with the namespaces
// declared where the list starts, and its end tag.
struct PieceFrame {
    std::string open;
    std::string close;
};

// Cuts the inflated part, between the items of its list element, into pieces of about 1 MiB.
class PieceSplitter {
public:
    using HandOn = std::function<bool(std::string)>;

    // `list` and `item` are local names, such as "sheetData" and "row". Buffers come from `buffers`.
    PieceSplitter(std::string list, std::string item, PieceBuffers& buffers);

    // Takes the next bytes of the part and hands complete pieces on; returns false once the list
    // has ended or `hand_on` stops the reading.
    bool feed(const char* data, std::size_t size, const HandOn& hand_on);

    // The part ended; a list that never closed is left to the reading in one piece.
    void finish();

    // Known once the list has started, which is before the first piece is handed on.
    const PieceFrame& frame() const { return frame_; }

private:
    bool find_list();
    void note_item_starts(std::size_t from);

    std::string list_;
    PieceBuffers& buffers_;
    std::string pending_;
    std::size_t last_item_ = 0; // where the last complete item starts, 0 when none is known
    std::string item_open_;
    std::string close_;
    PieceFrame frame_;
    bool in_list_ = false;
    bool done_ = false;
};

// Feeds one piece, wrapped in its list element, to `handler`. Throws ReadInOrder when the piece
// holds what could hide a cut (comments, sections, instructions) or fails to parse.
void parse_piece(
    const std::string& bytes, const PieceFrame& frame, SaxHandler& handler, const std::string& part);

// Parses the pieces of the part's list on up to `workers` threads with `parse`, at most that many
// ahead of the pieces already taken, and hands them to `take` in file order until it returns
// false. Throws ReadInOrder when the part must be read in one piece. Returns early, without an
// error, once `abandon` is set.
template <typename Piece>
void read_in_pieces(const XlsxArchive& archive, const std::string& part, std::uint64_t max_bytes,
    const std::string& list, const std::string& item, std::size_t workers, const std::atomic<bool>* abandon,
    const std::function<Piece(const std::string&, const PieceFrame&)>& parse,
    const std::function<bool(Piece&&)>& take)
{
    // Pieces still parsing when the reading stops (taken early, or a piece that failed) give their
    // buffers back and read the splitter's frame before the futures' destructors return, so both
    // must outlive the futures.
    PieceBuffers buffers;
    PieceSplitter splitter(list, item, buffers);
    std::deque<std::future<Piece>> parsing;
    bool stopped = false;
    auto take_oldest = [&] {
        Piece piece = parsing.front().get();
        parsing.pop_front();
        if (!take(std::move(piece))) stopped = true;
    };
    auto hand_on = [&](std::string bytes) {
        parsing.push_back(
            std::async(std::launch::async, [&parse, &buffers, &splitter, bytes = std::move(bytes)]() mutable {
                Piece piece = parse(bytes, splitter.frame());
                buffers.give(std::move(bytes));
                return piece;
            }));
        while (!stopped && parsing.size() >= workers)
            take_oldest();
        return !stopped;
    };
    auto abandoned = [abandon] { return abandon && *abandon; };
    archive.stream_part_ahead(part, max_bytes, [&](const char* data, std::size_t size) {
        return !abandoned() && splitter.feed(data, size, hand_on) && !stopped;
    });
    if (abandoned()) return;
    if (!stopped) splitter.finish();
    while (!stopped && !parsing.empty())
        take_oldest();
}

} // namespace orvanta
