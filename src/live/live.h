// Live Client Data: the whole-game snapshot of the running game behind a 900 ms cache.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "net/net.h"

namespace bw::live {

class LiveClient {
 public:
  // A new connection: an HTTPS client with a 2 s total time-out that accepts the game's
  // self-signed certificate. Stops the program with "failed to build HTTP client" if it cannot.
  static std::shared_ptr<LiveClient> create();

  const net::HttpClient& client() const { return *client_; }

 private:
  explicit LiveClient(std::shared_ptr<net::HttpClient> client) : client_(std::move(client)) {}
  std::shared_ptr<net::HttpClient> client_;
  std::mutex lock_;
};

}  // namespace bw::live
