// Test support: an in-process HTTPS server on a loopback port, with a self-signed certificate
// made when the first server starts. It answers from a script, can stall or close, and records
// every request it reads. Compiled into tests and benchmarks only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace bw::net::testing {

struct Reply {
  enum class Action {
    Respond,    // the status line, the headers and the whole body
    Close,      // close the connection without a reply
    StallBody,  // the head and half of the body, then wait for release() and close
  };
  int status = 200;
  std::optional<std::string> reason;  // nothing: the standard phrase; "" sends none
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  Action action = Action::Respond;
  bool hold = false;  // wait for release() (or the server's stop) before acting
};

struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::optional<std::string> header(std::string_view lower_name) const;
};

class TestServer {
 public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  // Listens on 127.0.0.1 at a free port; without a handler every request gets 200 and "{}".
  explicit TestServer(Handler handler = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // A PEM file with the servers' self-signed certificate, for clients that verify it.
  static std::string certificate_file();

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "") const;
  void set_handler(Handler handler);

  std::vector<RecordedRequest> requests() const;
  // Waits until at least `count` requests have been read; false when the time ran out.
  bool wait_for_requests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Lets held and stalled replies go on, now and from then on.
  void release();
  // Stops listening (new connections are refused) and drops every open connection.
  void stop();

 private:
  void accept_loop();
  void serve(int fd);
  bool wait_released();

  void* ctx_ = nullptr;  // SSL_CTX
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> connections_;
  bool released_ = false;
  bool stopping_ = false;
};

// A loopback port that nothing listens on: connecting to it is refused.
std::uint16_t closed_port();

}  // namespace bw::net::testing
