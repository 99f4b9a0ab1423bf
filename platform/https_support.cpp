/*
 * Tests that the loaded libcurl can do HTTPS, without contacting any server: one check reads its
 * version data for TLS, the other sets libcurl up, makes a handle and searches its protocol list,
 * and both report failure by throwing std::runtime_error.
 */
#include "platform/https_support.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvanta {

namespace {

const curl_version_info_data& curl_info()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (!info) throw std::runtime_error("libcurl gives no version information");
    return *info;
}

} // namespace

void check_tls_support()
{
    const curl_version_info_data& info = curl_info();
    // Both the feature bit and the TLS library's name must be present; either one missing counts
    // as no TLS.
    if (!(info.features & CURL_VERSION_SSL) || !info.ssl_version)
        throw std::runtime_error(std::string("libcurl ") + info.version + " has no TLS support");
}

void check_https_client()
{
    // Repeated set-ups are counted by libcurl itself; the transport sets it up again on first use.
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(code));
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) throw std::runtime_error("libcurl cannot make a transfer handle");
    const curl_version_info_data& info = curl_info();
    // The list ends with a null pointer, so a list without "https" falls through to the throw
    // below.
    for (const char* const* protocol = info.protocols; protocol && *protocol; ++protocol)
        if (std::strcmp(*protocol, "https") == 0) return;
    throw std::runtime_error(std::string("libcurl ") + info.version + " does not speak https");
}

} // namespace orvanta
