#include "core/printing/driver_output.h"

#include "core/model/number_text.h"
#include "core/printing/printing.h"
#include "platform/print_error.h"
#include "platform/raw_spooler.h"

#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <algorithm>
#include <mutex>

namespace orvanta {

namespace {

std::mutex factory_mutex;
DriverPrinterFactory installed_factory;

std::unique_ptr<DriverPrinter> make_driver_printer()
{
    DriverPrinterFactory factory;
    {
        std::lock_guard lock(factory_mutex);
        factory = installed_factory;
    }
    if (!factory) throw PrintError(QStringLiteral("הדפסה דרך מנהל ההתקן אינה זמינה בתוכנה זו"));
    return factory();
}

QString quoted(const QString& printer_name)
{
    return u'\'' + printer_name + u'\'';
}

QPageLayout label_page(double width_mm, double height_mm)
{
    const QPageSize size(QSizeF(width_mm, height_mm), QPageSize::Millimeter, QStringLiteral("Tarvel Label"));
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QString size_text(double width_mm, double height_mm)
{
    return QString::fromStdString(general_text(width_mm)) + u'×'
        + QString::fromStdString(general_text(height_mm));
}

// The name of every driver job in the queue.
const QString JOB_NAME = QStringLiteral("Orvanta");

// The document goes to the print system in pieces of this size, each one progress for the watch.
constexpr qint64 DOCUMENT_PIECE = 1024 * 1024;

void check_cancel(const HandOverWatch* watch, const QString& printer_name)
{
    if (watch && watch->cancelling.load()) throw print_failure(PrintCause::cancelled, printer_name);
}

// One page for every copy; a page that cannot be started ends the job with an error.
void paint_pages(DriverPrinter& printer, QPainter& painter, const QRectF& target,
    const std::vector<PrintRow>& rows, const QString& printer_name, const HandOverWatch* watch)
{
    bool first = true;
    for (const PrintRow& row : rows) {
        check_cancel(watch, printer_name);
        for (int copy = 0; copy < std::max(1, row.copies); ++copy) {
            if (!first && !printer.new_page())
                throw PrintError(QStringLiteral("המדפסת ") + quoted(printer_name)
                    + QStringLiteral(" לא פתחה עמוד חדש; ההדפסה בוטלה"));
            first = false;
            painter.drawImage(target, row.image);
        }
    }
}


// Hands the finished document to the queue as one job; one that fails midway is withdrawn. True
// when the queue holds it paused.
bool hand_over_document(
    const QString& printer_name, const DriverDocument& document, const HandOverWatch* watch)
{
    QFile file(document.path);
    if (!file.open(QIODevice::ReadOnly))
        throw PrintError(
            QStringLiteral("המדפסת ") + quoted(printer_name) + QStringLiteral(" לא השלימה את ההדפסה"));
    check_cancel(watch, printer_name);
    std::unique_ptr<RawSpooler> spooler = make_raw_spooler();
    spooler->watch(watch);
    spooler->for_driver(document.options);
    return send_job(*spooler, printer_name, JOB_NAME, [&](RawSpooler& job) {
        while (!file.atEnd()) {
            const QByteArray piece = file.read(DOCUMENT_PIECE);
            if (piece.isEmpty() && file.error() != QFileDevice::NoError)
                throw PrintError(QStringLiteral("המדפסת ") + quoted(printer_name)
                    + QStringLiteral(" לא השלימה את ההדפסה"));
            job.write(piece);
        }
    });
}

} // namespace

DriverPrinterFactory replace_driver_printer_factory(DriverPrinterFactory factory)
{
    std::lock_guard lock(factory_mutex);
    std::swap(installed_factory, factory);
    return factory;
}

bool print_driver(const QString& printer_name, const Template& t, const std::vector<PrintRow>& rows,
    const HandOverWatch* watch)
{
    std::unique_ptr<DriverPrinter> printer = make_driver_printer();
    std::optional<PrintCause> queue;
    if (!printer_name.isEmpty()) {
        std::unique_ptr<RawSpooler> spooler = make_raw_spooler();
        spooler->watch(watch);
        queue = spooler->queue_state(printer_name);
    }
    // A printer the driver does not know may be one the print service, not running or silent,
    // could not list; other answers about the queue are left to the driver's own look-up.
    if (queue == PrintCause::not_accepting || queue == PrintCause::no_answer
        || queue == PrintCause::cancelled)
        throw print_failure(*queue, printer_name);
    if (!printer->select(printer_name)) {
        if (queue == PrintCause::service_down) throw print_failure(*queue, printer_name);
        throw PrintError(printer_not_found_message(printer_name), PrintCause::printer_not_found);
    }
    const bool paused = queue == PrintCause::paused;

    const double width_mm = t.liner_width();
    const double height_mm = t.height;
    if (!printer->set_page_layout(label_page(width_mm, height_mm)))
        throw PrintError(QStringLiteral("המדפסת ") + quoted(printer_name)
            + QStringLiteral(" לא קיבלה את גודל הדף ") + size_text(width_mm, height_mm)
            + QStringLiteral(" מ\"מ"));
    printer->set_document_name(JOB_NAME);

    // Nothing to print makes no job: an opened and ended driver document is one blank page, and a
    // label printer feeds one blank label for it.
    if (rows.empty()) return paused;

    const int resolution = printer->resolution();
    const QRectF target(0, 0, width_mm / 25.4 * resolution, height_mm / 25.4 * resolution);

    QPainter painter;
    if (!painter.begin(printer->paint_device()))
        throw PrintError(QStringLiteral("לא ניתן להתחיל הדפסה במדפסת ") + quoted(printer_name));
    try {
        paint_pages(*printer, painter, target, rows, printer_name, watch);
    } catch (...) {
        printer->abort();
        painter.end();
        throw;
    }
    if (!painter.end())
        throw PrintError(
            QStringLiteral("המדפסת ") + quoted(printer_name) + QStringLiteral(" לא השלימה את ההדפסה"));
    if (const std::optional<DriverDocument> document = printer->document())
        return hand_over_document(printer_name, *document, watch) || paused;
    return paused;
}

} // namespace orvanta
