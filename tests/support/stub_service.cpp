/*
 * Serves canned HTTP responses on a loopback socket from one background thread. The constructor
 * binds to port 0, reads back the port the system picked, makes a wake pipe and starts serve,
 * which accepts one connection at a time and answers it fully before the next. Each wait in serve,
 * answer, receive_some and wait_for also polls the wake pipe, so the destructor's byte stops the
 * thread wherever it waits. routes_ and requests_ are shared between the test thread and the
 * service thread and touched only under mutex_.
 */
#include "support/stub_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace orvane::testing {
namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string gzip_of(const std::string& data) {
  z_stream stream{};
  // Window bits 15 + 16 make zlib write a gzip header and trailer instead of the zlib wrapper.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound is an upper bound for compressing the input in one Z_FINISH call, so a single
  // deflate suffices and total_out then trims the spare room.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a send to a client that went away fail instead of raising SIGPIPE; a zero
    // return is treated as failure too, so the loop cannot spin.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Waits up to `delay` unless the stop pipe or the client's closing ends it
// first; false when the wait was cut short.
bool wait_for(int connection, int stop_fd, std::optional<std::chrono::milliseconds> delay) {
  // Without a delay the wait lasts an hour, in effect until the client closes or the service
  // stops.
  const auto deadline = std::chrono::steady_clock::now() + delay.value_or(std::chrono::hours(1));
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd fds[2] = {{connection, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    // Slices of at most 100 ms so the deadline is checked again: a 250 ms delay polls for 100, 100
    // and 50 ms, then returns true.
    if (::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 100))) > 0) {
      if (fds[1].revents != 0) return false;
      if (fds[0].revents != 0) {
        char byte;
        // MSG_PEEK leaves data unread; zero bytes or an error means the client closed or reset the
        // connection.
        if (::recv(connection, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return false;
      }
    }
  }
}

// One recv that the stop pipe can interrupt; 0 at the end or when stopped.
ssize_t receive_some(int connection, int stop_fd, char* buffer, std::size_t size) {
  pollfd fds[2] = {{connection, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  // Any poll error, EINTR among them, retries.
  while (::poll(fds, 2, -1) < 0) {
  }
  // A stop request wins over data ready on the connection.
  if (fds[1].revents != 0) return 0;
  return ::recv(connection, buffer, size, 0);
}

}  // namespace

std::optional<std::string> StubRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Header names match case-insensitively, as in HTTP; with duplicate names the first one wins.
    if (lower(key) == lower(std::string(name))) return value;
  }
  return std::nullopt;
}

StubService::StubService() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname reads back which one after bind.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  thread_ = std::thread([this] { serve(); });
}

StubService::~StubService() {
  const char byte = 'x';
  // The byte is never read, so the pipe stays readable and every later poll in the service thread
  // sees it.
  [[maybe_unused]] const ssize_t written = ::write(wake_pipe_[1], &byte, 1);
  // Join before closing the descriptors, because the thread still polls them until it returns.
  thread_.join();
  ::close(listener_);
  ::close(wake_pipe_[0]);
  ::close(wake_pipe_[1]);
}

std::string StubService::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void StubService::on(const std::string& path, StubResponse response) {
  const std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(response);
}

std::vector<StubRequest> StubService::requests() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::size_t StubService::request_count(const std::string& path) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                [&](const StubRequest& r) { return r.path() == path; }));
}

void StubService::serve() {
  while (true) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    // Close-on-exec, so a program started concurrently by exec does not inherit the connection.
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

void StubService::answer(int connection) {
  // The request: headers up to the blank line, then Content-Length bytes.
  std::string data;
  std::size_t header_end = std::string::npos;
  char buffer[65536];
  // A client that closes before the blank line arrives is dropped without being recorded.
  while (header_end == std::string::npos) {
    const ssize_t n = receive_some(connection, wake_pipe_[0], buffer, sizeof buffer);
    if (n <= 0) return;
    data.append(buffer, static_cast<std::size_t>(n));
    header_end = data.find("\r\n\r\n");
  }
  StubRequest request;
  std::size_t line_end = data.find("\r\n");
  const std::string request_line = data.substr(0, line_end);
  const std::size_t first_blank = request_line.find(' ');
  // For "GET /a?b=1 HTTP/1.1" the method is "GET" and the target "/a?b=1".
  const std::size_t second_blank = request_line.find(' ', first_blank + 1);
  request.method = request_line.substr(0, first_blank);
  request.target = request_line.substr(first_blank + 1, second_blank - first_blank - 1);
  std::size_t content_length = 0;
  // Each header line is split at its first colon, with leading spaces trimmed from the value;
  // names are kept as sent.
  for (std::size_t at = line_end + 2; at < header_end;) {
    const std::size_t end = data.find("\r\n", at);
    const std::string line = data.substr(at, end - at);
    const std::size_t colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
    if (lower(line.substr(0, colon)) == "content-length") content_length = std::stoul(value);
    at = end + 2;
  }
  // Bytes read past the blank line start the body; reading goes on until Content-Length is
  // reached, and a client that closes first is dropped unrecorded.
  request.body = data.substr(header_end + 4);
  while (request.body.size() < content_length) {
    const ssize_t n = receive_some(connection, wake_pipe_[0], buffer, sizeof buffer);
    if (n <= 0) return;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }

  StubResponse response;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before any delay, so request_count sees a request even when its answer never comes.
    requests_.push_back(request);
    const auto found = routes_.find(request.path());
    if (found != routes_.end()) {
      response = found->second;
    } else {
      response.status = 404;
      response.body = "no such path";
    }
  }
  if (response.never_answer) {
    // never_answer holds the connection open until the client closes it or the service stops.
    wait_for(connection, wake_pipe_[0], std::nullopt);
    return;
  }
  // When the client hangs up or the service stops during the delay, nothing is sent.
  if (response.delay.count() > 0 && !wait_for(connection, wake_pipe_[0], response.delay)) return;

  const std::string body = response.gzip ? gzip_of(response.body) : response.body;
  // A 10-byte body with extra_streamed_bytes 1000 claims 1010 bytes, unless claimed_length
  // overrides it.
  const std::size_t length = response.claimed_length.value_or(body.size() + response.extra_streamed_bytes);
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " Stub\r\n";
  head += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n";
  if (response.gzip) head += "Content-Encoding: gzip\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  if (!send_all(connection, head.data(), head.size()) || !send_all(connection, body.data(), body.size())) return;
  const std::string chunk(65536, 'x');
  // 150000 extra bytes go out as 65536, 65536 and 18928.
  for (std::size_t left = response.extra_streamed_bytes; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    if (!send_all(connection, chunk.data(), n)) return;
    left -= n;
  }
  ::shutdown(connection, SHUT_WR);
  // Let the client read everything before the socket closes.
  wait_for(connection, wake_pipe_[0], std::chrono::milliseconds(2000));
}

int closed_local_port() {
  // The port stays bound, never listening, for the life of the process: a
  // connection to it is refused, and no other socket (another test's stub
  // among them) can take it in the meantime.
  static const int port = [] {
    // A function-local static is initialised once even with several threads; if the initialiser
    // throws, the next call tries again.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // bind without listen: connections to this port are refused, and the descriptor is never
    // closed.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("could not bind a local port");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return static_cast<int>(ntohs(address.sin_port));
  }();
  return port;
}

}  // namespace orvane::testing
