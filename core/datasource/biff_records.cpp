/*
 * Splits a workbook stream into records, reads numbers and strings out of their bodies, and turns
 * code-page bytes into UTF-16. BiffStream copies each body out of its block buffer, so a record
 * stays valid after the next read. BiffReader then walks a list of such bodies with one cursor, a
 * segment index and a position in that segment, which every read moves forward. Its byte_string
 * collects raw bytes and hands them to a CodePageDecoder, while unicode_string builds the
 * characters itself. Malformed input ends in a ReaderError, not a partial value.
 */
#include "core/datasource/biff_records.h"

#include "core/datasource/data_error.h"
#include "core/datasource/hebrew_code_pages.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <gsf/gsf-input.h>
#include <iconv.h>
#include <utility>
#include <vector>

namespace orvanta {

namespace {
// Larger than the longest record, a 4-byte header and 65535 bytes of body, so a refill that starts
// at a header holds the whole record unless the stream ends first.
constexpr std::int64_t BLOCK_BYTES = 256 * 1024;
}

// The stream is borrowed and must outlive this object. Its size is taken once here, and all later
// bounds checks use it.
BiffStream::BiffStream(GsfInput* stream)
    : stream_(stream)
    , size_(gsf_input_size(stream))
{
}

// Leaves position_ alone, but a refill moves the buffer's contents, so pointers into buffer_ taken
// before a call are stale after it.
bool BiffStream::fill(std::size_t count)
{
    if (position_ + std::int64_t(count) > size_) return false;
    const auto offset_in_buffer = std::size_t(position_ - buffer_start_);
    // When position_ lies before the buffer, the unsigned offset has wrapped round to a huge
    // value; the first test keeps it from being used.
    if (position_ >= buffer_start_ && offset_in_buffer + count <= buffer_.size()) return true;
    // Refill from the record's start: one block holds many records, a record at most 64 KiB.
    const std::size_t wanted
        = std::size_t(std::min<std::int64_t>(size_ - position_, std::max<std::int64_t>(BLOCK_BYTES, count)));
    buffer_.resize(wanted);
    if (gsf_input_seek(stream_, position_, G_SEEK_SET) || !gsf_input_read(stream_, wanted, buffer_.data()))
        throw ReaderError("the workbook stream cannot be read at offset " + std::to_string(position_));
    buffer_start_ = position_;
    return true;
}

// Bytes 09 08 10 00 give id 0x0809 and length 16, so the body starts 4 bytes on and position_
// moves by 20. Fewer than four bytes left count as the end of the stream.
bool BiffStream::next(BiffRecord& record)
{
    if (!fill(4)) return false;
    const std::uint8_t* header = buffer_.data() + (position_ - buffer_start_);
    record.id = std::uint16_t(header[0] | header[1] << 8);
    const std::size_t length = std::size_t(header[2] | header[3] << 8);
    record.offset = position_;
    if (!fill(4 + length))
        throw ReaderError("record " + std::to_string(record.id) + " at offset " + std::to_string(position_)
            + " runs past the end of the workbook stream");
    // Worked out anew, not from header, because the second fill may have replaced the buffer.
    const std::uint8_t* body = buffer_.data() + (position_ - buffer_start_) + 4;
    record.body.assign(body, body + length);
    position_ += std::int64_t(4 + length);
    return true;
}

// Reads the id without moving position_, so the following next() starts at the same header.
std::uint16_t BiffStream::peek_id()
{
    if (!fill(2)) return 0;
    const std::uint8_t* header = buffer_.data() + (position_ - buffer_start_);
    return std::uint16_t(header[0] | header[1] << 8);
}

// The offset must be that of a record header, as the next read takes its bytes for an id and a
// length. The buffer is kept, so a jump inside it costs no read.
void BiffStream::seek(std::int64_t offset)
{
    if (offset < 0 || offset >= size_)
        throw ReaderError(
            "a sheet starts outside the workbook stream (offset " + std::to_string(offset) + ")");
    position_ = offset;
}

BiffReader::BiffReader(std::vector<std::span<const std::uint8_t>> segments)
    : segments_(std::move(segments))
{
}

void BiffReader::need(std::size_t count)
{
    // Plain values may run on into the next segment (the record boundary is not part of them).
    std::size_t available = 0;
    for (std::size_t s = segment_; s < segments_.size() && available < count; ++s)
        available += segments_[s].size() - (s == segment_ ? position_ : 0);
    if (available < count) throw ReaderError("a string or value runs past the end of its record");
}

// Steps over used-up and empty segments before reading. The need(1) call guarantees that the loop
// meets a byte before the segments run out.
std::uint8_t BiffReader::u8()
{
    need(1);
    while (position_ == segments_[segment_].size()) {
        ++segment_;
        position_ = 0;
    }
    return segments_[segment_][position_++];
}

// The low byte is read in a statement of its own, since C++ does not fix the order of two calls
// within one expression. Bytes 34 12 give 0x1234, even with a segment boundary between them.
std::uint16_t BiffReader::u16()
{
    const std::uint16_t low = u8();
    return std::uint16_t(low | u8() << 8);
}

std::uint32_t BiffReader::u32()
{
    const std::uint32_t low = u16();
    return low | std::uint32_t(u16()) << 16;
}

double BiffReader::f64()
{
    const std::uint64_t low = u32();
    const std::uint64_t bits = low | std::uint64_t(u32()) << 32;
    return std::bit_cast<double>(bits);
}

// Checks the whole distance first, so a skip that is too long throws without moving the cursor. It
// may stop at the very end of a segment; the next read steps over.
void BiffReader::skip(std::size_t count)
{
    need(count);
    while (count > 0) {
        const std::size_t left = segments_[segment_].size() - position_;
        if (left == 0) {
            ++segment_;
            position_ = 0;
            continue;
        }
        const std::size_t step = std::min(left, count);
        position_ += step;
        count -= step;
    }
}

bool BiffReader::at_end() const
{
    for (std::size_t s = segment_; s < segments_.size(); ++s)
        if (segments_[s].size() > (s == segment_ ? position_ : 0)) return false;
    return true;
}

// Characters are taken straight from the segment, because u8() would cross a boundary and take the
// option byte there for a character. With 10 narrow characters and 6 bytes left, the first pass
// takes 6; if the next segment opens with option byte 1, the other 4 are read as 8 bytes.
QString BiffReader::unicode_string(int length_bytes)
{
    // Counts characters, not bytes. The optional run count and phonetic size must be read in this
    // order, before the text, although their data follows it.
    std::size_t count = length_bytes == 1 ? u8() : u16();
    const std::uint8_t options = u8();
    bool wide = options & 0x01;
    const std::size_t runs = (options & 0x08) ? u16() : 0;
    const std::size_t phonetic_bytes = (options & 0x04) ? u32() : 0;
    QString text;
    text.reserve(qsizetype(count));
    while (count > 0) {
        if (position_ == segments_[segment_].size()) {
            // Characters go on in the next record, which starts with its own option byte.
            if (segment_ + 1 >= segments_.size())
                throw ReaderError("a string runs past the end of its record");
            ++segment_;
            position_ = 0;
            wide = u8() & 0x01;
            continue;
        }
        const auto& segment = segments_[segment_];
        const std::size_t unit = wide ? 2 : 1;
        const std::size_t here = std::min(count, (segment.size() - position_) / unit);
        // A wide character with one byte left in the segment gives 1 / 2 = 0; without this throw
        // the loop would never advance.
        if (here == 0) throw ReaderError("a string character is split across records");
        for (std::size_t i = 0; i < here; ++i, position_ += unit)
            text.append(QChar(
                char16_t(wide ? segment[position_] | segment[position_ + 1] << 8 : segment[position_])));
        count -= here;
    }
    // Each run takes 4 bytes. Passing over them leaves the cursor at whatever follows the string.
    skip(runs * 4 + phonetic_bytes);
    return text;
}

// No option byte is expected at a segment boundary here. The bytes are gathered before decoding,
// so a double-byte character split between segments is decoded whole.
QString BiffReader::byte_string(int length_bytes, CodePageDecoder& decoder)
{
    const std::size_t count = length_bytes == 1 ? u8() : u16();
    QByteArray bytes;
    bytes.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        bytes.append(char(u8()));
    return decoder.decode(bytes);
}

namespace {

// Each row sets exactly one of the two names, and the constructor relies on that to choose the
// codec.
struct CodePageCodec {
    int code_page;
    const char* qt_name; // a name Qt's codecs (ICU) know, or nullptr
    const char* iconv_name; // else a name of the C library's iconv, or nullptr
};

// The code pages a CODEPAGE record may name, as the file format lists them. The Mac code pages of
// Japanese, Chinese and Korean extend the standard double-byte sets with a few symbols and are
// read as those sets.
constexpr CodePageCodec CODE_PAGE_CODECS[] = {
    { 367, "US-ASCII", nullptr },
    { 437, "IBM437", nullptr },
    { 737, "cp737", nullptr },
    { 775, "cp775", nullptr },
    { 850, "cp850", nullptr },
    { 852, "cp852", nullptr },
    { 855, "cp855", nullptr },
    { 857, "cp857", nullptr },
    { 858, "cp858", nullptr },
    { 860, "cp860", nullptr },
    { 861, "cp861", nullptr },
    { 862, "cp862", nullptr },
    { 863, "cp863", nullptr },
    { 864, "cp864", nullptr },
    { 865, "cp865", nullptr },
    { 866, "cp866", nullptr },
    { 869, "cp869", nullptr },
    { 874, "windows-874", nullptr },
    { 932, "windows-932", nullptr },
    { 936, "windows-936", nullptr },
    { 949, "windows-949", nullptr },
    { 950, "windows-950", nullptr },
    { 1200, "UTF-16LE", nullptr },
    { 1250, "windows-1250", nullptr },
    { 1251, "windows-1251", nullptr },
    { 1252, "windows-1252", nullptr },
    { 1253, "windows-1253", nullptr },
    { 1254, "windows-1254", nullptr },
    { 1256, "windows-1256", nullptr },
    { 1257, "windows-1257", nullptr },
    { 1258, "windows-1258", nullptr },
    { 1361, nullptr, "JOHAB" },
    { 10000, "macintosh", nullptr },
    { 10001, "Shift_JIS", nullptr },
    { 10002, "Big5", nullptr },
    { 10003, "EUC-KR", nullptr },
    { 10006, "x-mac-greek", nullptr },
    { 10007, "x-mac-cyrillic", nullptr },
    { 10008, "GB2312", nullptr },
    { 10029, "x-mac-centraleurroman", nullptr },
    { 10079, "macintosh", nullptr }, // with the six letters of MAC_ICELANDIC_LETTERS
    { 10081, "x-mac-turkish", nullptr },
    { 32768, "macintosh", nullptr },
    { 32769, "windows-1252", nullptr },
    { 65001, "UTF-8", nullptr },
};

// Mac Icelandic is Mac Roman but for six bytes (Apple's ICELAND.TXT); Mac Roman gives each of
// these characters for that one byte alone, so they are replaced after decoding.
constexpr std::pair<char16_t, char16_t> MAC_ICELANDIC_LETTERS[] = {
    { 0x2020, 0x00DD }, // 0xA0
    { 0x2039, 0x00D0 }, // 0xDC
    { 0x203A, 0x00F0 }, // 0xDD
    { 0xFB01, 0x00DE }, // 0xDE
    { 0xFB02, 0x00FE }, // 0xDF
    { 0x2021, 0x00FD }, // 0xE0
};

// Null for a page not in the table. The Hebrew pages 1255 and 10005 are not listed, so they must
// be handled before this lookup.
const CodePageCodec* codec_of(int code_page)
{
    for (const auto& codec : CODE_PAGE_CODECS)
        if (codec.code_page == code_page) return &codec;
    return nullptr;
}

ReaderError unknown_code_page(int code_page)
{
    return ReaderError("code page " + std::to_string(code_page) + " is unknown", ReaderFault::code_page);
}

} // namespace

// Sets exactly one of high_bytes_, iconv_ and qt_, and decode() picks its path by which one is
// set.
CodePageDecoder::CodePageDecoder(int code_page)
{
    if (code_page == 1255) {
        high_bytes_ = &CP1255_HIGH_BYTES;
        return;
    }
    if (code_page == 10005) {
        high_bytes_ = &MAC_HEBREW_HIGH_BYTES;
        return;
    }
    const CodePageCodec* codec = codec_of(code_page);
    if (!codec) throw unknown_code_page(code_page);
    if (codec->iconv_name) {
        // The target names its byte order, so iconv writes no byte order mark into the text.
        const iconv_t handle = iconv_open("UTF-16LE", codec->iconv_name);
        if (handle == iconv_t(-1)) throw unknown_code_page(code_page);
        // Copies of the decoder share this handle and its conversion state; the last one closes
        // it.
        iconv_ = std::shared_ptr<void>(handle, [](void* open) { iconv_close(iconv_t(open)); });
        return;
    }
    qt_.emplace(codec->qt_name);
    // Whether Qt knows a name can depend on how it was built, so a listed page may still be
    // refused here.
    if (!qt_->isValid()) throw unknown_code_page(code_page);
    icelandic_ = code_page == 10079;
}

QString CodePageDecoder::decode(QByteArrayView bytes)
{
    if (high_bytes_) {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto byte = std::uint8_t(bytes[i]);
            // The table covers only the upper half: byte 0xE0 reads entry 96. An entry of 0 marks
            // an undefined byte.
            const char16_t unit = byte < 0x80 ? char16_t(byte) : (*high_bytes_)[byte - 0x80];
            text[i] = QChar(unit ? unit : char16_t(0xFFFD));
        }
        return text;
    }
    if (iconv_) {
        const auto handle = iconv_t(iconv_.get());
        // Returns the handle to its initial state, so nothing left from the previous string
        // affects this one.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        QString text;
        std::vector<char16_t> out(std::size_t(bytes.size()) * 2 + 4);
        char* in = const_cast<char*>(bytes.data());
        std::size_t in_left = std::size_t(bytes.size());
        while (in_left > 0) {
            char* at = reinterpret_cast<char*>(out.data());
            std::size_t out_left = out.size() * sizeof(char16_t);
            const std::size_t done = iconv(handle, &in, &in_left, &at, &out_left);
            // Runs before the error check, so characters converted ahead of a bad byte are kept.
            // The output buffer is reused from its start on each pass.
            text.append(reinterpret_cast<const QChar*>(out.data()),
                qsizetype((out.size() * sizeof(char16_t) - out_left) / sizeof(char16_t)));
            // E2BIG only means the buffer is full, and the loop goes on from where the input
            // stopped. On other errors, including a sequence cut off at the end, one byte becomes
            // U+FFFD and decoding resumes after it.
            if (done == std::size_t(-1) && errno != E2BIG) {
                text.append(QChar(char16_t(0xFFFD)));
                ++in;
                --in_left;
                iconv(handle, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return text;
    }
    qt_->resetState();
    QString text = qt_->decode(bytes);
    // Byte 0xDE arrives as U+FB01 and leaves as U+00DE. No replacement is itself a character
    // searched for, so none is replaced twice.
    if (icelandic_)
        for (QChar& c : text)
            for (const auto& [roman, icelandic] : MAC_ICELANDIC_LETTERS)
                if (c.unicode() == roman) c = QChar(icelandic);
    return text;
}

} // namespace orvanta
