#pragma once
// ZPL command streams for Zebra label printers: one label format per row, sent unchanged.
#include "core/printing/label_rows.h"
#include "core/printing/raw_job_layout.h"

#include <QByteArray>
#include <vector>

namespace orvanta {

// Makes the printer calibrate its media sensor.
inline constexpr char ZPL_SENSOR_CALIBRATION[] = "~JC";

// The largest byte count a ^GF graphic field may carry.
inline constexpr qint64 ZPL_MAX_FIELD_BYTES = 99999;

// Dot lines of a row sent as one graphic field.
struct ZplBand {
    int first_line = 0;
    int lines = 0;
    bool operator==(const ZplBand&) const = default;
};

// The graphic fields a row is sent as, top first: one for the whole row when its bytes fit a
// field, else bands of whole dot lines, each as many as fit.
std::vector<ZplBand> zpl_bands(int bytes_per_row, int dot_rows);

// The media tracking command for t.media; empty for "printer" and unknown values.
QByteArray zpl_media(const Template& t);

// ^XA … ^XZ for every row, the one-bit row as ASCII hex (a 1 bit prints) in graphic fields placed
// one under another, and the copies in ^PQ.
QByteArray build_zpl(const Template& t, const std::vector<PrintRow>& rows);

// The same job from rows already packed: build_zpl(t, rows) equals build_zpl_packed(t, pack_rows(rows)).
QByteArray build_zpl_packed(const Template& t, const std::vector<PackedRow>& rows);

// How the ZPL job lays out its head and rows, for a job written straight from rendering.
JobLayout zpl_layout(const Template& t);

} // namespace orvanta
