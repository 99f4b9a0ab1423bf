#pragma once
// A private CUPS scheduler for tests and benchmarks that print for real.
//
// It starts `cupsd` in the foreground with its configuration, spool and logs in a temporary
// folder, listening only on a Unix socket there, and points CUPS_SERVER of this process (and of
// the client programs it runs) at that socket. Raw queues added to it hand their jobs to a
// loopback listener owned by this object, which keeps the bytes of every job it receives, one
// connection a job, on a thread of its own: the program under test may print from any thread
// while the caller waits for the bytes.
//
//     orvanta::testing::CupsScheduler cups;
//     if (!CupsScheduler::installed()) GTEST_SKIP() << "cupsd is not installed";
//     ASSERT_TRUE(cups.start()) << cups.error().toStdString();
//     ASSERT_TRUE(cups.add_raw_queue("TSC_TEST", true)) << cups.error().toStdString();
//     ... print to "TSC_TEST" ...
//     const QByteArray job = cups.next_job("TSC_TEST");
//
// The scheduler is stopped by its own process id when the object goes. CUPS_SERVER is left
// pointing at the stopped scheduler's socket: nothing reaches a real one afterwards. Do not run
// `cupsctl` against it (it rewrites the configuration).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvanta::testing {

class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Whether cupsd and the client programs are on this machine (scripts/setup-deps installs them).
    static bool installed();

    // Starts the scheduler and waits until it answers; false with error() set when it cannot.
    // A spool_limit above 0 puts the scheduler's spool folder on a tmpfs of that many bytes (a
    // disk that fills); false with error() set when this machine does not allow the mount.
    bool start(qint64 spool_limit = 0);
    // Why the last call failed, with what the scheduler or the client program said.
    QString error() const;
    // The Unix socket the scheduler listens on (the value of CUPS_SERVER).
    QString socket_path() const;

    // Adds an enabled raw queue whose device is a new loopback listener, optionally as the
    // default printer. Jobs sent to it are read to their end and kept in order of arrival.
    bool add_raw_queue(const QString& name, bool make_default = false);
    // Deletes a queue from the scheduler; its listener stays and keeps what it already received.
    bool remove_queue(const QString& name);

    // The bytes of the next job the queue's printer received, once the scheduler's backend has
    // closed its connection; none when nothing arrives within wait_ms.
    std::optional<QByteArray> next_job(const QString& name, int wait_ms = 10000);
    // Whether a job arrives within wait_ms, without taking it (to show that nothing was sent).
    bool job_arrives(const QString& name, int wait_ms);

    // The scheduler's process, by its own id: stopped by SIGSTOP it keeps its socket and answers
    // nothing until continued; killed it is gone for good.
    bool stop_answering();
    bool answer_again();
    bool kill();
    // Sets a queue as the printer settings do: disabled (paused) or enabled, rejecting or
    // accepting new jobs.
    bool set_queue_enabled(const QString& name, bool enabled);
    bool set_queue_accepting(const QString& name, bool accepting);
    // The folder the scheduler keeps each job's document in while it takes it.
    QString spool_folder() const;

    // Runs a CUPS client program (lpstat, lpadmin, …) against this scheduler: exit code and output.
    std::pair<int, QString> run_client(const QString& program, const QStringList& arguments) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvanta::testing
