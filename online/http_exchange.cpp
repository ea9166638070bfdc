/*
 * Runs one HTTP exchange through the libcurl that is loaded at run time. perform_exchange builds a
 * fresh handle and header list, applies every setting through one lambda that stops at the first
 * refusal, and then runs the transfer. During the transfer, two callbacks share an ExchangeState:
 * on_header follows status lines and Location headers to find the final response, and on_body
 * appends decoded bytes up to the request's limit. Once the transfer ends, the state and libcurl's
 * result code together choose between a response, an error status, a body-read failure, a
 * time-out, an operating-system error and a client failure.
 */
#include "online/http_exchange.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/text_format.h"
#include "base/unicode_text.h"
#include "online/libcurl_library.h"

namespace orvane::online {
namespace {

// What the callbacks learn while the exchange runs.
struct ExchangeState {
  // Points at the request perform_exchange was given; both callbacks read error_statuses_fail and
  // body_limit through it while the transfer runs.
  const HttpRequest* request = nullptr;
  std::string body;
  long status = 0;             // of the latest status line
  bool has_location = false;   // the latest response names a redirect target
  // Set only when a header block ends that is neither interim nor a followed redirect; after the
  // transfer, its presence separates failures before a final response from failures while reading
  // its body.
  std::optional<long> final_status;
  bool refused_status = false;  // a 400-599 final status under error_statuses_fail
  // Lets the failure text name body_limit instead of libcurl's generic write or file-size error.
  bool over_limit = false;
};

// Only `text` is lowered, so `prefix` must already be lower case: "Location: /x" matches
// "location:".
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && base::ascii_lowercase(text.substr(0, prefix.size())) == prefix;
}

// "HTTP/1.1 200 OK" or "HTTP/2 200": the status code, or 0.
long status_of_line(std::string_view line) {
  // Exactly three digits must follow the first blank: "HTTP/1.1 404 Not Found" gives 404,
  // "HTTP/1.1 20" gives 0, and any line not starting with "HTTP/" in any case gives 0.
  if (!starts_with_ignoring_case(line, "http/")) return 0;
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return 0;
  long code = 0;
  int digits = 0;
  for (std::size_t i = blank + 1; i < line.size() && digits < 3; ++i, ++digits) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return digits == 3 ? code : 0;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<ExchangeState*>(user);
  const std::string_view line(data, size * count);
  // A new status line starts a new response (after a redirect or a 100 Continue), so the Location
  // flag and any body kept from the earlier response are dropped; only the last response's body
  // survives.
  if (const long code = status_of_line(line); code != 0) {
    state.status = code;
    state.has_location = false;
    state.body.clear();
  } else if (starts_with_ignoring_case(line, "location:")) {
    state.has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    // The end of one response's header block. Interim (1xx) responses and
    // redirects that will be followed are not the answer.
    const bool redirect = state.status >= 300 && state.status <= 399 && state.has_location;
    // Traced: "100 Continue" is below 200 and skipped; "301" with Location is followed and
    // skipped; "301" without Location becomes final; "404" becomes final and is refused when
    // error_statuses_fail is set.
    if (state.status >= 200 && !redirect) {
      state.final_status = state.status;
      state.refused_status =
          state.request->error_statuses_fail && state.status >= 400 && state.status <= 599;
    }
  }
  // Taking the whole header keeps the transfer going; libcurl aborts on any other count.
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<ExchangeState*>(user);
  const std::size_t bytes = size * count;
  // Returning fewer bytes than offered makes libcurl abort with a write error; refused_status is
  // checked before that code afterwards, so the result is ErrorStatus.
  if (state.refused_status) return 0;  // the body of a refused status is not read
  // Written as a subtraction because body.size() never passes body_limit, so it cannot wrap: with
  // a limit of 10, 8 bytes held and a 3-byte chunk, 3 > 2 stops the read.
  if (bytes > state.request->body_limit - state.body.size()) {
    state.over_limit = true;
    return 0;
  }
  state.body.append(data, bytes);
  return bytes;
}

bool is_plain_http(std::string_view url) { return starts_with_ignoring_case(url, "http://"); }

// An IPv4 address in dotted-decimal form within 127.0.0.0/8. A host name
// that merely begins with "127." (127.example.com) is another machine.
bool is_ipv4_loopback_address(const std::string& host) {
  // inet_pton with AF_INET accepts only four dotted-decimal parts, so a name like
  // "127.example.com" fails here.
  unsigned char address[4];
  return ::inet_pton(AF_INET, host.c_str(), address) == 1 && address[0] == 127;
}

// An empty variable counts as unset, just like a missing one.
const char* non_empty_environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The deleters hold the loaded table because cleanup must go through the dlopen'd functions, not
// through linked symbols.
struct HandleCloser {
  const LibcurlFunctions* curl;
  void operator()(CURL* handle) const { curl->easy_cleanup(handle); }
};
struct ListCloser {
  const LibcurlFunctions* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};

HttpFailure client_failure(std::string text) {
  HttpFailure failure;
  failure.kind = HttpFailure::Kind::ClientFailure;
  failure.text = std::move(text);
  return failure;
}

}  // namespace

// Clamped in seconds before the conversion, so that no count can overflow the milliseconds: any
// value above 86400 becomes 86 400 000 ms.
std::chrono::milliseconds time_limit_of_seconds(std::uint64_t seconds) {
  const auto limit = static_cast<std::uint64_t>(kLongestTimeLimit.count());
  return std::chrono::seconds(seconds < limit ? seconds : limit);
}

std::string printable_server_text(std::string_view text, std::size_t max_bytes) {
  std::string shown = base::printable_text(text);
  if (shown.size() <= max_bytes) return shown;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
  shown.resize(end);
  return shown + "\u2026";
}

std::string without_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

std::optional<std::string> plain_http_warning(std::string_view url) {
  if (!is_plain_http(url)) return std::nullopt;
  std::string_view authority = url.substr(7);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  const std::string lower = base::ascii_lowercase(host);
  const bool loopback = lower == "localhost" || lower == "[::1]" || is_ipv4_loopback_address(lower);
  if (loopback) return std::nullopt;
  return "Warning: " + std::string(url) +
         " is a plain http:// address of another machine: the request and its answer travel unencrypted.";
}

base::Result<HttpResponse, HttpFailure> perform_exchange(const HttpRequest& request) {
  if (request.time_limit.count() <= 0) {
    // libcurl reads a limit of 0 as "no limit"; a limit of nothing has
    // run out before anything was sent.
    HttpFailure failure;
    failure.kind = HttpFailure::Kind::TimedOut;
    failure.text = "timed out";
    return base::Err(std::move(failure));
  }
  // A missing libcurl or a failed initialisation becomes a client failure carrying the loader's
  // text.
  auto loaded = load_libcurl();
  if (!loaded) return base::Err(client_failure(loaded.error()));
  const LibcurlFunctions& curl = **loaded;

  // The handle and the header list are freed by their deleters on every return below.
  std::unique_ptr<CURL, HandleCloser> handle(curl.easy_init(), HandleCloser{&curl});
  if (!handle) return base::Err(client_failure("could not create an HTTP client handle"));
  std::unique_ptr<curl_slist, ListCloser> header_list(nullptr, ListCloser{&curl});
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    // On success slist_append returns the new head of a list that contains the old nodes; on
    // failure it returns null and the old list stays owned and is freed on return.
    curl_slist* extended = curl.slist_append(header_list.get(), line.c_str());
    if (extended == nullptr) return base::Err(client_failure("out of memory for the request headers"));
    // The release comes before the reset, because resetting alone would free the old nodes that
    // the new head still links to.
    header_list.release();
    header_list.reset(extended);
  }

  ExchangeState state;
  state.request = &request;
  // libcurl writes its own message here, and the buffer must live until the transfer ends; it
  // stays empty when libcurl gave no message.
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* h = handle.get();
  const auto limit_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      request.time_limit < kLongestTimeLimit ? request.time_limit : kLongestTimeLimit);

  // Every setting must take: a libcurl that refuses one of them (too old,
  // built without TLS) is not used with weaker settings.
  CURLcode setting = CURLE_OK;
  // After the first refusal, later settings are skipped, so `setting` holds the code of the first
  // option that was refused.
  auto set = [&](CURLoption option, auto value) {
    if (setting == CURLE_OK) setting = curl.easy_setopt(h, option, value);
  };
  set(CURLOPT_ERRORBUFFER, error_text);
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(limit_ms.count()));
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.body_limit));
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, &on_header);
  set(CURLOPT_HEADERDATA, &state);
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, &state);
  if (header_list) set(CURLOPT_HTTPHEADER, header_list.get());
  // libcurl keeps a pointer to the POST body rather than a copy, and request.body outlives the
  // transfer because `request` does.
  if (request.post) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    set(CURLOPT_POSTFIELDS, request.body.c_str());
  }
  // The upper-case HTTP_PROXY is applied only to plain http and only when http_proxy is unset; the
  // lower-case no_proxy wins over NO_PROXY.
  if (is_plain_http(request.url) && non_empty_environment("http_proxy") == nullptr) {
    if (const char* proxy = non_empty_environment("HTTP_PROXY")) {
      set(CURLOPT_PROXY, proxy);
      const char* no_proxy = non_empty_environment("no_proxy");
      if (no_proxy == nullptr) no_proxy = non_empty_environment("NO_PROXY");
      if (no_proxy != nullptr) set(CURLOPT_NOPROXY, no_proxy);
    }
  }
  if (setting != CURLE_OK) {
    return base::Err(client_failure(std::string("the installed libcurl refused a required setting: ") +
                              curl.easy_strerror(setting)));
  }

  const CURLcode code = curl.easy_perform(h);
  // Uses the latest status line as the final status, so a 404 refused for its length still reports
  // ErrorStatus when error_statuses_fail is set.
  if (code == CURLE_FILESIZE_EXCEEDED && !state.final_status) {
    // A Content-Length above the limit, refused while the headers were read.
    state.final_status = state.status;
    state.refused_status = request.error_statuses_fail && state.status >= 400 && state.status <= 599;
    state.over_limit = true;
  }
  // Checked before the result code, because on_body's refusal leaves libcurl reporting a write
  // error.
  if (state.refused_status) {
    HttpFailure failure;
    failure.kind = HttpFailure::Kind::ErrorStatus;
    failure.status = state.final_status;
    failure.text = "http status: " + std::to_string(*state.final_status);
    return base::Err(std::move(failure));
  }
  if (code == CURLE_OK) {
    long status = state.final_status.value_or(0);
    // Asks libcurl only when no header block ended with a final status.
    if (status == 0) curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{status, std::move(state.body)};
  }

  HttpFailure failure;
  failure.text = error_text[0] != '\0' ? error_text : curl.easy_strerror(code);
  // A final status means the failure came while reading the body, so it is BodyRead whatever
  // libcurl's code says.
  if (state.final_status) {
    failure.kind = HttpFailure::Kind::BodyRead;
    failure.status = state.final_status;
    if (state.over_limit) {
      failure.text = "response body is larger than " + std::to_string(request.body_limit) + " bytes";
    }
    return base::Err(std::move(failure));
  }
  long os_error = 0;
  curl.easy_getinfo(h, CURLINFO_OS_ERRNO, &os_error);
  if (code == CURLE_OPERATION_TIMEDOUT) {
    failure.kind = HttpFailure::Kind::TimedOut;
  } else if (code == CURLE_COULDNT_CONNECT && os_error != 0) {
    // The system's own words for a refused, unreachable or timed-out
    // connection (the number is only kept for a failed connect).
    failure.kind = HttpFailure::Kind::OsError;
    failure.os_error = static_cast<int>(os_error);
    failure.text = std::strerror(failure.os_error);
  } else {
    failure.kind = HttpFailure::Kind::ClientFailure;
  }
  return base::Err(std::move(failure));
}

}  // namespace orvane::online
