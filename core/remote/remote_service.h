#pragma once
// The long-lived station behind printing from phones: keeps the station registered and says hello
// to the relay, polls for jobs while the shop accepts them, runs each job on the interface thread
// (one job per turn of the event loop, so the window keeps answering through a long batch), logs and
// announces it, and reports its outcome. An outcome is kept on disk from the moment its job ran
// until the relay has taken its report, so a job the relay hands out again is never run twice.
// Relay exchanges run on background threads whose results come back through queued signals; the
// main window shows the state through chip_text().
#include "core/remote/pending_reports.h"
#include "core/remote/relay.h"
#include "core/remote/station_clock.h"
#include "core/remote/station_config.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvanta {

inline constexpr int POLL_MS = 4000;
inline constexpr int HELLO_MS = 15000;
inline constexpr int FIRST_HELLO_MS = 2500;
inline constexpr int LOG_MAX = 50;
inline constexpr int JOB_NOTE_MS = 8000;
inline constexpr int REPORT_ATTEMPTS = 3;
// Jobs of one poll past this many are not run but reported as failed, so that what one answer
// keeps in hand (jobs, outcomes, reports) stays bounded; the phone sends them again. Set far above
// the queue a busy shop gathers at the relay while its station is away for hours.
inline constexpr int MAX_JOBS_PER_POLL = 5000;
// How long a closing service waits for its workers after cutting their transfers.
inline constexpr int SHUTDOWN_WAIT_MS = 2000;

// One line of the job log.
struct JobLogEntry {
    QDateTime time;
    QString title;
    Json qty; // as the relay sent it, or 1
    QString status; // "printed" or "failed"
    QString message;
};

// A relay failure as it travels to the interface thread.
struct RelayFailure {
    QString message;
    QString code;
};

// What the station needs from the program around it. Empty members take the defaults: Qt's timers and
// the wall clock, HTTPS through libcurl, the computer's host name, the application's version.
struct StationSetup {
    // Shows a transient note in the main window's status bar.
    std::function<void(const QString& text, int ms)> show_note;
    QString version;
    QString host_name;
    std::shared_ptr<StationClock> clock;
    std::shared_ptr<HttpTransport> transport;
    // Runs a worker; the default starts a new thread. Tests may run it in place.
    std::function<void(std::function<void()>)> start_worker;
    // Executes one phone job; the default is execute_job.
    std::function<QString(const Json& job, const Json& mapping)> execute;
};

class RemoteService : public QObject {
    Q_OBJECT

public:
    // Loads the configuration, builds the relay client, starts the hello timer (first hello 2.5 s
    // from now) and, when phone prints are accepted, the poll timer.
    explicit RemoteService(QObject* main, StationSetup setup = StationSetup());
    // Cuts the workers' transfers and waits a short while for them; a late result is dropped.
    ~RemoteService() override;

    const StationConfigPtr& cfg() const { return cfg_; }
    const std::shared_ptr<Relay>& relay() const { return relay_; }
    StationClock& clock() const { return *clock_; }

    // The station's state, written on the interface thread only.
    bool paired() const { return paired_; }
    QString account() const { return account_; }
    bool online() const { return online_; }
    QString error() const { return error_; }
    // The stored key is there but the keyring would not give it (locked, no answer): the station
    // keeps its identity and pairing and tries again at every hello.
    bool waiting_for_keyring() const { return waiting_for_keyring_; }
    // Asks the desktop to open its keyring (the keyring's own prompt) and returns at once; when the
    // prompt is over, whatever its outcome, the station says hello and so reads the key if it can.
    void open_keyring();
    const std::deque<JobLogEntry>& log() const { return log_; }

    bool accepting() const;
    // Saves the new value, restarts or stops polling and says hello. A failed save keeps
    // acceptance, file and timers as they were and passes the error on.
    void set_accepting(bool on);
    Json info() const;
    // Says hello on a worker; returns at once.
    void hello();
    // (text, level "ok" | "info" | "warn"), or none while the station is not paired and not
    // waiting for the keyring.
    std::optional<std::pair<QString, QString>> chip_text() const;

    // Builds the catalogue of the project files, registers if needed, uploads it and records the
    // published projects. Returns the relay's answer and the catalogue's notes.
    std::pair<Json, QStringList> publish(const QStringList& paths);

    // For tests: the timers and the polling state.
    bool poll_timer_active() const { return poll_timer_->active(); }
    int poll_timer_interval() const { return poll_timer_->interval(); }
    bool busy() const;
    int fails() const;
    void poll() { _poll(); }
    // A batch of jobs is being run (its reports may still be out after it ends).
    bool running_jobs() const { return running_jobs_; }
    // The outcomes of jobs that ran and whose report the relay has not taken yet.
    const PendingReports& pending_reports() const { return *pending_; }

signals:
    void changed();
    // The jobs of one poll have all been run and their reports handed to a worker.
    void jobs_done();
    void _jobs(const Json& jobs);
    void _hello(const std::optional<Json>& answer, const std::optional<RelayFailure>& error);

private:
    struct Workers;
    struct Batch;

    void _apply_timer();
    void _bg(std::function<void()> fn);
    void _on_hello(const std::optional<Json>& answer, const std::optional<RelayFailure>& error);
    void _poll();
    void _run_jobs(const Json& jobs);
    void _run_next(const std::shared_ptr<Batch>& batch);
    // Runs, logs and announces the batch's next job, keeping its outcome.
    void _run_job(Batch& batch);

    StationSetup setup_;
    std::shared_ptr<StationClock> clock_;
    StationConfigPtr cfg_;
    std::shared_ptr<Relay> relay_;
    std::shared_ptr<PendingReports> pending_;
    bool paired_ = false;
    QString account_;
    bool online_ = false;
    QString error_;
    bool waiting_for_keyring_ = false;
    std::deque<JobLogEntry> log_;
    bool running_jobs_ = false;
    // Guards online_, paired_, account_ and error_ against the poll worker's reads.
    mutable std::mutex state_lock_;
    std::unique_ptr<StationTimer> poll_timer_;
    std::unique_ptr<StationTimer> hello_timer_;
    std::unique_ptr<StationTimer> first_hello_;
    std::shared_ptr<Workers> workers_;
};

} // namespace orvanta

Q_DECLARE_METATYPE(orvanta::Json)
Q_DECLARE_METATYPE(std::optional<orvanta::Json>)
Q_DECLARE_METATYPE(std::optional<orvanta::RelayFailure>)
