#pragma once

#include <QString>

class QEvent;
class QObject;

namespace orvanta {

// An unexpected error as the log and the warning box see it.
struct ErrorReport {
    QString kind; // the exception's type
    QString message; // its own text; what the user reads in the box
    QString where; // where it escaped, with the call stack there
};

// Installs the logs of the run in `log_folder` (start-up passes log_dir()): a start line in
// "crash.log", kept open for the stacks of a fatal signal; "stderr.log" as standard error (and
// output) when the process has none; "errors.log" for every error that reaches hook(). Each
// step that fails is skipped without a word: logging must never keep the program from starting.
void install_crash_logging(const QString& log_folder);

// Sets the folder of "errors.log" only; install_crash_logging() does it too.
void set_error_log_folder(const QString& log_folder);
QString error_log_path();

// Local time as the logs write it: 2025-03-07 09:05:01.
QString log_time_stamp();

// The handler of every unexpected error: appends it to "errors.log" and, once an application
// object exists, shows one warning box at a time on the interface thread, whichever thread the
// error came from. Never throws, never ends the process.
void hook(const ErrorReport& report) noexcept;

// Inside a catch block: the exception being handled, described for hook().
ErrorReport describe_current_exception(const QString& where);
void report_current_exception(const QString& where) noexcept;

// The text of the warning box for an error with this message.
QString error_box_text(const QString& message);

// Where an exception escaped from an event handler: the receiver and the event.
QString describe_dispatch(const QObject* receiver, const QEvent* event);

// Runs an event dispatch so that an escaping exception reaches hook() and the event loop goes on;
// the event counts as not handled.
template <class Dispatch> bool notify_guarded(QObject* receiver, QEvent* event, Dispatch&& dispatch) noexcept
{
    try {
        return dispatch(receiver, event);
    } catch (...) {
        report_current_exception(describe_dispatch(receiver, event));
        return false;
    }
}

// For the body of a worker thread: an escaping exception reaches hook() (and its box the
// interface thread) instead of ending the process.
template <class Work> void run_guarded(const QString& where, Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
        report_current_exception(where);
    }
}

} // namespace orvanta
