/*
 * Drives a Relay over real HTTPS against a local fake server and checks what is sent, how failures
 * turn into RelayError, and how the station's identity is obtained, saved and renewed. A call
 * passes from the Relay through an HttpTransport to the fake, which answers by route. Tests queue
 * answers before the call and read the logged requests after it. Relay and test share one
 * StationConfig, so a test changes the address or identity by editing its data under its lock
 * between calls. The later tests use the curl transport without a Relay to check certificates,
 * time-outs, the size limit and aborting.
 */
#include "core/remote/relay.h"

#include "tests/support/fake_relay.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/temp_environment.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

// The parts of a RelayError in a form that can be compared whole. In these tests http is 0 when
// there was no answer or the refusal came with a success status, so -1 is left to mean that
// nothing was thrown.
struct Failure {
    QString message;
    QString code;
    int http = -1;
    bool operator==(const Failure&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Failure.
void PrintTo(const Failure& f, std::ostream* os)
{
    *os << f.message.toStdString() << " / " << f.code.toStdString() << " / " << f.http;
}

// Other exception types pass through and fail the test, which proves that callers of Relay need to
// handle only RelayError in the cases tried.
Failure failure_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const RelayError& error) {
        return { error.message(), error.code(), error.http() };
    }
    return { QStringLiteral("(none)"), {}, -1 };
}

class RelayTest : public ::testing::Test {
protected:
    TempHome home;
    // Order matters from here on: the store is built before it is put in place, the fake before
    // the config that takes its address, and the config before the relay that shares it.
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    ScopedSecretStore scoped { store };
    FakeRelay fake;
    StationConfigPtr config = std::make_shared<StationConfig>(Json {
        { "base", fake.base().toStdString() }, { "accepting", false }, { "projects", Json::object() } });
    // The fake's certificate comes from its own authority, so the transport has to be given that
    // authority's file or every call would fail.
    Relay relay { config, make_curl_transport(CurlOptions { fake.ca_file() }) };
    const Json info = Json { { "name", "shop-pc" }, { "version", "1.7" }, { "accepting", true } };

    QString saved() const
    {
        // Reads the file itself and not the config in memory, so it shows what the next run would
        // find.
        return QString::fromUtf8(read_all(QDir(home.file(".tarvel-mirelune")).filePath("remote.json")));
    }
};

// Hands every request to a recorder and answers from a script; for what the wire cannot show.
class RecordingTransport final : public HttpTransport {
public:
    HttpResponse post(const HttpRequest& request) override
    {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        // An answer that Relay accepts as a success, so the calls return and only the recorded
        // requests matter.
        return { 200, R"({"ok": true})" };
    }
    void abort_all() override { }
    std::mutex mutex;
    std::vector<HttpRequest> requests;
};

} // namespace

TEST_F(RelayTest, EveryFailureBecomesItsRelayError)
{
    const QString route = QStringLiteral("station.poll");
    struct Case {
        RelayReply reply;
        Failure expected; // http -1: the call succeeds
    };
    // With an error status the body can only supply the wording. Its "error" becomes the message,
    // and without one the status is put into a general text, as here. The code is taken from a
    // JSON object, or left empty if it has none; a body that is not an object gives "http". An
    // "ok" of true does not turn a 401 into a success (case 3).
    const QString server_502 = QStringLiteral("שגיאת שרת (502)");
    // With a success status the body decides. If it is not valid UTF-8 JSON holding an object, the
    // failure is "bad_response" with http 0. Otherwise "ok" is judged loosely: 1 and "yes" pass,
    // while false, 0 or no "ok" at all is a refusal that carries the body's own message and code.
    const std::vector<Case> cases = {
        /*0*/ { RelayReply::raw(500, R"({"error": "תקלה אצלנו"})"), { "תקלה אצלנו", "", 500 } },
        /*1*/ { RelayReply::raw(502, "<html>Bad Gateway</html>"), { server_502, "http", 502 } },
        /*2*/ { RelayReply::raw(403, R"({"code": "banned"})"), { "שגיאת שרת (403)", "banned", 403 } },
        /*3*/
        { RelayReply::raw(401, R"({"ok": true, "error": "", "code": "station_auth"})"),
            { "", "station_auth", 401 } },
        /*4*/ { RelayReply::raw(503, "[1, 2]"), { "שגיאת שרת (503)", "http", 503 } },
        /*5*/ { RelayReply::raw(200, ""), { MSG_BAD_RESPONSE, "bad_response", 0 } },
        /*6*/ { RelayReply::raw(200, "{\"ok\": \"\xff\"}"), { MSG_BAD_RESPONSE, "bad_response", 0 } },
        /*7*/ { RelayReply::raw(200, "not json"), { MSG_BAD_RESPONSE, "bad_response", 0 } },
        /*8*/ { RelayReply::raw(200, R"([{"ok": true}])"), { MSG_BAD_RESPONSE, "bad_response", 0 } },
        /*9*/ { RelayReply::raw(200, R"({"ok": false})"), { "שגיאה", "", 0 } },
        /*10*/ { RelayReply::raw(200, R"({"ok": false, "error": ""})"), { "", "", 0 } },
        /*11*/ { RelayReply::raw(200, R"({"error": "סירוב", "code": "x"})"), { "סירוב", "x", 0 } },
        /*12*/ { RelayReply::raw(200, R"({"ok": 0})"), { "שגיאה", "", 0 } },
        /*13*/ { RelayReply::raw(200, R"({"ok": 1})"), { "(none)", "", -1 } },
        /*14*/ { RelayReply::raw(201, R"({"ok": "yes"})"), { "(none)", "", -1 } },
        /*15*/ { RelayReply::close(), { MSG_NO_CONNECTION, "network", 0 } },
        // A redirect is not followed: its status is the answer.
        /*16*/
        { RelayReply { RelayReply::Kind::Answer, 302, "", "Location: https://127.0.0.1:1/steal\r\n", 0 },
            { "שגיאת שרת (302)", "http", 302 } },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Emptied so that the size check below counts this case's requests alone.
        fake.clear_requests();
        fake.queue(route, cases[i].reply);
        EXPECT_EQ(failure_of([&] { relay.poll(true); }), cases[i].expected) << "case " << i;
        EXPECT_EQ(fake.requests().size(), 1u) << "case " << i << ": no retry, no redirect followed";
    }
}

TEST_F(RelayTest, StationHeadersOnlyWhileRegistered)
{
    // This call and the first registration go out before there is an identity; the station gets
    // one from the registration's answer.
    relay.pair_code();
    relay.ensure_registered(info);
    relay.ensure_registered(info); // registered: sends nothing
    // Unpairing keeps the identity: the report after it still carries st-1 and its key.
    relay.unpair();
    relay.report(Json(17), true, QStringLiteral("5 מדבקות ל-TSC"));

    const std::vector<RelayRequest> sent = fake.requests();
    ASSERT_EQ(fake.routes(),
        QStringList({ "station.pair_code", "station.register", "station.unpair", "station.report" }));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].target, "/api_v1/orvanta/index.php?r=" + sent[i].route.toUtf8());
        EXPECT_EQ(sent[i].header("content-type"), QByteArray("application/json"));
        EXPECT_EQ(sent[i].header("user-agent"), QByteArray("Orvanta-Station"));
        // Requests 0 and 1 were sent before the identity was stored, 2 and 3 after.
        const bool after = i >= 2;
        EXPECT_EQ(sent[i].header("x-station-id"), after ? std::optional<QByteArray>("st-1") : std::nullopt)
            << i;
        EXPECT_EQ(sent[i].header("x-station-key"), after ? std::optional<QByteArray>("key-1") : std::nullopt)
            << i;
    }
    EXPECT_EQ(sent[0].body, "{}");
    EXPECT_EQ(sent[1].json(), info);
    EXPECT_EQ(sent[2].body, "{}");
    // Hebrew goes as UTF-8 characters, members in the given order.
    EXPECT_EQ(sent[3].body,
        QStringLiteral(R"({"job_id":17,"status":"printed","message":"5 מדבקות ל-TSC"})").toUtf8());
    // The identity is stored, and saved with the key protected.
    EXPECT_TRUE(saved().contains("\"station_id\": \"st-1\""));
    EXPECT_FALSE(saved().contains("key-1"));
}

// Id and key count only as a pair. With one of them missing, requests go out without station
// headers and the next ensure_registered fetches a new identity.
TEST_F(RelayTest, AnIdWithoutAKeyIsNotRegistered)
{
    {
        std::lock_guard hold(config->lock);
        config->data["station_id"] = "st-old";
        config->data["station_key"] = "";
    }
    EXPECT_FALSE(relay.registered());
    relay.poll(true);
    EXPECT_EQ(fake.requests()[0].header("x-station-id"), std::nullopt);
    relay.ensure_registered(info);
    EXPECT_EQ(fake.registrations(), 1);
    EXPECT_TRUE(relay.registered());
}

TEST_F(RelayTest, ARegisterAnswerWithoutTheIdentityStoresNothing)
{
    // The answer says ok but has no station_key. Storing the id alone would leave half an
    // identity, so neither part is kept.
    fake.queue("station.register", RelayReply::json({ { "ok", true }, { "station_id", "st-x" } }));
    EXPECT_EQ(failure_of([&] { relay.ensure_registered(info); }).code, QStringLiteral("bad_response"));
    EXPECT_FALSE(relay.registered());
    EXPECT_FALSE(config->data.contains("station_id"));
}

TEST_F(RelayTest, HelloRenewsARefusedIdentityOnce)
{
    struct Case {
        RelayReply refusal;
    };
    // The code "station_auth" sets off the renewal, whether it comes with a 401 or inside a 200
    // that says no.
    const std::vector<Case> cases = {
        /*0*/ { RelayReply::raw(401, R"({"error": "מזהה לא מוכר", "code": "station_auth"})") },
        /*1*/ { RelayReply::json({ { "ok", false }, { "code", "station_auth" } }) },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        {
            // Each case starts from the old identity again, since the previous one left a renewed
            // identity in the config.
            std::lock_guard hold(config->lock);
            config->data["station_id"] = "st-old";
            config->data["station_key"] = "key-old";
        }
        fake.clear_requests();
        // Queued answers are used in order: the first hello is refused and the second accepted.
        // Registration has nothing queued and gets the fake's usual answer.
        fake.queue("station.hello", cases[i].refusal);
        fake.queue("station.hello",
            RelayReply::json({ { "ok", true }, { "paired", true }, { "account_name", "מעדניה" } }));
        const Json answer = relay.hello(info);
        EXPECT_EQ(answer["account_name"], "מעדניה") << "case " << i;
        const std::vector<RelayRequest> sent = fake.requests();
        ASSERT_EQ(fake.routes(), QStringList({ "station.hello", "station.register", "station.hello" }))
            << "case " << i;
        EXPECT_EQ(sent[0].header("x-station-id"), QByteArray("st-old"));
        // The refused identity is dropped before registering, so the register request must not
        // carry it.
        EXPECT_EQ(sent[1].header("x-station-id"), std::nullopt);
        EXPECT_EQ(sent[1].header("x-station-key"), std::nullopt);
        // The fake numbers its registrations, and clear_requests() does not restart the numbering:
        // case 0 gets st-1 and case 1 gets st-2.
        const QByteArray renewed = "st-" + QByteArray::number(int(i) + 1);
        EXPECT_EQ(sent[2].header("x-station-id"), renewed);
        EXPECT_TRUE(saved().contains("\"station_id\": \"" + renewed + "\"")) << "case " << i;
    }
}

TEST_F(RelayTest, ASecondRefusalReachesTheCallerWithoutAThirdHello)
{
    // Gives the relay an identity first, so the first hello has something to be refused; this
    // registration is then cleared from the log.
    relay.ensure_registered(info);
    fake.clear_requests();
    const RelayReply refusal = RelayReply::raw(401, R"({"error": "לא", "code": "station_auth"})");
    fake.queue("station.hello", refusal);
    fake.queue("station.hello", refusal);
    EXPECT_EQ(failure_of([&] { relay.hello(info); }), (Failure { "לא", "station_auth", 401 }));
    // One renewal per call is the limit. Without it, a server that keeps refusing would make the
    // station register and greet forever.
    EXPECT_EQ(fake.routes(), QStringList({ "station.hello", "station.register", "station.hello" }));
}

TEST_F(RelayTest, TwoThreadsRegisterOnce)
{
    // Both threads may find the station unregistered at the same moment. Checking and registering
    // have to act as one step, or the count below could reach 2.
    fake.on("station.register", [](const RelayRequest&) {
        return RelayReply::json({ { "ok", true }, { "station_id", "st-once" }, { "station_key", "k" } });
    });
    std::thread first([&] { relay.ensure_registered(info); });
    std::thread second([&] { relay.ensure_registered(info); });
    first.join();
    second.join();
    EXPECT_EQ(fake.registrations(), 1);
    EXPECT_TRUE(relay.registered());
}

TEST_F(RelayTest, ReportCutsItsMessageToWholeCharacters)
{
    QString message;
    for (int i = 0; i < 1000; ++i)
        message += QStringLiteral("😀");
    relay.report(Json("job-1"), false, message);
    const Json body = fake.requests()[0].json();
    EXPECT_EQ(body["status"], "failed");
    // The limit is 480 characters, not UTF-16 units. Each emoji takes two units, so 1000 of them
    // are 2000 units, and the 960 that are kept make 480 whole ones.
    EXPECT_EQ(QString::fromStdString(body["message"].get<std::string>()), message.left(480 * 2));
}

TEST_F(RelayTest, PollGivesAnEmptyListUnlessTheAnswerHasOne)
{
    struct Case {
        Json answer;
        size_t jobs;
    };
    // A missing list, or one that is not an array, means no jobs and is not an error.
    const std::vector<Case> cases = {
        /*0*/ { { { "ok", true } }, 0 },
        /*1*/ { { { "ok", true }, { "jobs", "many" } }, 0 },
        /*2*/ { { { "ok", true }, { "jobs", Json::array({ { { "id", 1 } }, { { "id", 2 } } }) } }, 2 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        fake.queue("station.poll", RelayReply::json(cases[i].answer));
        EXPECT_EQ(relay.poll(true).size(), cases[i].jobs) << "case " << i;
    }
    EXPECT_EQ(fake.requests()[0].body, R"({"accepting":true})");
}

TEST_F(RelayTest, NothingIsSentToAnEndpointThatIsNotHttps)
{
    // Neither another scheme nor a missing one is tried or corrected to https. The caller sees the
    // same failure as when the network is down.
    for (const char* base : { "http://127.0.0.1:1/api", "ftp://x", "", "127.0.0.1/api" }) {
        {
            std::lock_guard hold(config->lock);
            config->data["base"] = base;
        }
        EXPECT_EQ(failure_of([&] { relay.poll(true); }), (Failure { MSG_NO_CONNECTION, "network", 0 }))
            << base;
    }
    std::lock_guard hold(config->lock);
    // A base that is not even text must end as the same RelayError, not as an exception from the
    // Json library.
    config->data["base"] = 7;
    EXPECT_EQ(failure_of([&] { relay.pair_code(); }).code, QStringLiteral("network"));
    EXPECT_TRUE(fake.requests().empty());
}

TEST_F(RelayTest, TimeOutsByRoute)
{
    // The limit a request carries cannot be read from the wire without waiting for it to run out,
    // so a recorder takes the transport's place.
    auto recording = std::make_shared<RecordingTransport>();
    Relay seam(config, recording);
    seam.publish(Json::object(), Json::object());
    seam.poll(true);
    seam.hello(info);
    ASSERT_EQ(recording->requests.size(), 3u);
    // Publishing gets a minute, while poll and hello get 15 seconds.
    EXPECT_EQ(recording->requests[0].timeout_ms, 60000);
    EXPECT_EQ(recording->requests[0].body, R"({"catalog":{},"products":{}})");
    EXPECT_EQ(recording->requests[1].timeout_ms, 15000);
    EXPECT_EQ(recording->requests[2].timeout_ms, 15000);
}

TEST_F(RelayTest, StoppedRelaySendsNothingMore)
{
    relay.stop();
    // The failure looks like a lost connection, so callers need no separate case for a stopped
    // relay.
    EXPECT_EQ(failure_of([&] { relay.poll(true); }).code, QStringLiteral("network"));
    EXPECT_TRUE(fake.requests().empty());
}

// The real transport: certificate checks, time-outs, the size limit.
class HttpTransportTest : public ::testing::Test {
protected:
    FakeRelay fake;
    HttpRequest request(int timeout_ms = 15000) const
    {
        HttpRequest r;
        // The fake chooses its queued answer by this route.
        r.url = fake.base() + "?r=station.poll";
        r.body = "{}";
        r.timeout_ms = timeout_ms;
        return r;
    }
};

TEST_F(HttpTransportTest, UntrustedCertificateIsATransportFailure)
{
    // The system's roots do not know the test authority.
    EXPECT_THROW(make_curl_transport()->post(request()), TransportError);
    // The TLS handshake fails before any HTTP is sent, so the fake has no request to log.
    EXPECT_TRUE(fake.requests().empty());
    // The same request passes once the authority is known, so the certificate alone caused the
    // failure.
    EXPECT_EQ(make_curl_transport(CurlOptions { fake.ca_file() })->post(request()).status, 200);
}

TEST_F(HttpTransportTest, TheTimeOutBoundsTheWholeExchange)
{
    // One transport serves all three exchanges, so a time-out must not spoil it for the next
    // request.
    const auto transport = make_curl_transport(CurlOptions { fake.ca_file() });
    fake.queue("station.poll", RelayReply::silence());
    EXPECT_THROW(transport->post(request(1000)), TransportError);

    // Each byte comes well inside the time-out, the whole answer only after it: given up all the same.
    RelayReply trickle = RelayReply::raw(200, R"({"ok":true})");
    trickle.kind = RelayReply::Kind::Trickle;
    // The body has 11 bytes, so its gaps alone take 10 x 300 ms = 3 s: too long for the 2000 ms
    // limit, well within the 15000 ms one.
    trickle.trickle_gap_ms = 300;
    fake.queue("station.poll", trickle);
    EXPECT_THROW(transport->post(request(2000)), TransportError);
    // The same answer inside the limit arrives whole.
    fake.queue("station.poll", trickle);
    EXPECT_EQ(transport->post(request(15000)).body, QByteArray(R"({"ok":true})"));
}

TEST_F(RelayTest, ARelayThatAcceptsAndSaysNothingIsANetworkFailure)
{
    fake.queue("station.poll", RelayReply::silence());
    // Uses call() directly to set a short limit, where poll() would wait its full 15 seconds.
    EXPECT_EQ(failure_of([&] { relay.call("station.poll", Json::object(), 1); }),
        (Failure { MSG_NO_CONNECTION, "network", 0 }));
}

TEST_F(HttpTransportTest, AnswersOverTheLimitAreRefused)
{
    // 5002 bytes against a limit of 4096. Leading spaces are legal in JSON, so only the size can
    // be the reason for refusing it.
    fake.queue("station.poll", RelayReply::raw(200, QByteArray(5000, ' ') + "{}"));
    EXPECT_THROW(make_curl_transport(CurlOptions { fake.ca_file(), 4096 })->post(request()), TransportError);
}

TEST_F(HttpTransportTest, AbortedTransportRefusesAtOnce)
{
    const auto transport = make_curl_transport(CurlOptions { fake.ca_file() });
    fake.queue("station.poll", RelayReply::silence());
    // Read by the main thread while the other one runs, so it is atomic; `failure` can be a plain
    // string because it is read only after join().
    std::atomic<bool> ended { false };
    std::string failure;
    // A minute's limit: only the abort can end the exchange early, and its error says so.
    std::thread waiting([&] {
        try {
            transport->post(request(60000));
        } catch (const TransportError& error) {
            failure = error.what();
        }
        ended = true;
    });
    // Waits until the fake has logged the request, so that the abort meets an exchange in
    // progress. `ended` stops the wait if the post fails before it gets that far.
    while (fake.requests().empty() && !ended)
        std::this_thread::yield();
    transport->abort_all();
    waiting.join();
    // This is libcurl's own text for a transfer stopped from a callback. A time-out would also be
    // a TransportError, so the type alone would not prove that the abort ended it.
    EXPECT_EQ(failure, "Operation was aborted by an application callback");
}
