/*
 * Moves the station's settings between the JSON file and memory, changing the form of the station
 * key on the way. Loading leaves the key as the file holds it; open_station_key swaps in the clear
 * text and remembers the protected form it came from. Saving puts a protected form into a copy, so
 * the open key in memory stays as it was. A new key goes through protect_station_key on a worker
 * first if the secret service is to protect it.
 */
#include "core/remote/station_config.h"

#include "core/model/json_writer.h"
#include "platform/atomic_file.h"
#include "platform/data_folders.h"
#include "platform/secret_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace orvanta {

namespace {

const char* const PROTECTED_MEMBER = "protected";

// The token of a key in protected form, or empty.
QByteArray token_of(const Json& key)
{
    if (!key.is_object()) return {};
    const auto token = key.find(PROTECTED_MEMBER);
    if (token == key.end() || !token->is_string()) return {};
    return QByteArray::fromStdString(token->get<std::string>());
}

} // namespace

// A text counts by its length alone, so "0" and "false" are both true. Null, like any type without
// a case here, is false.
bool truthy(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    case Json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return !value.empty();
    default:
        return false;
    }
}

bool truthy_member(const Json& object, const char* key)
{
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    return it != object.end() && truthy(*it);
}

bool StationConfig::registered()
{
    std::lock_guard hold(lock);
    return truthy_member(data, "station_id") && truthy_member(data, "station_key")
        && !data["station_key"].is_object();
}

bool StationConfig::key_sealed()
{
    std::lock_guard hold(lock);
    const auto key = data.find("station_key");
    return key != data.end() && key->is_object();
}

bool StationConfig::waiting_for_keyring()
{
    std::lock_guard hold(lock);
    return waiting_for_keyring_;
}

// Works in three steps: copy the protected key under the lock, ask the store without it, then lock
// again to put the result in. A key object with no text under "protected" gives an empty token;
// the store is then not asked, and the key is dropped like one the store does not have.
bool open_station_key(StationConfig& c)
{
    Json sealed;
    {
        std::lock_guard hold(c.lock);
        const auto key = c.data.find("station_key");
        if (key == c.data.end() || !key->is_object()) {
            c.waiting_for_keyring_ = false;
            return true;
        }
        sealed = *key;
    }
    const QByteArray token = token_of(sealed);
    std::optional<QByteArray> secret;
    bool unavailable = false;
    if (!token.isEmpty()) {
        try {
            secret = secret_store()->unprotect(token);
        } catch (const std::exception&) {
            // Locked, dismissed, not answering, or any other trouble of the store: not a lost key.
            unavailable = true;
        }
    }
    std::lock_guard hold(c.lock);
    // Looked up afresh, since the first iterator may be stale after others had the lock.
    // key_sealed() below locks a second time, which the re-entrant mutex allows.
    const auto key = c.data.find("station_key");
    // Someone changed the key meanwhile (a renewal); theirs stands.
    if (key == c.data.end() || *key != sealed) return !c.key_sealed();
    if (unavailable) {
        c.waiting_for_keyring_ = true;
        return false;
    }
    c.waiting_for_keyring_ = false;
    if (!secret) {
        c.data.erase(key);
        return true;
    }
    *key = secret->toStdString();
    c.protected_for_ = *key;
    c.protected_form_ = sealed;
    return true;
}

void protect_station_key(StationConfig& c, bool may_wait)
{
    std::string clear;
    {
        std::lock_guard hold(c.lock);
        const auto key = c.data.find("station_key");
        if (key == c.data.end() || !key->is_string()) return;
        clear = key->get<std::string>();
        if (!c.protected_form_.is_null() && c.protected_for_ == clear) return;
    }
    const auto store = secret_store();
    const QByteArray secret = QByteArray::fromStdString(clear);
    const QByteArray token = may_wait ? store->protect(secret) : store->protect_at_once(secret);
    std::lock_guard hold(c.lock);
    // The key may have been renewed while the store worked. Recording which text this form belongs
    // to lets the next call notice: with "A" recorded and "B" in data, the comparison fails and
    // "B" is protected in its turn.
    c.protected_form_ = Json::object({ { PROTECTED_MEMBER, token.toStdString() } });
    c.protected_for_ = clear;
}

QString config_path()
{
    return QDir(data_dir()).filePath(QStringLiteral("remote.json"));
}

StationConfigPtr load_config()
{
    Json data;
    try {
        QFile file(config_path());
        if (file.open(QIODevice::ReadOnly)) data = Json::parse(file.readAll().toStdString());
    } catch (const std::exception&) {
        data = Json();
    }
    // A root such as [1] parses well but has no named members, so it is replaced too. Members
    // already present keep their value, even null.
    if (!data.is_object()) data = Json::object();
    if (!data.contains("base")) data["base"] = DEFAULT_BASE.toStdString();
    if (!data.contains("accepting")) data["accepting"] = false;
    if (!data.contains("projects")) data["projects"] = Json::object();
    return std::make_shared<StationConfig>(std::move(data));
}

std::string config_text(const Json& data)
{
    // Written in text mode: on this system a line ends with a line feed alone.
    return write_json(data, JsonLayout { 1, "\n" });
}

void save_config(StationConfig& c)
{
    std::lock_guard hold(c.lock);
    // Under the lock only what never waits; the secret service's turn was protect_station_key's.
    protect_station_key(c, false);
    Json out = c.data;
    auto key = out.find("station_key");
    // The lock has been held since before the call above, so the protected form belongs to this
    // very key.
    if (key != out.end() && key->is_string()) *key = c.protected_form_;
    write_file_atomically(config_path(), config_text(out), FileAccess::OwnerOnly);
}

QString path_key(const QString& path)
{
    // From /shop, "a/../b.x" becomes "/shop/b.x"; the key of a relative path thus depends on the
    // current folder at the time of the call.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString project_id(const QString& path)
{
    const QByteArray digest
        = QCryptographicHash::hash(path_key(path).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("p") + QString::fromLatin1(digest.left(11));
}

} // namespace orvanta
