/*
 * Serves a file's bytes by offset, from a C stream or from a copy in memory. ByteSource::measure
 * asks ByteFile for a size and, if there is none, drains the stream into whole_, which then
 * answers the reads. Refused access and other system errors raise different exceptions.
 */
#include "core/datasource/csv_file_bytes.h"

#include "core/datasource/data_error.h"
#include "platform/system_error_text.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace orvanta {

namespace {

// The position of a handle that was last moved to the end to learn the size.
constexpr std::uint64_t UNKNOWN_POSITION = std::numeric_limits<std::uint64_t>::max();

[[noreturn]] void throw_for_errno(int error)
{
    if (error == EACCES || error == EPERM) throw FileAccessDenied(system_error_text(error).toStdString());
    // An errno still at zero gives no reason, so EIO stands in.
    throw ReaderError(system_error_text(error ? error : EIO).toStdString(), ReaderFault::system);
}

} // namespace

ByteFile::ByteFile(const QString& path)
    : file_(nullptr, &std::fclose)
{
    const QByteArray native = QFile::encodeName(path);
    errno = 0;
    file_.reset(std::fopen(native.constData(), "rb"));
    if (!file_) throw_for_errno(errno);
}

std::size_t ByteFile::read_at(std::uint64_t offset, unsigned char* into, std::size_t size)
{
    // Reads that follow on from each other skip the seek, so a pipe can be read from offset 0
    // onwards.
    if (offset != position_) {
        std::clearerr(file_.get());
        if (std::fseek(file_.get(), long(offset), SEEK_SET) != 0) throw_for_errno(errno);
    }
    errno = 0;
    const std::size_t got = std::fread(into, 1, size, file_.get());
    if (got < size && std::ferror(file_.get())) throw_for_errno(errno);
    position_ = offset + got;
    return got;
}

std::optional<std::uint64_t> ByteFile::size()
{
    if (std::fseek(file_.get(), 0, SEEK_END) != 0) return std::nullopt;
    // The handle now stands at the end, so the next read must seek, even at offset 0.
    position_ = UNKNOWN_POSITION;
    const long end = std::ftell(file_.get());
    // Zero counts as unknown too: an empty file is read whole and ends with size 0.
    if (end <= 0) return std::nullopt;
    return std::uint64_t(end);
}

void ByteSource::measure(ByteFile& file)
{
    if (const std::optional<std::uint64_t> size = file.size()) {
        size_ = *size;
        return;
    }
    std::vector<unsigned char> bytes;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + (std::size_t(1) << 20));
        const std::size_t got = file.read_at(used, bytes.data() + used, bytes.size() - used);
        bytes.resize(used + got);
        if (got == 0) break;
    }
    whole_ = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    size_ = whole_->size();
}

std::size_t ByteSource::read_at(ByteFile* file, std::uint64_t offset, unsigned char* into, std::size_t size) const
{
    if (!whole_) return file->read_at(offset, into, size);
    if (offset >= whole_->size()) return 0;
    // The check above keeps the subtraction from wrapping; with 10 bytes held, offset 8 and size 4
    // give 2.
    const std::size_t got = std::min(size, std::size_t(whole_->size() - offset));
    std::memcpy(into, whole_->data() + offset, got);
    return got;
}

} // namespace orvanta
