/*
 * Builds a ZPL job in which each row is a complete label format of its own. zpl_layout first sizes
 * a row from its shape, then writes its dots as hex, and both steps split the row through
 * zpl_bands. Their byte counts have to agree, because the job's buffer is laid out from the first
 * step before the second fills it.
 */
#include "core/printing/job_zpl.h"

#include "core/printing/mono.h"
#include "core/printing/raw_job_layout.h"

#include <algorithm>
#include <cstring>

namespace orvanta {

namespace {

// Two upper-case hexadecimal digits a byte.
char* write_hex(const char* bytes, qsizetype count, char* dest)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < count; ++i) {
        // Through unsigned char, since a signed char of 0x80 or above would shift to a negative
        // index into digits.
        const auto value = static_cast<unsigned char>(bytes[i]);
        *dest++ = digits[value >> 4];
        *dest++ = digits[value & 0x0F];
    }
    // The end of what was written, where the caller puts the next band.
    return dest;
}

// The field that places dot lines first_line to first_line + lines - 1 of a row, up to its data.
QByteArray field_head(int first_line, int lines, int bytes_per_row)
{
    // Counts packed bytes, not hex digits: 102 bytes by 400 lines is announced as 40800 although
    // 81600 digits follow.
    const QByteArray field_bytes = QByteArray::number(qint64(bytes_per_row) * lines);
    return "^FO0," + QByteArray::number(first_line) + "^GFA," + field_bytes + "," + field_bytes + ","
        + QByteArray::number(bytes_per_row) + ",";
}

// Closes the field above and opens the next band's.
QByteArray next_field(const ZplBand& band, int bytes_per_row)
{
    return "^FS" + field_head(band.first_line, band.lines, bytes_per_row);
}

qsizetype hex_size(int lines, int bytes_per_row)
{
    return 2 * qsizetype(bytes_per_row) * lines;
}

} // namespace

std::vector<ZplBand> zpl_bands(int bytes_per_row, int dot_rows)
{
    // Also catches a row of zero width or height, so the division below never meets zero and the
    // result always holds at least one band, which zpl_layout relies on when it calls front().
    if (qint64(bytes_per_row) * dot_rows <= ZPL_MAX_FIELD_BYTES) return { ZplBand { 0, dot_rows } };
    // With 102 bytes a line, 980 lines fit (99960 bytes), so 1200 lines become bands of 980 and
    // 220. The minimum of 1 keeps the loop advancing when a single line exceeds the limit.
    const int lines_per_band = int(std::max<qint64>(1, ZPL_MAX_FIELD_BYTES / bytes_per_row));
    std::vector<ZplBand> bands;
    for (int first = 0; first < dot_rows; first += lines_per_band)
        bands.push_back(ZplBand { first, std::min(lines_per_band, dot_rows - first) });
    return bands;
}

QByteArray zpl_media(const Template& t)
{
    if (t.media == u"gap") return "^MNY";
    if (t.media == u"mark") return "^MNM";
    if (t.media == u"continuous") return "^MNN";
    return {};
}

QByteArray build_zpl(const Template& t, const std::vector<PrintRow>& rows)
{
    return assemble_job(zpl_layout(t), rows);
}

// The first band's field opens in the piece's head; the fields of the further bands are written
// with the dots, between the bands' data.
JobLayout zpl_layout(const Template& t)
{
    // Captured by value below, as the callback outlives this call; it is repeated in each row's
    // format because the job's head is empty.
    const QByteArray media = zpl_media(t);
    return JobLayout {
        QByteArray(),
        [media](const RowShape& row) {
            const std::vector<ZplBand> bands = zpl_bands(row.bytes_per_row, row.dot_rows);
            qsizetype written = hex_size(bands.front().lines, row.bytes_per_row);
            // The later field heads are built just to be measured, as their length varies with the
            // digits in their numbers.
            for (size_t b = 1; b < bands.size(); ++b)
                written += next_field(bands[b], row.bytes_per_row).size()
                    + hex_size(bands[b].lines, row.bytes_per_row);
            return JobPiece {
                "^XA" + media + "^PW" + QByteArray::number(row.width_dots) + "^LL"
                    + QByteArray::number(row.dot_rows) + "^LH0,0"
                    + field_head(0, bands.front().lines, row.bytes_per_row),
                written,
                "^FS^PQ" + QByteArray::number(std::max(1, row.copies)) + "^XZ\n",
            };
        },
        [](const MonoRows& mono, char* at) {
            const std::vector<ZplBand> bands = zpl_bands(mono.bytes_per_row, mono.dot_rows);
            // Must write exactly the bytes counted above: the first band's head is already in the
            // piece, so only later bands get one here.
            for (size_t b = 0; b < bands.size(); ++b) {
                if (b > 0) {
                    const QByteArray head = next_field(bands[b], mono.bytes_per_row);
                    std::memcpy(at, head.constData(), size_t(head.size()));
                    at += head.size();
                }
                at = write_hex(mono.bits.constData() + qsizetype(bands[b].first_line) * mono.bytes_per_row,
                    qsizetype(bands[b].lines) * mono.bytes_per_row, at);
            }
        },
    };
}

QByteArray build_zpl_packed(const Template& t, const std::vector<PackedRow>& rows)
{
    return assemble_job(zpl_layout(t), rows);
}

} // namespace orvanta
