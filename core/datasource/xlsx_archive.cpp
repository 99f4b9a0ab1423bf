/*
 * Opens a zip package through libzip and feeds single parts of it, inflated chunk by chunk, to a
 * callback. The callback can run on the reading thread, or on the caller's thread while a second
 * thread inflates. In the second case a bounded queue under one mutex carries chunks forward, and
 * carries the end of data, a failure or a cancellation between the two sides.
 */
#include "core/datasource/xlsx_archive.h"

#include "core/datasource/data_error.h"
#include "core/datasource/workbook_cells.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <zip.h>

namespace orvanta {

namespace {

constexpr std::size_t CHUNK_BYTES = 256 * 1024;
// With 256 KiB chunks, at most 4 * 256 KiB = 1 MiB waits in the queue before the inflating side
// blocks.
constexpr std::size_t CHUNKS_AHEAD = 4;

// Chunks handed from the inflating thread to the parsing one.
struct ChunkPipe {
    std::mutex mutex;
    // Serves both directions, room in the queue and data in it, so every state change notifies all
    // waiters.
    std::condition_variable changed;
    std::deque<std::vector<char>> chunks;
    // Buffers of chunks already taken, filled again: fresh memory costs a page fault a page.
    std::vector<std::vector<char>> spare;
    bool finished = false;
    bool cancelled = false;
    std::exception_ptr error;

    bool push(const char* data, std::size_t size)
    {
        std::unique_lock lock(mutex);
        // Cancellation must end this wait too: once the consumer has left, a full queue never
        // drains and the join would hang.
        changed.wait(lock, [&] { return chunks.size() < CHUNKS_AHEAD || cancelled; });
        if (cancelled) return false;
        if (spare.empty()) {
            chunks.emplace_back(data, data + size);
        } else {
            chunks.push_back(std::move(spare.back()));
            spare.pop_back();
            chunks.back().assign(data, data + size);
        }
        changed.notify_all();
        return true;
    }

    void finish(std::exception_ptr failure)
    {
        std::lock_guard lock(mutex);
        error = failure;
        finished = true;
        changed.notify_all();
    }

    // The next chunk; false once the inflater has finished (rethrowing its error).
    bool pop(std::vector<char>& chunk)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !chunks.empty() || finished; });
        // Waiting chunks go out before the end or the error is reported, so data inflated ahead of
        // a failure still reaches the consumer.
        if (chunks.empty()) {
            if (error) std::rethrow_exception(error);
            return false;
        }
        // The caller's previous buffer is recycled here, so its contents are gone after this call.
        // On the first call it has no capacity and is skipped.
        if (chunk.capacity() > 0) spare.push_back(std::move(chunk));
        chunk = std::move(chunks.front());
        chunks.pop_front();
        changed.notify_all();
        return true;
    }

    void cancel()
    {
        std::lock_guard lock(mutex);
        cancelled = true;
        changed.notify_all();
    }
};

std::string zip_error_text(zip_error_t* error)
{
    return zip_error_strerror(error);
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

XlsxArchive::XlsxArchive(const QString& path)
{
    FILE* file = open_workbook_file(path);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
    // A throwing constructor runs no destructor, so each failure path releases what it holds.
    // Until a source exists the file is closed here; afterwards the source owns it.
    if (!source) {
        std::fclose(file);
        // The text is copied before zip_error_fini, which may free the string it came from.
        const std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        throw ReaderError(text);
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        zip_source_free(source);
        const std::string text = zip_error_text(&error);
        zip_error_fini(&error);
        throw ReaderError(text);
    }
    zip_error_fini(&error);
}

XlsxArchive::~XlsxArchive()
{
    if (archive_) zip_discard(archive_);
}

std::int64_t XlsxArchive::locate(const std::string& name) const
{
    // An exact match wins over one differing only in case; a negative result means neither exists.
    const std::int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index >= 0) return index;
    return zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
}

bool XlsxArchive::has_part(const std::string& name) const
{
    return locate(name) >= 0;
}

void XlsxArchive::stream_part(const std::string& name, std::uint64_t max_bytes, const Consumer& consume) const
{
    const std::int64_t index = locate(name);
    if (index < 0) throw ReaderError("missing part " + name);
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_, std::uint64_t(index), 0));
    if (!file) throw ReaderError(name + ": " + zip_strerror(archive_));
    std::vector<char> buffer(CHUNK_BYTES);
    std::uint64_t total_bytes = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) throw ReaderError(name + ": " + zip_file_strerror(file.get()));
        if (got == 0) return;
        total_bytes += std::uint64_t(got);
        // Checked before the chunk is handed on, so the consumer never gets bytes past the limit.
        // With a limit of 1 MiB, exactly 1,048,576 bytes pass and one more throws.
        if (total_bytes > max_bytes)
            throw ReaderError(
                name + " expands past " + std::to_string(max_bytes >> 20) + " MiB", ReaderFault::too_large);
        if (!consume(buffer.data(), std::size_t(got))) return;
    }
}

void XlsxArchive::stream_part_ahead(
    const std::string& name, std::uint64_t max_bytes, const Consumer& consume) const
{
    ChunkPipe pipe;
    std::thread inflater([&] {
        try {
            // After a cancel, push returns false, which ends stream_part as a normal early stop.
            stream_part(
                name, max_bytes, [&](const char* data, std::size_t size) { return pipe.push(data, size); });
            pipe.finish(nullptr);
        } catch (...) {
            // An exception leaving a thread's function would terminate the process, so it is
            // stored and rethrown by pop on the caller's thread.
            pipe.finish(std::current_exception());
        }
    });
    // The inflater must be stopped and joined on every way out, an exception included.
    struct Join {
        ChunkPipe& pipe;
        std::thread& thread;
        ~Join()
        {
            pipe.cancel();
            thread.join();
        }
    } join { pipe, inflater };
    std::vector<char> chunk;
    while (pipe.pop(chunk))
        if (!consume(chunk.data(), chunk.size())) return;
}

} // namespace orvanta
