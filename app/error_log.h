#pragma once

#include "platform/unexpected_error.h"

#include <QString>

class QEvent;
class QObject;

namespace orvanta {

// Installs the logs of the run in `log_folder` (start-up passes log_dir()): a start line in
// "crash.log", kept open for the stacks of a fatal signal; "stderr.log" as standard error (and
// output) when the process has none; "errors.log" for every error that reaches hook(). Each
// step that fails is skipped without a word: logging must never keep the program from starting.
void install_crash_logging(const QString& log_folder);

// Makes hook() the error hook, writing "errors.log" in `log_folder` (an empty folder: log_dir());
// install_crash_logging() does it too.
void install_error_hook(const QString& log_folder);
QString error_log_path();

// Local time as the logs write it: 2025-03-07 09:05:01.
QString log_time_stamp();

// The handler of every unexpected error: appends it to "errors.log" and, once an application
// object exists, shows one warning box at a time on the interface thread, whichever thread the
// error came from. Never throws, never ends the process.
void hook(const ErrorReport& report) noexcept;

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

} // namespace orvanta
