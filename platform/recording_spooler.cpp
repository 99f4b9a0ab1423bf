/*
 * Each spooler call goes through one helper that logs it in a shared record and then throws if the
 * test listed that step as failing. Nothing checks the order of calls, so a test reads it from the
 * record.
 */
#include "platform/recording_spooler.h"

namespace orvanta {

RecordingSpooler::RecordingSpooler(std::shared_ptr<Log> log)
    : log_(std::move(log))
{
}

RawSpoolerFactory RecordingSpooler::factory(const std::shared_ptr<Log>& log)
{
    return [log] { return std::make_unique<RecordingSpooler>(log); };
}

void RecordingSpooler::step(const QString& name, const QString& detail)
{
    // Logged before the throw, so a failed step still shows: a failing 12-byte write leaves "write
    // 12" in steps but adds nothing to written.
    log_->steps << (detail.isNull() ? name : name + u' ' + detail);
    if (log_->failing_steps.contains(name)) throw PrintError(name + QStringLiteral(" failed"));
}

void RecordingSpooler::open(const QString& printer_name)
{
    step(QStringLiteral("open"), printer_name);
    // A paused queue still opens; any other state throws, after the open is logged.
    if (log_->queue_state && *log_->queue_state != PrintCause::paused)
        throw print_failure(*log_->queue_state, printer_name);
}
void RecordingSpooler::start_document(const QString& job_name)
{
    step(QStringLiteral("start_document"), job_name);
}
void RecordingSpooler::start_page()
{
    step(QStringLiteral("start_page"));
}

void RecordingSpooler::write(QByteArrayView payload)
{
    step(QStringLiteral("write"), QString::number(payload.size()));
    log_->written += payload.toByteArray();
}

void RecordingSpooler::end_page()
{
    step(QStringLiteral("end_page"));
}
void RecordingSpooler::end_document()
{
    step(QStringLiteral("end_document"));
}
void RecordingSpooler::cancel_document()
{
    step(QStringLiteral("cancel_document"));
}
void RecordingSpooler::close()
{
    step(QStringLiteral("close"));
}

bool RecordingSpooler::queue_paused() const
{
    // False too when no state is set.
    return log_->queue_state == PrintCause::paused;
}

std::optional<PrintCause> RecordingSpooler::queue_state(const QString&)
{
    return log_->queue_state;
}

} // namespace orvanta
