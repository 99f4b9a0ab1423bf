#include "platform/raw_spooler.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <mutex>

namespace orvanta {

namespace {

constexpr int CONNECT_TIMEOUT_MS = 30000;

QString last_cups_error()
{
    return QString::fromUtf8(cupsLastErrorString());
}

http_t* connect_to_scheduler()
{
    return httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, CONNECT_TIMEOUT_MS, nullptr);
}

// The job is created, and its data stream opened, with the first bytes of the document; a page has
// no meaning of its own to CUPS. The scheduler refuses a document without data ("No file in print
// request"), and an empty document (an empty batch on the ZPL path) prints nothing anyway, so it
// makes no job at all. Finishing the document releases the job to the printer.
class CupsSpooler final : public RawSpooler {
public:
    ~CupsSpooler() override { close(); }

    void open(const QString& printer_name) override
    {
        printer_name_ = printer_name;
        if (printer_name.isEmpty()) throw PrintError(printer_not_found_message(printer_name));
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer_name.toUtf8().constData(), nullptr);
        if (!dest) {
            if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) fail();
            throw PrintError(printer_not_found_message(printer_name));
        }
        queue_ = dest->name;
        cupsFreeDests(1, dest);
        http_ = connect_to_scheduler();
        if (!http_) fail();
    }

    void start_document(const QString& job_name) override { job_name_ = job_name.toUtf8(); }

    void start_page() override { }

    void write(QByteArrayView payload) override
    {
        // A zero-length write would end the chunked request early; an empty job simply has no data.
        if (payload.isEmpty()) return;
        if (job_id_ == 0) create_job();
        if (cupsWriteRequestData(http_, payload.data(), size_t(payload.size())) != HTTP_STATUS_CONTINUE)
            fail();
    }

    void end_page() override { }

    void end_document() override
    {
        if (job_id_ == 0) return; // nothing was written: no job
        if (cupsFinishDocument(http_, queue_.constData()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) fail();
    }

    void cancel_document() override
    {
        if (job_id_ == 0) return;
        // Drop the half-sent request first so the scheduler cannot take it as a whole document,
        // then withdraw the job over a fresh connection.
        close();
        http_t* http = connect_to_scheduler();
        if (!http) fail();
        const int cancelled = cupsCancelJob2(http, queue_.constData(), job_id_, 0);
        const QString error = last_cups_error();
        httpClose(http);
        if (!cancelled) throw PrintError(failure_message(error));
    }

    void close() override
    {
        if (http_) httpClose(http_);
        http_ = nullptr;
    }

private:
    void create_job()
    {
        job_id_ = cupsCreateJob(http_, queue_.constData(), job_name_.constData(), 0, nullptr);
        if (job_id_ == 0) fail();
        if (cupsStartDocument(http_, queue_.constData(), job_id_, job_name_.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE)
            fail();
    }

    QString failure_message(const QString& detail) const
    {
        return QStringLiteral("השליחה למדפסת '") + printer_name_ + QStringLiteral("' נכשלה: ") + detail;
    }

    [[noreturn]] void fail() const { throw PrintError(failure_message(last_cups_error())); }

    QString printer_name_;
    QByteArray queue_;
    QByteArray job_name_;
    http_t* http_ = nullptr;
    int job_id_ = 0;
};

std::mutex factory_mutex;
RawSpoolerFactory installed_factory;

} // namespace

std::unique_ptr<RawSpooler> make_cups_spooler()
{
    return std::make_unique<CupsSpooler>();
}

std::unique_ptr<RawSpooler> make_raw_spooler()
{
    RawSpoolerFactory factory;
    {
        std::lock_guard lock(factory_mutex);
        factory = installed_factory;
    }
    return factory ? factory() : make_cups_spooler();
}

RawSpoolerFactory replace_raw_spooler_factory(RawSpoolerFactory factory)
{
    std::lock_guard lock(factory_mutex);
    std::swap(installed_factory, factory);
    return factory;
}

} // namespace orvanta
