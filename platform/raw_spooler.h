#pragma once
// The print system's road for raw printer commands: bytes go to a named printer unchanged, as one
// job of one document. The steps mirror a classic spooler (open, start document, start page,
// write, end page, end document, close); a started job that fails midway is cancelled, never
// ended, so the printer is never handed half a bitmap.
#include "platform/print_error.h"

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

// What a hand-over to the print system watches while it waits on the scheduler: the user's
// cancel, and how long it may go without any progress before it gives up (PrintCause::no_answer).
struct HandOverWatch {
    std::atomic<bool> cancelling { false };
    int stall_ms = 30000;
};

// Every step throws PrintError when the print system refuses it, with the cause where the print
// system tells it; the print system's own words go to the log.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;
    virtual void open(const QString& printer_name) = 0;
    virtual void start_document(const QString& job_name) = 0; // the job, listed under job_name
    virtual void start_page() = 0;
    virtual void write(QByteArrayView payload) = 0;
    virtual void end_page() = 0;
    virtual void end_document() = 0; // the job is complete and released to the printer
    virtual void cancel_document() = 0; // the started job is withdrawn; nothing of it prints
    virtual void close() = 0;

    // Set before start_document: the document is one the queue's driver turns into the printer's
    // commands (a PDF), listed with these job options, instead of the printer's own commands.
    virtual void for_driver(const std::vector<std::pair<QByteArray, QByteArray>>& /*options*/) { }
    // Set before open: every later step gives up when the watch says so (PrintCause::cancelled or
    // no_answer). Without one a step waits as long as the print system's own time-outs.
    virtual void watch(const HandOverWatch* /*watch*/) { }
    // After open: the queue takes jobs but holds them until it is resumed.
    virtual bool queue_paused() const { return false; }
    // What the queue says now, without a job: nothing when it prints at once, else paused,
    // not_accepting, printer_not_found, service_down or no_answer.
    virtual std::optional<PrintCause> queue_state(const QString& /*printer_name*/) { return std::nullopt; }
};

using RawSpoolerFactory = std::function<std::unique_ptr<RawSpooler>()>;

// A spooler over the CUPS scheduler named by the usual CUPS settings (CUPS_SERVER and friends).
std::unique_ptr<RawSpooler> make_cups_spooler();

// The spooler every raw print uses: CUPS unless a test put another factory in place.
std::unique_ptr<RawSpooler> make_raw_spooler();

// Puts factory in place (an empty one restores CUPS) and returns the one it replaces.
RawSpoolerFactory replace_raw_spooler_factory(RawSpoolerFactory factory);

} // namespace orvanta
