#include "platform/http_transport.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace orvanta {

namespace {

// libcurl's global set-up is not thread-safe; do it once, before any worker can call.
void init_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    QByteArray body;
    qint64 limit = 0;
    bool over_limit = false;
    const std::atomic<bool>* aborted = nullptr;
};

size_t on_data(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + qint64(bytes) > transfer->limit) {
        transfer->over_limit = true;
        return 0; // a short count makes libcurl end the transfer with an error
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->aborted->load() ? 1 : 0;
}

class CurlTransport final : public HttpTransport {
public:
    explicit CurlTransport(CurlOptions options)
        : options_(std::move(options))
    {
        init_curl_once();
    }

    HttpResponse post(const HttpRequest& request) override
    {
        if (aborted_.load()) throw TransportError("transfers are stopped");
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) throw TransportError("curl_easy_init failed");
        CURL* handle = curl.get();

        const QByteArray url = request.url.toUtf8();
        const QByteArray ca_file = options_.ca_file.toLocal8Bit();
        curl_slist* raw_headers = nullptr;
        for (const auto& [name, value] : request.headers)
            raw_headers = curl_slist_append(raw_headers, (name + ": " + value).constData());
        // libcurl would otherwise add "Expect: 100-continue" to larger bodies and wait for it.
        raw_headers = curl_slist_append(raw_headers, "Expect:");
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(raw_headers, curl_slist_free_all);

        Transfer transfer;
        transfer.limit = options_.max_response_bytes;
        transfer.aborted = &aborted_;
        const long timeout_ms = request.timeout_ms > 0 ? request.timeout_ms : 15000;

        curl_easy_setopt(handle, CURLOPT_URL, url.constData());
        // The station key travels in a header: never over plain HTTP, never to another host.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        // A redirect is never followed (its target could be another host, and the key would go
        // along): its status comes back like any other that is not a success.
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca_file.isEmpty()) curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.constData());
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        // One limit for the whole exchange: a relay that answers slowly or not at all is given up
        // when it runs out, whatever part of the exchange it is in.
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_data);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

        const CURLcode result = curl_easy_perform(handle);
        if (result != CURLE_OK) {
            if (transfer.over_limit) throw TransportError("answer larger than the limit");
            throw TransportError(curl_easy_strerror(result));
        }
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return HttpResponse { int(status), std::move(transfer.body) };
    }

    void abort_all() override { aborted_.store(true); }

private:
    CurlOptions options_;
    std::atomic<bool> aborted_ { false };
};

} // namespace

std::shared_ptr<HttpTransport> make_curl_transport(const CurlOptions& options)
{
    return std::make_shared<CurlTransport>(options);
}

} // namespace orvanta
