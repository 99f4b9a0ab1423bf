#pragma once
// A print that did not go out, with the Hebrew sentence the user sees and, where the print system
// said why, the cause in a word the screens can tell apart.
#include <QString>
#include <stdexcept>

namespace orvanta {

// Why a hand-over to the print system failed, or what the queue says before a print.
enum class PrintCause {
    other, // a refusal the print system gave no usable reason for
    service_down, // the print service is not running
    printer_not_found,
    not_accepting, // the queue rejects new jobs
    paused, // the queue takes jobs but holds them until it is resumed
    connection_broken, // the connection broke while the job was being sent
    disk_full, // the print service has no room for the job
    no_answer, // the print service took the connection and stopped answering
    cancelled, // the user withdrew the job while it was being handed over
};

class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message, PrintCause cause = PrintCause::other)
        : std::runtime_error(message.toStdString())
        , message_(message)
        , cause_(cause)
    {
    }
    const QString& message() const { return message_; }
    PrintCause cause() const { return cause_; }

private:
    QString message_;
    PrintCause cause_;
};

// The sentence the failure box shows for a cause at a printer: plain Hebrew, never the print
// system's own words (they go to the log), so the right-to-left box keeps its order.
QString print_cause_text(PrintCause cause, const QString& printer_name);

// The end of a sent note when the queue holds the job paused: the labels print once it resumes.
QString paused_queue_note();

// The short line a print screen shows beside the chosen printer for what its queue says now
// (empty for a queue that prints at once).
QString queue_state_line(PrintCause state);

// The error for a cause at a printer, its text from print_cause_text.
PrintError print_failure(PrintCause cause, const QString& printer_name);

// The sentence for a printer name that no installed printer has.
inline QString printer_not_found_message(const QString& printer_name)
{
    return print_cause_text(PrintCause::printer_not_found, printer_name);
}

} // namespace orvanta
