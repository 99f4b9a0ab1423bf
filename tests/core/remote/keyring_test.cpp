// The station key against a real secret service: gnome-keyring in a private D-Bus session that this
// test starts (never the user's own session), with no keyring service at all, a keyring that is
// unlocked, and one that is locked.
#include "core/remote/remote_service.h"

#include "platform/secret_store.h"
#include "tests/support/fake_relay.h"
#include "tests/support/fake_station_clock.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

const char* const CHILD_MARK = "ORVANTA_PRIVATE_KEYRING_SESSION";
const QByteArray KEYRING_PASSWORD = "shop-password";

// A session bus that starts no service by itself: the keyring runs only when the test starts it,
// and no prompter can appear.
const char* const BUS_CONFIG
    = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Runs a program in the private session; its exit code, or -1 when it did not end.
int run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return -1;
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitCode();
}

// Starts the keyring service with the login keyring unlocked (made with the password on first use);
// replaces one that runs.
void start_unlocked_keyring()
{
    ASSERT_EQ(run("gnome-keyring-daemon", { "--replace", "--daemonize", "--unlock", "--components=secrets" },
                  KEYRING_PASSWORD),
        0);
}

void lock_keyring()
{
    ASSERT_EQ(run("dbus-send",
                  { "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                      "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                      "array:objpath:/org/freedesktop/secrets/collection/login" }),
        0);
}

class Station {
public:
    Station(FakeRelay& relay, const std::shared_ptr<FakeStationClock>& clock)
    {
        StationSetup setup; // real worker threads, the real secret store
        setup.clock = clock;
        setup.transport = make_curl_transport(CurlOptions { relay.ca_file() });
        setup.version = "1.7";
        setup.host_name = "shop-pc";
        service = std::make_unique<RemoteService>(nullptr, setup);
    }
    // Says hello and waits for its result on the interface thread.
    void hello()
    {
        QSignalSpy changed(service.get(), &RemoteService::changed);
        service->hello();
        ASSERT_TRUE(changed.wait(60000));
    }
    // A keyring service just started takes a moment to own its name; each try is one more hello.
    void hello_once_the_keyring_answers()
    {
        hello();
        for (int tries = 0; tries < 40 && service->waiting_for_keyring(); ++tries) {
            QThread::msleep(250);
            hello();
        }
    }
    std::unique_ptr<RemoteService> service;
};

} // namespace

TEST(RealKeyring, AKeyThatCannotBeReadNowKeepsTheStationInAPrivateSession)
{
    for (const char* tool : { "dbus-run-session", "gnome-keyring-daemon", "dbus-send" })
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
            << tool << " is missing (scripts/setup-deps)";
    QTemporaryDir dir;
    QFile config(dir.filePath("bus.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(BUS_CONFIG);
    config.close();
    for (const char* folder : { "home", "data", "runtime" })
        QDir(dir.path()).mkpath(folder);
    QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(CHILD_MARK, "1");
    environment.insert("ORVANTA_OUTER_BUS", environment.value("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert("HOME", dir.filePath("home"));
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start("dbus-run-session",
        { "--config-file=" + dir.filePath("bus.conf"), "--", QCoreApplication::applicationFilePath(),
            "--gtest_also_run_disabled_tests", "--gtest_filter=RealKeyring.DISABLED_InThePrivateSession" });
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(240000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

// The part that runs inside the private session, started by the test above.
TEST(RealKeyring, DISABLED_InThePrivateSession)
{
    ASSERT_EQ(qgetenv(CHILD_MARK), "1") << "runs only inside the private session the test starts";
    ASSERT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty());
    ASSERT_NE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), qgetenv("ORVANTA_OUTER_BUS"));
    replace_secret_store_factory(nullptr); // the real store: secret service, else a sealed file
    FakeRelay relay;
    auto clock = std::make_shared<FakeStationClock>();
    QDir().mkpath(QDir::home().filePath(".tarvel-mirelune"));
    const QString file = QDir::home().filePath(".tarvel-mirelune/remote.json");
    auto write_config = [&](const Json& data) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(data.dump()));
    };
    const Json keyring_key = { { "protected", "keyring:station_key" } };

    // No secret service on the bus: the stored reference stays, nothing is registered.
    write_config(Json {
        { "base", relay.base().toStdString() }, { "station_id", "st-old" }, { "station_key", keyring_key } });
    QByteArray before = read_all(file);
    {
        Station station(relay, clock);
        station.hello();
        EXPECT_TRUE(station.service->waiting_for_keyring());
        EXPECT_EQ(station.service->chip_text()->first, QStringLiteral("טלפון · ממתין לפתיחת מחזיק המפתחות"));
        EXPECT_EQ(relay.registrations(), 0);
        EXPECT_TRUE(relay.requests().empty());
    }
    EXPECT_EQ(read_all(file), before);

    // A keyring that answers it has no such key: lost indeed, the station registers anew and keeps
    // the new key in the keyring.
    start_unlocked_keyring();
    {
        Station station(relay, clock);
        station.hello_once_the_keyring_answers();
        EXPECT_FALSE(station.service->waiting_for_keyring());
        EXPECT_EQ(relay.registrations(), 1);
        EXPECT_TRUE(station.service->online());
    }
    const Json saved = Json::parse(read_all(file).toStdString());
    EXPECT_EQ(saved["station_id"], "st-1");
    EXPECT_EQ(saved["station_key"], keyring_key);
    EXPECT_FALSE(read_all(file).contains("key-1"));
    EXPECT_EQ(make_default_secret_store()->unprotect("keyring:station_key"), QByteArray("key-1"));

    // The keyring locked at start: the station waits, keeps its id and key, registers nothing.
    // Unlocked, the next hello carries on as the same station. Several rounds: the service's unlock
    // prompt, which cannot show in this session, now and then never comes back to its caller.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        lock_keyring();
        before = read_all(file);
        relay.clear_requests();
        Station station(relay, clock);
        station.hello();
        EXPECT_TRUE(station.service->waiting_for_keyring());
        EXPECT_EQ(relay.registrations(), 0);
        EXPECT_TRUE(relay.requests("station.hello").empty());
        station.service->set_accepting(round % 2 == 0); // the shop works meanwhile; the reference stays
        const Json meanwhile = Json::parse(read_all(file).toStdString());
        EXPECT_EQ(meanwhile["station_id"], "st-1");
        EXPECT_EQ(meanwhile["station_key"], keyring_key);

        start_unlocked_keyring();
        relay.clear_requests();
        station.hello_once_the_keyring_answers();
        EXPECT_FALSE(station.service->waiting_for_keyring());
        EXPECT_EQ(relay.registrations(), 0);
        ASSERT_FALSE(relay.requests("station.hello").empty());
        EXPECT_EQ(relay.requests("station.hello").back().header("x-station-id"), QByteArray("st-1"));
        EXPECT_EQ(relay.requests("station.hello").back().header("x-station-key"), QByteArray("key-1"));
    }
}
