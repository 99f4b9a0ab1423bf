#pragma once
// Checks for the self-test: the libraries the relay client's HTTPS rests on, loaded and set up as
// on the first exchange. Each throws std::runtime_error with a readable text when it cannot work.

namespace orvanta {

// The TLS support of the HTTPS client (libcurl built with a TLS library that can be set up).
void check_tls_support();

// The HTTPS client itself: libcurl set up, a transfer handle made, the https scheme known.
void check_https_client();

} // namespace orvanta
