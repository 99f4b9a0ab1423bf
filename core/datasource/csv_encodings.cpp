#include "core/datasource/csv_encodings.h"

#include "core/datasource/hebrew_code_pages.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvanta {

namespace {

// A single-byte code page over all 256 bytes: ASCII as itself, 0 for a byte it leaves undefined
// (the NUL byte, the one ASCII 0, is told apart by its value).
using ByteTable = std::array<char16_t, 256>;

constexpr ByteTable whole_table(const std::array<char16_t, 128>& high)
{
    ByteTable table {};
    for (size_t byte = 0; byte < 0x80; ++byte)
        table[byte] = char16_t(byte);
    for (size_t byte = 0x80; byte < 0x100; ++byte)
        table[byte] = high[byte - 0x80];
    return table;
}

constexpr ByteTable CP1255_BYTES = whole_table(CP1255_HIGH_BYTES);
constexpr ByteTable ISO8859_8_BYTES = whole_table(ISO8859_8_HIGH_BYTES);

const ByteTable& byte_table(CsvEncoding encoding)
{
    return encoding == CsvEncoding::Windows1255 ? CP1255_BYTES : ISO8859_8_BYTES;
}

// Without a branch a byte: Hebrew words and the ASCII between them alternate too often for one.
bool defines_all(const unsigned char* bytes, size_t size, const ByteTable& table)
{
    size_t i = 0;
    while (i < size) {
        const size_t stretch_end = std::min(size, i + 256);
        unsigned undefined = 0;
        for (; i < stretch_end; ++i)
            undefined |= unsigned(table[bytes[i]] == 0) & unsigned(bytes[i] != 0);
        if (undefined) return false;
    }
    return true;
}

// How many leading bytes are plain ASCII, counted in whole words of eight: most of any shop's
// table is, and a word at a time is the fast road for both checking and decoding.
size_t plain_ascii_words(const unsigned char* bytes, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ULL) break;
    }
    return i;
}

// UTF-16 units of UTF-8 bytes into `out` (room for one unit a byte), or CSV_NOT_TEXT. Only what keeps
// the decoding inside the bytes is checked here; strictness is judged on the whole file apart.
size_t decode_utf8(const unsigned char* bytes, size_t size, char16_t* out)
{
    char16_t* const start = out;
    size_t i = 0;
    while (i < size) {
        const size_t ascii = plain_ascii_words(bytes + i, size - i);
        for (size_t k = 0; k < ascii; ++k)
            out[k] = bytes[i + k];
        out += ascii;
        i += ascii;
        if (i >= size) break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }
        if (lead < 0xC2 || lead > 0xF4) return CSV_NOT_TEXT;
        const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length > size - i) return CSV_NOT_TEXT;
        for (size_t k = 1; k < length; ++k)
            if (!is_utf8_continuation(bytes[i + k])) return CSV_NOT_TEXT;
        if (length == 2) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
        } else if (length == 3) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
        } else {
            const char32_t code = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12)
                | ((bytes[i + 2] & 0x3F) << 6) | (bytes[i + 3] & 0x3F);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
        }
        i += length;
    }
    return size_t(out - start);
}

size_t decode_single_byte(const ByteTable& table, const unsigned char* bytes, size_t size, char16_t* out)
{
    unsigned undefined = 0;
    for (size_t i = 0; i < size; ++i) {
        const char16_t unit = table[bytes[i]];
        out[i] = unit;
        undefined |= unsigned(unit == 0) & unsigned(bytes[i] != 0);
    }
    return undefined ? CSV_NOT_TEXT : size;
}

} // namespace

bool is_csv_text(CsvEncoding encoding, const unsigned char* bytes, size_t size)
{
    if (encoding == CsvEncoding::Utf8) return is_strict_utf8(bytes, size);
    return defines_all(bytes, size, byte_table(encoding));
}

// The end of the last whole character of a piece, so a UTF-8 sequence is never cut between two.
size_t whole_characters_end(CsvEncoding encoding, const unsigned char* bytes, size_t size)
{
    if (encoding != CsvEncoding::Utf8 || size == 0) return size;
    size_t lead = size - 1;
    while (lead > 0 && size - lead < 4 && is_utf8_continuation(bytes[lead]))
        --lead;
    const unsigned char byte = bytes[lead];
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return lead + length > size ? lead : size;
}

size_t decode_csv_bytes(CsvEncoding encoding, const unsigned char* bytes, size_t size, char16_t* out)
{
    if (encoding == CsvEncoding::Utf8) return decode_utf8(bytes, size, out);
    return decode_single_byte(byte_table(encoding), bytes, size, out);
}

QString decode_csv_start(CsvEncoding encoding, const unsigned char* bytes, size_t size, size_t max_bytes)
{
    size_t length = std::min(size, max_bytes);
    while (length < size && encoding == CsvEncoding::Utf8 && is_utf8_continuation(bytes[length]))
        --length;
    std::vector<char16_t> units(length);
    const size_t count = decode_csv_bytes(encoding, bytes, length, units.data());
    return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(count));
}

bool is_strict_utf8(const unsigned char* bytes, size_t size)
{
    size_t i = 0;
    while (i < size) {
        i += plain_ascii_words(bytes + i, size - i);
        if (i >= size) break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > size) return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
        for (size_t k = 2; k < length; ++k)
            if (!is_utf8_continuation(bytes[i + k])) return false;
        i += length;
    }
    return true;
}

} // namespace orvanta
