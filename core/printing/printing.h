#pragma once
// The one road of every print: check the printer and the row width, choose the print path, lay
// the labels out in liner rows, send them, count them. Also the vocabulary the screens share.
#include "core/printing/driver_output.h"
#include "core/printing/label_rows.h"
#include "platform/print_error.h"
#include "platform/printer_list.h"
#include "platform/raw_spooler.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

// Print paths, in the order the screens list them: key, display text. "auto" is no path; a
// template's mode "auto" means the path follows the printer's name.
inline const std::array<std::pair<QString, QString>, 3> MODES = { {
    { QStringLiteral("driver"), QStringLiteral("Driver (CUPS)") },
    { QStringLiteral("tspl"), QStringLiteral("RAW · TSPL") },
    { QStringLiteral("zpl"), QStringLiteral("RAW · ZPL") },
} };

// How the printer finds the next label: the values of Template::media, with display texts.
inline const std::array<std::pair<QString, QString>, 4> MEDIA = { {
    { QStringLiteral("gap"), QStringLiteral("רווח בין מדבקות (Gap)") },
    { QStringLiteral("mark"), QStringLiteral("סימן שחור (Black mark)") },
    { QStringLiteral("continuous"), QStringLiteral("נייר רציף") },
    { QStringLiteral("printer"), QStringLiteral("לפי הגדרת המדפסת (לא נשלח)") },
} };

// The widest liner row in millimetres a printer of a resolution (dots per inch) prints.
inline constexpr std::array<std::pair<int, double>, 2> MAX_PRINT_WIDTH = { {
    { 203, 108.0 },
    { 300, 105.6 },
} };
// The limit for any resolution the table does not hold.
inline constexpr double DEFAULT_PRINT_WIDTH_MM = 108.0;

// A row is too wide only when it exceeds the printable width by more than this.
inline constexpr double PRINT_WIDTH_TOLERANCE_MM = 0.5;

// What a print did: the path it took (a key of MODES) and how many liner rows left the printer.
struct PrintResult {
    QString mode;
    qint64 rows = 0;
    bool queue_paused = false; // the queue took the job but holds it until it is resumed
    qint64 labels = 0; // labels counted, every copy
};

// Prints a batch on `printer` (or the template's printer) through `mode` (or the template's
// effective path) and counts the labels under `source`. Throws PrintError when no printer is
// chosen, the row is too wide, or the path fails; then nothing is counted. A failing count never
// fails the print. `watch` (may be null) lets another thread cancel the hand-over and bounds its
// waits on a silent print system.
PrintResult print_labels(const Template& t, const LabelBatch& labels, const QString& printer = QString(),
    const QString& mode = QString(), const QString& source = QStringLiteral("desktop"),
    const HandOverWatch* watch = nullptr);

// The print of print_labels for a raw path ("tspl" or "zpl") whose rows were laid out, prepared
// and packed already (RowStream), `labels` of them with every copy: the same checks, the same job,
// the same count.
PrintResult print_packed_rows(const Template& t, const std::vector<PackedRow>& rows, qint64 labels,
    const QString& printer, const QString& mode, const QString& source = QStringLiteral("desktop"),
    const HandOverWatch* watch = nullptr);

// Prepares every row for output and sends them through the path ("driver", "tspl" or "zpl").
// A list passed as it is stays unchanged; one handed over with std::move is prepared in place.
// True when the queue took the job but holds it paused.
bool send_rows(const Template& t, std::vector<PrintRow> rows, const QString& printer, const QString& mode,
    const HandOverWatch* watch = nullptr);

// The template's mode, or for "auto" the path its printer's name suggests.
QString effective_mode(const Template& t);

// "tspl" for TSC-like names, "zpl" for Zebra-like names, else "driver".
QString suggest_mode(const QString& printer_name);

// The printable width in millimetres at the template's resolution.
double max_width(const Template& t);

// True when the liner row is wider than the printable width plus the tolerance.
bool row_too_wide(const Template& t);

// The installed printers and the default one; empty when there are none.
PrinterList list_printers();

// Hands payload unchanged to the printer as one raw job of one document. A job that fails after
// it started is cancelled, and the first error is the one reported. True when the queue took the
// job but holds it paused.
bool send_raw(const QString& printer_name, const QByteArray& payload,
    const QString& job_name = QStringLiteral("Orvanta"), const HandOverWatch* watch = nullptr);

// The hand-over of send_raw on a spooler set up by the caller (watch, driver options): opens the
// printer, starts one job of one document and lets write_page put the page's bytes on it.
bool send_job(RawSpooler& spooler, const QString& printer_name, const QString& job_name,
    const std::function<void(RawSpooler&)>& write_page);

// What the print system says of the printer's queue now (see RawSpooler::queue_state); asks
// through the spooler every raw print uses, so it may wait on the print system up to the watch.
std::optional<PrintCause> printer_queue_state(
    const QString& printer_name, const HandOverWatch* watch = nullptr);

// The printer's own sensor calibration command for a raw path; none for any other path.
std::optional<QByteArray> sensor_calibration_payload(const QString& mode);

} // namespace orvanta
