#pragma once

#include <QString>

namespace orvanta {

// An unexpected error (a bug, not a failure the user must act on) as the logs and the warning
// box see it.
struct ErrorReport {
    QString kind; // the exception's type
    QString message; // its own text; what the user reads in the box
    QString where; // where it escaped, with the call stack there
};

// The process-wide handler of unexpected errors. Start-up installs the one that logs and shows
// the warning box; until then reports go to standard error.
using ErrorHook = void (*)(const ErrorReport& report) noexcept;
void set_error_hook(ErrorHook hook);

// Inside a catch block: the exception being handled, described.
ErrorReport describe_current_exception(const QString& where);

// Inside a catch block: hands the exception being handled to the error hook, with the call
// stack at the catch. Any layer may call it for an error nothing else can handle.
void report_current_exception(const QString& where) noexcept;

// For the body of a worker thread: an escaping exception reaches the error hook instead of
// ending the process.
template <class Work> void run_guarded(const QString& where, Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
        report_current_exception(where);
    }
}

} // namespace orvanta
