/*
 * Runs a private CUPS scheduler in a temporary folder, with queues whose printers are loopback
 * ports read by this process. start() must succeed first: it writes the configuration, points
 * CUPS_SERVER at the private socket and waits for an answer. Queues are then managed through the
 * CUPS command line programs. A printed job travels from the scheduler to the queue's listener
 * thread, which stores its bytes until next_job() takes them or job_arrives() looks at them.
 * Failed steps leave their text in error().
 */
#include "tests/support/cups_scheduler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace orvanta::testing {

namespace {

// Bounds each client program, the launch of cupsd, and the polling in start() and kill().
constexpr int CLIENT_WAIT_MS = 10000;

QString find_program(const QString& name)
{
    // Given explicit folders, findExecutable searches these and not PATH, which often lacks the
    // sbin folders for ordinary users. An empty result means not found, which installed() relies
    // on.
    return QStandardPaths::findExecutable(name,
        { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/bin") });
}

bool write_text(const QString& path, const QString& text)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The printer's end of a queue: a loopback port read on its own thread, one connection a job.
class Listener {
public:
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. On failure port_
    // stays 0 and no thread starts; add_raw_queue() checks for that.
    Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(fd_, 8) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    // The thread must be joined before the socket is closed, or it could poll a descriptor number
    // already reused elsewhere. serve() waits in slices of 50 ms, so it notices stop_ soon.
    ~Listener()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }

    quint16 port() const { return port_; }

    // With take false the job stays at the front, so a later call still gets it. The predicate
    // also covers a job that came before the wait began; running out of time gives no value.
    std::optional<QByteArray> next_job(int wait_ms, bool take)
    {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, std::chrono::milliseconds(wait_ms), [this] { return !jobs_.empty(); }))
            return std::nullopt;
        QByteArray job = jobs_.front();
        if (take) jobs_.pop_front();
        return job;
    }

private:
    void serve()
    {
        while (!stop_) {
            pollfd waiting { fd_, POLLIN, 0 };
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            QByteArray received;
            char buffer[65536];
            // The sender marks the end of a job by closing the connection, so reading goes on
            // until read() returns 0 or an error. A connection closed without data still queues an
            // empty job.
            while (!stop_) {
                pollfd reading { connection, POLLIN, 0 };
                if (::poll(&reading, 1, 50) <= 0) continue;
                const ssize_t count = ::read(connection, buffer, sizeof buffer);
                if (count <= 0) break;
                received.append(buffer, count);
            }
            ::close(connection);
            {
                // The lock covers just the push, so a slow sender never keeps next_job() from
                // reaching the mutex.
                std::lock_guard lock(mutex_);
                jobs_.push_back(received);
            }
            arrived_.notify_all();
        }
    }

    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_ { false };
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<QByteArray> jobs_;
};

} // namespace

// Members are destroyed in reverse order, after the CupsScheduler destructor body has stopped
// cupsd: the listeners go first and the temporary folder last.
struct CupsScheduler::Impl {
    QTemporaryDir folder;
    QProcess scheduler;
    QString error;
    bool spool_mounted = false;
    std::map<QString, std::unique_ptr<Listener>> listeners;

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

CupsScheduler::CupsScheduler()
    : impl_(std::make_unique<Impl>())
{
}

// The scheduler is stopped before its spool is unmounted, and the unmount comes before the
// temporary folder is removed, since a mount point cannot be deleted. A scheduler held by
// stop_answering() does not act on the terminate request, so it is ended by the kill after 3
// seconds. MNT_DETACH lets the unmount succeed even if something still has the spool open.
CupsScheduler::~CupsScheduler()
{
    if (impl_->scheduler.state() != QProcess::NotRunning) {
        impl_->scheduler.terminate(); // by its own process id
        if (!impl_->scheduler.waitForFinished(3000)) impl_->scheduler.kill();
        impl_->scheduler.waitForFinished(1000);
    }
    if (impl_->spool_mounted) ::umount2(QFile::encodeName(spool_folder()).constData(), MNT_DETACH);
}

QString CupsScheduler::spool_folder() const
{
    return impl_->path(QStringLiteral("spool"));
}

// A stopped process keeps its listening socket, so clients can still connect but get no reply,
// unlike after kill(), where they are refused.
bool CupsScheduler::stop_answering()
{
    return impl_->scheduler.processId() > 0 && ::kill(pid_t(impl_->scheduler.processId()), SIGSTOP) == 0;
}

bool CupsScheduler::answer_again()
{
    return impl_->scheduler.processId() > 0 && ::kill(pid_t(impl_->scheduler.processId()), SIGCONT) == 0;
}

bool CupsScheduler::kill()
{
    // By its own process id, and safe from any thread: the process object itself is left alone.
    const pid_t pid = pid_t(impl_->scheduler.processId());
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0) return false;
    // Gone once nothing answers on its socket any more.
    const QByteArray path = QFile::encodeName(socket_path());
    // The signal call returns before the process is gone, and a killed scheduler leaves its socket
    // file behind, so the file's presence proves nothing. A refused connection does.
    QDeadlineTimer deadline(CLIENT_WAIT_MS);
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is never copied over, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (!answered) return true;
        QThread::msleep(5);
    }
    return false;
}

// A disabled queue still takes jobs and holds them; set_queue_accepting() instead decides whether
// new jobs are taken at all.
bool CupsScheduler::set_queue_enabled(const QString& name, bool enabled)
{
    const auto [code, output]
        = run_client(enabled ? QStringLiteral("cupsenable") : QStringLiteral("cupsdisable"), { name });
    if (code != 0) impl_->error = output;
    return code == 0;
}

bool CupsScheduler::set_queue_accepting(const QString& name, bool accepting)
{
    const auto [code, output]
        = run_client(accepting ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), { name });
    if (code != 0) impl_->error = output;
    return code == 0;
}

bool CupsScheduler::installed()
{
    return !find_program(QStringLiteral("cupsd")).isEmpty()
        && !find_program(QStringLiteral("lpadmin")).isEmpty()
        && !find_program(QStringLiteral("lpstat")).isEmpty();
}

QString CupsScheduler::error() const
{
    return impl_->error;
}

QString CupsScheduler::socket_path() const
{
    return impl_->path(QStringLiteral("cups.sock"));
}

// Returns the exit code with both output channels in one text. Code -1 covers a timeout and also a
// program that could not be started, as waitForFinished returns false for either. The client
// inherits CUPS_SERVER from this process, so start() must have set it.
std::pair<int, QString> CupsScheduler::run_client(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(find_program(program), arguments);
    if (!process.waitForFinished(CLIENT_WAIT_MS)) {
        process.kill();
        process.waitForFinished();
        return { -1, program + QStringLiteral(" timed out") };
    }
    return { process.exitCode(), QString::fromLocal8Bit(process.readAll()) };
}

// A positive limit, in bytes, puts the spool on a tmpfs of that size so that a test can fill it;
// mounting needs administrator rights. Zero or less leaves the spool an ordinary folder.
bool CupsScheduler::start(qint64 spool_limit)
{
    Impl& d = *impl_;
    if (!d.folder.isValid()) {
        d.error = QStringLiteral("no temporary folder for the scheduler");
        return false;
    }
    // The scheduler hands jobs to its backends as the user lp, who must reach the spool folder.
    QFile::setPermissions(d.folder.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
    // These are the folders named in cups-files.conf below; "spool" must also exist before it can
    // serve as a mount point.
    for (const char* sub : { "root", "spool", "tmp", "cache", "state", "log" })
        QDir(d.folder.path()).mkdir(QString::fromLatin1(sub));
    if (spool_limit > 0) {
        // A limit of 1048576 gives "size=1048576,mode=0755". The mode is needed because the
        // mounted root hides the permissions of the folder beneath it.
        const QByteArray options = "size=" + QByteArray::number(spool_limit) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(spool_folder()).constData(), "tmpfs", 0, options.constData())
            != 0) {
            d.error = QStringLiteral("no tmpfs for the spool folder: ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // Set at once, so the destructor unmounts even when a later step fails.
        d.spool_mounted = true;
    }
    const QString socket = socket_path();
    // The scheduler listens on the private socket alone, and the policy asks for no
    // authentication, so lpadmin and the other clients run without a password prompt.
    write_text(d.path("root/cupsd.conf"),
        QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(socket));
    // All nine values go in through one arg() call, so a "%1" inside a path would not be replaced
    // again.
    write_text(d.path("root/cups-files.conf"),
        QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\nStateDir %5\nErrorLog %6\n"
                       "AccessLog %7\nPageLog %8\nPrintcap %9\nSandboxing relaxed\n")
            .arg(d.path("root"), d.path("spool"), d.path("tmp"), d.path("cache"), d.path("state"),
                d.path("log/error_log"), d.path("log/access_log"), d.path("log/page_log"),
                d.path("printcap")));
    // libcups in this process and the client programs find the scheduler through this.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));

    d.scheduler.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so the process id held here is the scheduler's own;
    // the signals sent elsewhere depend on that.
    d.scheduler.start(find_program(QStringLiteral("cupsd")),
        { QStringLiteral("-f"), QStringLiteral("-c"), d.path("root/cupsd.conf"), QStringLiteral("-s"),
            d.path("root/cups-files.conf") });
    if (!d.scheduler.waitForStarted(CLIENT_WAIT_MS)) {
        d.error = QStringLiteral("cupsd did not start: ") + d.scheduler.errorString();
        return false;
    }
    QDeadlineTimer deadline(CLIENT_WAIT_MS);
    // A started process may not be listening yet, so lpstat is asked until it reports a running
    // scheduler. The deadline is checked after each try, so there is at least one, and a slow last
    // try can run past it.
    for (;;) {
        const auto [code, output] = run_client(QStringLiteral("lpstat"), { QStringLiteral("-r") });
        if (code == 0 && !output.contains(u"not running")) return true;
        if (deadline.hasExpired() || d.scheduler.state() == QProcess::NotRunning) {
            d.error = QStringLiteral("cupsd does not answer: ") + output
                + QString::fromLocal8Bit(d.scheduler.readAll());
            return false;
        }
        QThread::msleep(50);
    }
}

bool CupsScheduler::add_raw_queue(const QString& name, bool make_default)
{
    Impl& d = *impl_;
    // A name added again reuses its listener and port, along with any jobs not yet taken.
    auto& listener = d.listeners[name];
    if (!listener) listener = std::make_unique<Listener>();
    if (listener->port() == 0) {
        d.error = QStringLiteral("no loopback port for the queue's printer");
        return false;
    }
    // The raw model passes data on without filtering, so the listener receives the bytes as they
    // were submitted.
    const auto [code, output] = run_client(QStringLiteral("lpadmin"),
        { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
            QStringLiteral("socket://127.0.0.1:%1").arg(listener->port()), QStringLiteral("-m"),
            QStringLiteral("raw") });
    if (code != 0) {
        d.error = QStringLiteral("lpadmin failed: ") + output + QString::fromLocal8Bit(d.scheduler.readAll());
        return false;
    }
    // If this second step fails the call returns false, but the queue itself has already been
    // added.
    if (make_default) {
        const auto [default_code, default_output]
            = run_client(QStringLiteral("lpadmin"), { QStringLiteral("-d"), name });
        if (default_code != 0) {
            d.error = QStringLiteral("lpadmin -d failed: ") + default_output;
            return false;
        }
    }
    return true;
}

// The listener is kept, so jobs that arrived before the removal can still be read with next_job().
bool CupsScheduler::remove_queue(const QString& name)
{
    const auto [code, output] = run_client(QStringLiteral("lpadmin"), { QStringLiteral("-x"), name });
    if (code != 0) impl_->error = QStringLiteral("lpadmin -x failed: ") + output;
    return code == 0;
}

// Jobs come out oldest first. A name that was never added returns at once, without waiting.
std::optional<QByteArray> CupsScheduler::next_job(const QString& name, int wait_ms)
{
    const auto found = impl_->listeners.find(name);
    if (found == impl_->listeners.end()) return std::nullopt;
    return found->second->next_job(wait_ms, true);
}

bool CupsScheduler::job_arrives(const QString& name, int wait_ms)
{
    const auto found = impl_->listeners.find(name);
    return found != impl_->listeners.end() && found->second->next_job(wait_ms, false).has_value();
}

} // namespace orvanta::testing
