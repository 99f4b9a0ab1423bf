#pragma once
// ZPL command streams for Zebra label printers: one label format per row, sent unchanged.
#include "core/printing/raw_job_layout.h"
#include "core/printing/label_rows.h"

#include <QByteArray>

namespace orvanta {

// Makes the printer calibrate its media sensor.
inline constexpr char ZPL_SENSOR_CALIBRATION[] = "~JC";

// The media tracking command for t.media; empty for "printer" and unknown values.
QByteArray zpl_media(const Template& t);

// ^XA … ^XZ for every row, the one-bit row as ASCII hex (a 1 bit prints) and the copies in ^PQ.
QByteArray build_zpl(const Template& t, const std::vector<PrintRow>& rows);

// The same job from rows already packed: build_zpl(t, rows) equals build_zpl_packed(t, pack_rows(rows)).
QByteArray build_zpl_packed(const Template& t, const std::vector<PackedRow>& rows);

// How the ZPL job lays out its head and rows, for a job written straight from rendering.
JobLayout zpl_layout(const Template& t);

} // namespace orvanta
