#pragma once
// The station's settings and its standing with the relay, kept in "remote.json" in the application
// data folder, and the short stable id under which a project file is known to the phones.
#include <QString>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

namespace orvanta {

using Json = nlohmann::ordered_json;

// The relay endpoint written into a new file; from then on the file's "base" is used.
inline const QString DEFAULT_BASE
    = QStringLiteral("https://relay.tarvelmirelune.com/api_v1/orvanta/index.php");

// Truthy as the relay and the file mean it: true, a non-zero number, a non-empty text, array or
// object. Absent (null), false, 0 and empty values are not.
bool truthy(const Json& value);
// The member's truth value; an absent member is not truthy.
bool truthy_member(const Json& object, const char* key);

// The one station configuration of the process: an open JSON object whose unknown members are
// carried along. Every read and change of `data`, and every save, holds `lock` (re-entrant, so a
// change and the save that follows it can be one hold). Never held across a network exchange or a
// call of the secret service, which may be slow to answer.
//
// "station_key" in `data` is the key as text once it is open, or its protected form
// {"protected": token} as the file holds it until a worker has opened it (open_station_key).
class StationConfig {
public:
    explicit StationConfig(Json data = Json::object())
        : data(std::move(data))
    {
    }
    std::recursive_mutex lock;
    Json data;

    // The station holds both "station_id" and an open "station_key", both truthy. Takes the lock.
    bool registered();
    // The stored key is still in its protected form: the station has an identity it cannot use
    // yet, and must not register anew over it. Takes the lock.
    bool key_sealed();
    // The last attempt to open the key found it there but not readable (locked keyring, no answer).
    bool waiting_for_keyring();

private:
    friend void save_config(StationConfig& c);
    friend void protect_station_key(StationConfig& c, bool may_wait);
    friend bool open_station_key(StationConfig& c);
    bool waiting_for_keyring_ = false;
    // The protected form of the last key saved, so that a save of an unchanged key writes the
    // same bytes and does not ask the secret store again.
    std::string protected_for_;
    Json protected_form_;
};

using StationConfigPtr = std::shared_ptr<StationConfig>;

// The full path of "remote.json"; creates the data folder. Throws when it cannot.
QString config_path();

// The configuration from "remote.json" with "base", "accepting" and "projects" filled in where
// absent. Never fails: a missing, unreadable or damaged file gives the defaults. Asks nothing of the
// secret store: a protected key stays protected until open_station_key.
StationConfigPtr load_config();

// Opens a protected key through the secret store, holding the lock only around the reads and writes
// of `data`; for workers only, as the store may wait on the secret service. The key found replaces its
// protected form; a key the store says does not exist is dropped (the station registers anew); a
// key it cannot read now stays as it is and the station waits for the keyring. True when the
// station has an open key or none at all.
bool open_station_key(StationConfig& c);

// Makes the protected form of an open key ahead of the next save, with no lock held. With
// may_wait false it uses only what never waits (no secret service). Throws the store's error.
void protect_station_key(StationConfig& c, bool may_wait);

// Writes the configuration through "remote.json.tmp" and a rename, readable by the owner only,
// with the station key in protected form. Never calls the secret service: a key not yet protected
// by protect_station_key is protected by what never waits. Throws the file layer's or the secret
// store's error; the file then keeps its previous content.
void save_config(StationConfig& c);

// The text of a configuration in the file's layout, with the key as given (tests compare bytes).
std::string config_text(const Json& data);

// "p" and the first 11 hexadecimal digits of the SHA-1 of the path's absolute, folded form.
QString project_id(const QString& path);

// The absolute form of a path with "." and ".." folded, as text only (links are not followed), from
// which the project id is made; two paths with the same key name the same project file.
QString path_key(const QString& path);

} // namespace orvanta
