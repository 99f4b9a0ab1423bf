#include "core/printing/job_zpl.h"

#include "core/printing/mono.h"

#include <algorithm>

namespace orvanta {

namespace {

// Two upper-case hexadecimal digits a byte, written straight into the job.
void append_hex(QByteArray& out, const QByteArray& bits)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const qsizetype start = out.size();
    out.resize(start + 2 * bits.size());
    char* dest = out.data() + start;
    for (const char byte : bits) {
        const auto value = static_cast<unsigned char>(byte);
        *dest++ = digits[value >> 4];
        *dest++ = digits[value & 0x0F];
    }
}

// Room for every label's hex data and its commands, so the job grows once.
qsizetype job_size(const std::vector<PackedRow>& rows)
{
    qsizetype size = 0;
    for (const PackedRow& row : rows)
        size += 2 * row.mono.bits.size() + 128;
    return size;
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
    return build_zpl_packed(t, pack_rows(rows));
}

QByteArray build_zpl_packed(const Template& t, const std::vector<PackedRow>& rows)
{
    QByteArray job;
    job.reserve(job_size(rows));
    for (const PackedRow& row : rows) {
        const MonoRows& mono = row.mono;
        const QByteArray total_bytes = QByteArray::number(qint64(mono.bytes_per_row) * mono.dot_rows);
        job += "^XA";
        job += zpl_media(t);
        job += "^PW" + QByteArray::number(row.width_dots);
        job += "^LL" + QByteArray::number(mono.dot_rows);
        job += "^LH0,0^FO0,0^GFA,";
        job += total_bytes + "," + total_bytes + "," + QByteArray::number(mono.bytes_per_row) + ",";
        append_hex(job, mono.bits);
        job += "^FS^PQ" + QByteArray::number(std::max(1, row.copies));
        job += "^XZ\n";
    }
    return job;
}

} // namespace orvanta
