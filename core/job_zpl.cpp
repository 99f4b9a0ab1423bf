/*
 * Each print row becomes one complete ZPL label: the picture is reduced to packed one-bit rows and
 * sent as a single hex graphic, framed by the media mode, size and quantity commands.
 */
#include "core/job_zpl.h"

#include "core/mono.h"

#include <algorithm>

namespace orvanta {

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
    for (const PrintRow& row : rows) {
        const MonoRows mono = to_mono_rows(row.image);
        const QByteArray total_bytes = QByteArray::number(qint64(mono.bytes_per_row) * mono.dot_rows);
        job.reserve(job.size() + 2 * mono.bits.size() + 128);
        job += "^XA";
        job += zpl_media(t);
        job += "^PW" + QByteArray::number(row.image.width());
        job += "^LL" + QByteArray::number(mono.dot_rows);
        job += "^LH0,0^FO0,0^GFA,";
        // Counts are in image bytes, not hex digits: two one-byte rows give "2,2,1," before four
        // digits.
        job += total_bytes + "," + total_bytes + "," + QByteArray::number(mono.bytes_per_row) + ",";
        job += mono.bits.toHex().toUpper();
        // A copy count of zero or less still prints one label.
        job += "^FS^PQ" + QByteArray::number(std::max(1, row.copies));
        job += "^XZ\n";
    }
    return job;
}

} // namespace orvanta
