#pragma once
// The station's only channel to the relay: one HTTPS POST of a JSON object a call, routed by
// "?r=<route>", answered by a JSON object. Adds the station identity once registered, registers on
// request, renews an identity the relay refuses during hello, and turns every failure into a
// RelayError whose text is ready for the user. Used from the interface thread and several workers
// at once; no lock is held while a request is in flight.
#include "core/remote/station_config.h"
#include "platform/http_transport.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace orvanta {

class RelayError : public std::runtime_error {
public:
    explicit RelayError(const QString& message, const QString& code = QString(), int http = 0)
        : std::runtime_error(message.toStdString())
        , message_(message)
        , code_(code)
        , http_(http)
    {
    }
    const QString& message() const { return message_; }
    // "network", "http", "bad_response", the relay's own refusal code, or empty.
    const QString& code() const { return code_; }
    // The status of an answer with an error status; 0 for every other failure.
    int http() const { return http_; }

private:
    QString message_;
    QString code_;
    int http_;
};

inline const QString MSG_NO_CONNECTION = QStringLiteral("אין חיבור לשרת Tarvel");
inline const QString MSG_BAD_RESPONSE = QStringLiteral("תשובה לא תקינה מהשרת");
// The stored key is there but the keyring is locked (or does not answer): the code of this
// RelayError is "keyring"; nothing was sent.
inline const QString MSG_KEYRING_WAIT = QStringLiteral("ממתין לפתיחת מחזיק המפתחות. פתח אותו ונסה שוב.");

// Time-outs in seconds: the catalogue carries preview pictures and gets longer.
inline constexpr int RELAY_TIMEOUT_S = 15;
inline constexpr int CATALOG_TIMEOUT_S = 60;
// A report carries at most this many characters (code points) of its message.
inline constexpr int REPORT_MESSAGE_MAX = 480;

class Relay {
public:
    Relay(StationConfigPtr c, std::shared_ptr<HttpTransport> transport);

    // The configuration shared with the station service (the same object).
    const StationConfigPtr c;

    bool registered() const;

    // One exchange: the answer object when the status is 2xx and its "ok" is truthy.
    Json call(const QString& route, const Json& body = Json(), int timeout_seconds = RELAY_TIMEOUT_S);

    // Registers when the station has no identity yet, stores it and saves the configuration.
    // Two threads at once send one registration. A stored key that is not open yet is never
    // replaced: that raises the "keyring" error instead. The new key is protected before the save,
    // on a worker through the secret service, on the interface thread by what never waits.
    void ensure_registered(const Json& info);
    // "station.hello"; a refusal "station_auth" drops the identity, registers anew and says hello
    // once more.
    Json hello(const Json& info);
    Json pair_code();
    Json unpair();
    Json publish(const Json& catalog, const Json& products);
    // The waiting jobs; an empty list when the answer has none (or something that is no list).
    Json poll(bool accepting);
    Json report(const Json& job_id, bool ok, const QString& message = QString());

    // Cuts every exchange under way; later calls fail with the "network" error. For shutdown.
    void stop();

private:
    struct Identity {
        Json id;
        Json key;
        bool operator==(const Identity&) const = default;
    };
    Json exchange(const QString& route, const Json& body, int timeout_seconds, std::optional<Identity>* used);

    std::shared_ptr<HttpTransport> transport_;
    std::mutex registration_lock_;
};

} // namespace orvanta
