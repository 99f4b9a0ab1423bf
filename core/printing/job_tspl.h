#pragma once
// TSPL command streams for label printers of the TSC family: one job per print, sent unchanged.
#include "core/printing/raw_job_layout.h"
#include "core/printing/label_rows.h"

#include <QByteArray>

namespace orvanta {

// Makes the printer measure the gap or mark between labels.
inline constexpr char TSPL_SENSOR_CALIBRATION[] = "GAPDETECT\r\n";

// The media sensing command for t.media, line end included; empty for "printer" and unknown values.
QByteArray tspl_media(const Template& t);

// SIZE and media once, then CLS, BITMAP and PRINT for every row. The bitmap is the one-bit row
// complemented, since in TSPL a 0 bit prints.
QByteArray build_tspl(const Template& t, const std::vector<PrintRow>& rows);

// The same job from rows already packed: build_tspl(t, rows) equals build_tspl_packed(t, pack_rows(rows)).
QByteArray build_tspl_packed(const Template& t, const std::vector<PackedRow>& rows);

// How the TSPL job lays out its head and rows, for a job written straight from rendering.
JobLayout tspl_layout(const Template& t);

} // namespace orvanta
