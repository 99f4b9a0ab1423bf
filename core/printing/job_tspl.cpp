#include "core/printing/job_tspl.h"

#include "core/printing/mono.h"
#include "core/model/number_text.h"

#include <algorithm>

namespace orvanta {

namespace {

QByteArray millimetres(double value)
{
    return QByteArray::fromStdString(general_text(value));
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

void append_complemented(QByteArray& out, const QByteArray& bits)
{
    const qsizetype start = out.size();
    out.resize(start + bits.size());
    auto* dest = reinterpret_cast<unsigned char*>(out.data() + start);
    const auto* src = reinterpret_cast<const unsigned char*>(bits.constData());
    std::transform(
        src, src + bits.size(), dest, [](unsigned char byte) { return static_cast<unsigned char>(~byte); });
}

// Room for every bitmap and its commands, so the job grows once.
qsizetype job_size(const std::vector<PackedRow>& rows)
{
    qsizetype size = 0;
    for (const PackedRow& row : rows)
        size += row.mono.bits.size() + 64;
    return size;
}

} // namespace

QByteArray tspl_media(const Template& t)
{
    if (t.media == u"gap") return "GAP " + millimetres(t.row_gap) + " mm,0 mm\r\n";
    if (t.media == u"mark") return "BLINE " + millimetres(t.row_gap) + " mm,0 mm\r\n";
    if (t.media == u"continuous") return "GAP 0,0\r\n";
    return {};
}

QByteArray build_tspl(const Template& t, const std::vector<PrintRow>& rows)
{
    return build_tspl_packed(t, pack_rows(rows));
}

QByteArray build_tspl_packed(const Template& t, const std::vector<PackedRow>& rows)
{
    QByteArray job = "SIZE " + millimetres(t.liner_width()) + " mm," + millimetres(t.height) + " mm\r\n";
    job += tspl_media(t);
    job.reserve(job.size() + job_size(rows));
    for (const PackedRow& row : rows) {
        const MonoRows& mono = row.mono;
        job += "CLS\r\n";
        job += "BITMAP 0,0," + number(mono.bytes_per_row) + "," + number(mono.dot_rows) + ",0,";
        append_complemented(job, mono.bits);
        job += "\r\n";
        job += "PRINT 1," + number(std::max(1, row.copies)) + "\r\n";
    }
    return job;
}

} // namespace orvanta
