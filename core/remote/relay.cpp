/*
 * Turns each station request into one blocking POST and its reply into a JSON object or a
 * RelayError. The public methods build a body and pass through call() to exchange(), which copies
 * the address and identity out of the shared configuration, sends, and judges the reply by status
 * first and "ok" second. ensure_registered() is what stores an identity; hello() removes one the
 * relay refused and then goes through ensure_registered() again. Where both locks are needed,
 * registration_lock_ is taken before c->lock, and new code must keep that order.
 */
#include "core/remote/relay.h"

#include "core/model/unicode_text.h"

#include <QCoreApplication>
#include <QThread>

namespace orvanta {

namespace {

// A string goes out bare, since dump() would put JSON quotes around it; the string "42" and the
// number 42 both give 42.
QByteArray header_text(const Json& value)
{
    if (value.is_string()) return QByteArray::fromStdString(value.get<std::string>());
    return QByteArray::fromStdString(value.dump());
}

// Absent and null give the fallback, but an empty string is returned as it is. Other types become
// their JSON text, so a numeric code 17 reads "17".
QString text_member(const Json& object, const char* key, const QString& fallback)
{
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_null()) return fallback;
    return QString::fromStdString(it->dump());
}

// The answer as a JSON object, or none when it is not UTF-8 JSON or not an object.
std::optional<Json> parse_object(const QByteArray& body)
{
    try {
        Json parsed = Json::parse(body.toStdString());
        if (parsed.is_object()) return parsed;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The interface thread must never wait on the secret service, not even the few seconds of a store.
bool on_interface_thread()
{
    // Without an application object this is false, and the caller is treated as a worker.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

Relay::Relay(StationConfigPtr config, std::shared_ptr<HttpTransport> transport)
    : c(std::move(config))
    , transport_(std::move(transport))
{
}

bool Relay::registered() const
{
    return c->registered();
}

Json Relay::call(const QString& route, const Json& body, int timeout_seconds)
{
    return exchange(route, body, timeout_seconds, nullptr);
}

Json Relay::exchange(
    const QString& route, const Json& body, int timeout_seconds, std::optional<Identity>* used)
{
    QString base;
    std::optional<Identity> identity;
    {
        // Only copies leave this block, so the configuration is not locked for the length of the
        // request.
        std::lock_guard hold(c->lock);
        const auto it = c->data.find("base");
        if (it != c->data.end() && it->is_string()) base = QString::fromStdString(it->get<std::string>());
        // The identity is sent whole or not at all. A request without one, such as the first
        // station.register, simply lacks the two headers.
        if (truthy_member(c->data, "station_id") && truthy_member(c->data, "station_key")
            && !c->data["station_key"].is_object())
            identity = Identity { c->data["station_id"], c->data["station_key"] };
    }
    // Filled before anything can throw, so hello() knows which identity was refused even though
    // the call ends in an exception.
    if (used) *used = identity;
    // The key travels in a header: an endpoint that is not HTTPS gets nothing at all.
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw RelayError(MSG_NO_CONNECTION, "network");

    HttpRequest request;
    request.url = base + QStringLiteral("?r=") + route;
    request.headers = { { "Content-Type", "application/json" }, { "User-Agent", "Orvanta-Station" } };
    if (identity) {
        request.headers.emplace_back("X-Station-Id", header_text(identity->id));
        request.headers.emplace_back("X-Station-Key", header_text(identity->key));
    }
    // A null body, the default of call(), would otherwise be sent as "null" rather than an object.
    // The replace handler keeps dump() from throwing on text that is not valid UTF-8.
    const bool empty_body = body.is_null() || (body.is_object() && body.empty());
    request.body = empty_body
        ? QByteArray("{}")
        : QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    request.timeout_ms = timeout_seconds * 1000;

    HttpResponse response;
    try {
        response = transport_->post(request);
    } catch (const TransportError&) {
        throw RelayError(MSG_NO_CONNECTION, "network");
    }

    const QString status_text
        = QStringLiteral("שגיאת שרת (") + QString::number(response.status) + QStringLiteral(")");
    // Parsed before the status is judged, because an error status may carry its own text and code.
    // A 502 with an HTML body gives code "http"; a 401 with a JSON body keeps the relay's code,
    // which hello() depends on.
    const std::optional<Json> answer = parse_object(response.body);
    if (response.status < 200 || response.status > 299) {
        if (!answer) throw RelayError(status_text, "http", response.status);
        throw RelayError(text_member(*answer, "error", status_text), text_member(*answer, "code", QString()),
            response.status);
    }
    if (!answer) throw RelayError(MSG_BAD_RESPONSE, "bad_response");
    if (truthy_member(*answer, "ok")) return *answer;
    throw RelayError(
        text_member(*answer, "error", QStringLiteral("שגיאה")), text_member(*answer, "code", QString()));
}

void Relay::ensure_registered(const Json& info)
{
    if (registered()) return;
    {
        std::lock_guard registration(registration_lock_);
        // Checked again under the lock: a thread that waited here while another registered finds
        // the identity and sends nothing.
        if (registered()) return;
        // A key that cannot be read now is still the shop's pairing: registering anew would lose it.
        if (c->key_sealed()) throw RelayError(MSG_KEYRING_WAIT, "keyring");
        const Json answer = call(QStringLiteral("station.register"), info);
        // Both members are checked before either is stored, so half an identity never replaces
        // what is there.
        if (!truthy_member(answer, "station_id") || !truthy_member(answer, "station_key"))
            throw RelayError(MSG_BAD_RESPONSE, "bad_response");
        std::lock_guard hold(c->lock);
        c->data["station_id"] = answer["station_id"];
        c->data["station_key"] = answer["station_key"];
    }
    // The identity is in use from here; its protection may wait on the keyring with no lock held.
    protect_station_key(*c, !on_interface_thread());
    std::lock_guard hold(c->lock);
    save_config(*c);
}

Json Relay::hello(const Json& info)
{
    std::optional<Identity> refused;
    try {
        return exchange(QStringLiteral("station.hello"), info, RELAY_TIMEOUT_S, &refused);
    } catch (const RelayError& error) {
        if (error.code() != QLatin1String("station_auth")) throw;
    }
    {
        std::lock_guard registration(registration_lock_);
        std::lock_guard hold(c->lock);
        std::optional<Identity> stored;
        // The same test as in exchange(), so that the two snapshots can be compared.
        if (truthy_member(c->data, "station_id") && truthy_member(c->data, "station_key")
            && !c->data["station_key"].is_object())
            stored = Identity { c->data["station_id"], c->data["station_key"] };
        // Another thread may have renewed it meanwhile; then the new identity is used as it is.
        if (stored == refused) {
            // If this thread was refused with id 7 and another has since stored id 8, the two
            // differ and 8 stays. Removal is in memory; ensure_registered() saves after the new
            // identity is stored.
            c->data.erase("station_id");
            c->data.erase("station_key");
        }
    }
    // Both locks are released by now, as ensure_registered() takes registration_lock_ itself and a
    // std::mutex cannot be taken twice by one thread.
    ensure_registered(info);
    // A second refusal goes to the caller, so a relay that keeps refusing cannot cause a loop.
    return call(QStringLiteral("station.hello"), info);
}

Json Relay::pair_code()
{
    return call(QStringLiteral("station.pair_code"));
}

Json Relay::unpair()
{
    return call(QStringLiteral("station.unpair"));
}

Json Relay::publish(const Json& catalog, const Json& products)
{
    Json body = Json::object();
    body["catalog"] = catalog;
    body["products"] = products;
    return call(QStringLiteral("station.catalog"), body, CATALOG_TIMEOUT_S);
}

Json Relay::poll(bool accepting)
{
    Json body = Json::object();
    body["accepting"] = accepting;
    const Json answer = call(QStringLiteral("station.poll"), body);
    const auto jobs = answer.find("jobs");
    if (jobs == answer.end() || !jobs->is_array()) return Json::array();
    return *jobs;
}

Json Relay::report(const Json& job_id, bool ok, const QString& message)
{
    Json body = Json::object();
    body["job_id"] = job_id;
    body["status"] = ok ? "printed" : "failed";
    // Cutting by code points keeps a character outside the basic plane, such as an emoji, from
    // being split in half.
    body["message"] = first_code_points(message, REPORT_MESSAGE_MAX).toStdString();
    return call(QStringLiteral("station.report"), body);
}

void Relay::stop()
{
    // The service's destructor calls this before waiting for its workers, so those blocked in
    // post() can finish within that wait.
    transport_->abort_all();
}

} // namespace orvanta
