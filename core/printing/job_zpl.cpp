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
qsizetype job_size(const std::vector<PrintRow>& rows)
{
    qsizetype size = 0;
    for (const PrintRow& row : rows)
        size += 2 * qsizetype((row.image.width() + 7) / 8) * row.image.height() + 128;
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
    QByteArray job;
    job.reserve(job_size(rows));
    for (const PrintRow& row : rows) {
        const MonoRows mono = to_mono_rows(row.image);
        const QByteArray total_bytes = QByteArray::number(qint64(mono.bytes_per_row) * mono.dot_rows);
        job += "^XA";
        job += zpl_media(t);
        job += "^PW" + QByteArray::number(row.image.width());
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
