#pragma once
// Pieces for writing small BIFF8 (and BIFF5) workbooks by hand, for reader tests and benchmarks: the
// little-endian fields, records, the BOF body, and the compound file that holds the "Workbook"
// stream, or other streams (written through libgsf, as the readers read it). Header only; link libgsf.
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// BOF of BIFF8 (or of BIFF5 with `version` 0x0500): `type` 0x0005 opens the workbook globals,
// 0x0010 a worksheet.
inline std::string bof_body(unsigned type, unsigned version = 0x0600)
{
    std::string body;
    put16(body, version);
    put16(body, type);
    put16(body, 0x0DBB);
    put16(body, 0x07CC);
    if (version == 0x0600) {
        put32(body, 0);
        put32(body, 0x0006);
    }
    return body;
}

// Writes the streams (name and bytes, in this order) into a compound file at `path`.
inline bool write_compound(
    const QString& path, const std::vector<std::pair<std::string, std::string>>& streams)
{
    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink) {
        if (error) g_error_free(error);
        return false;
    }
    GsfOutfile* document = gsf_outfile_msole_new(sink);
    bool written = true;
    for (const auto& [name, bytes] : streams) {
        GsfOutput* child = gsf_outfile_new_child(document, name.c_str(), FALSE);
        written
            = gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data())) && written;
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(document));
    g_object_unref(document);
    g_object_unref(sink); // closed with the document
    return written;
}

// Writes `stream` as the "Workbook" stream of a compound file at `path`.
inline bool write_workbook(const QString& path, const std::string& stream)
{
    return write_compound(path, { { "Workbook", stream } });
}

} // namespace orvanta::testing::biff8
