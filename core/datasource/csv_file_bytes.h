#pragma once
// A CSV file's bytes by offset, for readers that each take their own pieces of it.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace orvanta {

// One open handle on the file. Throws FileAccessDenied or ReaderError with the system's reason.
class ByteFile {
public:
    explicit ByteFile(const QString& path);

    // Up to `size` bytes from `offset`; fewer only at the end of the file.
    std::size_t read_at(std::uint64_t offset, unsigned char* into, std::size_t size);

    // The size of a file that can seek; none for a pipe or a file that tells no size.
    std::optional<std::uint64_t> size();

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
    void measure(ByteFile& file);

    std::uint64_t size() const { return size_; }
    bool is_whole() const { return bool(whole_); }

    // Up to `size` bytes from `offset`, through `file` unless the file was read whole.
    std::size_t read_at(ByteFile* file, std::uint64_t offset, unsigned char* into, std::size_t size) const;

private:
    QString path_;
    std::uint64_t size_ = 0;
    std::shared_ptr<const std::vector<unsigned char>> whole_;
};

} // namespace orvanta
