#pragma once
// The encodings a CSV file may be written in, judged and decoded straight from its bytes, a field
// or a piece of the file at a time.
#include <QString>
#include <cstddef>
#include <limits>

namespace orvanta {

enum class CsvEncoding { Utf8, Windows1255, Iso8859_8 };

// What a decoder returns for bytes that are no text in its encoding.
inline constexpr std::size_t CSV_NOT_TEXT = std::numeric_limits<std::size_t>::max();

inline bool is_utf8_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// True when every byte is text in the encoding: strict UTF-8 (see is_strict_utf8), or only bytes
// the single-byte code page defines.
bool is_csv_text(CsvEncoding encoding, const unsigned char* bytes, std::size_t size);

// The end of the last whole character of a piece, so a UTF-8 sequence is never cut between two.
std::size_t whole_characters_end(CsvEncoding encoding, const unsigned char* bytes, std::size_t size);

// The UTF-16 units of the bytes into `out` (room for one unit a byte) and their count, or
// CSV_NOT_TEXT. For UTF-8 only what keeps the decoding inside the bytes is checked; strictness is
// judged on the whole file apart.
std::size_t decode_csv_bytes(CsvEncoding encoding, const unsigned char* bytes, std::size_t size, char16_t* out);

// The text of at most the first `max_bytes` bytes, cut between whole characters.
QString decode_csv_start(CsvEncoding encoding, const unsigned char* bytes, std::size_t size, std::size_t max_bytes);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut off at the end.
bool is_strict_utf8(const unsigned char* bytes, std::size_t size);

} // namespace orvanta
