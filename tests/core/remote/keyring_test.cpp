// The station key against a real secret service: gnome-keyring in a private D-Bus session that this
// test starts (never the user's own session), with no keyring service at all, a keyring that is
// unlocked, one that is locked, one the bus starts on demand with no keyring made yet, and a keyring
// prompt that nobody answers.
// GLib names a member "signals", which Qt defines as a word: its headers come first.
#include <gio/gio.h>

#include "core/remote/remote_service.h"

#include "platform/secret_store.h"
#include "tests/support/fake_relay.h"
#include "tests/support/fake_station_clock.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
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
    // Unlocked, the next hello carries on as the same station. Several rounds: each read connects to
    // the service afresh, and must see each lock and each restart of the service as it is now.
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

namespace {

// What one start of the program meets, and what it does: a start with no station yet ("first"), a
// restart that must read its key back ("again"), or a restart with the login keyring locked ("locked").
const char* const PHASE = "ORVANTA_KEYRING_PHASE";
// "unlocked": the start runs the keyring service itself with the login keyring open, as a desktop
// log-in does.
const char* const KEYRING_START = "ORVANTA_KEYRING_START";
// "silent": a keyring prompter that takes every prompt and never shows it.
const char* const PROMPTER = "ORVANTA_KEYRING_PROMPTER";
// "sealed" or "keyring": where the key must be kept.
const char* const KEY_LIVES = "ORVANTA_KEY_LIVES";
const char* const RELAY_BASE = "ORVANTA_TEST_RELAY_BASE";
const char* const RELAY_CA = "ORVANTA_TEST_RELAY_CA";

// A prompter that takes every keyring prompt and never shows it, as on a computer nobody sits at. On
// a connection of its own, so that nothing else of the process gets its calls.
class SilentPrompter {
public:
    SilentPrompter()
    {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address)
            connection_ = g_dbus_connection_new_for_address_sync(address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                    | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        g_free(address);
        if (error) g_error_free(error);
        if (!connection_) return;
        g_dbus_connection_add_filter(connection_, take_silently, nullptr, nullptr);
        error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.gnome.keyring.SystemPrompter", 4u /* do not queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (error) g_error_free(error);
        if (!reply) return;
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        owned_ = answer == 1; // the primary owner
    }
    ~SilentPrompter()
    {
        if (!connection_) return;
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    SilentPrompter(const SilentPrompter&) = delete;
    SilentPrompter& operator=(const SilentPrompter&) = delete;
    bool owned() const { return owned_; }
    // How many prompts the keyring service began with this prompter.
    static int prompts() { return begun_.load(); }

private:
    // Says yes to the service's call that begins a prompt and never calls back that it is ready.
    static GDBusMessage* take_silently(
        GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer)
    {
        if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
            return message;
        if (g_strcmp0(g_dbus_message_get_member(message), "BeginPrompting") == 0) ++begun_;
        GDBusMessage* reply = g_dbus_message_new_method_reply(message);
        g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(reply);
        g_object_unref(message);
        return nullptr;
    }
    GDBusConnection* connection_ = nullptr;
    bool owned_ = false;
    static inline std::atomic<int> begun_ { 0 };
};

enum class Bus { none, without_service, on_demand };

struct ProgramStart {
    const char* phase;
    bool keyring_unlocked; // the start opens the login keyring itself, as a log-in with its password
};

struct World {
    const char* name;
    Bus bus;
    bool silent_prompter;
    const char* key_lives;
    std::vector<ProgramStart> starts; // each a start of the program, one after the other
};

// The cases of a shop's computer. Every world ends with one registration, whatever it restarts.
const std::vector<World>& worlds()
{
    static const std::vector<World> table = {
        /*0*/ { "NoSessionBus", Bus::none, false, "sealed", { { "first", false }, { "again", false } } },
        /*1*/
        { "BusWithoutSecretService", Bus::without_service, false, "sealed",
            { { "first", false }, { "again", false } } },
        /*2*/
        { "OpenKeyring", Bus::without_service, false, "keyring", { { "first", true }, { "again", true } } },
        /*3: storing would need a first keyring made through a prompt that nobody answers*/
        { "NoLoginKeyringAPromptNobodyAnswers", Bus::on_demand, true, "sealed",
            { { "first", false }, { "again", false } } },
        /*4*/
        { "NoLoginKeyringNoPrompter", Bus::on_demand, false, "sealed",
            { { "first", false }, { "again", false } } },
        /*5: the computer logs in by itself, so the login keyring is never opened at start*/
        { "LoginKeyringLockedAtStart", Bus::on_demand, true, "keyring",
            { { "first", true }, { "locked", false }, { "again", true } } },
    };
    return table;
}

// The bus of a start: a service folder that starts gnome-keyring on demand, or none.
QString write_bus_config(const QString& folder, Bus bus)
{
    QString service_dir;
    if (bus == Bus::on_demand) {
        QDir(folder).mkpath("services");
        QFile service(QDir(folder).filePath("services/org.freedesktop.secrets.service"));
        EXPECT_TRUE(service.open(QIODevice::WriteOnly));
        service.write("[D-BUS Service]\nName=org.freedesktop.secrets\nExec="
            + QFile::encodeName(QStandardPaths::findExecutable("gnome-keyring-daemon"))
            + " --start --foreground --components=secrets\n");
        service_dir = "  <servicedir>" + QDir(folder).filePath("services") + "</servicedir>\n";
    }
    QString text = QString::fromLatin1(BUS_CONFIG);
    text.replace("  <auth>", service_dir + "  <auth>");
    const QString path = QDir(folder).filePath("bus.conf");
    QFile config(path);
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(text.toUtf8());
    return path;
}

// Every file under folder that holds bytes.
QStringList files_holding(const QString& folder, const QByteArray& bytes)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (read_all(path).contains(bytes)) found << path;
    }
    return found;
}

void PrintTo(const World& world, std::ostream* out)
{
    *out << world.name;
}

class RealKeyringWorld : public ::testing::TestWithParam<World> { };

} // namespace

// Each start of the program is a process of its own, in a session bus of its own, with the relay
// here in the test: the relay counts the registrations of all of them, and refuses an identity it
// did not issue, so a station that lost its key would show as a second registration.
TEST_P(RealKeyringWorld, OneRegistrationAcrossRestarts)
{
    const World& world = GetParam();
    for (const char* tool : { "dbus-run-session", "gnome-keyring-daemon" })
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
            << tool << " is missing (scripts/setup-deps)";
    FakeRelay relay;
    relay.on("station.hello", [](const RelayRequest& request) {
        const auto id = request.header("x-station-id");
        const auto key = request.header("x-station-key");
        if (!id || !key || !id->startsWith("st-") || *key != "key-" + id->mid(3))
            return RelayReply::json({ { "ok", false }, { "code", "station_auth" } }, 401);
        return RelayReply::json({ { "ok", true }, { "paired", true }, { "account_name", "מעדניית כהן" } });
    });
    QTemporaryDir dir;
    for (const char* folder : { "home", "data", "runtime" })
        QDir(dir.path()).mkpath(folder);
    QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString bus_config = world.bus == Bus::none ? QString() : write_bus_config(dir.path(), world.bus);

    for (size_t i = 0; i < world.starts.size(); ++i) {
        const ProgramStart& start = world.starts[i];
        SCOPED_TRACE(std::string("start ") + std::to_string(i) + " " + start.phase);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(CHILD_MARK, "1");
        environment.insert("ORVANTA_OUTER_BUS", environment.value("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        environment.insert(PHASE, start.phase);
        environment.insert(KEYRING_START, start.keyring_unlocked ? "unlocked" : "");
        environment.insert(PROMPTER, world.silent_prompter ? "silent" : "");
        environment.insert(KEY_LIVES, world.key_lives);
        environment.insert(RELAY_BASE, relay.base());
        environment.insert(RELAY_CA, relay.ca_file());
        QStringList arguments = { QCoreApplication::applicationFilePath(), "--gtest_also_run_disabled_tests",
            "--gtest_filter=RealKeyring.DISABLED_OneStartOfTheProgram" };
        QString program = arguments.takeFirst();
        if (world.bus != Bus::none) {
            arguments.prepend("--");
            arguments.prepend("--config-file=" + bus_config);
            arguments.prepend(program);
            program = QStandardPaths::findExecutable("dbus-run-session");
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(program, arguments);
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(child.exitCode(), 0);
    }
    EXPECT_EQ(relay.registrations(), 1);
    const auto hellos = relay.requests("station.hello");
    ASSERT_FALSE(hellos.empty());
    for (const RelayRequest& hello : hellos) {
        EXPECT_EQ(hello.header("x-station-id"), QByteArray("st-1"));
        EXPECT_EQ(hello.header("x-station-key"), QByteArray("key-1"));
    }
}

INSTANTIATE_TEST_SUITE_P(RealKeyring, RealKeyringWorld, ::testing::ValuesIn(worlds()),
    [](const ::testing::TestParamInfo<World>& info) { return std::string(info.param.name); });

// One start of the program in the world the test above made.
TEST(RealKeyring, DISABLED_OneStartOfTheProgram)
{
    ASSERT_EQ(qgetenv(CHILD_MARK), "1") << "runs only as a start of the program the test above makes";
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(bus.isEmpty() || bus != qgetenv("ORVANTA_OUTER_BUS")) << "never the user's own session";
    replace_secret_store_factory(nullptr); // the real store: secret service, else a sealed file
    const QByteArray phase = qgetenv(PHASE);
    const QByteArray key_lives = qgetenv(KEY_LIVES);
    std::unique_ptr<SilentPrompter> prompter;
    if (qgetenv(PROMPTER) == "silent") {
        prompter = std::make_unique<SilentPrompter>();
        ASSERT_TRUE(prompter->owned());
    }
    if (qgetenv(KEYRING_START) == "unlocked") start_unlocked_keyring();

    const QString data = QDir::home().filePath(".tarvel-mirelune");
    QDir().mkpath(data);
    const QString file = QDir(data).filePath("remote.json");
    if (phase == "first") {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(Json { { "base", qgetenv(RELAY_BASE).toStdString() } }.dump()));
    }
    const QByteArray before = read_all(file);

    auto clock = std::make_shared<FakeStationClock>();
    StationSetup setup; // real worker threads, the real secret store
    setup.clock = clock;
    setup.transport = make_curl_transport(CurlOptions { QString::fromLocal8Bit(qgetenv(RELAY_CA)) });
    setup.version = "1.7";
    setup.host_name = "shop-pc";
    auto service = std::make_unique<RemoteService>(nullptr, setup);
    // Moves the station's clock and waits for the hello that falls due meanwhile.
    auto advance_to_hello = [&](qint64 ms) {
        QSignalSpy changed(service.get(), &RemoteService::changed);
        clock->advance(ms);
        return changed.wait(60000);
    };

    if (phase == "locked") {
        // The first hello and the one of the usual pace after it: no key, no registration, no hello.
        for (const qint64 ms : { FIRST_HELLO_MS, HELLO_MS - FIRST_HELLO_MS }) {
            ASSERT_TRUE(advance_to_hello(ms));
            EXPECT_TRUE(service->waiting_for_keyring());
            EXPECT_FALSE(service->online());
            EXPECT_FALSE(service->cfg()->registered());
        }
        EXPECT_EQ(read_all(file), before);
        // The action that opens the keyring: its prompt stands unanswered and holds nothing.
        QElapsedTimer asked;
        asked.start();
        EXPECT_EQ(SilentPrompter::prompts(), 0) << "nothing prompts before the shop asks";
        service->open_keyring();
        EXPECT_LT(asked.elapsed(), 1000);
        EXPECT_TRUE(QTest::qWaitFor([] { return SilentPrompter::prompts() == 1; }, 30000))
            << "the keyring's own prompt stands";
        ASSERT_TRUE(advance_to_hello(HELLO_MS));
        EXPECT_TRUE(service->waiting_for_keyring());
        // The shop opens the keyring (as a log-in with the password does): a hello of the usual pace
        // goes on as the same station, once the restarted service owns its name.
        start_unlocked_keyring();
        for (int tries = 0; tries < 20 && service->waiting_for_keyring(); ++tries) {
            ASSERT_TRUE(advance_to_hello(HELLO_MS));
            if (service->waiting_for_keyring()) QThread::msleep(250);
        }
        EXPECT_FALSE(service->waiting_for_keyring());
        EXPECT_TRUE(service->online());
        EXPECT_TRUE(service->paired());
        EXPECT_EQ(read_all(file), before);
        return;
    }

    // The first hello registers when there is no station yet, keeps the key and says hello at once.
    QElapsedTimer hello_took;
    hello_took.start();
    ASSERT_TRUE(advance_to_hello(FIRST_HELLO_MS));
    EXPECT_LT(hello_took.elapsed(), 5000) << "the hello waited on the keyring";
    // A keyring service started on demand a moment ago may not own its name yet.
    for (int tries = 0; tries < 20 && service->waiting_for_keyring(); ++tries) {
        QThread::msleep(250);
        ASSERT_TRUE(advance_to_hello(HELLO_MS));
    }
    EXPECT_FALSE(service->waiting_for_keyring());
    EXPECT_TRUE(service->online());
    EXPECT_TRUE(service->paired());
    const Json saved = Json::parse(read_all(file).toStdString());
    EXPECT_EQ(saved["station_id"], "st-1");
    ASSERT_TRUE(saved["station_key"].is_object());
    const std::string token = saved["station_key"].value("protected", "");
    EXPECT_EQ(token.substr(0, key_lives.size() + 1), key_lives.toStdString() + ":") << token;
    EXPECT_EQ(QFile::exists(QDir(data).filePath("station-key.bin")), key_lives == "sealed");
    if (phase == "again") {
        EXPECT_EQ(read_all(file), before) << "a restart changes nothing of the file";
    }
    if (prompter) {
        EXPECT_EQ(SilentPrompter::prompts(), 0) << "keeping and reading the key never prompt";
    }
    // Nowhere on disk in the clear: not in the data folder, not in the keyring's files.
    EXPECT_EQ(files_holding(QDir::homePath(), "key-1"), QStringList());
    EXPECT_EQ(files_holding(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")), "key-1"), QStringList());
}
