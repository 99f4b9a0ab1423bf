#include "platform/raw_spooler.h"

#include <QDebug>
#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace orvanta {

namespace {

// How often a wait on the scheduler looks at the watch: a cancel is answered within this.
constexpr double WATCH_SECONDS = 0.1;
// A job goes out in pieces of this size, so a slow but moving scheduler is not taken for a hung one.
constexpr qsizetype WRITE_PIECE = 256 * 1024;
// The clean-up after a failure waits no longer than this on the scheduler.
constexpr int CLEAN_UP_MS = 5000;

using Clock = std::chrono::steady_clock;

// What a queue's attributes say of it: accepting jobs at all, and stopped (paused) or not.
struct QueueAttributes {
    bool accepting = true;
    bool stopped = false;
};

bool broken_connection(int error)
{
    return error == EPIPE || error == ECONNRESET || error == ECONNABORTED || error == ENOTCONN;
}

// The scheduler's own words about a failed step, for the log only: the box shows our sentence.
void log_refusal(const char* step, const QString& printer, int http_error)
{
    QString detail = QString::fromUtf8(cupsLastErrorString());
    if (http_error != 0)
        detail += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(http_error)) + u')';
    qWarning().noquote()
        << QStringLiteral("print: %1 for '%2' failed: %3").arg(QString::fromLatin1(step), printer, detail);
}

// Every wait on the scheduler goes through a connection of this thread whose time-out callback
// asks the watch: libcups then gives up on a scheduler that took the connection and went silent.
// The job is created, and its data stream opened, with the first bytes of the document; a page has
// no meaning of its own to CUPS. The scheduler refuses a document without data ("No file in print
// request"), and an empty document (an empty batch on the ZPL path) prints nothing anyway, so it
// makes no job at all. Finishing the document releases the job to the printer.
class CupsSpooler final : public RawSpooler {
public:
    ~CupsSpooler() override { close(); }

    void watch(const HandOverWatch* watch) override { watch_ = watch ? watch : &own_watch_; }

    void open(const QString& printer_name) override
    {
        printer_name_ = printer_name;
        if (printer_name.isEmpty()) throw print_failure(PrintCause::printer_not_found, printer_name);
        http_ = connect_to_scheduler();
        if (!http_) no_scheduler("connect");
        // The queue's attributes over this very connection: a named look-up of libcups falls back to
        // the thread's shared connection, which knows no watch.
        queue_ = printer_name.section(u'/', 0, 0).toUtf8();
        const QueueAttributes queue = ask_attributes();
        if (!queue.accepting) {
            qWarning().noquote() << QStringLiteral("print: '%1' is not accepting jobs").arg(printer_name);
            throw print_failure(PrintCause::not_accepting, printer_name);
        }
        paused_ = queue.stopped;
    }

    void start_document(const QString& job_name) override { job_name_ = job_name.toUtf8(); }

    void for_driver(const std::vector<std::pair<QByteArray, QByteArray>>& options) override
    {
        // The scheduler types the document itself and picks the queue's filters for it.
        format_ = CUPS_FORMAT_AUTO;
        options_ = options;
    }

    void start_page() override { }

    void write(QByteArrayView payload) override
    {
        // A zero-length write would end the chunked request early; an empty job simply has no data.
        if (payload.isEmpty()) return;
        if (job_id_ == 0) create_job();
        for (qsizetype at = 0; at < payload.size(); at += WRITE_PIECE) {
            if (watch_->cancelling.load()) throw print_failure(PrintCause::cancelled, printer_name_);
            const QByteArrayView piece = payload.sliced(at, std::min(WRITE_PIECE, payload.size() - at));
            if (cupsWriteRequestData(http_, piece.data(), size_t(piece.size())) != HTTP_STATUS_CONTINUE)
                fail_sending("write");
            progressed();
        }
    }

    void end_page() override { }

    void end_document() override
    {
        if (job_id_ == 0) return; // nothing was written: no job
        if (watch_->cancelling.load()) throw print_failure(PrintCause::cancelled, printer_name_);
        progressed();
        if (cupsFinishDocument(http_, queue_.constData()) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
            fail_sending("finish");
    }

    void cancel_document() override
    {
        if (job_id_ == 0) return;
        // Drop the half-sent request first so the scheduler cannot take it as a whole document,
        // then withdraw the job over a fresh connection. The user's cancel does not stop this.
        close();
        cleaning_up_ = true;
        http_t* http = connect_to_scheduler();
        if (!http) no_scheduler("cancel");
        const int cancelled = cupsCancelJob2(http, queue_.constData(), job_id_, 0);
        const int http_error = httpError(http);
        httpClose(http);
        if (!cancelled) {
            log_refusal("cancel", printer_name_, http_error);
            throw print_failure(PrintCause::other, printer_name_);
        }
    }

    void close() override
    {
        if (http_) httpClose(http_);
        http_ = nullptr;
    }

    bool queue_paused() const override { return paused_; }

    std::optional<PrintCause> queue_state(const QString& printer_name) override
    {
        try {
            open(printer_name);
        } catch (const PrintError& error) {
            close();
            return error.cause();
        }
        close();
        if (paused_) return PrintCause::paused;
        return std::nullopt;
    }

private:
    static int on_time_out(http_t*, void* data) { return static_cast<CupsSpooler*>(data)->keep_waiting(); }

    int keep_waiting()
    {

        const auto silent
            = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - progress_at_);
        if (!cleaning_up_ && watch_->cancelling.load()) {
            gave_up_ = PrintCause::cancelled;
            return 0;
        }
        if (silent.count() >= (cleaning_up_ ? CLEAN_UP_MS : watch_->stall_ms)) {
            gave_up_ = PrintCause::no_answer;
            return 0;
        }
        return 1;
    }

    void progressed() { progress_at_ = Clock::now(); }

    QByteArray printer_uri() const
    {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
            "/printers/%s", queue_.constData());
        return QByteArray(uri);
    }

    QueueAttributes ask_attributes()
    {
        static const char* const wanted[] = { "printer-state", "printer-is-accepting-jobs" };
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(
            request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri().constData());
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
            int(std::size(wanted)), nullptr, wanted);
        progressed();
        ipp_t* response = cupsDoRequest(http_, request, "/");
        if (!response || cupsLastError() >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
            ippDelete(response);
            fail("look-up", PrintCause::other, PrintCause::service_down);
        }
        QueueAttributes found;
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            found.accepting = ippGetBoolean(a, 0) != 0;
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            found.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        ippDelete(response);
        return found;
    }

    http_t* connect_to_scheduler()
    {
        progressed();
        // libcups keeps the server of a thread once read; the settings are read afresh instead.
        cupsSetServer(nullptr);
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
            cleaning_up_ ? CLEAN_UP_MS : watch_->stall_ms, nullptr);
        if (http) httpSetTimeout(http, WATCH_SECONDS, &CupsSpooler::on_time_out, this);
        return http;
    }

    // The job is created by a request of our own over the watched connection: cupsCreateJob first
    // looks the queue up over the thread's shared connection, which waits on a silent scheduler
    // for ever and knows no cancel.
    void create_job()
    {
        std::vector<cups_option_t> options;
        for (auto& [name, value] : options_)
            options.push_back({ name.data(), value.data() });
        ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(
            request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri().constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job_name_.constData());
        cupsEncodeOptions2(request, int(options.size()), options.data(), IPP_TAG_OPERATION);
        cupsEncodeOptions2(request, int(options.size()), options.data(), IPP_TAG_JOB);
        progressed();
        ipp_t* response = cupsDoRequest(http_, request, "/");
        if (response && cupsLastError() < IPP_STATUS_REDIRECTION_OTHER_SITE)
            if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
                job_id_ = ippGetInteger(id, 0);
        ippDelete(response);
        if (job_id_ == 0) fail("create-job", PrintCause::other, PrintCause::service_down);
        progressed();
        if (cupsStartDocument(http_, queue_.constData(), job_id_, job_name_.constData(), format_, 1)
            != HTTP_STATUS_CONTINUE)
            fail_sending("send-document");
    }

    // A step that failed while the document was on its way. A scheduler that ran out of room
    // answers "request too large" and drops the connection; the answer may still be waiting to
    // be read behind the broken write.
    [[noreturn]] void fail_sending(const char* step)
    {
        if (!gave_up_ && http_ && broken_connection(httpError(http_))) {
            const int http_error = httpError(http_);
            char answer[32] = {};
            const ssize_t got = ::recv(httpGetFd(http_), answer, sizeof answer - 1, MSG_DONTWAIT | MSG_PEEK);
            if (got > 0 && QByteArray(answer, int(got)).startsWith("HTTP/")
                && QByteArray(answer).contains(" 413")) {
                log_refusal(step, printer_name_, http_error);
                throw print_failure(PrintCause::disk_full, printer_name_);
            }
        }
        fail(step, PrintCause::other, PrintCause::connection_broken);
    }

    // No connection at all: nothing listens where the print service should be.
    [[noreturn]] void no_scheduler(const char* step) const
    {
        const int error = errno;
        qWarning().noquote() << QStringLiteral("print: %1 for '%2' failed: no print service at %3 (%4)")
                                    .arg(QString::fromLatin1(step), printer_name_,
                                        QString::fromUtf8(cupsServer()),
                                        QString::fromLocal8Bit(std::strerror(error)));
        throw print_failure(PrintCause::service_down, printer_name_);
    }

    // The cause of the last failed call: the watch's, the scheduler's status, the connection's
    // error, else `otherwise`; a connection that broke counts as `broken`.
    [[noreturn]] void fail(const char* step, PrintCause otherwise, PrintCause broken)
    {
        const int http_error = http_ ? httpError(http_) : errno;
        log_refusal(step, printer_name_, http_error);
        throw print_failure(cause_of(otherwise, broken, http_error), printer_name_);
    }

    PrintCause cause_of(PrintCause otherwise, PrintCause broken, int http_error) const
    {
        if (gave_up_) return *gave_up_;
        const QByteArray said = cupsLastErrorString();
        switch (cupsLastError()) {
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return PrintCause::not_accepting;
        case IPP_STATUS_ERROR_NOT_FOUND:
            return PrintCause::printer_not_found;
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
            return PrintCause::service_down;
        case IPP_STATUS_ERROR_REQUEST_ENTITY:
            return PrintCause::disk_full;
        default:
            break;
        }
        // A scheduler that cannot store the document says "request too large" while it is sent,
        // then that the request had no file at all: ours always has one.
        if (http_error == ENOSPC || said.contains("No space left")
            || said.contains("No file in print request"))
            return PrintCause::disk_full;
        if (broken_connection(http_error) || said.contains("Broken pipe")
            || said.contains("Connection reset"))
            return broken;
        if (http_error == ECONNREFUSED || http_error == ENOENT) return PrintCause::service_down;
        return otherwise;
    }

    HandOverWatch own_watch_;
    const HandOverWatch* watch_ = &own_watch_;
    Clock::time_point progress_at_ = Clock::now();
    std::optional<PrintCause> gave_up_;
    bool cleaning_up_ = false;
    bool paused_ = false;
    QString printer_name_;
    QByteArray queue_;
    QByteArray job_name_;
    const char* format_ = CUPS_FORMAT_RAW;
    std::vector<std::pair<QByteArray, QByteArray>> options_;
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
