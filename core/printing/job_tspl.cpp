/*
 * Builds a TSPL job by describing it rather than writing it: tspl_layout returns the head text and
 * two callbacks, one sizing and framing a row from its shape, one writing its dots. Both build
 * functions pass that layout to assemble_job, so rows given as images and rows already packed
 * share the same commands.
 */
#include "core/printing/job_tspl.h"

#include "core/printing/raw_job_layout.h"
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
    return assemble_job(tspl_layout(t), rows);
}

JobLayout tspl_layout(const Template& t)
{
    QByteArray head = "SIZE " + millimetres(t.liner_width()) + " mm," + millimetres(t.height) + " mm\r\n";
    head += tspl_media(t);
    return JobLayout {
        head,
        [](const RowShape& row) {
            // A row of 102 bytes by 400 dot lines gives BITMAP 0,0,102,400,0, and reserves 40800
            // raw bytes, the size the callback below has to fill.
            return JobPiece {
                "CLS\r\nBITMAP 0,0," + number(row.bytes_per_row) + "," + number(row.dot_rows) + ",0,",
                qsizetype(row.bytes_per_row) * row.dot_rows,
                "\r\nPRINT 1," + number(std::max(1, row.copies)) + "\r\n",
            };
        },
        [](const MonoRows& mono, char* at) {
            // The filler bits past the row's width are 0 in MonoRows, so inverting them gives 1
            // and they stay white.
            const auto* bits = reinterpret_cast<const unsigned char*>(mono.bits.constData());
            std::transform(bits, bits + mono.bits.size(), reinterpret_cast<unsigned char*>(at),
                [](unsigned char byte) { return static_cast<unsigned char>(~byte); });
        },
    };
}

QByteArray build_tspl_packed(const Template& t, const std::vector<PackedRow>& rows)
{
    return assemble_job(tspl_layout(t), rows);
}

} // namespace orvanta
