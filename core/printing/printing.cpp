/*
 * Turns a template and its labels into a job in the printer's queue. print_labels starts from
 * label images and goes through send_rows, while print_packed_rows takes rows already packed and
 * builds the job itself. The raw paths of both meet in send_raw, which drives the spooler through
 * send_job; the driver path branches off to print_driver. The printer and width checks throw
 * before any row is composed or sent, and the statistics are touched last, so a print that throws
 * leaves them alone.
 */
#include "core/printing/printing.h"

#include "core/model/number_text.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/pool_work.h"
#include "core/printing/stats.h"
#include "platform/raw_spooler.h"

#include <numeric>

namespace orvanta {

namespace {

QString width_text(double millimetres)
{
    return QString::fromStdString(general_text(millimetres));
}

QString chosen_printer(const Template& t, const QString& printer)
{
    // An empty argument falls back to the template's printer; when both are empty the print ends
    // here.
    const QString name = printer.isEmpty() ? t.printer : printer;
    if (name.isEmpty()) throw PrintError(QStringLiteral("לא נבחרה מדפסת לתבנית"));
    return name;
}

void check_width(const Template& t)
{
    // At 300 dpi the limit is 105.6 + 0.5 = 106.1 mm, so a liner row of 106.0 mm passes and one of
    // 106.2 mm throws. The message names the limit without the tolerance.
    if (!row_too_wide(t)) return;
    throw PrintError(QStringLiteral("רוחב השורה (") + width_text(t.liner_width())
        + QStringLiteral(" מ\"מ) גדול מרוחב ההדפסה המקסימלי (") + width_text(max_width(t))
        + QStringLiteral(" מ\"מ)"));
}

qint64 label_count(const LabelBatch& labels)
{
    // The start value's type is the type of the running sum, so qint64(0) keeps it in 64 bits
    // where a plain 0 would sum in int. Entries with 2 and 3 copies give 5.
    return std::accumulate(labels.begin(), labels.end(), qint64(0),
        [](qint64 sum, const LabelEntry& entry) { return sum + entry.copies; });
}

qint64 row_count(const std::vector<PrintRow>& rows)
{
    return std::accumulate(rows.begin(), rows.end(), qint64(0),
        [](qint64 sum, const PrintRow& row) { return sum + row.copies; });
}

// Spooler steps after the job started: the first failure is the one the user needs to see, so
// errors of the clean-up that follows it are dropped.
template <typename Step> void quietly(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

PrintResult print_labels(const Template& t, const LabelBatch& labels, const QString& printer,
    const QString& mode, const QString& source, const HandOverWatch* watch)
{
    const QString printer_name = chosen_printer(t, printer);
    check_width(t);
    const QString path = mode.isEmpty() ? effective_mode(t) : mode;
    std::vector<PrintRow> rows = compose_rows(t, labels);
    // Taken before the rows are moved into send_rows, after which this vector can no longer be
    // counted.
    const qint64 rows_printed = row_count(rows);
    const bool paused = send_rows(t, std::move(rows), printer_name, path, watch);
    const qint64 counted = label_count(labels);
    stats::try_add(double(counted), source);
    return PrintResult { path, rows_printed, paused, counted };
}

PrintResult print_packed_rows(const Template& t, const std::vector<PackedRow>& rows, qint64 labels,
    const QString& printer, const QString& mode, const QString& source, const HandOverWatch* watch)
{
    const QString printer_name = chosen_printer(t, printer);
    check_width(t);
    const QString path = mode.isEmpty() ? effective_mode(t) : mode;
    QByteArray job;
    // Packed rows fit the two raw languages only, so "driver" ends in the throw like an unknown
    // path, before anything is sent.
    if (path == u"tspl")
        job = build_tspl_packed(t, rows);
    else if (path == u"zpl")
        job = build_zpl_packed(t, rows);
    else
        throw PrintError(QStringLiteral("מסלול לא מוכר: ") + path);
    const qint64 rows_printed = std::accumulate(rows.begin(), rows.end(), qint64(0),
        [](qint64 sum, const PackedRow& row) { return sum + row.copies; });
    const bool paused = send_raw(printer_name, job, QStringLiteral("Orvanta"), watch);
    stats::try_add(double(labels), source);
    return PrintResult { path, rows_printed, paused, labels };
}

// Each pool thread replaces only the image at its own index, so the rows need no lock, and the job
// is built after work_on_pool has returned, from finished images. The mode must name a real path
// by now: "auto" would end in the throw at the bottom.
bool send_rows(const Template& t, std::vector<PrintRow> rows, const QString& printer, const QString& mode,
    const HandOverWatch* watch)
{
    // A list handed over whole lets every row be turned and shifted without a second copy.
    work_on_pool(
        rows.size(), 0, [&](std::size_t i) { rows[i].image = prepare(std::move(rows[i].image), t); });

    if (mode == u"driver") return print_driver(printer, t, rows, watch);
    if (mode == u"tspl") {
        const QByteArray job = build_tspl(t, rows);
        rows.clear(); // the rasters are in the job now
        return send_raw(printer, job, QStringLiteral("Orvanta"), watch);
    }
    if (mode == u"zpl") {
        const QByteArray job = build_zpl(t, rows);
        // Frees the images before the hand-over, which may have to wait on the print system.
        rows.clear();
        return send_raw(printer, job, QStringLiteral("Orvanta"), watch);
    }
    throw PrintError(QStringLiteral("מסלול לא מוכר: ") + mode);
}

QString effective_mode(const Template& t)
{
    // A mode other than "auto" is returned as it stands; an unknown one is refused later, where
    // the job is built.
    return t.mode == u"auto" ? suggest_mode(t.printer) : t.mode;
}

QString suggest_mode(const QString& printer_name)
{
    // Lower case makes the matching independent of how the printer's name is written.
    const QString name = printer_name.toLower();
    static const std::array<QString, 6> tspl_prefixes = { QStringLiteral("te2"), QStringLiteral("te3"),
        QStringLiteral("ttp"), QStringLiteral("tdp"), QStringLiteral("da2"), QStringLiteral("da3") };
    // "tsc" counts anywhere in the name, the model prefixes only at its start: "TE210" gives
    // "tspl", but "Office TE210" falls through to "driver". These tests come before the Zebra
    // ones, so a name that matches both gets "tspl".
    if (name.contains(u"tsc")) return QStringLiteral("tspl");
    for (const QString& prefix : tspl_prefixes)
        if (name.startsWith(prefix)) return QStringLiteral("tspl");
    if (name.contains(u"zebra") || name.contains(u"zdesigner")) return QStringLiteral("zpl");
    return QStringLiteral("driver");
}

double max_width(const Template& t)
{
    // The resolution must match an entry exactly: 300 gives 105.6, while 600 is not in the table
    // and gets the default 108.0.
    for (const auto& [dpi, width_mm] : MAX_PRINT_WIDTH)
        if (dpi == t.dpi) return width_mm;
    return DEFAULT_PRINT_WIDTH_MM;
}

bool row_too_wide(const Template& t)
{
    return t.liner_width() > max_width(t) + PRINT_WIDTH_TOLERANCE_MM;
}

PrinterList list_printers()
{
    return installed_printers();
}

bool send_raw(const QString& printer_name, const QByteArray& payload, const QString& job_name,
    const HandOverWatch* watch)
{
    std::unique_ptr<RawSpooler> spooler = make_raw_spooler();
    // Set before send_job opens the printer, so the watch is in place for the whole hand-over.
    spooler->watch(watch);
    return send_job(*spooler, printer_name, job_name, [&](RawSpooler& job) { job.write(payload); });
}

bool send_job(RawSpooler& spooler, const QString& printer_name, const QString& job_name,
    const std::function<void(RawSpooler&)>& write_page)
{
    // Outside the try blocks: when opening fails there is nothing to close, and the error goes
    // straight to the caller.
    spooler.open(printer_name);
    try {
        spooler.start_document(job_name);
    } catch (...) {
        // No document has started yet, so the printer is closed without cancelling one.
        quietly([&] { spooler.close(); });
        throw;
    }
    try {
        spooler.start_page();
        write_page(spooler);
        spooler.end_page();
        spooler.end_document();
    } catch (...) {
        // Never release a half job: withdraw it instead of ending it.
        quietly([&] { spooler.cancel_document(); });
        // A separate quiet step, so that a failing cancel does not skip the close.
        quietly([&] { spooler.close(); });
        // Rethrows the failure that led here, even if the clean-up caught another one in between.
        throw;
    }
    // Asked once the document has ended, while the printer is still open.
    const bool paused = spooler.queue_paused();
    spooler.close();
    return paused;
}

std::optional<PrintCause> printer_queue_state(const QString& printer_name, const HandOverWatch* watch)
{
    std::unique_ptr<RawSpooler> spooler = make_raw_spooler();
    spooler->watch(watch);
    return spooler->queue_state(printer_name);
}

std::optional<QByteArray> sensor_calibration_payload(const QString& mode)
{
    if (mode == u"tspl") return QByteArray(TSPL_SENSOR_CALIBRATION);
    if (mode == u"zpl") return QByteArray(ZPL_SENSOR_CALIBRATION);
    return std::nullopt;
}

} // namespace orvanta
