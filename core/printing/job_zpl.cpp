#include "core/printing/job_zpl.h"

#include "core/printing/raw_job_layout.h"
#include "core/printing/mono.h"

#include <algorithm>

namespace orvanta {

namespace {

// Two upper-case hexadecimal digits a byte.
void write_hex(const QByteArray& bits, char* dest)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char byte : bits) {
        const auto value = static_cast<unsigned char>(byte);
        *dest++ = digits[value >> 4];
        *dest++ = digits[value & 0x0F];
    }
}

} // namespace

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

JobLayout zpl_layout(const Template& t)
{
    const QByteArray media = zpl_media(t);
    return JobLayout {
        QByteArray(),
        [media](const RowShape& row) {
            const QByteArray total_bytes = QByteArray::number(qint64(row.bytes_per_row) * row.dot_rows);
            return JobPiece {
                "^XA" + media + "^PW" + QByteArray::number(row.width_dots) + "^LL" + QByteArray::number(row.dot_rows)
                    + "^LH0,0^FO0,0^GFA," + total_bytes + "," + total_bytes + ","
                    + QByteArray::number(row.bytes_per_row) + ",",
                2 * qsizetype(row.bytes_per_row) * row.dot_rows,
                "^FS^PQ" + QByteArray::number(std::max(1, row.copies)) + "^XZ\n",
            };
        },
        [](const MonoRows& mono, char* at) { write_hex(mono.bits, at); },
    };
}

QByteArray build_zpl_packed(const Template& t, const std::vector<PackedRow>& rows)
{
    return assemble_job(zpl_layout(t), rows);
}

} // namespace orvanta
