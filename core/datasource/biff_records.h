#pragma once
// The record layer of the Excel 5-2003 (BIFF5 and BIFF8) workbook stream: records in stream
// order, the CONTINUE records that carry long strings across record boundaries, and strings.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

typedef struct _GsfInput GsfInput;

namespace orvanta {

namespace biff {
constexpr std::uint16_t BOF = 0x0809;
constexpr std::uint16_t END_OF_FILE = 0x000A;
constexpr std::uint16_t CONTINUE = 0x003C;
constexpr std::uint16_t FILEPASS = 0x002F;
constexpr std::uint16_t CODEPAGE = 0x0042;
constexpr std::uint16_t DATEMODE = 0x0022;
constexpr std::uint16_t FORMAT = 0x041E;
constexpr std::uint16_t XF = 0x00E0;
constexpr std::uint16_t BOUNDSHEET = 0x0085;
constexpr std::uint16_t SST = 0x00FC;
constexpr std::uint16_t LABELSST = 0x00FD;
constexpr std::uint16_t LABEL = 0x0204;
constexpr std::uint16_t RSTRING = 0x00D6;
constexpr std::uint16_t NUMBER = 0x0203;
constexpr std::uint16_t RK = 0x027E;
constexpr std::uint16_t MULRK = 0x00BD;
constexpr std::uint16_t FORMULA = 0x0006;
constexpr std::uint16_t FORMULA_BIFF3 = 0x0206;
constexpr std::uint16_t FORMULA_BIFF4 = 0x0406;
constexpr std::uint16_t STRING = 0x0207;
constexpr std::uint16_t BOOLERR = 0x0205;
constexpr std::uint16_t BLANK = 0x0201;
constexpr std::uint16_t MULBLANK = 0x00BE;
constexpr std::uint16_t DIMENSIONS = 0x0200;
} // namespace biff

// Decodes the byte strings of a BIFF5 workbook in the code page its CODEPAGE record names.
class CodePageDecoder {
public:
    // Throws ReaderError (ReaderFault::code_page) for a code page no codec of ours knows: a guessed
    // one would turn every letter into another.
    explicit CodePageDecoder(int code_page);
    // Each string starts afresh; bytes the code page leaves undefined become U+FFFD.
    QString decode(QByteArrayView bytes);

private:
    const std::array<char16_t, 128>* high_bytes_ = nullptr; // our own table, for the Hebrew ones
    std::shared_ptr<void> iconv_; // for the few that Qt's codecs lack
    std::optional<QStringDecoder> qt_; // otherwise one of Qt's
    bool icelandic_ = false;
};

struct BiffRecord {
    std::uint16_t id = 0;
    std::int64_t offset = 0; // of its header in the stream
    std::vector<std::uint8_t> body;
};

// Reads records one after another from the workbook stream. The stream is read in blocks, so the
// globals can be read without the sheets.
class BiffStream {
public:
    explicit BiffStream(GsfInput* stream);

    // The next record, or false at the end of the stream. A record whose length runs past the
    // end of the stream throws ReaderError.
    bool next(BiffRecord& record);
    // The id of the record next() would return, 0 at the end of the stream.
    std::uint16_t peek_id();
    void seek(std::int64_t offset);
    std::int64_t size() const { return size_; }

private:
    // Makes `count` bytes from `position_` on available in the buffer; false past the stream end.
    bool fill(std::size_t count);
    GsfInput* stream_;
    std::int64_t size_;
    std::int64_t position_ = 0; // stream offset of the next record
    std::int64_t buffer_start_ = 0; // stream offset of buffer_[0]
    std::vector<std::uint8_t> buffer_;
};

// Reads values from a record and the CONTINUE records after it as one run of bytes, except that a
// string's characters restart after each record boundary with a fresh option byte.
class BiffReader {
public:
    // The segments (a record body and its continuations) must outlive the reader.
    explicit BiffReader(std::vector<std::span<const std::uint8_t>> segments);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    double f64();
    void skip(std::size_t count);
    bool at_end() const;

    // A BIFF8 string: `length_bytes` (1 or 2) of character count, an option byte, then the
    // characters, followed by formatting runs and phonetic data, which are skipped.
    QString unicode_string(int length_bytes);
    // A BIFF5 string: `length_bytes` of byte count, then bytes in the workbook's code page.
    QString byte_string(int length_bytes, CodePageDecoder& decoder);

private:
    void need(std::size_t count);
    std::vector<std::span<const std::uint8_t>> segments_;
    std::size_t segment_ = 0;
    std::size_t position_ = 0;
};

} // namespace orvanta
