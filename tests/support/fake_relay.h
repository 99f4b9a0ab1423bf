/*
 * Lets a test run client code over a real TLS connection and then inspect what was sent. The
 * constructor listens on a free loopback port and starts an accepting thread; each accepted
 * connection gets its own thread, which shakes hands, reads one request, records it, picks a reply
 * and writes it according to its kind. The request log, handlers, queued replies and connection
 * threads share one mutex, while the stop flag and identity counter are atomic. Replies must be
 * set before the request they are meant for. Stopping joins the accepting thread before the
 * connection threads.
 */
#pragma once
// A relay for tests: an HTTPS server on 127.0.0.1 in its own threads, with a certificate from a test
// authority made once per run, serving the station routes and recording every request (route,
// headers, body). Answers come from one-shot replies queued per route, else from a handler per
// route, else from the defaults below. A reply can also be a silence, a closed connection or a
// trickle, to exercise the transport's failure paths.
#include "core/remote/station_config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvanta::testing {

// Filled by read_request. The route is the "r" parameter of the target's query, so
// "/index.php?r=station.poll" gives "station.poll"; a target without a query has an empty route.
struct RelayRequest {
    QString route;
    QByteArray target; // the path and query as sent
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;

    // The value of a header, or none.
    std::optional<QByteArray> header(const QByteArray& name) const
    {
        // Stored names are already in lower case, so only the name asked for is lowered. If a
        // header was sent twice, the first one wins.
        for (const auto& [key, value] : headers)
            if (key == name.toLower()) return value;
        return std::nullopt;
    }
    Json json() const { return Json::parse(body.toStdString()); }
};

// For Silence and Close only the kind counts: their status 0 is never sent. A trickle has no maker
// function here, so a test sets kind and trickle_gap_ms itself.
struct RelayReply {
    enum class Kind { Answer, Silence, Close, Trickle };
    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray body;
    // Placed directly before the Content-Length line, so a missing "\r\n" at the end would run the
    // two headers together.
    QByteArray extra_headers; // whole lines, each ending in "\r\n"
    // The wait comes before each byte, the first included: 10 bytes with a gap of 100 take about a
    // second.
    int trickle_gap_ms = 0; // between single bytes of the body

    static RelayReply json(const Json& value, int status = 200)
    {
        return RelayReply { Kind::Answer, status, QByteArray::fromStdString(value.dump()), {}, 0 };
    }
    static RelayReply raw(int status, const QByteArray& body)
    {
        return RelayReply { Kind::Answer, status, body, {}, 0 };
    }
    static RelayReply silence() { return RelayReply { Kind::Silence, 0, {}, {}, 0 }; }
    static RelayReply close() { return RelayReply { Kind::Close, 0, {}, {}, 0 }; }
};

// The test authority and the server's certificate for 127.0.0.1, made once per run with OpenSSL's
// library: a child process started while threads run would blind ThreadSanitizer, whose clone
// interceptor mistakes Qt's vfork-like start of a program for a fork of the whole process.
class TestCertificates {
public:
    static const TestCertificates& get()
    {
        // A local static is built once even when several threads ask first. It also keeps the
        // temporary folder, and so the three files, until the program ends.
        static const TestCertificates certificates;
        return certificates;
    }
    QString ca_file() const { return dir_.filePath("ca.pem"); }
    QString cert_file() const { return dir_.filePath("server.pem"); }
    QString key_file() const { return dir_.filePath("server.key"); }

private:
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

    TestCertificates()
    {
        const Key ca_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        const Key server_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        if (!ca_key || !server_key) throw std::runtime_error("test certificates: no key");
        // The authority has to exist before the server's certificate, which takes its issuer name
        // and its authority key identifier from it. That is why the authority carries a subject
        // key identifier: "keyid:always" fails without one.
        const Certificate ca = issue(ca_key.get(), "Orvanta Test Authority", nullptr, ca_key.get(), 1,
            { { NID_basic_constraints, "critical,CA:TRUE" },
                { NID_key_usage, "critical,keyCertSign,cRLSign" }, { NID_subject_key_identifier, "hash" } });
        // The IP entry is what a client compares with the host in base(); a DNS entry alone would
        // not match a numeric address.
        const Certificate server = issue(server_key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2,
            { { NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost" }, { NID_basic_constraints, "CA:FALSE" },
                { NID_key_usage, "digitalSignature" }, { NID_ext_key_usage, "serverAuth" },
                { NID_authority_key_identifier, "keyid:always" } });
        write(ca_file(), [&](BIO* out) { return PEM_write_bio_X509(out, ca.get()); });
        write(cert_file(), [&](BIO* out) { return PEM_write_bio_X509(out, server.get()); });
        write(key_file(), [&](BIO* out) {
            return PEM_write_bio_PrivateKey(out, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
    }

    // A certificate for key signed by issuer (itself when none), valid from an hour ago for three days.
    static Certificate issue(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
        long serial, const std::vector<std::pair<int, const char*>>& extensions)
    {
        Certificate cert(X509_new(), X509_free);
        // The version field counts from zero, so 2 means X.509 version 3, the one that allows
        // extensions.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3 * 24 * 3600);
        X509_set_pubkey(cert.get(), key);
        // This pointer belongs to the certificate and must not be freed. The subject is filled in
        // before the issuer name is set, because a self-signed certificate copies its own subject
        // there.
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
        X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The context tells the extensions where to look: "hash" is computed from the subject's
        // public key, which must therefore be set by now, and "keyid" is read from the issuer.
        X509V3_set_ctx(&context, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            if (!extension || X509_add_ext(cert.get(), extension, -1) != 1)
                throw std::runtime_error("test certificates: bad extension");
            // X509_add_ext stored a copy, so this one is still ours to free.
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers all the fields and extensions set above.
        // The call returns the signature's length, hence the test for zero or less.
        if (X509_sign(cert.get(), issuer_key, EVP_sha256()) <= 0)
            throw std::runtime_error("test certificates: cannot sign");
        return cert;
    }

    template <typename Write> static void write(const QString& path, Write pem)
    {
        // A file that cannot be opened gives a null BIO: pem is then not called, BIO_free accepts
        // the null, and the failure is thrown below.
        BIO* out = BIO_new_file(path.toLocal8Bit().constData(), "w");
        const bool written = out && pem(out) == 1;
        BIO_free(out);
        if (!written) throw std::runtime_error("test certificates: cannot write " + path.toStdString());
    }

    QTemporaryDir dir_;
};

class FakeRelay {
public:
    using Handler = std::function<RelayReply(const RelayRequest&)>;

    FakeRelay()
    {
        // A client that gives up mid-answer closes its end; writing on must not end the test program.
        ::signal(SIGPIPE, SIG_IGN);
        const TestCertificates& certificates = TestCertificates::get();
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (!ctx_
            || SSL_CTX_use_certificate_chain_file(ctx_, certificates.cert_file().toLocal8Bit().constData())
                != 1
            || SSL_CTX_use_PrivateKey_file(
                   ctx_, certificates.key_file().toLocal8Bit().constData(), SSL_FILETYPE_PEM)
                != 1)
            throw std::runtime_error("fake relay: TLS set-up failed");
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so relays running side by side do not
        // collide. The number chosen is read back below for base() and port().
        address.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 64) != 0)
            throw std::runtime_error("fake relay: cannot listen");
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, once the listener and the TLS context are ready, since a client may be
        // served from this moment on.
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    ~FakeRelay() { stop(); }
    FakeRelay(const FakeRelay&) = delete;
    FakeRelay& operator=(const FakeRelay&) = delete;

    QString base() const
    {
        return QStringLiteral("https://127.0.0.1:%1/api_v1/orvanta/index.php").arg(port_);
    }
    QString ca_file() const { return TestCertificates::get().ca_file(); }
    int port() const { return port_; }

    // Every request from now on of this route is answered by handler.
    void on(const QString& route, Handler handler)
    {
        // Replaces the route's earlier handler. Replies already queued for the route still go out
        // first.
        std::lock_guard lock(mutex_);
        handlers_[route] = std::move(handler);
    }
    // The next request of this route gets this reply (replies queue up in order).
    void queue(const QString& route, RelayReply reply)
    {
        std::lock_guard lock(mutex_);
        queued_[route].push_back(std::move(reply));
    }

    std::vector<RelayRequest> requests() const
    {
        // Returns a copy made under the lock, so the caller can walk through it while further
        // requests arrive.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<RelayRequest> requests(const QString& route) const
    {
        // No lock here: requests() takes it itself, and locking this mutex twice on one thread
        // would deadlock.
        std::vector<RelayRequest> out;
        for (const RelayRequest& request : requests())
            if (request.route == route) out.push_back(request);
        return out;
    }
    QStringList routes() const
    {
        QStringList out;
        for (const RelayRequest& request : requests())
            out << request.route;
        return out;
    }
    void clear_requests()
    {
        // This also takes registrations() back to 0, but not the identity counter: after two
        // default registrations and a clear, the next station is still "st-3".
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

    // Ends every connection, silences included, and joins every thread.
    void stop()
    {
        // Only the first call does the work, so the destructor may follow an explicit stop. The
        // flag is set before the listener is shut down, so that the accepting thread takes its
        // failed accept as the end and not as an error to retry.
        if (stopping_.exchange(true)) return;
        ::shutdown(listener_, SHUT_RDWR);
        {
            // Taking the mutex keeps the wake-up from falling between a waiter's check of the flag
            // and its sleep; a silence could otherwise last its full 120 seconds.
            std::lock_guard lock(mutex_);
            stop_cv_.notify_all();
        }
        // Once this thread has ended no connection can be added, so the list taken below is
        // complete.
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            // The threads are joined without the mutex, since they need it themselves to record a
            // request or to wait.
            connections.swap(connections_);
        }
        for (std::thread& connection : connections)
            connection.join();
        ::close(listener_);
        // Freed only after the joins, because each connection thread makes its SSL object from
        // this context.
        SSL_CTX_free(ctx_);
    }

    // Identity issued by the default register handler: "st-<n>" and "key-<n>".
    int registrations() const { return int(requests("station.register").size()); }

private:
    RelayReply default_reply(const RelayRequest& request)
    {
        if (request.route == QLatin1String("station.register")) {
            // Counts only registrations answered here, not those a queued reply or a handler
            // answered. It is atomic because connection threads get here without the mutex.
            const int n = ++issued_;
            return RelayReply::json({ { "ok", true }, { "station_id", "st-" + std::to_string(n) },
                { "station_key", "key-" + std::to_string(n) } });
        }
        if (request.route == QLatin1String("station.hello"))
            return RelayReply::json({ { "ok", true }, { "paired", false } });
        if (request.route == QLatin1String("station.poll"))
            return RelayReply::json({ { "ok", true }, { "jobs", Json::array() } });
        if (request.route == QLatin1String("station.pair_code"))
            return RelayReply::json({ { "ok", true }, { "code", "K7Q2M9" } });
        if (request.route == QLatin1String("station.catalog"))
            return RelayReply::json({ { "ok", true }, { "projects", 0 }, { "products", 0 } });
        // Other routes, the empty one included, succeed with status 200, so a misspelt route shows
        // up in the recorded requests and not as an error.
        return RelayReply::json({ { "ok", true } });
    }

    RelayReply reply_for(const RelayRequest& request)
    {
        // The handler is copied under the lock and called after it is released, so it may call
        // on(), queue() or requests() itself. It runs on the connection's thread, where an
        // exception that escapes would end the program.
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            // Recorded before a reply is chosen, so a client that has its answer, and a handler
            // that is running, can already find the request in the log.
            requests_.push_back(request);
            auto queued = queued_.find(request.route);
            // A route's queue stays in the map after its last reply is taken, so being found is
            // not enough.
            if (queued != queued_.end() && !queued->second.empty()) {
                RelayReply reply = std::move(queued->second.front());
                queued->second.pop_front();
                return reply;
            }
            auto found = handlers_.find(request.route);
            if (found != handlers_.end()) handler = found->second;
        }
        return handler ? handler(request) : default_reply(request);
    }

    void accept_loop()
    {
        while (!stopping_) {
            // Close-on-exec keeps the socket out of child programs, which could otherwise hold the
            // connection open after the relay closed it.
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (stopping_) return;
                continue;
            }
            std::lock_guard lock(mutex_);
            // Finished threads stay in this list until stop() joins them.
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    static bool read_request(SSL* ssl, RelayRequest& request)
    {
        QByteArray data;
        char chunk[16384];
        qsizetype header_end = -1;
        qsizetype content_length = 0;
        while (true) {
            // The headers are parsed once, when their closing blank line has arrived; later rounds
            // only wait for the rest of the body.
            if (header_end < 0) {
                header_end = data.indexOf("\r\n\r\n");
                if (header_end >= 0) {
                    const QList<QByteArray> lines = data.left(header_end).split('\n');
                    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                    request.target = first.value(1);
                    for (qsizetype i = 1; i < lines.size(); ++i) {
                        const qsizetype colon = lines[i].indexOf(':');
                        if (colon < 0) continue;
                        const QByteArray name = lines[i].left(colon).trimmed().toLower();
                        const QByteArray value = lines[i].mid(colon + 1).trimmed();
                        request.headers.emplace_back(name, value);
                        if (name == "content-length") content_length = value.toLongLong();
                    }
                }
            }
            // The 4 is the blank line's "\r\n\r\n". With header_end at 100 and a length of 20,
            // reading ends at 124 bytes. Without a Content-Length the body counts as empty.
            if (header_end >= 0 && data.size() - header_end - 4 >= content_length) break;
            const int got = SSL_read(ssl, chunk, sizeof chunk);
            // A client that leaves before its request is complete gets no reply and is not
            // recorded.
            if (got <= 0) return false;
            data.append(chunk, got);
        }
        request.body = data.mid(header_end + 4, content_length);
        const qsizetype query = request.target.indexOf('?');
        const QUrlQuery params(QString::fromUtf8(request.target.mid(query + 1)));
        request.route = query < 0 ? QString() : params.queryItemValue("r");
        return true;
    }

    static bool write_all(SSL* ssl, const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const int written = SSL_write(ssl, bytes.constData() + sent, int(bytes.size() - sent));
            if (written <= 0) return false;
            sent += written;
        }
        return true;
    }

    // A sleep that stop() can cut short. The flag is checked before sleeping too, so a stop that
    // came earlier ends it at once.
    void wait_for_stop(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        stop_cv_.wait_for(lock, bound, [this] { return stopping_.load(); });
    }

    void serve(int fd)
    {
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, fd);
        RelayRequest request;
        if (SSL_accept(ssl) == 1 && read_request(ssl, request)) {
            const RelayReply reply = reply_for(request);
            // Content-Length gives the whole body even for a trickle, so a client cut off midway
            // can tell that bytes are missing.
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n"
                + "Content-Type: application/json\r\nConnection: close\r\n" + reply.extra_headers
                + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
            switch (reply.kind) {
            case RelayReply::Kind::Answer:
                write_all(ssl, head + reply.body);
                break;
            case RelayReply::Kind::Silence:
                wait_for_stop(std::chrono::seconds(120));
                break;
            case RelayReply::Kind::Close:
                break;
            case RelayReply::Kind::Trickle:
                write_all(ssl, head);
                for (char byte : reply.body) {
                    wait_for_stop(std::chrono::milliseconds(reply.trickle_gap_ms));
                    if (stopping_ || !write_all(ssl, QByteArray(1, byte))) break;
                }
                break;
            }
            // Sends TLS's closing notice, so the client sees an orderly end. Close leaves it out:
            // the request has been read and recorded, then the connection just drops.
            if (reply.kind != RelayReply::Kind::Close) SSL_shutdown(ssl);
        }
        // SSL_free does not close a descriptor given through SSL_set_fd, so the socket is closed
        // separately.
        SSL_free(ssl);
        ::close(fd);
    }

    SSL_CTX* ctx_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ { false };
    std::atomic<int> issued_ { 0 };
    std::thread acceptor_;
    // Guards the containers below and is what stop_cv_ waits with; mutable so that the const
    // readers can lock it.
    mutable std::mutex mutex_;
    std::condition_variable stop_cv_;
    std::vector<std::thread> connections_;
    std::vector<RelayRequest> requests_;
    std::map<QString, Handler> handlers_;
    std::map<QString, std::deque<RelayReply>> queued_;
};

} // namespace orvanta::testing
