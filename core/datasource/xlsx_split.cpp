#include "core/datasource/xlsx_split.h"

#include "core/datasource/data_error.h"
#include "core/datasource/xml_stream.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace orvanta {

namespace {
constexpr std::size_t PIECE_BYTES = 1 << 20;
constexpr std::size_t MAX_PENDING_BYTES = 32 << 20;
constexpr std::size_t PARSE_SLICE_BYTES = 64 << 10;
} // namespace

std::string PieceBuffers::take()
{
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return {};
    std::string buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
}

void PieceBuffers::give(std::string&& buffer)
{
    buffer.clear();
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(buffer));
}

PieceSplitter::PieceSplitter(std::string list, std::string item, PieceBuffers& buffers)
    : list_(std::move(list))
    , buffers_(buffers)
    , item_open_("<" + std::move(item))
    , close_("</" + list_)
{
}

bool PieceSplitter::feed(const char* data, std::size_t size, const HandOn& hand_on)
{
    if (done_) return false;
    std::size_t searched = pending_.size();
    pending_.append(data, size);
    if (!in_list_) {
        if (!find_list()) return true;
        searched = 0;
    }
    if (done_) return false;
    const std::size_t from = searched > close_.size() ? searched - close_.size() : 0;
    // The closing tag is looked for with skips: a plain search stops at every '<' of every cell.
    const auto close_at = std::search(pending_.begin() + std::ptrdiff_t(from), pending_.end(),
        std::boyer_moore_horspool_searcher(close_.begin(), close_.end()));
    const std::size_t end
        = close_at == pending_.end() ? std::string::npos : std::size_t(close_at - pending_.begin());
    if (end != std::string::npos) {
        pending_.resize(end);
        done_ = true;
        if (!pending_.empty()) hand_on(std::move(pending_));
        return false;
    }
    note_item_starts(from);
    if (pending_.size() < PIECE_BYTES) return true;
    if (last_item_ == 0) {
        if (pending_.size() > MAX_PENDING_BYTES) throw ReadInOrder();
        return true;
    }
    // The piece leaves with the buffer; only the start of the next item is copied, into a buffer
    // a parsed piece left.
    std::string next = buffers_.take();
    next.reserve(PIECE_BYTES + 2 * size);
    next.assign(pending_, last_item_);
    pending_.resize(last_item_);
    last_item_ = 0;
    const bool going_on = hand_on(std::move(pending_));
    pending_ = std::move(next);
    return going_on;
}

void PieceSplitter::finish()
{
    if (!done_) throw ReadInOrder();
}

// Skips everything up to the list's opening tag and learns its namespace prefix.
bool PieceSplitter::find_list()
{
    const std::size_t name = pending_.find(list_);
    if (name == std::string::npos || name == 0) {
        if (pending_.size() > MAX_PENDING_BYTES) throw ReadInOrder();
        return false;
    }
    const std::size_t open = pending_.rfind('<', name);
    const std::size_t end = pending_.find('>', name);
    if (end == std::string::npos) return false;
    const bool plain = pending_[name - 1] == '<';
    const bool prefixed = pending_[name - 1] == ':' && open != std::string::npos;
    const char after = name + list_.size() < pending_.size() ? pending_[name + list_.size()] : '\0';
    const bool whole_name
        = after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r';
    // Past the XML declaration, a comment, document type or instruction sends the file to the
    // reading in one piece.
    if ((!plain && !prefixed) || !whole_name || pending_.find("<!") < name || pending_.find("<?", 6) < name)
        throw ReadInOrder();
    const std::string prefix = pending_.substr(open + 1, name - open - 1);
    const auto declarations = namespaces_in_scope(std::string_view(pending_).substr(0, end + 1), list_);
    if (!declarations) throw ReadInOrder();
    frame_.open = "<" + prefix + list_ + *declarations + ">";
    frame_.close = "</" + prefix + list_ + ">";
    item_open_ = "<" + prefix + item_open_.substr(1);
    close_ = "</" + prefix + list_;
    in_list_ = true;
    done_ = pending_[end - 1] == '/'; // an empty list: no items
    pending_.erase(0, end + 1);
    return true;
}

// Remembers the last item start in the bytes from `from` on (earlier bytes were searched before),
// searching from the end: only the last one counts.
void PieceSplitter::note_item_starts(std::size_t from)
{
    // The search never goes back past `from`: searching a long item (a huge cell) back to its
    // start at every chunk would cost the square of its length.
    const std::string_view fresh = std::string_view(pending_).substr(from);
    for (std::size_t at = fresh.rfind(item_open_); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : fresh.rfind(item_open_, at - 1)) {
        const std::size_t start = from + at;
        if (start == 0) return;
        const std::size_t after = start + item_open_.size();
        if (after >= pending_.size()) continue; // decided with the next bytes
        const char next = pending_[after];
        if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n' || next == '\r') {
            last_item_ = start;
            return;
        }
    }
}

void parse_piece(
    const std::string& bytes, const PieceFrame& frame, SaxHandler& handler, const std::string& part)
{
    // Comments, sections and instructions could hide a cut; such rare files are read in one piece.
    if (bytes.find("<!") != std::string::npos || bytes.find("<?") != std::string::npos) throw ReadInOrder();
    SaxParser parser(handler);
    try {
        parser.feed(frame.open.data(), frame.open.size(), false, part);
        // In slices: the parser copies what it is given into a buffer of its own, and a small one
        // is taken again from the memory pieces before it freed.
        for (std::size_t at = 0; at < bytes.size(); at += PARSE_SLICE_BYTES)
            parser.feed(bytes.data() + at, std::min(PARSE_SLICE_BYTES, bytes.size() - at), false, part);
        parser.feed(frame.close.data(), frame.close.size(), true, part);
    } catch (const ReaderError&) {
        // A fault inside a piece may come from the cut; the reading in one piece tells it exactly.
        throw ReadInOrder();
    }
}

} // namespace orvanta
