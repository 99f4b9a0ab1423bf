#pragma once
// Printing rows through the printer's own driver, one page for every printed copy of every row.
// The system printer itself comes through DriverPrinter: its implementation needs Qt Print
// Support, which brings widgets with it, so it lives with the screens and is put in place at
// start-up; core only paints through it. Everything here may run on any one thread at a time: the
// print job's worker paints and hands over, so no wait on the print system reaches the window.
#include "core/printing/label_rows.h"
#include "platform/raw_spooler.h"

#include <QPageLayout>
#include <QPaintDevice>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

// A finished driver job kept as the document the queue's driver takes, for the hand-over.
struct DriverDocument {
    QString path; // the file the painter wrote
    std::vector<std::pair<QByteArray, QByteArray>> options; // the job options the driver is given
};

class DriverPrinter {
public:
    virtual ~DriverPrinter() = default;
    // Chooses the installed printer with this name, in full-page mode at its high resolution.
    // False when no installed printer has that name.
    virtual bool select(const QString& printer_name) = 0;
    // False when the printer refuses the layout.
    virtual bool set_page_layout(const QPageLayout& layout) = 0;
    virtual void set_document_name(const QString& name) = 0;
    virtual int resolution() const = 0; // dots per inch
    // A painter that begins on it starts the job; ending the painter finishes it.
    virtual QPaintDevice* paint_device() = 0;
    virtual bool new_page() = 0;
    // Withdraws a job that failed midway.
    virtual void abort() = 0;
    // After the painter ended: the finished job for print_driver to hand over through a watched
    // spooler, or nothing when the printer handed its job over itself.
    virtual std::optional<DriverDocument> document() { return std::nullopt; }
};

using DriverPrinterFactory = std::function<std::unique_ptr<DriverPrinter>()>;

// Puts the factory of the driver path in place and returns the one it replaces (empty at first).
DriverPrinterFactory replace_driver_printer_factory(DriverPrinterFactory factory);

// Paints every copy of every row on its own page of liner width by label height, stretched to
// the printer's resolution. Throws PrintError when the printer is unknown, refuses the page size,
// or cannot start the job or a page; a job that fails midway is withdrawn. The print system's
// queue is asked first, since the driver hands its finished job over without a word on a refusal:
// a queue that rejects jobs fails the print before anything is painted. The finished document is
// handed over like a raw job, under `watch` (may be null): the user's cancel withdraws it, a silent
// print system is given up on, and a job that fails midway never reaches the printer. True when
// the queue is paused (the job waits in it).
bool print_driver(const QString& printer_name, const Template& t, const std::vector<PrintRow>& rows,
    const HandOverWatch* watch = nullptr);

} // namespace orvanta
