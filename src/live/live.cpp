#include "live/live.h"

#include "json/json.h"

namespace bw::live {

std::shared_ptr<LiveClient> LiveClient::create() { return create(LiveOptions{}); }

std::shared_ptr<LiveClient> LiveClient::create(LiveOptions options) {
  auto client = net::HttpClient::create({std::chrono::seconds(2), true});
  if (!client) shell::fatal("failed to build HTTP client");
  return std::shared_ptr<LiveClient>(new LiveClient(std::move(*client), std::move(options)));
}

Result<shell::Json> LiveClient::fetch() const {
  net::Request request;
  request.url = options_.base_url + "/liveclientdata/allgamedata";
  auto outcome = client_->exchange(request);
  if (auto* failure = std::get_if<net::SendError>(&outcome)) {
    if (!failure->head_received()) return Err{kNoGame};
    if (failure->status < 200 || failure->status > 299) {
      return Err{"Live Client API returned " + net::status_text(failure->status)};
    }
    return Err{kUndecodable};
  }
  const auto& reply = std::get<net::Response>(outcome);
  if (reply.status < 200 || reply.status > 299) {
    return Err{"Live Client API returned " + net::status_text(reply.status)};
  }
  auto parsed = json::parse_text(reply.body);
  if (!parsed) return Err{kUndecodable};
  return parsed;
}

Result<shell::Json> LiveClient::all_game_data() {
  std::lock_guard lock(lock_);
  if (cache_ && options_.now() - cache_->fetched_at < kCacheFor) return cache_->result;
  auto result = fetch();
  cache_ = LiveCache{options_.now(), result};
  return result;
}

void live_game_data_command(shell::Invocation call, const shell::AppHandle& app) {
  auto live = json::state_arg<LiveClient>(app, "live", call.command);
  if (!live) return call.responder.reject(live.error());
  auto snapshot = (*live)->all_game_data();
  if (snapshot) return call.responder.resolve(*snapshot);
  call.responder.reject(snapshot.error());
}

}  // namespace bw::live
