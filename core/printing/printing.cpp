#include "core/printing/printing.h"

#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/model/number_text.h"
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
    const QString name = printer.isEmpty() ? t.printer : printer;
    if (name.isEmpty()) throw PrintError(QStringLiteral("לא נבחרה מדפסת לתבנית"));
    return name;
}

void check_width(const Template& t)
{
    if (!row_too_wide(t)) return;
    throw PrintError(QStringLiteral("רוחב השורה (") + width_text(t.liner_width())
        + QStringLiteral(" מ\"מ) גדול מרוחב ההדפסה המקסימלי (") + width_text(max_width(t))
        + QStringLiteral(" מ\"מ)"));
}

qint64 label_count(const LabelBatch& labels)
{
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
    const QString& mode, const QString& source)
{
    const QString printer_name = chosen_printer(t, printer);
    check_width(t);
    const QString path = mode.isEmpty() ? effective_mode(t) : mode;
    std::vector<PrintRow> rows = compose_rows(t, labels);
    const qint64 rows_printed = row_count(rows);
    send_rows(t, std::move(rows), printer_name, path);
    stats::try_add(double(label_count(labels)), source);
    return PrintResult { path, rows_printed };
}

void send_rows(const Template& t, std::vector<PrintRow> rows, const QString& printer, const QString& mode)
{
    // A list handed over whole lets every row be turned and shifted without a second copy.
    work_on_pool(rows.size(), 0, [&](std::size_t i) { rows[i].image = prepare(std::move(rows[i].image), t); });

    if (mode == u"driver")
        print_driver(printer, t, rows);
    else if (mode == u"tspl")
        send_raw(printer, build_tspl(t, rows));
    else if (mode == u"zpl")
        send_raw(printer, build_zpl(t, rows));
    else
        throw PrintError(QStringLiteral("מסלול לא מוכר: ") + mode);
}

QString effective_mode(const Template& t)
{
    return t.mode == u"auto" ? suggest_mode(t.printer) : t.mode;
}

QString suggest_mode(const QString& printer_name)
{
    const QString name = printer_name.toLower();
    static const std::array<QString, 6> tspl_prefixes = { QStringLiteral("te2"), QStringLiteral("te3"),
        QStringLiteral("ttp"), QStringLiteral("tdp"), QStringLiteral("da2"), QStringLiteral("da3") };
    if (name.contains(u"tsc")) return QStringLiteral("tspl");
    for (const QString& prefix : tspl_prefixes)
        if (name.startsWith(prefix)) return QStringLiteral("tspl");
    if (name.contains(u"zebra") || name.contains(u"zdesigner")) return QStringLiteral("zpl");
    return QStringLiteral("driver");
}

double max_width(const Template& t)
{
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

void send_raw(const QString& printer_name, const QByteArray& payload, const QString& job_name)
{
    std::unique_ptr<RawSpooler> spooler = make_raw_spooler();
    spooler->open(printer_name);
    try {
        spooler->start_document(job_name);
    } catch (...) {
        quietly([&] { spooler->close(); });
        throw;
    }
    try {
        spooler->start_page();
        spooler->write(payload);
        spooler->end_page();
        spooler->end_document();
    } catch (...) {
        // Never release a half job: withdraw it instead of ending it.
        quietly([&] { spooler->cancel_document(); });
        quietly([&] { spooler->close(); });
        throw;
    }
    spooler->close();
}

std::optional<QByteArray> sensor_calibration_payload(const QString& mode)
{
    if (mode == u"tspl") return QByteArray(TSPL_SENSOR_CALIBRATION);
    if (mode == u"zpl") return QByteArray(ZPL_SENSOR_CALIBRATION);
    return std::nullopt;
}

} // namespace orvanta
