/*
 * Turns unexpected errors into log entries and, where possible, a warning box. hook() first
 * appends the report to errors.log, then shows the box directly on the interface thread or queues
 * it there from another thread. on_terminate() writes through the same append_error_entry() before
 * the process ends. The folder setting is shared between threads, so log_mutex() guards both it
 * and the file writes; install_crash_logging() sets it before its other steps.
 */
#include "app/error_log.h"

#include "platform/crash_dump.h"
#include "platform/data_folders.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstdlib>
#include <exception>

namespace orvanta {

namespace {

const QString BOX_TITLE = QStringLiteral("אורבנטה");

QMutex& log_mutex()
{
    static QMutex mutex;
    return mutex;
}

QString& log_folder_setting()
{
    static QString folder;
    return folder;
}

// Touched only on the interface thread: it keeps a second box from opening inside the nested
// event loop of the first.
bool box_busy = false;

// The last check adds a line break only where one is lacking: kind "A", message "b" and an empty
// place already end in the break after "A: b", so no blank line follows.
QString format_report(const ErrorReport& report)
{
    QString text = report.kind + QStringLiteral(": ") + report.message + QLatin1Char('\n');
    if (!report.where.isEmpty()) text += report.where;
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    return text;
}

void append_error_entry(const ErrorReport& report)
{
    const QString entry
        = QStringLiteral("\n--- ") + log_time_stamp() + QStringLiteral(" ---\n") + format_report(report);
    // Held to the end of the function, so entries from different threads cannot interleave. The
    // path is put together here because error_log_path() would lock this same non-recursive mutex
    // again.
    QMutexLocker lock(&log_mutex());
    QFile file(
        QDir(log_folder_setting().isEmpty() ? log_dir() : log_folder_setting()).filePath("errors.log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(entry.toUtf8());
}

void show_error_box(const ErrorReport& report)
{
    // A plain QCoreApplication cannot show widgets, so without a QApplication the log entry has to
    // do.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || box_busy) return;
    box_busy = true;
    try {
        prompts::warning(nullptr, BOX_TITLE, error_box_text(report.message));
        box_busy = false;
    } catch (...) {
        // A box that fails once would fail again: the flag stays set, the log goes on.
    }
}

// An exception that escapes a thread without a guard ends the process; leave its report first.
[[noreturn]] void on_terminate()
{
    // Null when std::terminate was called with no exception in flight, as when a joinable
    // std::thread is destroyed; then no entry is written.
    if (std::current_exception()) {
        try {
            throw;
        } catch (...) {
            try {
                append_error_entry(describe_current_exception(
                    QStringLiteral("escaped to std::terminate\n") + current_call_stack(1)));
            } catch (...) {
            }
        }
    }
    std::abort();
}

QString file_in(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

} // namespace

QString log_time_stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void install_error_hook(const QString& log_folder)
{
    {
        QMutexLocker lock(&log_mutex());
        log_folder_setting() = log_folder;
    }
    set_error_hook(hook);
}

QString error_log_path()
{
    QMutexLocker lock(&log_mutex());
    return file_in(log_folder_setting().isEmpty() ? log_dir() : log_folder_setting(), "errors.log");
}

void install_crash_logging(const QString& log_folder)
{
    install_error_hook(log_folder);
    const QString start_line = QStringLiteral("\n=== start ") + log_time_stamp() + QStringLiteral(" ===\n");
    install_crash_dump(file_in(log_folder, "crash.log"), start_line.toUtf8());
    if (!has_standard_stream(2)) redirect_standard_error(file_in(log_folder, "stderr.log"));
    // Standard error is asked about again after the redirect: output joins it only if there is one
    // by now, inherited or the file.
    if (!has_standard_stream(1) && has_standard_stream(2)) standard_output_to_standard_error();
    std::set_terminate(on_terminate);
}

QString error_box_text(const QString& message)
{
    return QStringLiteral("אירעה שגיאה פנימית. העבודה שלך לא נמחקה - מומלץ לשמור.") + QStringLiteral("\n\n")
        + message + QStringLiteral("\n\n") + QStringLiteral("פרטים נשמרו בקובץ:") + QLatin1Char('\n')
        + error_log_path();
}

void hook(const ErrorReport& report) noexcept
{
    try {
        append_error_entry(report);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        if (QThread::currentThread() == app->thread()) {
            show_error_box(report);
        } else {
            // The lambda holds a copy of the report, since the caller's may be gone when the
            // interface thread gets to it.
            QMetaObject::invokeMethod(
                app, [report] { show_error_box(report); }, Qt::QueuedConnection);
        }
    } catch (...) {
        // The hook has nowhere left to report its own failure.
    }
}

QString describe_dispatch(const QObject* receiver, const QEvent* event)
{
    QString text = QStringLiteral("escaped from an event handler: ");
    if (event) {
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        // Event types registered at run time have no key, so the number stands in: type 1001 reads
        // "event 1001".
        const char* name = types.valueToKey(event->type());
        text += QStringLiteral("event ")
            + (name ? QString::fromLatin1(name) : QString::number(int(event->type())));
    }
    if (receiver) {
        text += QStringLiteral(" for ") + QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty())
            text += QStringLiteral(" \"") + receiver->objectName() + QLatin1Char('"');
    }
    return text;
}

} // namespace orvanta
