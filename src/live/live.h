// Live Client Data: the whole-game snapshot of the running game behind a 900 ms cache.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "net/net.h"
#include "shell/shell.h"

namespace bw::live {

class LiveClient {
 public:
  // A new connection: an HTTPS client with a 2 s total time-out that accepts the game's
  // self-signed certificate. Stops the program with "failed to build HTTP client" if it cannot.
  static std::shared_ptr<LiveClient> create();

  const net::HttpClient& client() const { return *client_; }

  // The whole-game snapshot: the cached result (an error included) when younger than 900 ms,
  // else a fresh GET of /liveclientdata/allgamedata. Concurrent callers share one request.
  Result<shell::Json> all_game_data();

 private:
  explicit LiveClient(std::shared_ptr<net::HttpClient> client) : client_(std::move(client)) {}
  std::shared_ptr<net::HttpClient> client_;
  std::mutex lock_;
};

// The `live_game_data` command, run as a task: answers the call exactly once.
void live_game_data_command(shell::Invocation call, const shell::AppHandle& app);

}  // namespace bw::live
