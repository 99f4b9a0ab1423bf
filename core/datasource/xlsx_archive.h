#pragma once
// Read-only access to the parts of an .xlsx package. Parts are inflated in chunks and handed to a
// consumer, so no part is ever held whole unless the caller collects it.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct zip;

namespace orvanta {

class XlsxArchive {
public:
    // Throws FileAccessDenied when the system refuses the file, ReaderError for anything else.
    explicit XlsxArchive(const QString& path);
    ~XlsxArchive();
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    // Whether the package holds a part of that name (letter case ignored, as some writers differ).
    bool has_part(const std::string& name) const;

    // Feeds the inflated part to `consume` chunk by chunk until it ends or `consume` returns false.
    // A part that inflates past `max_bytes` fails: a small damaged or hostile file must not make
    // the reader run for minutes.
    using Consumer = std::function<bool(const char* data, std::size_t size)>;
    void stream_part(const std::string& name, std::uint64_t max_bytes, const Consumer& consume) const;

    // The same, with the inflating done on a second thread ahead of `consume`, so that inflating
    // and parsing overlap. At most a few chunks wait in between, so memory stays small. The
    // archive must not be used otherwise until this returns.
    void stream_part_ahead(const std::string& name, std::uint64_t max_bytes, const Consumer& consume) const;

private:
    std::int64_t locate(const std::string& name) const;
    zip* archive_ = nullptr;
};

} // namespace orvanta
