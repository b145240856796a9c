/*
 * Loads the game data files from the CDN, joins them into one JSON text and gives that text to
 * each caller. A call enters through static_data_command(), which looks up the shared object and
 * passes the responder to answer(). That replies from held_, or queues the responder in waiting_
 * and, if no load is running, posts finish_load() to the pool's one thread. finish_load() runs
 * load(), then takes the queue and replies. `mu_` guards held_, waiting_ and loading_; it is not
 * held during requests or replies.
 */
#include "static_data/static_data.h"

#include <asio/post.hpp>
#include <utility>

#include "base/thread_name.h"
#include "json/json.h"
#include "net/net.h"

namespace bw::static_data {

namespace {

Err unreadable(const std::string& url, std::string_view why) {
  return Err{"unreadable reply fetching " + url + ": " + std::string(why)};
}

// The `data` object of an item, champion or spell file.
Result<shell::Json> records_of(shell::Json file, const std::string& url) {
  auto data = file.is_object() ? file.find("data") : file.end();
  if (data == file.end() || !data->is_object()) return unreadable(url, "no data in it");
  return std::move(*data);
}

}  // namespace

std::shared_ptr<StaticData> StaticData::create(Options options) {
  auto client = net::HttpClient::create(options.client);
  if (!client) shell::fatal("failed to build HTTP client");
  // std::make_shared cannot reach the private constructor, hence the plain new.
  return std::shared_ptr<StaticData>(new StaticData(std::move(*client), std::move(options)));
}

StaticData::StaticData(std::shared_ptr<net::HttpClient> client, Options options)
    : client_(std::move(client)), options_(std::move(options)) {
  // The pool has a single thread, so this first task names the thread that later runs the loads.
  asio::post(executor_, [] { base::name_this_thread("bw-static-data"); });
}

Result<shell::Json> StaticData::fetch_json(const std::string& url) const {
  net::Request request;
  request.url = url;
  auto outcome = client_->exchange(request);
  if (auto* failure = std::get_if<net::SendError>(&outcome)) {
    if (!failure->head_received()) return Err{"no reply fetching " + url + ": " + failure->text};
    // A bad status outranks a broken body: a 404 whose body was cut is reported as 404, not as
    // unreadable.
    if (failure->status < 200 || failure->status > 299) {
      return Err{std::to_string(failure->status) + " fetching " + url};
    }
    return unreadable(url, failure->text);
  }
  const auto& reply = std::get<net::Response>(outcome);
  if (reply.status < 200 || reply.status > 299) {
    return Err{std::to_string(reply.status) + " fetching " + url};
  }
  auto parsed = json::parse_text(reply.body);
  if (!parsed) return unreadable(url, parsed.error());
  return parsed;
}

Result<std::shared_ptr<const std::string>> StaticData::load() const {
  const std::string versions_url = options_.cdn_origin + "/api/versions.json";
  auto versions = fetch_json(versions_url);
  if (!versions) return Err{versions.error()};
  // The order matters: [0] is read only once the list is known to have an entry, and get_ref only
  // once that entry is known to be a string.
  if (!versions->is_array() || versions->empty() || !(*versions)[0].is_string() ||
      (*versions)[0].get_ref<const std::string&>().empty()) {
    return unreadable(versions_url, "no game version in it");
  }
  const std::string version = (*versions)[0].get<std::string>();
  // The version comes out of a reply, so it is encoded to stay one path segment: a "/" in it
  // becomes %2F.
  const std::string folder =
      options_.cdn_origin + "/cdn/" + net::encode_path_segment(version) + "/data/en_US/";

  shell::Json answer = shell::Json::object();
  answer["version"] = version;
  // Files are fetched one after another in this order. The first failure ends the load, so no
  // partial answer is ever built.
  for (const auto& [file, key] : {std::pair{"item.json", "items"},
                                  {"champion.json", "champions"},
                                  {"summoner.json", "spells"}}) {
    const std::string url = folder + file;
    auto parsed = fetch_json(url);
    if (!parsed) return Err{parsed.error()};
    auto records = records_of(std::move(*parsed), url);
    if (!records) return Err{records.error()};
    answer[key] = std::move(*records);
  }
  const std::string runes_url = folder + "runesReforged.json";
  auto runes = fetch_json(runes_url);
  if (!runes) return Err{runes.error()};
  if (!runes->is_array()) return unreadable(runes_url, "no rune styles in it");
  answer["runeStyles"] = std::move(*runes);
  return std::make_shared<const std::string>(shell::answer_text(answer));
}

void StaticData::finish_load() {
  // This text stays in place if load() throws, since the assignment then never happens.
  Result<std::shared_ptr<const std::string>> loaded = Err{"the static data could not be held"};
  try {
    loaded = load();
  } catch (const std::exception&) {
    // Only memory can run out here; the load failed and the next call tries again.
  }
  std::vector<shell::Responder> callers;
  {
    // One locked step: a caller that came earlier is in the list, a later one finds held_ or
    // starts a new load. Split up, a caller could be queued with no load left to answer it.
    std::lock_guard lock(mu_);
    if (loaded) held_ = *loaded;
    callers.swap(waiting_);
    loading_ = false;
  }
  for (const auto& caller : callers) {
    if (loaded) {
      caller.resolve_text(**loaded);
    } else {
      caller.reject(loaded.error());
    }
  }
}

void StaticData::answer(const shell::Responder& responder) {
  std::unique_lock lock(mu_);
  if (held_) {
    // The copied pointer keeps the text alive after the lock is released.
    std::shared_ptr<const std::string> text = held_;
    lock.unlock();
    return responder.resolve_text(*text);
  }
  waiting_.push_back(responder);
  if (loading_) return;
  loading_ = true;
  lock.unlock();
  try {
    asio::post(executor_, [this] { finish_load(); });
  } catch (const std::exception&) {
    // No load could be started: its callers are answered now, and the next call tries again.
    std::vector<shell::Responder> callers;
    {
      std::lock_guard relock(mu_);
      callers.swap(waiting_);
      loading_ = false;
    }
    // Callers that joined while the post was failing are in this list too.
    for (const auto& caller : callers) caller.reject("the static data could not be loaded");
  }
}

void static_data_command(shell::Invocation& call, const shell::AppHandle& app) {
  auto data = shell::state_arg<StaticData>(app.states(), "static_data", call.command);
  if (!data) return call.responder.reject(data.error());
  (*data)->answer(call.responder);
}

}  // namespace bw::static_data
