// Figures for the command path: a cached live snapshot, and a page call's round trip through
// the headless backend.
#include <benchmark/benchmark.h>

#include "live/live.h"
#include "net/test_server.h"
#include "shell/headless/testing/test_app.h"

namespace bw {
namespace {

using shell::Json;

// A whole-game snapshot of about the size a real match serves: ten players with items.
std::string sample_snapshot() {
  Json players = Json::array();
  for (int i = 0; i < 10; ++i) {
    Json items = Json::array();
    for (int slot = 0; slot < 7; ++slot) {
      items.push_back({{"itemID", 3000 + slot}, {"slot", slot}, {"count", 1}, {"price", 900}});
    }
    players.push_back(
        {{"riotId", "Player" + std::to_string(i) + "#EUW"},
         {"championName", "Champion"},
         {"team", i < 5 ? "ORDER" : "CHAOS"},
         {"level", 11},
         {"items", items},
         {"scores", {{"kills", 3}, {"deaths", 2}, {"assists", 7}, {"creepScore", 140}}}});
  }
  return Json{{"activePlayer", {{"riotId", "Player0#EUW"}, {"level", 11}}},
              {"allPlayers", players},
              {"events", {{"Events", Json::array()}}},
              {"gameData", {{"gameTime", 901.5}, {"mapNumber", 11}}}}
      .dump();
}

// A live client whose clock never moves, so every call after the first is a cache hit.
struct CachedLive {
  net::testing::TestServer server{[body = sample_snapshot()](const auto&) {
    net::testing::Reply reply;
    reply.body = body;
    return reply;
  }};
  std::shared_ptr<live::LiveClient> client =
      live::LiveClient::create({server.url(), [start = live::Clock::now()] { return start; }});
  CachedLive() { (void)client->all_game_data(); }
};

void BM_LiveGameDataCached(benchmark::State& state) {
  CachedLive live;
  for (auto _ : state) benchmark::DoNotOptimize(live.client->all_game_data());
}
BENCHMARK(BM_LiveGameDataCached);

bool dispatch(shell::Invocation& call, const shell::AppHandle& app) {
  if (call.command == "noop") {
    call.responder.resolve(nullptr);
  } else if (call.command == "noop_task") {
    app.spawn([call] { call.responder.resolve(nullptr); });
  } else if (call.command == "live_game_data") {
    live::live_game_data_command(call, app);  // as the program's dispatcher calls it
  } else {
    return false;
  }
  return true;
}

void BM_CommandRoundTrip(benchmark::State& state, const char* command) {
  CachedLive live;
  shell::Builder builder;
  builder.manage(live.client);
  builder.invoke_handler(dispatch);
  shell::testing::HeadlessApp app(std::move(builder));
  for (auto _ : state) benchmark::DoNotOptimize(app.call(command));
}
BENCHMARK_CAPTURE(BM_CommandRoundTrip, on_the_loop_thread, "noop");
BENCHMARK_CAPTURE(BM_CommandRoundTrip, on_the_task_pool, "noop_task");
BENCHMARK_CAPTURE(BM_CommandRoundTrip, live_game_data_cached, "live_game_data");

}  // namespace
}  // namespace bw

BENCHMARK_MAIN();
