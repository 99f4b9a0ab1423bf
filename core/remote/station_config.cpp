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

// The file holds the key only as {"protected": token}; a text in its place is a key in the clear
// from an older file, read as the key and protected by the next save.
void open_protected_key(Json& data)
{
    auto it = data.find("station_key");
    if (it == data.end() || !it->is_object()) return;
    const auto token = it->find(PROTECTED_MEMBER);
    std::optional<QByteArray> key;
    if (token != it->end() && token->is_string()) {
        try {
            key = secret_store()->unprotect(QByteArray::fromStdString(token->get<std::string>()));
        } catch (const std::exception&) {
            key.reset();
        }
    }
    if (key)
        *it = key->toStdString();
    else
        data.erase(it);
}

} // namespace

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
    return truthy_member(data, "station_id") && truthy_member(data, "station_key");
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
    if (!data.is_object()) data = Json::object();
    if (!data.contains("base")) data["base"] = DEFAULT_BASE.toStdString();
    if (!data.contains("accepting")) data["accepting"] = false;
    if (!data.contains("projects")) data["projects"] = Json::object();
    open_protected_key(data);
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
    Json out = c.data;
    auto key = out.find("station_key");
    if (key != out.end() && key->is_string()) {
        const std::string& clear = key->get_ref<const std::string&>();
        if (c.protected_form_.is_null() || c.protected_for_ != clear) {
            const QByteArray token = secret_store()->protect(QByteArray::fromStdString(clear));
            c.protected_form_ = Json::object({ { PROTECTED_MEMBER, token.toStdString() } });
            c.protected_for_ = clear;
        }
        *key = c.protected_form_;
    }
    write_file_atomically(config_path(), config_text(out), FileAccess::OwnerOnly);
}

QString path_key(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString project_id(const QString& path)
{
    const QByteArray digest
        = QCryptographicHash::hash(path_key(path).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("p") + QString::fromLatin1(digest.left(11));
}

} // namespace orvanta
