/*
 * Turns the exception being handled into a report of type name, text and place, and passes it to a
 * process-wide hook, or to standard error while none is set. report_current_exception builds its
 * report through describe_current_exception, so both must run inside a catch block.
 */
#include "platform/unexpected_error.h"

#include "platform/crash_dump.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

namespace orvanta {

namespace {

std::atomic<ErrorHook> installed_hook { nullptr };

QString demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; on failure the
    // raw name is used.
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

void report_to_standard_error(const ErrorReport& report) noexcept
{
    std::fprintf(stderr, "%s: %s\n%s\n", report.kind.toUtf8().constData(),
        report.message.toUtf8().constData(), report.where.toUtf8().constData());
}

} // namespace

void set_error_hook(ErrorHook hook)
{
    installed_hook = hook;
}

ErrorReport describe_current_exception(const QString& where)
{
    ErrorReport report;
    const std::type_info* type = abi::__cxa_current_exception_type();
    report.kind = type ? demangled(type->name()) : QStringLiteral("unknown exception");
    try {
        // Rethrown only to reach its text; with nothing being handled, this would end the process.
        throw;
    } catch (const std::exception& error) {
        // The program's own errors carry their Hebrew text as UTF-8.
        report.message = QString::fromUtf8(error.what());
    } catch (...) {
    }
    report.where = where;
    return report;
}

void report_current_exception(const QString& where) noexcept
{
    try {
        const ErrorReport report = describe_current_exception(
            where + QStringLiteral("\nCall stack where it was caught:\n") + current_call_stack(1));
        // Read once, so the test and the call see the same hook.
        const ErrorHook hook = installed_hook;
        if (hook)
            hook(report);
        else
            report_to_standard_error(report);
    } catch (...) {
    }
}

} // namespace orvanta
