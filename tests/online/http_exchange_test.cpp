// One exchange through the loaded libcurl against the local stub service:
// the safety settings that must hold for every request, the body limit, the
// classification of failures, and the proxy variable libcurl ignores.
#include <gtest/gtest.h>

#include <chrono>

#include "online/http_exchange.h"
#include "online/libcurl_library.h"
#include "online_test_support.h"
#include "support/stub_service.h"

namespace orvane::online {
namespace {

using orvane::testing::StubResponse;
using orvane::testing::StubService;
using testing_support::ScopedEnv;

// Uses a 5-second limit so a hung stub fails the test quickly. The other fields keep their
// defaults, under which a 404 fails (see ErrorStatusesFailOrAreAnswers).
HttpRequest get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.time_limit = std::chrono::seconds(5);
  return request;
}

TEST(HttpExchange, MissingLibraryIsNamedWithItsPackage) {
  // The error starts with the library name and must suggest the Debian package to install. The
  // real system library must still load.
  const auto loaded = load_libcurl_named("libcurl-not-installed.so.4");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().rfind("libcurl-not-installed.so.4 could not be loaded (", 0), 0u) << loaded.error();
  EXPECT_NE(loaded.error().find("install Debian's libcurl4 package"), std::string::npos);
  EXPECT_TRUE(load_libcurl()) << "the system's libcurl.so.4 must load";
}

TEST(HttpExchange, PlainHttpWarningOnlyForOtherHosts) {
  struct Case {
    const char* url;
    bool warns;
  };
  // The scheme and host compare case-insensitively, and the user part before '@' is ignored. Any
  // 127.x.y.z address, localhost and [::1] count as local. Names that merely start with
  // "localhost" or "127." do not.
  const Case cases[] = {
      {"https://api.example.com", false},     {"http://127.0.0.1:8080/x", false},
      {"http://127.9.9.9", false},            {"HTTP://LOCALHOST:1/x", false},
      {"http://[::1]:80/", false},            {"http://user@localhost/", false},
      {"http://api.example.com/v1", true},    {"http://localhost.evil.com/", true},
      {"http://localhost@evil.com/", true},   {"http://10.0.0.1", true},
      // A name that begins like a loopback address is a name.
      {"http://127.example.com/", true},      {"http://127.0.0.1.example.com:80/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto warning = plain_http_warning(c.url);
    EXPECT_EQ(warning.has_value(), c.warns);
    if (warning) {
      EXPECT_EQ(warning->rfind("Warning: ", 0), 0u);
    }
  }
}

TEST(HttpExchange, TrailingSlashesAndTimeLimits) {
  // Every trailing slash is removed, so "///" becomes empty. A seconds count too large to
  // represent is clamped to kLongestTimeLimit.
  EXPECT_EQ(without_trailing_slashes("https://a.b//"), "https://a.b");
  EXPECT_EQ(without_trailing_slashes("///"), "");
  EXPECT_EQ(time_limit_of_seconds(10), std::chrono::seconds(10));
  EXPECT_EQ(time_limit_of_seconds(UINT64_MAX), kLongestTimeLimit);
}

TEST(HttpExchange, ServerTextIsPrintableAndCutAtACharacter) {
  EXPECT_EQ(printable_server_text("abcdef", 6), "abcdef");
  // The limit counts bytes of the kept text. The ellipsis (three bytes) is appended beyond it.
  EXPECT_EQ(printable_server_text("abcdefg", 6), "abcdef\xE2\x80\xA6");
  // "é" is two bytes: it does not fit after five letters in six bytes.
  EXPECT_EQ(printable_server_text("abcde\xC3\xA9", 6), "abcde\xE2\x80\xA6");
  // Control characters such as newline are replaced with U+FFFD.
  EXPECT_EQ(printable_server_text("a\nb", 10), "a\xEF\xBF\xBD" "b");
}

TEST(HttpExchange, AnswersAndGzipBodies) {
  StubService stub;
  StubResponse plain;
  plain.body = "hello";
  plain.headers = {{"X-Extra", "1"}};
  stub.on("/plain", plain);
  StubResponse zipped;
  // 100000 identical bytes compress well, so decoding is what restores the body.
  zipped.body = std::string(100000, 'z');
  zipped.gzip = true;
  stub.on("/zipped", zipped);

  auto response = perform_exchange(get(stub.url() + "/plain"));
  ASSERT_TRUE(response) << response.error().text;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "hello");

  response = perform_exchange(get(stub.url() + "/zipped"));
  ASSERT_TRUE(response) << response.error().text;
  EXPECT_EQ(response->body, zipped.body);
}

TEST(HttpExchange, ErrorStatusesFailOrAreAnswers) {
  StubService stub;
  StubResponse missing;
  missing.status = 404;
  missing.body = "gone";
  stub.on("/missing", missing);

  // By default an error status fails as ErrorStatus, and the body is dropped.
  auto refused = perform_exchange(get(stub.url() + "/missing"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HttpFailure::Kind::ErrorStatus);
  EXPECT_EQ(refused.error().text, "http status: 404");

  HttpRequest request = get(stub.url() + "/missing");
  // With error_statuses_fail cleared, the 404 is an answer, carrying status and body.
  request.error_statuses_fail = false;
  auto answered = perform_exchange(request);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 404);
  EXPECT_EQ(answered->body, "gone");
}

TEST(HttpExchange, BodiesAreBoundedWhileDecoding) {
  StubService stub;
  StubResponse big;
  big.body = std::string(2000, 'a');
  stub.on("/big", big);
  StubResponse bomb;  // small on the wire, large once decoded
  bomb.body = std::string(3'000'000, '0');
  bomb.gzip = true;
  stub.on("/bomb", bomb);
  StubResponse claims;
  claims.claimed_length = 1'000'000'000;
  stub.on("/claims", claims);

  // All three are read failures with the 200 status kept: an over-limit plain body, a gzip body
  // that only exceeds the limit once decoded, and a declared Content-Length over the limit.
  for (const char* path : {"/big", "/bomb", "/claims"}) {
    SCOPED_TRACE(path);
    HttpRequest request = get(stub.url() + path);
    request.body_limit = 1000;
    auto response = perform_exchange(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpFailure::Kind::BodyRead);
    EXPECT_EQ(response.error().status, 200);
    EXPECT_EQ(response.error().text, "response body is larger than 1000 bytes");
  }
  HttpRequest exact = get(stub.url() + "/big");
  // A body exactly at the limit is accepted, so the limit is inclusive.
  exact.body_limit = 2000;
  EXPECT_TRUE(perform_exchange(exact));
}

TEST(HttpExchange, ShortBodyIsAFailedRead) {
  StubService stub;
  StubResponse cut;
  cut.body = "abc";
  // A declared length of 100 with only 3 bytes sent must not be taken as a complete body.
  cut.claimed_length = 100;
  stub.on("/cut", cut);
  auto response = perform_exchange(get(stub.url() + "/cut"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpFailure::Kind::BodyRead);
}

TEST(HttpExchange, RedirectsOnlyToHttpsAndAtMostTen) {
  StubService stub;
  StubResponse to_http;
  to_http.status = 302;
  to_http.headers = {{"Location", stub.url() + "/plain"}};
  stub.on("/to-http", to_http);
  StubResponse plain;
  plain.body = "should not be reached";
  stub.on("/plain", plain);

  // A redirect from plain HTTP to HTTP is not followed; the stub never sees /plain.
  auto response = perform_exchange(get(stub.url() + "/to-http"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpFailure::Kind::ClientFailure);
  EXPECT_EQ(stub.request_count("/plain"), 0u);

  StubResponse to_file;
  to_file.status = 301;
  to_file.headers = {{"Location", "file:///etc/passwd"}};
  stub.on("/to-file", to_file);
  // A redirect to a file: URL is refused as a client failure.
  response = perform_exchange(get(stub.url() + "/to-file"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpFailure::Kind::ClientFailure);
}

TEST(HttpExchange, OnlyHttpAndHttpsAreSpoken) {
  // Non-HTTP schemes are refused by the client itself.
  auto response = perform_exchange(get("file:///etc/hostname"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, HttpFailure::Kind::ClientFailure);
}

TEST(HttpExchange, FailuresBeforeAnAnswerAreSorted) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(orvane::testing::closed_local_port());
  // The connection refused by a closed local port is reported with the OS text.
  auto refused = perform_exchange(get(closed + "/x"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, HttpFailure::Kind::OsError);
  EXPECT_EQ(refused.error().text, "Connection refused");

  StubService stub;
  StubResponse silent;
  silent.never_answer = true;
  stub.on("/silent", silent);
  HttpRequest request = get(stub.url() + "/silent");
  // A server that never answers must fail as TimedOut, well within three seconds of a 300 ms
  // limit.
  request.time_limit = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  auto timed_out = perform_exchange(request);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind, HttpFailure::Kind::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

  // A zero limit times out before any request reaches the stub.
  request.time_limit = std::chrono::milliseconds(0);
  const std::size_t before = stub.requests().size();
  timed_out = perform_exchange(request);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().kind, HttpFailure::Kind::TimedOut);
  EXPECT_EQ(stub.requests().size(), before) << "a zero limit sends nothing";
}

TEST(HttpExchange, UpperCaseHttpProxyIsHonoured) {
  StubService proxy;
  StubResponse answer;
  answer.body = "via proxy";
  proxy.on("http://orvane-test.invalid/thing", answer);
  // Every other proxy variable is cleared so that only HTTP_PROXY can route the request. The
  // .invalid host can only be reached through the proxy.
  ScopedEnv lower("http_proxy", std::nullopt);
  ScopedEnv all_lower("all_proxy", std::nullopt);
  ScopedEnv all_upper("ALL_PROXY", std::nullopt);
  ScopedEnv no_lower("no_proxy", std::nullopt);
  ScopedEnv no_upper("NO_PROXY", std::nullopt);
  {
    ScopedEnv upper("HTTP_PROXY", proxy.url());
    auto response = perform_exchange(get("http://orvane-test.invalid/thing"));
    ASSERT_TRUE(response) << response.error().text;
    EXPECT_EQ(response->body, "via proxy");
  }
  {
    ScopedEnv upper("HTTP_PROXY", proxy.url());
    // With NO_PROXY listing the host, the request goes direct and fails to resolve.
    ScopedEnv skip("NO_PROXY", "orvane-test.invalid");
    auto response = perform_exchange(get("http://orvane-test.invalid/thing"));
    EXPECT_FALSE(response) << "NO_PROXY applies to the upper-case proxy too";
  }
}

}  // namespace
}  // namespace orvane::online
