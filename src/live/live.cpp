#include "live/live.h"

#include "shell/shell.h"

namespace bw::live {

std::shared_ptr<LiveClient> LiveClient::create() {
  auto client = net::HttpClient::create({std::chrono::seconds(2), true});
  if (!client) shell::fatal("failed to build HTTP client");
  return std::shared_ptr<LiveClient>(new LiveClient(std::move(*client)));
}

}  // namespace bw::live
