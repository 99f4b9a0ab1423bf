#pragma once
// The station's road to the relay: one HTTPS POST a call, answered with a status and a body.
// Behind an interface so that the relay client can be tested against a fake, and so that a
// shutdown can cut every transfer still under way.
#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvanta {

struct HttpRequest {
    QString url;
    std::vector<std::pair<QByteArray, QByteArray>> headers; // name, value; in sending order
    QByteArray body;
    // Bounds the whole exchange, from the connection attempt to the last byte of the answer.
    int timeout_ms = 15000;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// Any failure to exchange: no connection, name look-up, TLS (an unverified certificate included),
// a time-out, a broken connection, an answer over the size limit, a cut transfer.
// The text is for standard error only; callers show their own message.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Blocks until the exchange ends. Any HTTP status is a response; everything else throws
    // TransportError. Safe to call from several threads at once.
    virtual HttpResponse post(const HttpRequest& request) = 0;
    // Cuts every transfer under way and refuses new ones (they throw at once). For shutdown.
    virtual void abort_all() = 0;
};

struct CurlOptions {
    // PEM file of the roots to trust instead of the system's; only tests set it, to trust a
    // certificate authority they made. Verification of peer and host stays on either way.
    QString ca_file;
    // Answers longer than this are refused as a transport failure.
    qint64 max_response_bytes = 16 * 1024 * 1024;
};

// HTTPS through libcurl: https only, no redirects, peer and host verified, no signals, never
// verbose, no proxy or cookie state kept between calls.
std::shared_ptr<HttpTransport> make_curl_transport(const CurlOptions& options = CurlOptions());

} // namespace orvanta
