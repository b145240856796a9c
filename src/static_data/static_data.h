// Riot's static game data (items, champions, runes, summoner spells) for every page of the
// program: one load of the newest version's four data files from the CDN, held in memory for the
// life of the program and handed to every caller as the same answer text.
#pragma once

#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/net.h"
#include "shell/shell.h"

namespace bw::static_data {

// The most one CDN file may hold. The real files are about a megabyte together; a reply beyond
// this is refused while it is read, so what is held stays bounded.
inline constexpr std::size_t kMaxFileBytes = 8 * 1024 * 1024;

struct Options {
  // The CDN's origin, without a trailing slash.
  std::string cdn_origin;
  // Each request's total time-out and the bound of its reply. Certificates are checked, except
  // where a test's own server asks otherwise.
  net::ClientOptions client{std::chrono::seconds(30), false, kMaxFileBytes};
};

class StaticData {
 public:
  // Stops the program with "failed to build HTTP client" if it cannot make its client.
  static std::shared_ptr<StaticData> create(Options options);

  // Answers with the held answer text once a load succeeded; otherwise joins the load in
  // flight, or starts one, and answers when it ends. A failed load is answered to every caller
  // that waited for it as its error text and is not held: the next call tries again.
  //
  // The answer: {"version", "items", "champions", "runeStyles", "spells"}, the first entry of
  // the versions list and the `data` objects of the item, champion and spell files and the whole
  // rune file of that version. The errors: "{status} fetching {url}" for an answer outside 2xx,
  // "no reply fetching {url}: {why}" when nothing came back, "unreadable reply fetching {url}:
  // {why}" for a reply that could not be read in full (one over kMaxFileBytes among them) or
  // lacks what the pages look up.
  void answer(const shell::Responder& responder);

 private:
  StaticData(std::shared_ptr<net::HttpClient> client, Options options);
  // One whole load: the versions list, then the four files of its first version.
  Result<std::shared_ptr<const std::string>> load() const;
  Result<shell::Json> fetch_json(const std::string& url) const;
  // Runs on `executor_`: loads, holds a success and answers every waiting caller.
  void finish_load();

  std::shared_ptr<net::HttpClient> client_;
  Options options_;
  std::mutex mu_;
  // Under `mu_`: the last good answer, the callers waiting for the load in flight, and whether
  // one is.
  std::shared_ptr<const std::string> held_;
  std::vector<shell::Responder> waiting_;
  bool loading_ = false;
  // One thread of its own for the loads, so no command worker waits on the CDN. Declared last,
  // so that it is joined before the members its load uses go away.
  asio::thread_pool executor_{1};
};

// The `static_data` command: answers the call exactly once.
void static_data_command(shell::Invocation& call, const shell::AppHandle& app);

}  // namespace bw::static_data
