#pragma once
// Pieces for writing small BIFF8 workbooks by hand, for reader tests and benchmarks: the
// little-endian fields, records, the BOF body, and the compound file that holds the "Workbook"
// stream (written through libgsf, as the readers read it). Header only; link libgsf.
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

namespace orvanta::testing::biff8 {

inline void put16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

inline void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

inline void put_record(std::string& out, unsigned id, const std::string& body)
{
    put16(out, id);
    put16(out, unsigned(body.size()));
    out += body;
}

// BOF of BIFF8: `type` 0x0005 opens the workbook globals, 0x0010 a worksheet.
inline std::string bof_body(unsigned type)
{
    std::string body;
    put16(body, 0x0600);
    put16(body, type);
    put16(body, 0x0DBB);
    put16(body, 0x07CC);
    put32(body, 0);
    put32(body, 0x0006);
    return body;
}

// Writes `stream` as the "Workbook" stream of a compound file at `path`.
inline bool write_workbook(const QString& path, const std::string& stream)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink) {
        if (error) g_error_free(error);
        return false;
    }
    GsfOutfile* document = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(document, "Workbook", FALSE);
    const bool written = gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(document));
    g_object_unref(document);
    g_object_unref(sink); // closed with the document
    return written;
}

} // namespace orvanta::testing::biff8
