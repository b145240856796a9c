#include "live/live.h"

#include "shell/shell.h"

namespace bw::live {

std::shared_ptr<LiveClient> LiveClient::create() {
  auto client = net::HttpClient::create({std::chrono::seconds(2), true});
  if (!client) shell::fatal("failed to build HTTP client");
  return std::shared_ptr<LiveClient>(new LiveClient(std::move(*client)));
}

Result<shell::Json> LiveClient::all_game_data() { return Err{"No game running"}; }

void live_game_data_command(shell::Invocation call, const shell::AppHandle&) {
  call.responder.reject("No game running");
}

}  // namespace bw::live
