#include "live/live.h"

#include <asio/post.hpp>
#include <future>

#include "base/thread_name.h"
#include "json/json.h"

namespace bw::live {

std::shared_ptr<LiveClient> LiveClient::create() { return create(LiveOptions{}); }

std::shared_ptr<LiveClient> LiveClient::create(LiveOptions options) {
  auto client = net::HttpClient::create({std::chrono::seconds(2), true, net::kMaxReplyBytes});
  if (!client) shell::fatal("failed to build HTTP client");
  return std::shared_ptr<LiveClient>(new LiveClient(std::move(*client), std::move(options)));
}

Result<std::shared_ptr<const std::string>> LiveClient::fetch() const {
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
  auto& reply = std::get<net::Response>(outcome);
  if (reply.status < 200 || reply.status > 299) {
    return Err{"Live Client API returned " + net::status_text(reply.status)};
  }
  // The game's reply is handed on as it came, checked but not read into a value and written out
  // again; only text that the bounded reader would change (a lone surrogate's escape) or refuse
  // takes the long way.
  if (json::reads_as_is(reply.body)) {
    return std::make_shared<const std::string>(std::move(reply.body));
  }
  auto parsed = json::parse_text(reply.body);
  if (!parsed) return Err{kUndecodable};
  return std::make_shared<const std::string>(shell::answer_text(*parsed));
}

bool LiveClient::cache_is_fresh() const {
  return cache_ && options_.now() - cache_->fetched_at < kCacheFor;
}

void LiveClient::refresh() {
  if (cache_is_fresh()) return;
  Result<std::shared_ptr<const std::string>> answer = Err{kUndecodable};
  try {
    answer = fetch();
  } catch (const std::exception&) {
    // Only memory can run out here (a huge snapshot); the reply was not usable.
  }
  LiveCache fetched{options_.now(), std::move(answer), std::nullopt};
  std::lock_guard lock(mu_);
  cache_ = std::move(fetched);
}

LiveClient::LiveClient(std::shared_ptr<net::HttpClient> client, LiveOptions options)
    : client_(std::move(client)), options_(std::move(options)) {
  asio::post(executor_, [] { base::name_this_thread("bw-live"); });
}

void LiveClient::answer_from_cache(const shell::Responder& responder,
                                   std::unique_lock<std::mutex>& lock) {
  if (!cache_->answer) {
    std::string error = cache_->answer.error();
    lock.unlock();
    return responder.reject(error);
  }
  std::shared_ptr<const std::string> text = *cache_->answer;
  lock.unlock();
  responder.resolve_text(*text);
}

void LiveClient::answer(const shell::Responder& responder) {
  try {
    std::unique_lock lock(mu_);
    if (cache_is_fresh()) return answer_from_cache(responder, lock);
  } catch (const std::exception&) {
    // Only memory can run out here; the connection's thread tries again.
  }
  asio::post(executor_, [this, responder] {
    try {
      refresh();
      std::unique_lock lock(mu_);
      answer_from_cache(responder, lock);
    } catch (const std::exception&) {
      // Only memory can run out here; the thread goes on serving the others.
    }
  });
}

void LiveClient::all_game_data_async(const json::Keep* keep, Done done) {
  asio::post(executor_, [this, keep, done = std::move(done)] {
    try {
      refresh();
      if (!cache_->value || cache_->value_keeps != keep) {
        Result<shell::Json> value = Err{kUndecodable};
        if (!cache_->answer) {
          value = Err{cache_->answer.error()};
        } else if (auto parsed = keep ? json::parse_text_kept(**cache_->answer, *keep)
                                      : json::parse_text(**cache_->answer)) {
          value = std::move(*parsed);
        }
        std::lock_guard lock(mu_);
        cache_->value = std::move(value);
        cache_->value_keeps = keep;
      }
      done(*cache_->value);
    } catch (const std::exception&) {
      // An answer that could not be delivered; the thread goes on serving the others.
    }
  });
}

Result<shell::Json> LiveClient::all_game_data() { return all_game_data_read(nullptr); }

Result<shell::Json> LiveClient::all_game_data(const json::Keep& keep) {
  return all_game_data_read(&keep);
}

Result<shell::Json> LiveClient::all_game_data_read(const json::Keep* keep) {
  std::promise<Result<shell::Json>> answer;
  auto future = answer.get_future();
  all_game_data_async(keep,
                      [&answer](const Result<shell::Json>& result) { answer.set_value(result); });
  return future.get();
}

void live_game_data_command(const shell::Invocation& call, const shell::AppHandle& app) {
  auto live = shell::state_arg<LiveClient>(app.states(), "live", call.command);
  if (!live) return call.responder.reject(live.error());
  (*live)->answer(call.responder);
}

}  // namespace bw::live
