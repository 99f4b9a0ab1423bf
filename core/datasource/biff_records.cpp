#include "core/datasource/biff_records.h"

#include "core/datasource/data_error.h"

#include <bit>
#include <cstring>
#include <gsf/gsf-input.h>

namespace orvanta {

namespace {
constexpr std::int64_t BLOCK_BYTES = 256 * 1024;
}

BiffStream::BiffStream(GsfInput* stream)
    : stream_(stream)
    , size_(gsf_input_size(stream))
{
}

bool BiffStream::fill(std::size_t count)
{
    if (position_ + std::int64_t(count) > size_) return false;
    const auto offset_in_buffer = std::size_t(position_ - buffer_start_);
    if (position_ >= buffer_start_ && offset_in_buffer + count <= buffer_.size()) return true;
    // Refill from the record's start: one block holds many records, a record at most 64 KiB.
    const std::size_t wanted = std::size_t(std::min<std::int64_t>(size_ - position_, std::max<std::int64_t>(BLOCK_BYTES, count)));
    buffer_.resize(wanted);
    if (gsf_input_seek(stream_, position_, G_SEEK_SET) || !gsf_input_read(stream_, wanted, buffer_.data()))
        throw ReaderError("the workbook stream cannot be read at offset " + std::to_string(position_));
    buffer_start_ = position_;
    return true;
}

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
    const std::uint8_t* body = buffer_.data() + (position_ - buffer_start_) + 4;
    record.body.assign(body, body + length);
    position_ += std::int64_t(4 + length);
    return true;
}

std::uint16_t BiffStream::peek_id()
{
    if (!fill(2)) return 0;
    const std::uint8_t* header = buffer_.data() + (position_ - buffer_start_);
    return std::uint16_t(header[0] | header[1] << 8);
}

void BiffStream::seek(std::int64_t offset)
{
    if (offset < 0 || offset >= size_)
        throw ReaderError("a sheet starts outside the workbook stream (offset " + std::to_string(offset) + ")");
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

std::uint8_t BiffReader::u8()
{
    need(1);
    while (position_ == segments_[segment_].size()) {
        ++segment_;
        position_ = 0;
    }
    return segments_[segment_][position_++];
}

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

QString BiffReader::unicode_string(int length_bytes)
{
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
            if (segment_ + 1 >= segments_.size()) throw ReaderError("a string runs past the end of its record");
            ++segment_;
            position_ = 0;
            wide = u8() & 0x01;
            continue;
        }
        const auto& segment = segments_[segment_];
        const std::size_t unit = wide ? 2 : 1;
        const std::size_t here = std::min(count, (segment.size() - position_) / unit);
        if (here == 0) throw ReaderError("a string character is split across records");
        for (std::size_t i = 0; i < here; ++i, position_ += unit)
            text.append(QChar(char16_t(wide ? segment[position_] | segment[position_ + 1] << 8 : segment[position_])));
        count -= here;
    }
    skip(runs * 4 + phonetic_bytes);
    return text;
}

QString BiffReader::byte_string(int length_bytes, QStringDecoder& decoder)
{
    const std::size_t count = length_bytes == 1 ? u8() : u16();
    QByteArray bytes;
    bytes.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) bytes.append(char(u8()));
    return decoder.decode(bytes);
}

QStringDecoder code_page_decoder(int code_page)
{
    if (code_page == 1200) return QStringDecoder(QStringDecoder::Utf16LE);
    if (code_page == 65001) return QStringDecoder(QStringDecoder::Utf8);
    if (code_page >= 1250 && code_page <= 1258) {
        QStringDecoder decoder(("windows-" + std::to_string(code_page)).c_str());
        if (decoder.isValid()) return decoder;
    }
    QStringDecoder fallback("windows-1252");
    return fallback.isValid() ? std::move(fallback) : QStringDecoder(QStringDecoder::Latin1);
}

} // namespace orvanta
