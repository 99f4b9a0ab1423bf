#include "core/remote/remote_service.h"

#include "core/model/number_text.h"
#include "core/remote/catalog.h"
#include "core/remote/phone_job.h"
#include "platform/secret_store.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

namespace orvanta {

// What the workers share with the service. Workers hold it, never the service itself: a worker that
// outlives the service finds no receiver and drops its result.
struct RemoteService::Workers {
    std::mutex mutex;
    std::condition_variable all_done;
    RemoteService* receiver = nullptr; // none once the service is going
    int running = 0;
    std::atomic<bool> busy { false }; // a poll cycle runs; cleared on every way out of it
    std::atomic<int> fails { 0 }; // consecutive failed polls; the poll worker's alone
    // A hello worker is asking the keyring for the key. One at a time: a service slow to answer
    // holds it for as long as the bus lets it, and the hellos meanwhile must not pile up behind it.
    std::atomic<bool> opening_key { false };

    // Runs fn with the service while it is alive, holding it alive meanwhile; false when it is gone.
    template <typename Fn> bool with_receiver(Fn&& fn)
    {
        std::lock_guard lock(mutex);
        if (!receiver) return false;
        fn(receiver);
        return true;
    }
};

namespace {

void report_to_stderr(const char* where, const std::exception* error)
{
    std::fprintf(stderr, "station %s failed: %s\n", where, error ? error->what() : "unknown error");
    std::fflush(stderr);
}

// The job's "id" as the relay gave it, or null.
Json job_id(const Json& job)
{
    return job.is_object() && job.contains("id") ? job["id"] : Json();
}

QString qty_text(const Json& qty)
{
    if (qty.is_string()) return QString::fromStdString(qty.get<std::string>());
    return QString::fromStdString(qty.dump());
}

// How the relay met one report after its attempts.
enum class Delivery { taken, refused, unreachable, server_error };

Delivery deliver(Relay& relay, const JobOutcome& outcome)
{
    for (int attempt = 1;; ++attempt) {
        try {
            relay.report(outcome.id, outcome.ok, outcome.message);
            return Delivery::taken;
        } catch (const RelayError& error) {
            if (attempt < REPORT_ATTEMPTS) continue;
            if (error.code() == QLatin1String("network")) return Delivery::unreachable;
            if (error.http() >= 500) return Delivery::server_error;
            return Delivery::refused;
        }
    }
}

// Reports the outcomes in order. One the relay took, or refused for good, is done with; one it could
// not take (no connection, a fault of its own) stays kept for the next cycle. With no connection at
// all the rest wait as well, rather than each spending its attempts' time-outs; so do they after a
// fault of the relay's when these are reports left over from before (a relay in trouble is not
// pressed with the whole backlog every cycle).
void report_outcomes(
    Relay& relay, PendingReports& pending, const std::vector<JobOutcome>& outcomes, bool left_over)
{
    for (const JobOutcome& outcome : outcomes) {
        const Delivery delivery = deliver(relay, outcome);
        if (delivery == Delivery::taken || delivery == Delivery::refused) pending.remove(outcome.id);
        if (delivery == Delivery::unreachable || (left_over && delivery == Delivery::server_error)) return;
    }
}

} // namespace

RemoteService::RemoteService(QObject* main, StationSetup setup)
    : QObject(main)
    , setup_(std::move(setup))
    , clock_(setup_.clock ? setup_.clock : system_station_clock())
    , cfg_(load_config())
    , relay_(std::make_shared<Relay>(cfg_, setup_.transport ? setup_.transport : make_curl_transport()))
    , pending_(std::make_shared<PendingReports>(pending_reports_path()))
    , workers_(std::make_shared<Workers>())
{
    static const bool registered_types = [] {
        qRegisterMetaType<Json>();
        qRegisterMetaType<std::optional<Json>>();
        qRegisterMetaType<std::optional<RelayFailure>>();
        return true;
    }();
    (void)registered_types;
    if (setup_.version.isEmpty()) setup_.version = QCoreApplication::applicationVersion();
    if (setup_.host_name.isEmpty()) setup_.host_name = QSysInfo::machineHostName();
    if (!setup_.execute) setup_.execute = execute_job;
    workers_->receiver = this;

    connect(this, &RemoteService::_jobs, this, &RemoteService::_run_jobs, Qt::QueuedConnection);
    connect(this, &RemoteService::_hello, this, &RemoteService::_on_hello, Qt::QueuedConnection);
    poll_timer_ = clock_->timer(this);
    poll_timer_->timeout = [this] { _poll(); };
    hello_timer_ = clock_->timer(this);
    hello_timer_->timeout = [this] { hello(); };
    hello_timer_->start(HELLO_MS);
    first_hello_ = clock_->timer(this);
    first_hello_->set_single_shot(true);
    first_hello_->timeout = [this] { hello(); };
    first_hello_->start(FIRST_HELLO_MS);
    _apply_timer();
}

RemoteService::~RemoteService()
{
    {
        std::lock_guard lock(workers_->mutex);
        workers_->receiver = nullptr;
    }
    relay_->stop();
    std::unique_lock lock(workers_->mutex);
    workers_->all_done.wait_for(
        lock, std::chrono::milliseconds(SHUTDOWN_WAIT_MS), [this] { return workers_->running == 0; });
}

bool RemoteService::busy() const
{
    return workers_->busy.load();
}

int RemoteService::fails() const
{
    return workers_->fails.load();
}

bool RemoteService::accepting() const
{
    std::lock_guard hold(cfg_->lock);
    return truthy_member(cfg_->data, "accepting");
}

void RemoteService::set_accepting(bool on)
{
    {
        std::lock_guard hold(cfg_->lock);
        const Json before = cfg_->data.contains("accepting") ? cfg_->data["accepting"] : Json();
        const bool existed = cfg_->data.contains("accepting");
        cfg_->data["accepting"] = on;
        try {
            save_config(*cfg_);
        } catch (...) {
            // Memory, file, timer and chip stay as they were, so nothing shows "accepting"
            // while nothing polls.
            if (existed)
                cfg_->data["accepting"] = before;
            else
                cfg_->data.erase("accepting");
            throw;
        }
    }
    _apply_timer();
    hello();
}

void RemoteService::_apply_timer()
{
    if (accepting())
        poll_timer_->start(POLL_MS);
    else
        poll_timer_->stop();
}

Json RemoteService::info() const
{
    Json info = Json::object();
    info["name"] = setup_.host_name.toStdString();
    info["version"] = setup_.version.toStdString();
    info["accepting"] = accepting();
    return info;
}

void RemoteService::_bg(std::function<void()> fn)
{
    std::shared_ptr<Workers> workers = workers_;
    {
        std::lock_guard lock(workers->mutex);
        ++workers->running;
    }
    auto body = [workers, fn = std::move(fn)] {
        try {
            fn();
        } catch (const std::exception& error) {
            report_to_stderr("worker", &error);
        } catch (...) {
            report_to_stderr("worker", nullptr);
        }
        std::lock_guard lock(workers->mutex);
        --workers->running;
        workers->all_done.notify_all();
    };
    try {
        if (setup_.start_worker)
            setup_.start_worker(std::move(body));
        else
            std::thread(std::move(body)).detach();
    } catch (const std::exception& error) {
        // No thread to be had: the work is not done, and the books must still balance.
        report_to_stderr("thread start", &error);
        std::lock_guard lock(workers->mutex);
        --workers->running;
        workers->all_done.notify_all();
        throw;
    }
}

void RemoteService::hello()
{
    const Json station = info();
    std::shared_ptr<Relay> relay = relay_;
    std::shared_ptr<Workers> workers = workers_;
    _bg([relay, workers, station] {
        std::optional<Json> answer;
        std::optional<RelayFailure> failure;
        try {
            if (relay->c->key_sealed() && !workers->opening_key.exchange(true)) {
                const std::shared_ptr<void> done(nullptr, [&](void*) { workers->opening_key.store(false); });
                open_station_key(*relay->c);
            }
            relay->ensure_registered(station);
            answer = relay->hello(station);
        } catch (const RelayError& error) {
            failure = RelayFailure { error.message(), error.code() };
        }
        workers->with_receiver([&](RemoteService* service) { emit service->_hello(answer, failure); });
    });
}

void RemoteService::open_keyring()
{
    std::shared_ptr<Workers> workers = workers_;
    secret_store()->request_unlock([workers] {
        workers->with_receiver([](RemoteService* service) {
            // A hello queued on a service that is gone meanwhile is dropped with it.
            QMetaObject::invokeMethod(
                service, [service] { service->hello(); }, Qt::QueuedConnection);
        });
    });
}

void RemoteService::_on_hello(const std::optional<Json>& answer, const std::optional<RelayFailure>& error)
{
    waiting_for_keyring_ = error && error->code == QLatin1String("keyring");
    if (waiting_for_keyring_) {
        // Not the relay's doing: what the station knew of it stands.
        emit changed();
        return;
    }
    {
        std::lock_guard hold(state_lock_);
        if (error || !answer) {
            online_ = false;
            error_ = error ? error->message : QString();
        } else {
            online_ = true;
            error_.clear();
            paired_ = truthy_member(*answer, "paired");
            const auto name = answer->find("account_name");
            account_ = name != answer->end() && name->is_string()
                ? QString::fromStdString(name->get<std::string>())
                : QString();
        }
    }
    emit changed();
}

std::optional<std::pair<QString, QString>> RemoteService::chip_text() const
{
    // Shown paired or not: until the key is read, the relay cannot say, and the shop must know why
    // the phones get nothing.
    if (waiting_for_keyring_)
        return std::pair { QStringLiteral("טלפון · ממתין לפתיחת מחזיק המפתחות"), QStringLiteral("warn") };
    if (!paired_) return std::nullopt;
    if (!online_) return std::pair { QStringLiteral("טלפון · אין חיבור לשרת"), QStringLiteral("warn") };
    if (!accepting())
        return std::pair { QStringLiteral("טלפון · קבלת הדפסות כבויה"), QStringLiteral("info") };
    return std::pair { QStringLiteral("טלפון · מקבל הדפסות"), QStringLiteral("ok") };
}

void RemoteService::_poll()
{
    if (workers_->busy.load()) return;
    if (!relay_->registered()) return;
    workers_->busy.store(true);
    std::shared_ptr<Relay> relay = relay_;
    std::shared_ptr<Workers> workers = workers_;
    std::shared_ptr<PendingReports> pending = pending_;
    try {
        _bg([relay, workers, pending] {
            Json jobs = Json::array();
            std::optional<Json> restored;
            std::optional<RelayFailure> failure;
            try {
                // What an earlier cycle or run could not report goes first, so the relay does not
                // hand those jobs out again.
                report_outcomes(*relay, *pending, pending->all(), true);
                jobs = relay->poll(true);
                workers->fails.store(0);
                workers->with_receiver([&](RemoteService* service) {
                    std::lock_guard hold(service->state_lock_);
                    if (!service->online_)
                        restored = Json { { "paired", service->paired_ },
                            { "account_name", service->account_.toStdString() } };
                });
            } catch (const RelayError& error) {
                jobs = Json::array();
                if (workers->fails.fetch_add(1) + 1 == 3)
                    failure = RelayFailure { error.message(), error.code() };
            } catch (const std::exception& error) {
                report_to_stderr("poll", &error);
                jobs = Json::array();
            }
            const bool delivered = workers->with_receiver([&](RemoteService* service) {
                if (restored || failure) emit service->_hello(restored, failure);
                emit service->_jobs(jobs);
            });
            if (!delivered) workers->busy.store(false);
        });
    } catch (...) {
        workers_->busy.store(false);
    }
}

// The jobs of one poll while they are run. The pending step holds it, never the service: a service
// closed mid-batch drops the step, and with it the batch and its cycle guard.
struct RemoteService::Batch {
    std::vector<Json> jobs;
    size_t next = 0;
    std::vector<JobOutcome> results;
    JobTables tables; // each project's table read once for the whole batch
    std::shared_ptr<void> cycle;
};

void RemoteService::_run_jobs(const Json& jobs)
{
    // Any way out of the batch that does not hand the results to a report worker ends the cycle. The
    // guard holds what it clears, since a report worker may outlive the service.
    auto batch = std::make_shared<Batch>();
    batch->cycle
        = std::shared_ptr<void>(nullptr, [workers = workers_](void*) { workers->busy.store(false); });
    for (const Json& job : jobs)
        batch->jobs.push_back(job);
    if (batch->jobs.empty()) return;
    running_jobs_ = true;
    _run_next(batch);
}

void RemoteService::_run_next(const std::shared_ptr<Batch>& batch)
{
    if (std::optional<JobOutcome> kept = pending_->find(job_id(batch->jobs[batch->next]))) {
        // It ran here already and the relay has no report of it yet: the report goes again, the
        // labels do not.
        batch->results.push_back(std::move(*kept));
        ++batch->next;
    } else {
        _run_job(*batch);
    }

    if (batch->next < batch->jobs.size()) {
        // The next job waits for the next turn of the event loop, so input, painting and timers
        // queued meanwhile come first.
        QMetaObject::invokeMethod(
            this, [this, batch] { _run_next(batch); }, Qt::QueuedConnection);
        return;
    }

    running_jobs_ = false;
    batch->tables = JobTables();
    std::shared_ptr<void> cycle = std::move(batch->cycle);
    std::vector<JobOutcome> results = std::move(batch->results);
    emit changed();
    std::shared_ptr<Relay> relay = relay_;
    std::shared_ptr<PendingReports> pending = pending_;
    _bg([relay, pending, cycle, results = std::move(results)] {
        report_outcomes(*relay, *pending, results, false);
    });
    emit jobs_done();
}

void RemoteService::_run_job(Batch& batch)
{
    const Json& job = batch.jobs[batch.next];
    bool ok = false;
    QString message;
    const bool refused = batch.next++ >= size_t(MAX_JOBS_PER_POLL);
    if (refused) {
        message = QStringLiteral("יותר מדי עבודות בבת אחת. שלח שוב");
    } else {
        try {
            Json mapping;
            {
                std::lock_guard hold(cfg_->lock);
                mapping = cfg_->data.contains("projects") ? cfg_->data["projects"] : Json::object();
            }
            if (!job.is_object()) throw std::invalid_argument("the job is not an object");
            const JobTablesScope tables(batch.tables);
            message = setup_.execute(job, mapping);
            ok = true;
        } catch (const JobError& error) {
            message = error.message();
        } catch (const std::exception& error) {
            message = QStringLiteral("שגיאה לא צפויה: ") + QString::fromUtf8(error.what());
        }
    }
    JobOutcome outcome { job_id(job), ok, message };
    // Kept before anything else: from here a stop of the program cannot make the job run twice. A
    // job refused unrun may run when the relay hands it out again.
    if (!refused) pending_->add(outcome);
    batch.results.push_back(std::move(outcome));

    JobLogEntry entry;
    entry.time = clock_->now();
    entry.title = job.is_object() && job.contains("title") && job["title"].is_string()
        ? QString::fromStdString(job["title"].get<std::string>())
        : QString();
    entry.qty = job.is_object() && job.contains("qty") ? job["qty"] : Json(1);
    entry.status = ok ? QStringLiteral("printed") : QStringLiteral("failed");
    entry.message = message;
    const QString note = QStringLiteral("📱 ") + (ok ? QStringLiteral("✓") : QStringLiteral("✗"))
        + QStringLiteral(" ") + entry.title + QStringLiteral(" × ") + qty_text(entry.qty)
        + QStringLiteral(" · ") + message;
    log_.push_front(std::move(entry));
    while (log_.size() > size_t(LOG_MAX))
        log_.pop_back();
    if (setup_.show_note) setup_.show_note(note, JOB_NOTE_MS);
}

std::pair<Json, QStringList> RemoteService::publish(const QStringList& paths)
{
    const Catalog built = build_catalog(paths);
    relay_->ensure_registered(info());
    const Json answer = relay_->publish(built.catalog, built.products);
    {
        std::lock_guard hold(cfg_->lock);
        cfg_->data["projects"] = built.mapping;
        cfg_->data["published"] = clock_->now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm")).toStdString();
        save_config(*cfg_);
    }
    return { answer, built.problems };
}

} // namespace orvanta
