// Live Client Data: the whole-game snapshot of the running game behind a 900 ms cache.
#pragma once

#include <asio/thread_pool.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "json/json.h"
#include "net/net.h"
#include "shell/shell.h"

namespace bw::live {

inline constexpr const char* kNoGame = "No game running";
inline constexpr const char* kUndecodable = "error decoding response body";
inline constexpr std::chrono::milliseconds kCacheFor{900};

using Clock = std::chrono::steady_clock;

// The last completed fetch: when it ended, and the snapshot's answer text (one for all callers) or
// the error text.
struct LiveCache {
  Clock::time_point fetched_at;
  Result<std::shared_ptr<const std::string>> answer;
  // The snapshot read into a value, once, when the first caller that needs one asks, with what
  // that caller keeps of it (nothing: the whole snapshot).
  std::optional<Result<shell::Json>> value;
  const json::Keep* value_keeps = nullptr;
};

struct LiveOptions {
  std::string base_url = "https://127.0.0.1:2999";
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

class LiveClient {
 public:
  // A new connection: an HTTPS client with a 2 s total time-out that accepts the game's
  // self-signed certificate. Stops the program with "failed to build HTTP client" if it cannot.
  static std::shared_ptr<LiveClient> create();
  static std::shared_ptr<LiveClient> create(LiveOptions options);

  const net::HttpClient& client() const { return *client_; }

  using Done = std::function<void(const Result<shell::Json>&)>;

  // The whole-game snapshot: the cached result (an error included) when younger than 900 ms,
  // else a fresh GET of /liveclientdata/allgamedata. Callers that arrive while a fetch is in
  // flight wait for it and share its answer, so at most one request is out at a time.
  Result<shell::Json> all_game_data();
  // The same read for a caller that needs a few of its members: only what `keep` names is built
  // (`keep` lives as long as the connection).
  Result<shell::Json> all_game_data(const json::Keep& keep);
  // Answers a command with the snapshot's answer text or the error: on the caller's thread while
  // the cached result is younger than 900 ms, else from the connection's own thread once it is
  // known.
  void answer(const shell::Responder& responder);

 private:
  LiveClient(std::shared_ptr<net::HttpClient> client, LiveOptions options);
  // The snapshot's answer text: the reply itself when it reads as it stands, else the text of
  // the value the bounded reader makes of it.
  Result<std::shared_ptr<const std::string>> fetch() const;
  // Whether the cache holds a result younger than 900 ms; under `mu_`, or on `executor_`.
  bool cache_is_fresh() const;
  // The cache, fetched again first unless it is fresh; on `executor_`.
  void refresh();
  // `all_game_data` without holding the caller's thread: `done` runs on the connection's own
  // thread once the answer is known.
  void all_game_data_async(const json::Keep* keep, Done done);
  // `all_game_data`, keeping what `keep` names (nothing: all of it).
  Result<shell::Json> all_game_data_read(const json::Keep* keep);
  // Answers from the cache, which must hold a result; `lock` holds `mu_` and is released before
  // the responder runs.
  void answer_from_cache(const shell::Responder& responder, std::unique_lock<std::mutex>& lock);

  std::shared_ptr<net::HttpClient> client_;
  LiveOptions options_;
  // Replaced, and its value filled in, only on `executor_`, under `mu_`, and read there without
  // it; its answer text read elsewhere under `mu_`.
  std::optional<LiveCache> cache_;
  std::mutex mu_;
  // One thread of its own: every call runs there in turn, which serialises the fetches, and no
  // worker that the League client's requests may hold is ever needed. Declared last, so that it
  // is joined before the members its calls use go away.
  asio::thread_pool executor_{1};
};

// The `live_game_data` command, run as a task: answers the call exactly once.
void live_game_data_command(const shell::Invocation& call, const shell::AppHandle& app);

}  // namespace bw::live
