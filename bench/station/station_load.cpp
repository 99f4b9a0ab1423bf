// The station under load and over time, run by hand (it takes seconds to minutes, never in CI):
//   station_load load          one poll brings 100 mixed phone jobs over a 100-row and a 50,000-row
//                              project; per-job time, the interface's worst stall (a 10 ms timer's
//                              lateness) and the time from the relay handing out a job to its report
//   station_load soak SECONDS  the relay down for that long while the station accepts jobs; thread
//                              count and resident memory sampled every 10 s
//   station_load queue [N]     one poll brings a queue of N (1000) jobs that built up at the relay
//                              (served by a second process); time from the poll to the last
//                              report, per-job time, the interface's stalls and resident memory
// Both run the real service with real threads and HTTPS against the test relay on 127.0.0.1.
#include "core/model/model.h"
#include "core/remote/phone_job.h"
#include "core/remote/remote_service.h"
#include "platform/fonts.h"
#include "platform/process_memory.h"
#include "platform/recording_spooler.h"
#include "tests/core/remote/remote_fixtures.h"
#include "tests/support/fake_relay.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/queue_relay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

double ms_between(SteadyTime from, SteadyTime to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values[index];
}

void print_spread(const char* what, const std::vector<double>& values)
{
    std::printf("  %-34s n=%3zu  p50 %8.1f ms  p95 %8.1f ms  max %8.1f ms\n", what, values.size(),
        percentile(values, 0.5), percentile(values, 0.95), percentile(values, 1.0));
}

// EAN-13 with its check digit, from 12 digits.
QString ean13(qint64 twelve_digits)
{
    QString digits = QString::number(twelve_digits).rightJustified(12, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

QString product_name(int index)
{
    return QStringLiteral("מוצר %1").arg(index);
}

// A shop project saved under folder/name.tvlx with a product table of `rows` rows beside it.
QString write_shop(const QString& folder, const QString& name, int rows)
{
    QDir().mkpath(folder);
    QStringList lines;
    lines.reserve(rows);
    for (int i = 0; i < rows; ++i)
        lines << product_name(i) + QLatin1Char(',') + ean13(729000000000LL + i)
                + QStringLiteral(",%1.90").arg(5 + i % 40);
    write_products(QDir(folder).filePath("data.csv"), lines);
    Project project = shop_project(folder);
    project.name = name;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".tvlx"));
    project.save(path);
    return path;
}

QString proc_status(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key)) return QString::fromLatin1(line.mid(qsizetype(strlen(key)))).trimmed();
    return QString();
}

int thread_count()
{
    return proc_status("Threads:").toInt();
}

qint64 resident_kib()
{
    return proc_status("VmRSS:").split(QLatin1Char(' ')).value(0).toLongLong();
}

// A private home for the run: the station's file, the statistics and the secret store are its own.
struct Sandbox {
    QTemporaryDir home;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    std::shared_ptr<RecordingSpooler::Log> spooled = std::make_shared<RecordingSpooler::Log>();

    Sandbox()
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("ProgramData");
        QDir().mkpath(QDir(home.path()).filePath(".tarvel-mirelune"));
        replace_secret_store_factory([store = store] { return store; });
        replace_raw_spooler_factory(RecordingSpooler::factory(spooled));
    }

    // A registered station accepting phone jobs, talking to base.
    void write_config(const QString& base, const Json& projects) const
    {
        const Json data = { { "base", base.toStdString() }, { "accepting", true }, { "projects", projects },
            { "station_id", "st-bench" }, { "station_key", "key-bench" } };
        QFile file(QDir(home.path()).filePath(".tarvel-mirelune/remote.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(data.dump()));
    }
};

// One poll watched from the interface thread: when it started, when done() first held (asked every
// 20 ms), and how late a 10 ms timer came each time, which is how long the thread was held.
struct WatchedPoll {
    SteadyTime started;
    SteadyTime finished;
    std::vector<double> lateness_ms;
};

WatchedPoll watch_poll(RemoteService& service, const std::function<bool()>& done, int limit_ms)
{
    WatchedPoll run;
    QElapsedTimer pulse;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        run.lateness_ms.push_back(double(pulse.nsecsElapsed()) / 1e6 - 10.0);
        pulse.restart();
    });
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    pulse.start();
    probe.start(10);
    watch.start(20);
    run.started = std::chrono::steady_clock::now();
    service.poll();
    loop.exec();
    run.finished = std::chrono::steady_clock::now();
    return run;
}

// The 100 jobs of the load test, in a fixed shuffled order; "kind" is ours (the station ignores it).
Json mixed_jobs(const QString& small_id, const QString& large_id, int large_rows)
{
    std::mt19937 random(26);
    Json jobs = Json::array();
    int id = 0;
    auto add = [&](const char* kind, Json job) {
        job["id"] = ++id;
        job["kind"] = kind;
        job["title"] = std::string("עבודה ") + std::to_string(id);
        jobs.push_back(std::move(job));
    };
    auto product = [](int index) {
        return Json { { "name", product_name(index).toStdString() }, { "row", index + 2 } };
    };
    for (int i = 0; i < 40; ++i)
        add("product, 50,000 rows",
            { { "project_id", large_id.toStdString() }, { "template_id", "t1" }, { "qty", 1 + i % 3 },
                { "product", product(int(random() % unsigned(large_rows))) } });
    for (int i = 0; i < 30; ++i)
        add("product, 100 rows",
            { { "project_id", small_id.toStdString() }, { "template_id", "t1" }, { "qty", "2" },
                { "product", product(int(random() % 100)) } });
    for (int i = 0; i < 15; ++i)
        add("typed values",
            { { "project_id", small_id.toStdString() }, { "template_id", "t1" }, { "manual", true },
                { "values", { { "name", "סלט חצילים" }, { "note", "טרי מהיום" } } } });
    for (int i = 0; i < 5; ++i)
        add("calibration labels",
            { { "project_id", small_id.toStdString() }, { "template_id", "t1" },
                { "action", "calibrate_labels" } });
    for (int i = 0; i < 5; ++i)
        add("project not published", { { "project_id", "p00000000000" }, { "template_id", "t1" } });
    for (int i = 0; i < 5; ++i)
        add("product not in the table",
            { { "project_id", large_id.toStdString() }, { "template_id", "t1" },
                { "product", { { "name", "אין כזה" }, { "row", 3 } } } });
    std::shuffle(jobs.begin(), jobs.end(), random);
    return jobs;
}

int run_load()
{
    Sandbox sandbox;
    const QString small_path = write_shop(QDir(sandbox.home.path()).filePath("small"), "קטן", 100);
    const int large_rows = 50000;
    const QString large_path = write_shop(QDir(sandbox.home.path()).filePath("large"), "גדול", large_rows);
    const QString small_id = project_id(small_path);
    const QString large_id = project_id(large_path);
    const Json jobs = mixed_jobs(small_id, large_id, large_rows);

    FakeRelay relay;
    std::mutex mutex;
    SteadyTime handed_out;
    std::map<std::int64_t, SteadyTime> reported;
    bool sent = false;
    relay.on("station.poll", [&](const RelayRequest&) {
        std::lock_guard lock(mutex);
        if (sent) return RelayReply::json({ { "ok", true }, { "jobs", Json::array() } });
        sent = true;
        handed_out = std::chrono::steady_clock::now();
        return RelayReply::json({ { "ok", true }, { "jobs", jobs } });
    });
    relay.on("station.report", [&](const RelayRequest& request) {
        const Json body = request.json();
        std::lock_guard lock(mutex);
        reported.emplace(body["job_id"].get<std::int64_t>(), std::chrono::steady_clock::now());
        return RelayReply::json({ { "ok", true } });
    });
    sandbox.write_config(relay.base(),
        { { small_id.toStdString(), small_path.toStdString() },
            { large_id.toStdString(), large_path.toStdString() } });

    std::map<std::string, std::vector<double>> job_ms;
    std::vector<double> all_job_ms;
    StationSetup setup;
    setup.version = "1.7";
    setup.host_name = "bench";
    setup.transport = make_curl_transport(CurlOptions { relay.ca_file() });
    setup.show_note = [](const QString&, int) {};
    setup.execute = [&](const Json& job, const Json& mapping) {
        QElapsedTimer timer;
        timer.start();
        auto record = [&] {
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            job_ms[job.value("kind", "")].push_back(ms);
            all_job_ms.push_back(ms);
        };
        try {
            QString message = execute_job(job, mapping);
            record();
            return message;
        } catch (...) {
            record();
            throw;
        }
    };
    RemoteService service(nullptr, setup);
    const WatchedPoll run = watch_poll(
        service,
        [&] {
            std::lock_guard lock(mutex);
            return reported.size() >= jobs.size();
        },
        10 * 60 * 1000);
    const std::vector<double>& lateness_ms = run.lateness_ms;
    const double worst_stall_ms
        = lateness_ms.empty() ? 0 : *std::max_element(lateness_ms.begin(), lateness_ms.end());

    std::vector<double> latency_ms;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, at] : reported)
            latency_ms.push_back(ms_between(handed_out, at));
    }
    std::printf("station load: %zu jobs in one poll, %zu reported, %.1f s from poll to last report\n",
        jobs.size(), latency_ms.size(), ms_between(run.started, run.finished) / 1000);
    std::printf("per-job time on the interface thread:\n");
    print_spread("all jobs", all_job_ms);
    for (const auto& [kind, values] : job_ms)
        print_spread(kind.c_str(), values);
    std::printf("worst interface stall (10 ms timer late by): %.1f ms\n", worst_stall_ms);
    print_spread("10 ms timer late by", lateness_ms);
    std::printf("relay hands out the jobs -> report arrives:\n");
    print_spread("queue to report", latency_ms);
    std::printf("labels spooled: %lld bytes; log entries: %zu\n", (long long)sandbox.spooled->written.size(),
        service.log().size());
    return latency_ms.size() == jobs.size() ? 0 : 1;
}

// The relay of the queue test in a process of its own, so that its threads and records do not count
// in the station's memory: serves `count` coded jobs, writes its port and certificate authority on
// the first two lines of its output, and when its input closes, how many reports it took.
int run_queue_relay(int count)
{
    Json jobs = Json::array();
    for (int id = 1; id <= count; ++id)
        jobs.push_back({ { "id", id }, { "project_id", "p1" }, { "template_id", "t1" },
            { "title", "עבודה " + std::to_string(id) }, { "manual", true },
            { "values", { { "code", "JOB-" + std::to_string(id) } } }, { "qty", 1 + id % 3 } });
    FakeRelay fake;
    QueueRelay relay(fake);
    relay.add_jobs(jobs);
    std::printf("%d\n%s\n", fake.port(), qPrintable(fake.ca_file()));
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) { }
    std::printf("taken %zu, second reports %d, waiting %zu\n", relay.statuses().size(),
        relay.second_reports(), relay.waiting());
    std::fflush(stdout);
    fake.stop();
    return 0;
}

int run_queue(int count)
{
    QProcess relay;
    relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    relay.start(QCoreApplication::applicationFilePath(), { "queue-relay", QString::number(count) });
    QStringList lines;
    while (lines.size() < 2 && relay.waitForReadyRead(30000))
        while (relay.canReadLine())
            lines << QString::fromUtf8(relay.readLine()).trimmed();
    if (lines.size() < 2) {
        std::fprintf(stderr, "station queue: the relay did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("https://127.0.0.1:%1/api_v1/orvanta/index.php").arg(lines[0]);

    Sandbox sandbox;
    const QString folder = QDir(sandbox.home.path()).filePath("jobs");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath("jobs.tvlx");
    coded_project(folder).save(path);
    sandbox.write_config(base, { { "p1", path.toStdString() } });

    std::vector<double> job_ms;
    StationSetup setup;
    setup.version = "1.7";
    setup.host_name = "bench";
    setup.transport = make_curl_transport(CurlOptions { lines[1] });
    setup.show_note = [](const QString&, int) {};
    setup.execute = [&](const Json& job, const Json& mapping) {
        QElapsedTimer timer;
        timer.start();
        const QString message = execute_job(job, mapping);
        job_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The labels are not the bench's to keep: a printer holds none of them either.
        sandbox.spooled->written.clear();
        sandbox.spooled->steps.clear();
        return message;
    };
    RemoteService service(nullptr, setup);
    SteadyTime batch_done;
    bool ran = false;
    QObject::connect(&service, &RemoteService::jobs_done, [&] {
        batch_done = std::chrono::steady_clock::now();
        ran = true;
    });

    const std::int64_t peak_before = peak_resident_bytes();
    const qint64 resident_before = resident_kib();
    // Done when the batch has run and the relay has taken every report.
    const WatchedPoll run = watch_poll(
        service, [&] { return ran && !service.busy() && service.pending_reports().size() == 0; },
        30 * 60 * 1000);
    const std::int64_t peak_after = peak_resident_bytes();
    const qint64 resident_after = resident_kib();

    relay.closeWriteChannel();
    relay.waitForFinished(30000);
    const QString tally = QString::fromUtf8(relay.readAll()).trimmed();
    std::printf("station queue: %d jobs in one poll, %d printed; the relay: %s\n", count, int(job_ms.size()),
        qPrintable(tally));
    std::printf("  poll to the last job printed   %8.1f s\n", ms_between(run.started, batch_done) / 1000);
    std::printf("  poll to the last report        %8.1f s\n", ms_between(run.started, run.finished) / 1000);
    print_spread("per-job time (interface thread)", job_ms);
    print_spread("10 ms timer late by", run.lateness_ms);
    std::printf("  resident before the poll %lld KiB, after %lld KiB\n", (long long)resident_before,
        (long long)resident_after);
    std::printf("  peak resident (getrusage) before the poll %lld KiB, after %lld KiB\n",
        (long long)(peak_before / 1024), (long long)(peak_after / 1024));
    return int(job_ms.size()) == count && service.pending_reports().size() == 0 ? 0 : 1;
}

int run_soak(int seconds)
{
    Sandbox sandbox;
    // Nothing listens on port 1: every exchange fails at once, as with the relay down.
    sandbox.write_config(QStringLiteral("https://127.0.0.1:1/api_v1/orvanta/index.php"), Json::object());
    StationSetup setup;
    setup.version = "1.7";
    setup.host_name = "bench";
    setup.show_note = [](const QString&, int) {};
    auto service = std::make_unique<RemoteService>(nullptr, setup);

    struct Sample {
        int second;
        int threads;
        qint64 rss_kib;
    };
    std::vector<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    auto sample = [&] {
        samples.push_back({ int(clock.elapsed() / 1000), thread_count(), resident_kib() });
        const Sample& s = samples.back();
        std::printf("  %5d s  threads %3d  resident %7lld KiB  polls failed in a row %d  online %d\n",
            s.second, s.threads, (long long)s.rss_kib, service->fails(), int(service->online()));
        std::fflush(stdout);
    };
    std::printf("station soak, relay down, %d s:\n", seconds);
    sample();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sampler.start(10000);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    sample();

    // Past the first minute the station has settled: every figure after it must stay flat.
    const auto settled
        = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.second >= 60; });
    const Sample& last = samples.back();
    int most_threads = 0;
    qint64 most_rss = 0;
    for (const Sample& s : samples) {
        most_threads = std::max(most_threads, s.threads);
        most_rss = std::max(most_rss, s.rss_kib);
    }
    std::printf("threads: first %d, most %d, last %d\n", samples.front().threads, most_threads, last.threads);
    if (settled != samples.end())
        std::printf("resident: at %d s %lld KiB, most %lld KiB, last %lld KiB (%+lld KiB since)\n",
            settled->second, (long long)settled->rss_kib, (long long)most_rss, (long long)last.rss_kib,
            (long long)(last.rss_kib - settled->rss_kib));
    const auto start = std::chrono::steady_clock::now();
    service.reset();
    std::printf("service closed in %.1f ms; threads after: %d\n",
        ms_between(start, std::chrono::steady_clock::now()), thread_count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The keyring of a desktop session is not the bench's to touch.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QGuiApplication app(argc, argv);
    install_font_substitutions();
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(1, QStringLiteral("load"));
    if (mode == QLatin1String("load")) return run_load();
    if (mode == QLatin1String("soak")) return run_soak(arguments.value(2, QStringLiteral("600")).toInt());
    if (mode == QLatin1String("queue")) return run_queue(arguments.value(2, QStringLiteral("1000")).toInt());
    if (mode == QLatin1String("queue-relay")) return run_queue_relay(arguments.value(2).toInt());
    std::fprintf(stderr, "usage: station_load [load | soak SECONDS | queue [JOBS]]\n");
    return 2;
}
