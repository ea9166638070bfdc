// A small HTTP/1.1 service on 127.0.0.1 for the tests of the online
// features: it listens on a free port chosen by the system, answers each
// request from a table of canned responses by path (the query is not part
// of the match), records every request it received, and can misbehave on
// demand: wait before answering or never answer, claim a longer body than
// it sends, stream a large body, gzip its body, redirect.
//
// One connection at a time, closed after each answer. The service runs on
// its own thread until the value goes away.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::testing {

struct StubResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Waits this long before sending anything; a client that gives up ends the wait.
  std::chrono::milliseconds delay{0};
  bool never_answer = false;
  // Sends the body gzip-compressed with "Content-Encoding: gzip".
  bool gzip = false;
  // Claims this Content-Length whatever the body's length, then closes.
  std::optional<std::size_t> claimed_length;
  // After the body, this many more bytes ('x') in chunks, counted in the
  // Content-Length (for bodies too large to hold).
  std::size_t extra_streamed_bytes = 0;
};

struct StubRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::string path() const { return target.substr(0, target.find('?')); }
  std::string query() const {
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
  }
  std::optional<std::string> header(std::string_view name) const;
};

class StubService {
 public:
  StubService();
  ~StubService();
  StubService(const StubService&) = delete;
  StubService& operator=(const StubService&) = delete;

  // "http://127.0.0.1:PORT".
  std::string url() const;
  int port() const { return port_; }

  // Answers requests for `path` with `response` (replacing an earlier one).
  // Unknown paths get 404 with the body "no such path".
  void on(const std::string& path, StubResponse response);
  std::vector<StubRequest> requests() const;
  std::size_t request_count(const std::string& path) const;

 private:
  void serve();
  void answer(int connection);

  int listener_ = -1;
  int wake_pipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, StubResponse> routes_;
  std::vector<StubRequest> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound for the life of the
// process and never listening.
int closed_local_port();

}  // namespace orvane::testing
