#include "core/remote/remote_service.h"

#include "core/remote/phone_job.h"
#include "platform/recording_spooler.h"
#include "tests/core/remote/remote_fixtures.h"
#include "tests/support/fake_relay.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/fake_station_clock.h"
#include "tests/support/full_disk.h"
#include "tests/support/printed_labels.h"
#include "tests/support/queue_relay.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <thread>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

// Runs the jobs of a started batch to its end: one job a turn of the event loop.
void finish_jobs(const RemoteService& service)
{
    for (int turn = 0; service.running_jobs() && turn < 10000; ++turn)
        QCoreApplication::processEvents();
    ASSERT_FALSE(service.running_jobs());
}

// Workers run when the test says so, on the test's thread, so every step is in the test's hands.
struct DeferredWorkers {
    std::vector<std::function<void()>> pending;
    QPointer<RemoteService> service; // whose batches run to their end before the next worker
    void run_all()
    {
        while (!pending.empty()) {
            auto work = std::move(pending.front());
            pending.erase(pending.begin());
            work();
            QCoreApplication::processEvents(); // the queued results
            if (service) finish_jobs(*service);
        }
    }
};

class RemoteServiceTest : public ::testing::Test {
protected:
    void SetUp() override { write_config(Json { { "base", fake.base().toStdString() } }); }

    void write_config(const Json& data)
    {
        QDir().mkpath(home.file(".tarvel-mirelune"));
        QFile file(QDir(home.file(".tarvel-mirelune")).filePath("remote.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(data.dump()));
    }

    std::unique_ptr<RemoteService> make_service(bool deferred = true)
    {
        StationSetup setup;
        setup.clock = clock;
        setup.transport = make_curl_transport(CurlOptions { fake.ca_file() });
        setup.version = "1.7";
        setup.host_name = "shop-pc";
        setup.show_note = [this](const QString& text, int ms) { notes.emplace_back(text, ms); };
        if (deferred)
            setup.start_worker
                = [this](std::function<void()> work) { workers.pending.push_back(std::move(work)); };
        setup.execute = [this](const Json& job, const Json& mapping) { return execute(job, mapping); };
        auto service = std::make_unique<RemoteService>(nullptr, setup);
        workers.service = service.get();
        return service;
    }

    // Advances the clock and lets every worker it started finish.
    void advance(qint64 ms)
    {
        clock->advance(ms);
        workers.run_all();
    }

    void register_station(RemoteService& service)
    {
        service.relay()->ensure_registered(service.info());
        fake.clear_requests();
    }

    TempHome home;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    ScopedSecretStore scoped { store };
    FakeRelay fake;
    std::shared_ptr<FakeStationClock> clock = std::make_shared<FakeStationClock>();
    DeferredWorkers workers;
    std::vector<std::pair<QString, int>> notes;
    std::function<QString(const Json&, const Json&)> execute = [](const Json& job, const Json&) {
        return QStringLiteral("1 מדבקות ל-TSC #") + QString::fromStdString(job["id"].dump());
    };
};

} // namespace

TEST_F(RemoteServiceTest, HelloTwoAndAHalfSecondsAfterStartThenEveryFifteen)
{
    auto service = make_service();
    QSignalSpy changed(service.get(), &RemoteService::changed);
    advance(2499);
    EXPECT_TRUE(fake.requests().empty());
    advance(1);
    // A fresh station registers first, without the station headers, then says hello with them.
    ASSERT_EQ(fake.routes(), QStringList({ "station.register", "station.hello" }));
    EXPECT_EQ(fake.requests()[1].json(),
        (Json { { "name", "shop-pc" }, { "version", "1.7" }, { "accepting", false } }));
    EXPECT_EQ(fake.requests()[1].header("x-station-id"), QByteArray("st-1"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(service->online());
    EXPECT_FALSE(service->paired());
    EXPECT_EQ(service->chip_text(), std::nullopt); // not paired: no chip

    advance(15000 - 2500 - 1);
    EXPECT_EQ(fake.requests("station.hello").size(), 1u);
    advance(1);
    EXPECT_EQ(fake.requests("station.hello").size(), 2u);
    advance(15000);
    EXPECT_EQ(fake.requests("station.hello").size(), 3u);
    EXPECT_EQ(fake.registrations(), 1);
    EXPECT_TRUE(fake.requests("station.poll").empty()); // not accepting: never polls
}

TEST_F(RemoteServiceTest, ChipFollowsPairingReachabilityAndAcceptance)
{
    auto service = make_service();
    register_station(*service);
    fake.on("station.hello", [](const RelayRequest&) {
        return RelayReply::json({ { "ok", true }, { "paired", true }, { "account_name", "מעדניית כהן" } });
    });
    struct Step {
        std::function<void()> act;
        std::optional<std::pair<QString, QString>> chip;
    };
    const std::vector<Step> steps = {
        /*0*/ { [&] { advance(2500); },
            std::pair { QStringLiteral("טלפון · קבלת הדפסות כבויה"), QStringLiteral("info") } },
        /*1*/
        { [&] {
             service->set_accepting(true);
             workers.run_all();
         },
            std::pair { QStringLiteral("טלפון · מקבל הדפסות"), QStringLiteral("ok") } },
        /*2*/
        { [&] {
             fake.queue("station.hello", RelayReply::close());
             service->hello();
             workers.run_all();
         },
            std::pair { QStringLiteral("טלפון · אין חיבור לשרת"), QStringLiteral("warn") } },
        /*3*/
        { [&] {
             service->hello();
             workers.run_all();
         },
            std::pair { QStringLiteral("טלפון · מקבל הדפסות"), QStringLiteral("ok") } },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        EXPECT_EQ(service->chip_text(), steps[i].chip) << "step " << i;
        EXPECT_EQ(service->account(), QStringLiteral("מעדניית כהן")) << "step " << i;
    }
    fake.queue("station.hello", RelayReply::close());
    service->hello();
    workers.run_all();
    EXPECT_EQ(service->error(), MSG_NO_CONNECTION);
    EXPECT_TRUE(service->paired());
}

TEST_F(RemoteServiceTest, AStationThatIsNotRegisteredNeverPolls)
{
    write_config(Json { { "base", "http://127.0.0.1:1/api" }, { "accepting", true } }); // can never register
    auto service = make_service();
    EXPECT_TRUE(service->poll_timer_active());
    clock->advance(3 * POLL_MS);
    EXPECT_EQ(workers.pending.size(), 1u); // the first hello only
    EXPECT_FALSE(service->busy());
    workers.run_all();
    EXPECT_EQ(service->error(), MSG_NO_CONNECTION);
}

TEST_F(RemoteServiceTest, PollsEveryFourSecondsOnlyWhileAccepting)
{
    write_config(Json { { "base", fake.base().toStdString() }, { "accepting", true },
        { "station_id", "st-9" }, { "station_key", "key-9" } });
    auto service = make_service();
    EXPECT_EQ(service->poll_timer_interval(), POLL_MS);
    struct Step {
        qint64 advance_ms;
        size_t polls;
    };
    const std::vector<Step> steps
        = { { POLL_MS - 1, 0 }, { 1, 1 }, { POLL_MS, 2 }, { POLL_MS - 1, 2 }, { 1, 3 } };
    for (size_t i = 0; i < steps.size(); ++i) {
        advance(steps[i].advance_ms);
        EXPECT_EQ(fake.requests("station.poll").size(), steps[i].polls) << "step " << i;
    }
    EXPECT_EQ(fake.requests("station.poll")[0].body, R"({"accepting":true})");
    EXPECT_EQ(fake.registrations(), 0);

    service->set_accepting(false);
    advance(5 * POLL_MS);
    EXPECT_EQ(fake.requests("station.poll").size(), 3u);
    EXPECT_FALSE(service->poll_timer_active());
}

TEST_F(RemoteServiceTest, NextPollWaitsForTheReportsOfTheBatch)
{
    auto service = make_service();
    register_station(*service);
    fake.queue(
        "station.poll", RelayReply::json({ { "ok", true }, { "jobs", Json::array({ { { "id", 7 } } }) } }));
    service->poll();
    ASSERT_EQ(workers.pending.size(), 1u); // the poll worker
    EXPECT_TRUE(service->busy());
    service->poll();
    EXPECT_EQ(workers.pending.size(), 1u); // a cycle runs: nothing more
    workers.pending.front()();
    workers.pending.erase(workers.pending.begin());
    QCoreApplication::processEvents(); // the jobs run; the report worker waits
    ASSERT_EQ(workers.pending.size(), 1u);
    EXPECT_TRUE(service->busy());
    service->poll();
    EXPECT_EQ(workers.pending.size(), 1u); // no poll while the report is out
    workers.run_all();
    EXPECT_FALSE(service->busy());
    EXPECT_EQ(fake.routes(), QStringList({ "station.poll", "station.report" }));
    service->poll();
    EXPECT_EQ(workers.pending.size(), 1u);
    workers.run_all();
}

TEST_F(RemoteServiceTest, ThreeFailedPollsGoOfflineAndTheNextSuccessComesBack)
{
    auto service = make_service();
    register_station(*service);
    QSignalSpy changed(service.get(), &RemoteService::changed);
    // Online first, as after a hello.
    emit service->_hello(
        Json { { "ok", true }, { "paired", true }, { "account_name", "חשבון" } }, std::nullopt);
    QCoreApplication::processEvents();
    changed.clear();

    for (int i = 0; i < 4; ++i)
        fake.queue(
            "station.poll", RelayReply::raw(500, R"({"error": "נפילה )" + QByteArray::number(i) + "\"}"));
    struct Step {
        bool online;
        int changes;
    };
    const std::vector<Step> steps
        = { /*1st*/ { true, 0 }, /*2nd*/ { true, 0 }, /*3rd*/ { false, 1 }, /*4th*/ { false, 1 },
              /*success*/ { true, 2 } };
    for (size_t i = 0; i < steps.size(); ++i) {
        service->poll();
        workers.run_all();
        EXPECT_EQ(service->online(), steps[i].online) << "poll " << i;
        EXPECT_EQ(changed.count(), steps[i].changes) << "poll " << i;
        EXPECT_FALSE(service->busy());
        if (i == 2) {
            EXPECT_EQ(service->error(), QStringLiteral("נפילה 2"));
        }
    }
    EXPECT_TRUE(service->paired());
    EXPECT_EQ(service->account(), QStringLiteral("חשבון"));
    EXPECT_EQ(service->error(), QString());
    EXPECT_EQ(service->fails(), 0);
}

TEST_F(RemoteServiceTest, ABatchIsRunLoggedAnnouncedAndReportedInOrder)
{
    execute = [](const Json& job, const Json&) -> QString {
        if (job["id"] == 2) throw JobError(QStringLiteral("לא נבחר מוצר"));
        if (job["id"] == 3) throw std::runtime_error("boom");
        return QStringLiteral("2 מדבקות ל-TSC");
    };
    auto service = make_service();
    register_station(*service);
    emit service->_hello(Json { { "ok", true } }, std::nullopt); // online, so the poll changes nothing of it
    QCoreApplication::processEvents();
    QSignalSpy changed(service.get(), &RemoteService::changed);
    fake.queue("station.poll",
        RelayReply::json({ { "ok", true },
            { "jobs",
                Json::array({ { { "id", 1 }, { "title", "חלב" }, { "qty", "2" } }, { { "id", 2 } },
                    { { "id", 3 }, { "qty", 4 } } }) } }));
    fake.queue("station.report", RelayReply::close()); // the first report needs a second attempt
    service->poll();
    workers.run_all();

    EXPECT_EQ(changed.count(), 1);
    const std::vector<RelayRequest> reports = fake.requests("station.report");
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].body, reports[1].body);
    EXPECT_EQ(reports[1].json(),
        (Json { { "job_id", 1 }, { "status", "printed" }, { "message", "2 מדבקות ל-TSC" } }));
    EXPECT_EQ(
        reports[2].json(), (Json { { "job_id", 2 }, { "status", "failed" }, { "message", "לא נבחר מוצר" } }));
    EXPECT_EQ(reports[3].json(),
        (Json { { "job_id", 3 }, { "status", "failed" }, { "message", "שגיאה לא צפויה: boom" } }));

    ASSERT_EQ(service->log().size(), 3u);
    EXPECT_EQ(service->log()[0].message, QStringLiteral("שגיאה לא צפויה: boom")); // newest first
    EXPECT_EQ(service->log()[1].title, QString());
    EXPECT_EQ(service->log()[1].qty, Json(1));
    EXPECT_EQ(service->log()[2].status, QStringLiteral("printed"));
    EXPECT_EQ(service->log()[2].time, clock->now());
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], std::pair(QStringLiteral("📱 ✓ חלב × 2 · 2 מדבקות ל-TSC"), 8000));
    EXPECT_EQ(notes[1].first, QStringLiteral("📱 ✗  × 1 · לא נבחר מוצר"));
    EXPECT_FALSE(service->busy());
}

TEST_F(RemoteServiceTest, ReportsGiveUpAfterThreeAttemptsAndTheLogKeepsFifty)
{
    auto service = make_service();
    register_station(*service);
    Json jobs = Json::array();
    for (int i = 1; i <= 52; ++i)
        jobs.push_back({ { "id", i } });
    fake.queue("station.poll", RelayReply::json({ { "ok", true }, { "jobs", jobs } }));
    for (int i = 0; i < 3; ++i)
        fake.queue("station.report", RelayReply::raw(500, "{}"));
    service->poll();
    workers.run_all();
    const std::vector<RelayRequest> reports = fake.requests("station.report");
    ASSERT_EQ(reports.size(), 3u + 51u);
    EXPECT_EQ(reports[3].json()["job_id"], 2);
    EXPECT_EQ(service->log().size(), size_t(LOG_MAX));
    EXPECT_EQ(service->log().front().message, QStringLiteral("1 מדבקות ל-TSC #52"));
    EXPECT_EQ(service->log().back().message, QStringLiteral("1 מדבקות ל-TSC #3"));
    EXPECT_FALSE(service->busy());
}

TEST_F(RemoteServiceTest, OnePollRunsAtMostTheCapAndFailsTheRest)
{
    int executed = 0;
    execute = [&](const Json&, const Json&) {
        ++executed;
        return QStringLiteral("1 מדבקות ל-TSC");
    };
    auto service = make_service();
    register_station(*service);
    Json jobs = Json::array();
    for (int i = 1; i <= MAX_JOBS_PER_POLL + 1; ++i)
        jobs.push_back({ { "id", i } });
    fake.queue("station.poll", RelayReply::json({ { "ok", true }, { "jobs", jobs } }));
    service->poll();
    ASSERT_EQ(workers.pending.size(), 1u);
    auto poll_worker = std::move(workers.pending.front());
    workers.pending.clear();
    QSignalSpy done(service.get(), &RemoteService::jobs_done);
    poll_worker();
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(executed, MAX_JOBS_PER_POLL);
    EXPECT_EQ(service->log().front().status, QStringLiteral("failed"));
    EXPECT_EQ(service->log().front().message, QStringLiteral("יותר מדי עבודות בבת אחת. שלח שוב"));
    EXPECT_EQ(service->log()[1].status, QStringLiteral("printed"));
    service->relay()->stop(); // the reports fail at once instead of crossing the wire
    workers.run_all();
    EXPECT_FALSE(service->busy());
}

TEST_F(RemoteServiceTest, TheInterfaceGetsATurnBetweenJobs)
{
    // A timer that fires on every turn of the event loop stands for the window's own work.
    QTimer pulse;
    pulse.setInterval(0);
    int pulses = 0;
    QObject::connect(&pulse, &QTimer::timeout, [&] { ++pulses; });
    std::vector<int> pulses_seen;
    std::vector<int> changes_seen;
    std::unique_ptr<QSignalSpy> changed;
    execute = [&](const Json& job, const Json&) {
        pulses_seen.push_back(pulses);
        changes_seen.push_back(int(changed->count()));
        return QStringLiteral("1 מדבקות ל-TSC #") + QString::fromStdString(job["id"].dump());
    };
    auto service = make_service();
    register_station(*service);
    emit service->_hello(Json { { "ok", true } }, std::nullopt); // online, so the poll changes nothing of it
    QCoreApplication::processEvents();
    changed = std::make_unique<QSignalSpy>(service.get(), &RemoteService::changed);
    QSignalSpy done(service.get(), &RemoteService::jobs_done);
    fake.queue("station.poll",
        RelayReply::json({ { "ok", true },
            { "jobs", Json::array({ { { "id", 1 } }, { { "id", 2 } }, { { "id", 3 } } }) } }));
    service->poll();
    ASSERT_EQ(workers.pending.size(), 1u);
    auto poll_worker = std::move(workers.pending.front());
    workers.pending.clear();
    pulse.start();
    poll_worker();
    ASSERT_TRUE(done.wait(5000)); // the event loop runs freely, as the window's does
    pulse.stop();
    ASSERT_EQ(pulses_seen.size(), 3u);
    EXPECT_LT(pulses_seen[0], pulses_seen[1]);
    EXPECT_LT(pulses_seen[1], pulses_seen[2]);
    EXPECT_EQ(changes_seen, (std::vector<int> { 0, 0, 0 })); // announced once, after the last job
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(done.count(), 1);

    // The reports are still out: no poll overlaps them, and they go in the jobs' order.
    ASSERT_EQ(workers.pending.size(), 1u);
    EXPECT_TRUE(service->busy());
    service->poll();
    EXPECT_EQ(workers.pending.size(), 1u);
    workers.run_all();
    EXPECT_FALSE(service->busy());
    std::vector<Json> reported;
    for (const RelayRequest& report : fake.requests("station.report"))
        reported.push_back(report.json()["job_id"]);
    EXPECT_EQ(reported, (std::vector<Json> { 1, 2, 3 }));
    ASSERT_EQ(service->log().size(), 3u);
    EXPECT_EQ(service->log().front().message, QStringLiteral("1 מדבקות ל-TSC #3"));
}

TEST_F(RemoteServiceTest, ClosingMidBatchStopsAtTheJobInHand)
{
    int executed = 0;
    execute = [&](const Json&, const Json&) {
        ++executed;
        return QStringLiteral("1 מדבקות ל-TSC");
    };
    auto service = make_service();
    register_station(*service);
    fake.queue("station.poll",
        RelayReply::json({ { "ok", true },
            { "jobs", Json::array({ { { "id", 1 } }, { { "id", 2 } }, { { "id", 3 } } }) } }));
    service->poll();
    auto poll_worker = std::move(workers.pending.front());
    workers.pending.clear();
    poll_worker();
    QCoreApplication::processEvents(); // the first job
    EXPECT_EQ(executed, 1);
    EXPECT_TRUE(service->running_jobs());
    service.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(executed, 1);
    EXPECT_TRUE(workers.pending.empty()); // nothing reported for a batch that never ended
}

TEST_F(RemoteServiceTest, ABatchReadsEachTableOnceAndTheNextBatchReadsItAgain)
{
    QTemporaryDir dir;
    shop_project(dir.path()).save(dir.filePath("shop.tvlx"));
    write_products(dir.filePath("data.csv"), { "חלב,7290000000015,5.90", "לחם,7290000000022,8.50" });
    std::shared_ptr<RecordingSpooler::Log> spooled = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler raw_spooler { RecordingSpooler::factory(spooled) };
    write_config(Json { { "base", fake.base().toStdString() },
        { "projects", { { "p1", dir.filePath("shop.tvlx").toStdString() } } } });
    std::vector<int> reads;
    execute = [&](const Json& job, const Json& mapping) {
        const QString message = execute_job(job, mapping);
        reads.push_back(JobTablesScope::current() ? JobTablesScope::current()->reads() : -1);
        return message;
    };
    auto service = make_service();
    register_station(*service);
    auto product_job = [](int id, const char* name, int row) {
        return Json { { "id", id }, { "project_id", "p1" }, { "template_id", "t1" },
            { "product", { { "name", name }, { "row", row } } } };
    };
    const Json batch
        = Json::array({ product_job(1, "חלב", 2), product_job(2, "לחם", 3), product_job(3, "חלב", 2) });
    fake.queue("station.poll", RelayReply::json({ { "ok", true }, { "jobs", batch } }));
    service->poll();
    workers.run_all();
    EXPECT_EQ(reads, (std::vector<int> { 1, 1, 1 }));
    ASSERT_EQ(service->log().size(), 3u);
    for (const JobLogEntry& entry : service->log())
        EXPECT_EQ(entry.status, QStringLiteral("printed")) << entry.message.toStdString();

    // The table changed between polls: the next batch reads it afresh and prints the new row.
    write_products(dir.filePath("data.csv"),
        { "חלב,7290000000015,5.90", "לחם,7290000000022,8.50", "גבינה,7290000000039,21.90" });
    fake.queue("station.poll",
        RelayReply::json({ { "ok", true }, { "jobs", Json::array({ product_job(4, "גבינה", 4) }) } }));
    service->poll();
    workers.run_all();
    EXPECT_EQ(reads, (std::vector<int> { 1, 1, 1, 1 }));
    EXPECT_EQ(service->log().front().status, QStringLiteral("printed"))
        << service->log().front().message.toStdString();
    EXPECT_EQ(JobTablesScope::current(), nullptr); // nothing is kept past a batch
}

TEST_F(RemoteServiceTest, AFailedSaveKeepsAcceptanceFileAndTimersAsTheyWere)
{
    auto service = make_service();
    const QString config = QDir(home.file(".tarvel-mirelune")).filePath("remote.json");
    const QByteArray before = read_all(config);
    {
        const orvanta::testing::FullDisk full_disk; // the new file cannot be written
        EXPECT_ANY_THROW(service->set_accepting(true));
    }
    EXPECT_FALSE(service->accepting());
    EXPECT_FALSE(service->poll_timer_active());
    EXPECT_EQ(read_all(config), before);
    EXPECT_TRUE(workers.pending.empty()); // no hello either
}

TEST_F(RemoteServiceTest, SettingAcceptanceSavesAndSaysHelloWithTheNewValue)
{
    auto service = make_service();
    advance(FIRST_HELLO_MS); // registers and says hello
    fake.clear_requests();
    service->set_accepting(true);
    EXPECT_EQ(service->poll_timer_interval(), POLL_MS);
    workers.run_all();
    ASSERT_EQ(fake.routes(), QStringList({ "station.hello" }));
    EXPECT_EQ(fake.requests()[0].json()["accepting"], true);
    EXPECT_TRUE(read_all(QDir(home.file(".tarvel-mirelune")).filePath("remote.json"))
                    .contains("\"accepting\": true"));
    // The poll comes 4 s after the switch, not on the old rhythm.
    clock->advance(POLL_MS - 1);
    EXPECT_TRUE(workers.pending.empty());
    clock->advance(1);
    EXPECT_EQ(workers.pending.size(), 1u);
    workers.run_all();
}

TEST_F(RemoteServiceTest, AWorkerFailureEndsOnlyThatWorker)
{
    // A transport that fails in a way the relay client does not know.
    struct BrokenTransport final : HttpTransport {
        HttpResponse post(const HttpRequest&) override { throw std::logic_error("broken"); }
        void abort_all() override { }
    };
    StationSetup setup;
    setup.clock = clock;
    setup.transport = std::make_shared<BrokenTransport>();
    setup.start_worker = [this](std::function<void()> work) { workers.pending.push_back(std::move(work)); };
    write_config(Json {
        { "base", "https://x/" }, { "accepting", true }, { "station_id", "s" }, { "station_key", "k" } });
    RemoteService service(nullptr, setup);
    advance(POLL_MS);
    EXPECT_FALSE(service.busy()); // the cycle ended, so polling goes on
    EXPECT_EQ(service.fails(), 0);
    advance(HELLO_MS);
    EXPECT_FALSE(service.online());
}

TEST_F(RemoteServiceTest, ClosingDuringAnExchangeCutsItAndDropsTheResult)
{
    fake.on("station.hello", [](const RelayRequest&) { return RelayReply::silence(); });
    auto service = make_service(false); // real threads
    register_station(*service);
    service->hello();
    while (fake.requests("station.hello").empty())
        std::this_thread::yield();
    service.reset(); // cuts the transfer; the worker finds no service to hand its failure to
    QCoreApplication::processEvents();
    fake.stop();
}

// A keyring that is locked at start costs nothing: the station keeps its id and its stored key,
// says it waits for the keyring, and carries on with the same identity once the keyring opens.
// Only a key the store says no longer exists makes it register anew.
TEST_F(RemoteServiceTest, ALockedKeyringKeepsTheStationAndItsPairing)
{
    const std::string token = ("fake:" + FakeSecretStore::reversed("K-9").toBase64()).toStdString();
    write_config(Json { { "base", fake.base().toStdString() }, { "accepting", true },
        { "station_id", "st-9" }, { "station_key", { { "protected", token } } } });
    const QString file = QDir(home.file(".tarvel-mirelune")).filePath("remote.json");
    const QByteArray before = read_all(file);
    fake.on("station.hello", [](const RelayRequest&) {
        return RelayReply::json({ { "ok", true }, { "paired", true }, { "account_name", "מעדניית כהן" } });
    });
    store->locked = true;
    auto service = make_service();
    EXPECT_EQ(store->unprotects.load(), 0) << "building the service asks nothing of the keyring";
    QSignalSpy changed(service.get(), &RemoteService::changed);
    advance(2500);
    EXPECT_EQ(store->unprotects.load(), 1);
    EXPECT_TRUE(fake.requests().empty()) << "no registration, no hello without the key";
    EXPECT_TRUE(service->waiting_for_keyring());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service->chip_text(),
        (std::pair { QStringLiteral("טלפון · ממתין לפתיחת מחזיק המפתחות"), QStringLiteral("warn") }));
    advance(4000); // polling waits for the key too
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_EQ(read_all(file), before);

    // Pairing asked meanwhile is told why, and registers nothing.
    try {
        service->relay()->ensure_registered(service->info());
        ADD_FAILURE() << "registered over a stored key";
    } catch (const RelayError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("keyring"));
        EXPECT_EQ(error.message(), MSG_KEYRING_WAIT);
    }

    // The keyring opens: the next hello reads the key and goes on as the same station.
    store->locked = false;
    advance(15000 - 2500 - 4000);
    ASSERT_FALSE(fake.requests("station.hello").empty());
    EXPECT_EQ(fake.registrations(), 0);
    EXPECT_EQ(fake.requests("station.hello")[0].header("x-station-id"), QByteArray("st-9"));
    EXPECT_EQ(fake.requests("station.hello")[0].header("x-station-key"), QByteArray("K-9"));
    EXPECT_FALSE(service->waiting_for_keyring());
    EXPECT_EQ(
        service->chip_text(), (std::pair { QStringLiteral("טלפון · מקבל הדפסות"), QStringLiteral("ok") }));
    service->set_accepting(true);
    EXPECT_TRUE(read_all(file).contains(QByteArray::fromStdString("\"protected\": \"" + token + "\"")));
    workers.run_all();

    // A key the keyring answers it does not have is lost indeed: the station registers anew.
    write_config(Json { { "base", fake.base().toStdString() }, { "station_id", "st-9" },
        { "station_key", { { "protected", "fake-of-another-store" } } } });
    auto renewed = make_service();
    advance(2500);
    EXPECT_EQ(fake.registrations(), 1);
    EXPECT_TRUE(renewed->cfg()->registered());
    EXPECT_FALSE(renewed->waiting_for_keyring());
}

// The action that opens the keyring asks the store once and returns; when the prompt is over the
// station asks for its key at once, without waiting for the next hello of its pace.
TEST_F(RemoteServiceTest, OpeningTheKeyringSaysHelloWhenThePromptEnds)
{
    const std::string token = ("fake:" + FakeSecretStore::reversed("K-9").toBase64()).toStdString();
    write_config(Json { { "base", fake.base().toStdString() }, { "station_id", "st-9" },
        { "station_key", { { "protected", token } } } });
    store->locked = true;
    auto service = make_service();
    advance(FIRST_HELLO_MS);
    ASSERT_TRUE(service->waiting_for_keyring());
    struct Case {
        bool opens; // how the prompt ends
        bool waiting_after;
    };
    const std::vector<Case> cases = {
        /*0: dismissed*/ { false, true },
        /*1: answered*/ { true, false },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        store->unlocks_on_request = cases[i].opens;
        const int unprotects = store->unprotects.load();
        service->open_keyring();
        EXPECT_EQ(store->unlock_requests.load(), int(i) + 1) << "case " << i;
        QCoreApplication::processEvents(); // the hello queued by the prompt's end
        workers.run_all();
        EXPECT_EQ(store->unprotects.load(), unprotects + 1) << "case " << i;
        EXPECT_EQ(service->waiting_for_keyring(), cases[i].waiting_after) << "case " << i;
    }
    EXPECT_EQ(clock->elapsed_ms(), FIRST_HELLO_MS) << "no hello of the pace came between";
    EXPECT_EQ(fake.registrations(), 0);
    ASSERT_EQ(fake.requests("station.hello").size(), 1u);
    EXPECT_EQ(fake.requests("station.hello")[0].header("x-station-id"), QByteArray("st-9"));
    EXPECT_EQ(fake.requests("station.hello")[0].header("x-station-key"), QByteArray("K-9"));
}

namespace {

// The labels that reached the printer: for each label of the spooled TSPL, the text ZXing reads
// in its Code 128 symbol ("(none)" when none), with the copies the printer is told to make of it.
std::map<QString, std::vector<int>> labels_on_roll(const QByteArray& tspl)
{
    std::map<QString, std::vector<int>> labels;
    for (const PrintedRow& row : tspl_rows(tspl))
        labels[read_code128(row.dots)].push_back(row.copies);
    return labels;
}

int copies_of(int id)
{
    return 1 + id % 3;
}

// A station accepting phone jobs, registered, with the coded project published as "p1"; the jobs
// print for real through the recording spooler.
class LongQueueTest : public RemoteServiceTest {
protected:
    void SetUp() override
    {
        coded_project(home.path()).save(home.file("jobs.tvlx"));
        write_config(Json { { "base", fake.base().toStdString() }, { "accepting", true },
            { "station_id", "st-9" }, { "station_key", "key-9" },
            { "projects", { { "p1", home.file("jobs.tvlx").toStdString() } } } });
        execute = [this](const Json& job, const Json& mapping) {
            ++executed;
            return execute_job(job, mapping);
        };
    }

    // Jobs first to first + count - 1; job n prints "JOB-n" in 1 + n % 3 copies.
    static Json coded_jobs(int first, int count)
    {
        Json jobs = Json::array();
        for (int id = first; id < first + count; ++id)
            jobs.push_back({ { "id", id }, { "project_id", "p1" }, { "template_id", "t1" },
                { "title", "עבודה " + std::to_string(id) }, { "manual", true },
                { "values", { { "code", "JOB-" + std::to_string(id) } } }, { "qty", copies_of(id) } });
        return jobs;
    }

    // Every job printed once with its copies and nothing else printed; every job's one report
    // taken, as printed; nothing left to report.
    void expect_each_printed_and_reported_once(
        const QueueRelay& relay, const RemoteService& service, int first, int count) const
    {
        const std::map<QString, std::vector<int>> labels = labels_on_roll(spooled->written);
        std::map<QString, std::vector<int>> expected;
        for (int id = first; id < first + count; ++id)
            expected[QStringLiteral("JOB-%1").arg(id)] = { copies_of(id) };
        EXPECT_EQ(labels.size(), expected.size());
        int wrong = 0;
        for (const auto& [code, copies] : expected) {
            const auto found = labels.find(code);
            if (found != labels.end() && found->second == copies) continue;
            if (++wrong <= 5)
                ADD_FAILURE() << code.toStdString() << " printed "
                              << (found == labels.end() ? 0 : found->second.size()) << " times";
        }
        EXPECT_EQ(wrong, 0);
        const std::map<std::string, std::string> statuses = relay.statuses();
        EXPECT_EQ(statuses.size(), size_t(count));
        for (const auto& [id, status] : statuses)
            EXPECT_EQ(status, "printed") << "job " << id;
        EXPECT_EQ(relay.second_reports(), 0);
        EXPECT_EQ(relay.waiting(), 0u);
        EXPECT_EQ(service.pending_reports().size(), 0u);
        EXPECT_FALSE(QFileInfo::exists(pending_reports_path()));
    }

    std::shared_ptr<RecordingSpooler::Log> spooled = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler raw_spooler { RecordingSpooler::factory(spooled) };
    int executed = 0;
};

} // namespace

// A queue that built up at the relay while the station was away comes in one poll: every job is
// printed once, in order, with its copies, and reported once, although the relay goes down halfway
// through the reports. The window gets a turn of its event loop between every two jobs.
TEST_F(LongQueueTest, EveryJobOfALongPollPrintsOnceAndIsReportedOnceAcrossAnOutage)
{
    int first = 1;
    for (const int count : { 230, 1000 }) {
        SCOPED_TRACE(count);
        spooled->written.clear();
        spooled->steps.clear();
        QueueRelay relay(fake);
        relay.add_jobs(coded_jobs(first, count));
        relay.go_down_after_reports(count / 2);
        auto service = make_service();

        // The window's own work: a timer due on every turn of the event loop.
        QTimer pulse;
        pulse.setInterval(0);
        int pulses = 0;
        QElapsedTimer since_pulse;
        qint64 longest_hold_ms = 0;
        QObject::connect(&pulse, &QTimer::timeout, [&] {
            ++pulses;
            longest_hold_ms = std::max(longest_hold_ms, since_pulse.restart());
        });
        std::vector<int> order;
        std::vector<int> pulses_seen;
        execute = [&](const Json& job, const Json& mapping) {
            order.push_back(job["id"].get<int>());
            pulses_seen.push_back(pulses);
            return execute_job(job, mapping);
        };
        QSignalSpy done(service.get(), &RemoteService::jobs_done);
        service->poll();
        ASSERT_EQ(workers.pending.size(), 1u);
        auto poll_worker = std::move(workers.pending.front());
        workers.pending.clear();
        since_pulse.start();
        pulse.start();
        poll_worker();
        ASSERT_TRUE(done.wait(10 * 60 * 1000)); // the event loop runs freely, as the window's does
        pulse.stop();
        std::vector<int> in_order(static_cast<size_t>(count));
        std::iota(in_order.begin(), in_order.end(), first);
        EXPECT_EQ(order, in_order);
        int turns_missed = 0;
        for (size_t i = 1; i < pulses_seen.size(); ++i)
            turns_missed += pulses_seen[i] <= pulses_seen[i - 1];
        EXPECT_EQ(turns_missed, 0) << "jobs ran back to back without the window's turn between them";
        // Only a freeze shows here: one job's time is a few milliseconds.
        EXPECT_LT(longest_hold_ms, 3000);

        workers.run_all(); // the reports, until the relay goes down
        EXPECT_EQ(relay.statuses().size(), size_t(count / 2));
        EXPECT_EQ(service->pending_reports().size(), size_t(count - count / 2));
        EXPECT_FALSE(service->busy());
        advance(POLL_MS); // still down: nothing reported, nothing handed out
        EXPECT_EQ(relay.statuses().size(), size_t(count / 2));
        relay.set_down(false);
        advance(POLL_MS); // back: what waited is reported before the poll, which brings nothing
        advance(POLL_MS);
        expect_each_printed_and_reported_once(relay, *service, first, count);
        first += count;
    }
}

// The program stops in the middle of a long queue and starts again: nothing is lost, nothing is
// printed twice. What ran before the stop is reported after the start; should the relay hand it
// out again meanwhile, it is not printed again.
TEST_F(LongQueueTest, AStopInTheMiddleOfALongQueueLosesNothingAndPrintsNothingTwice)
{
    const int count = 230;
    struct Case {
        int ran_before_stop; // jobs run when the program stops; all of them: the reports were out
        bool relay_takes_no_report_at_first; // so it hands out again what ran before the stop
    };
    const std::vector<Case> cases = {
        /*0*/ { 120, false },
        /*1*/ { 120, true },
        /*2*/ { count, false },
    };
    int first = 1;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        spooled->written.clear();
        spooled->steps.clear();
        QueueRelay relay(fake);
        relay.add_jobs(coded_jobs(first, count));
        const int ran_before = executed;
        {
            auto service = make_service();
            service->poll();
            ASSERT_EQ(workers.pending.size(), 1u);
            auto poll_worker = std::move(workers.pending.front());
            workers.pending.clear();
            poll_worker();
            for (int turn = 0; executed - ran_before < cases[i].ran_before_stop && turn < 10 * count; ++turn)
                QCoreApplication::processEvents(); // one job a turn
            ASSERT_EQ(executed - ran_before, cases[i].ran_before_stop);
            // The program stops. Closing cuts the relay's exchanges, so reports still out fail; the
            // batch in hand is dropped. Nothing is written on the way out: a killed program leaves
            // the same behind.
            service->relay()->stop();
            workers.run_all();
        }
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(executed - ran_before, cases[i].ran_before_stop);
        EXPECT_EQ(labels_on_roll(spooled->written).size(), size_t(cases[i].ran_before_stop));
        EXPECT_TRUE(relay.statuses().empty());

        relay.fail_reports(cases[i].relay_takes_no_report_at_first);
        auto service = make_service(); // the program starts again
        EXPECT_EQ(service->pending_reports().size(), size_t(cases[i].ran_before_stop));
        const size_t reports_before = fake.requests("station.report").size();
        advance(POLL_MS);
        if (cases[i].relay_takes_no_report_at_first) {
            EXPECT_EQ(relay.handed_out().front(), size_t(count)) << "the relay handed out everything again";
            EXPECT_TRUE(relay.statuses().empty());
            // The backlog stops at its first report the relay cannot take; the batch's own
            // reports are each tried three times.
            EXPECT_EQ(fake.requests("station.report").size() - reports_before, size_t(3 + 3 * count));
            relay.fail_reports(false);
        }
        advance(POLL_MS);
        advance(POLL_MS);
        EXPECT_EQ(executed - ran_before, count);
        expect_each_printed_and_reported_once(relay, *service, first, count);
        first += count;
    }
}
