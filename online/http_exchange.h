// One HTTP exchange through libcurl, with the settings every request of the
// program shares.
//
// A fresh handle per exchange, nothing kept between calls. Always on:
// certificate and host-name verification against the system's store, TLS 1.2
// or later, the protocols http and https only, at most 10 redirects and only
// to https, every body encoding libcurl can decode (gzip among them), proxies
// from the environment, and one time limit over the whole exchange (name
// lookup, connection, TLS handshake, request, answer and body). libcurl
// ignores an upper-case HTTP_PROXY; it is honoured here for http addresses
// when http_proxy is not set, as it is for every other scheme.
//
// The body is kept whole in memory up to `body_limit` bytes of decoded data;
// one byte more aborts the exchange as a failed read (a Content-Length above
// the limit is refused before the body arrives). A request that cannot run at
// all (libcurl missing) fails as a client failure carrying the loader's text.
//
// Failures are sorted by when they happened: before a final response
// arrived (a time-out of the exchange, an operating-system error, any other
// failure of the client), as a final response with a status from 400 to 599
// when `error_statuses_fail` is set, or while reading the body of a final
// response (`status` says which).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace orvane::online {

// Bodies read as text are refused beyond 10 MiB.
inline constexpr std::size_t kTextBodyLimitBytes = 10 * 1024 * 1024;
inline constexpr long kMaxRedirects = 10;
// Time limits beyond a day are held at a day: nobody waits longer, and no
// deadline can overflow.
inline constexpr std::chrono::seconds kLongestTimeLimit{24 * 60 * 60};

struct HttpRequest {
  bool post = false;  // GET otherwise
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::string body;                                          // POST only
  std::chrono::milliseconds time_limit{10'000};              // must be positive
  std::size_t body_limit = kTextBodyLimitBytes;
  // A final status from 400 to 599 is a failure of the exchange, and its
  // body is not read.
  bool error_statuses_fail = true;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

struct HttpFailure {
  enum class Kind {
    TimedOut,       // the exchange's time limit ran out before a final response
    OsError,        // an operating-system error before a final response
    ClientFailure,  // any other failure before a final response
    ErrorStatus,    // a final status from 400 to 599 (error_statuses_fail)
    BodyRead,       // the body of a final response could not be read whole
  };
  Kind kind = Kind::ClientFailure;
  std::string text;          // the client's or the system's words for it
  int os_error = 0;          // errno, for OsError
  std::optional<long> status;  // the final status, once one arrived
};

// Runs one exchange. Never throws.
base::Result<HttpResponse, HttpFailure> perform_exchange(const HttpRequest& request);

// A time limit in whole seconds as the exchange takes it, held at a day.
std::chrono::milliseconds time_limit_of_seconds(std::uint64_t seconds);

// "Warning: ..." when `url` is plain http to a host other than this machine
// (the request and its answer then cross the network unencrypted); nothing
// for https and for loopback hosts (localhost, 127.0.0.0/8, [::1]).
std::optional<std::string> plain_http_warning(std::string_view url);

// Text a server sent, for a message: control characters replaced
// (printable_text) and, beyond `max_bytes`, cut at a character boundary with
// "…" added.
std::string printable_server_text(std::string_view text, std::size_t max_bytes);

// The address without every trailing "/".
std::string without_trailing_slashes(std::string_view url);

}  // namespace orvane::online
