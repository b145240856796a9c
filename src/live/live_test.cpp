/*
 * Drives the live client against a local HTTP server under a clock that the tests move by hand, so
 * cache expiry is checked to the millisecond without waiting. A test scripts the server's reply,
 * makes a call, moves the clock, then compares the answer and the number of requests the server
 * saw. That count is what tells a cached result from a fetched one. The client is reached in three
 * ways: the blocking `all_game_data`, the callback form `answer`, and the `live_game_data` command
 * inside a headless app, where `dispatch` routes it to the task pool.
 */
#include "live/live.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "net/test_server.h"
#include "shell/headless/testing/test_app.h"

namespace bw::live {
namespace {

using namespace std::chrono_literals;
using net::testing::Reply;
using net::testing::TestServer;
using shell::Json;

// A clock that moves only when told.
class FakeClock {
 public:
  Clock::time_point now() const { return Clock::time_point(Clock::duration(ticks_.load())); }
  void advance(Clock::duration by) { ticks_ += by.count(); }

 private:
  // Atomic because one thread can move the clock while another reads it: in the 900 ms test the
  // server's handler advances it while the caller is still inside `all_game_data`.
  std::atomic<Clock::rep> ticks_{Clock::duration(1h).count()};
};

std::shared_ptr<LiveClient> client_for(const std::string& base_url, FakeClock& clock) {
  // The client keeps a reference to the clock, not a copy, so the clock must outlive it; the tests
  // declare the clock before the client for that reason.
  return LiveClient::create({base_url, [&clock] { return clock.now(); }});
}

// What a result reads as: the JSON text of the value, or "error: " and the text.
std::string text_of(const Result<Json>& result) {
  // The test is for success, not for the value: a fetched JSON null counts as a result and reads
  // "null".
  return result ? result->dump() : "error: " + result.error();
}

TEST(LiveClient, SettlesEachKindOfReply) {
  struct Case {
    const char* name;
    Reply reply;
    std::string expected;
  };
  const Case cases[] = {
      {"a snapshot",
       {.body = R"({"activePlayer":{"level":3}})"},
       R"({"activePlayer":{"level":3}})"},
      {"null is a value", {.body = "null"}, "null"},
      {"an empty body", {.body = ""}, "error: error decoding response body"},
      {"not JSON", {.body = "{\"a\":"}, "error: error decoding response body"},
      {"a body cut short",
       {.body = "[1,2,3,4,5,6]", .action = Reply::Action::StallBody},
       "error: error decoding response body"},
      {"404", {.status = 404, .body = "x"}, "error: Live Client API returned 404 Not Found"},
      {"a code without a phrase",
       {.status = 499, .reason = "Odd"},
       "error: Live Client API returned 499 <unknown status code>"},
      {"closed without a reply", {.action = Reply::Action::Close}, "error: No game running"},
  };
  TestServer server;
  server.release();  // a cut body ends at once instead of stalling
  FakeClock clock;
  auto live = client_for(server.url(), clock);
  for (const auto& c : cases) {
    server.set_handler([&](const auto&) { return c.reply; });
    // Makes the previous case's result stale. Without this step the second case would be answered
    // from the first one's cache and its reply never requested.
    clock.advance(kCacheFor);
    EXPECT_EQ(text_of(live->all_game_data()), c.expected) << c.name;
  }
  const auto first = server.requests().at(0);
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(first.target, "/liveclientdata/allgamedata");
  EXPECT_EQ(first.header("authorization"), std::nullopt);
}

// The age counts from the end of the fetch. Counted from its start, the first result would already
// be 1500 ms old on arrival, and the call 899 ms later would fetch "2" instead of repeating "1".
// The limit is exclusive: at 899 ms the result is kept, at exactly 900 ms it is fetched again.
TEST(LiveClient, CachesEveryResultFor900msFromTheEndOfTheFetch) {
  FakeClock clock;
  TestServer server;
  int served = 0;
  server.set_handler([&](const auto&) {
    clock.advance(1500ms);  // the fetch itself takes 1.5 s
    return Reply{.body = std::to_string(++served)};
  });
  auto live = client_for(server.url(), clock);
  EXPECT_EQ(text_of(live->all_game_data()), "1");
  clock.advance(899ms);
  EXPECT_EQ(text_of(live->all_game_data()), "1");
  clock.advance(1ms);
  EXPECT_EQ(text_of(live->all_game_data()), "2");

  // Errors are kept the same way: the game coming back within 900 ms is not asked.
  server.set_handler([](const auto&) { return Reply{.action = Reply::Action::Close}; });
  clock.advance(900ms);
  EXPECT_EQ(text_of(live->all_game_data()), "error: No game running");
  // Taken after the error has come back, so the later comparison does not depend on how many
  // requests the earlier steps made.
  const auto asked = server.requests().size();
  // The server would now answer "4", so an error from the next call can only come from the cache.
  server.set_handler([](const auto&) { return Reply{.body = "4"}; });
  clock.advance(899ms);
  EXPECT_EQ(text_of(live->all_game_data()), "error: No game running");
  EXPECT_EQ(server.requests().size(), asked);
  clock.advance(1ms);
  EXPECT_EQ(text_of(live->all_game_data()), "4");
}

TEST(LiveClient, ConcurrentCallersShareOneRequest) {
  FakeClock clock;
  TestServer server([](const auto&) { return Reply{.body = R"({"gameData":{}})", .hold = true}; });
  auto live = client_for(server.url(), clock);
  auto first = std::async(std::launch::async, [&] { return text_of(live->all_game_data()); });
  // The first fetch must be under way before the others start, so that they meet a request in
  // flight.
  ASSERT_TRUE(server.wait_for_requests(1));
  std::vector<std::future<std::string>> others;
  for (int i = 0; i < 4; ++i) {
    others.push_back(
        std::async(std::launch::async, [&] { return text_of(live->all_game_data()); }));
  }
  // The outcome does not hang on this pause: a caller that arrives after the release finds the
  // fresh result in the cache, as the fake clock stands still. The pause just makes it likely that
  // the waiting path is the one exercised.
  std::this_thread::sleep_for(50ms);  // let the others reach the lock
  server.release();
  EXPECT_EQ(first.get(), R"({"gameData":{}})");
  for (auto& other : others) EXPECT_EQ(other.get(), R"({"gameData":{}})");
  EXPECT_EQ(server.requests().size(), 1u);
}

// The reply is held and never released here, so the first call can end only by the client giving
// up. That limit runs in real time, since the fake clock does not move meanwhile. The final count
// of 2 is the hung request plus the one after expiry: the waiting caller sent none of its own.
TEST(LiveClient, HungGameAnswersNoGameRunningAndReleasesTheLock) {
  FakeClock clock;
  TestServer server([](const auto&) { return Reply{.hold = true}; });
  auto live = client_for(server.url(), clock);
  auto first = std::async(std::launch::async, [&] { return text_of(live->all_game_data()); });
  ASSERT_TRUE(server.wait_for_requests(1));
  auto waiting = std::async(std::launch::async, [&] { return text_of(live->all_game_data()); });
  EXPECT_EQ(first.get(), "error: No game running");
  EXPECT_EQ(waiting.get(), "error: No game running");

  server.set_handler([](const auto&) { return Reply{.body = "{}"}; });
  clock.advance(kCacheFor);
  EXPECT_EQ(text_of(live->all_game_data()), "{}");
  EXPECT_EQ(server.requests().size(), 2u);
}

// What a command call was answered with, and on which thread.
struct Answered {
  bool ok = false;
  std::string text;
  std::thread::id thread;
};

// Calls `answer` and waits for the call's answer; `at_once` tells whether it came before
// `answer` returned.
Answered answer_of(LiveClient& live, bool& at_once) {
  // The callback refers to this local promise, so the function must not return before the answer
  // has arrived; the final `get` ensures that. The promise takes one value, and a second answer
  // would throw.
  std::promise<Answered> promise;
  auto answered = promise.get_future();
  live.answer(shell::Responder([&promise](bool ok, const std::string& text) {
    promise.set_value({ok, text, std::this_thread::get_id()});
  }));
  // A zero wait polls without blocking, so it must come before the longer wait below, after which
  // the answer would look ready in either case.
  at_once = answered.wait_for(0s) == std::future_status::ready;
  EXPECT_EQ(answered.wait_for(10s), std::future_status::ready);
  return answered.get();
}

TEST(LiveClient, AnswersACachedResultOnTheCallersThreadAndFetchesOnItsOwn) {
  struct Case {
    const char* name;
    Reply reply;
    bool ok;
    // The answer's text is JSON for failures too, hence the quoted error strings here, unlike the
    // plain ones `text_of` gives.
    std::string text;
  };
  // In the "too deep" case the 600 opening and 600 closing brackets are well-formed JSON, so it is
  // the nesting alone that turns the reply into an error.
  const Case cases[] = {
      {"a snapshot",
       {.body = R"({"gameData":{"gameTime":600.5}})"},
       true,
       R"({"gameData":{"gameTime":600.5}})"},
      // The answer text is written as every answer is: an ill-formed name becomes U+FFFD.
      {"an ill-formed name",
       {.body = "{\"summonerName\":\"a\xff\"}"},
       true,
       "{\"summonerName\":\"a\xef\xbf\xbd\"}"},
      // A reply that reads as it stands is answered as it came, its white space too: it is not
      // read into a value and written out again.
      {"the game's own layout",
       {.body = "{\n    \"gameData\": {\n        \"gameTime\": 600.50\n    }\n}"},
       true,
       "{\n    \"gameData\": {\n        \"gameTime\": 600.50\n    }\n}"},
      // What the bounded reader mends goes out as the mended value's text.
      {"a lone surrogate's escape",
       {.body = R"({"summonerName": "a\ud800"})"},
       true,
       "{\"summonerName\":\"a\xef\xbf\xbd\"}"},
      {"too deep",
       {.body = std::string(600, '[') + std::string(600, ']')},
       false,
       R"("error decoding response body")"},
      {"no game", {.action = Reply::Action::Close}, false, R"("No game running")"},
  };
  for (const auto& c : cases) {
    // A new clock, server and client per case, so the request counts below start from zero.
    FakeClock clock;
    TestServer server([&](const auto&) { return c.reply; });
    auto live = client_for(server.url(), clock);
    bool at_once = true;
    // A fetch is answered from the connection's own thread; how soon is the scheduler's to say
    // (a local reply may come back before `answer` has returned), so only the thread is asked.
    Answered fetched = answer_of(*live, at_once);
    EXPECT_NE(fetched.thread, std::this_thread::get_id()) << c.name << ": the first call fetches";
    EXPECT_EQ(fetched.ok, c.ok) << c.name;
    EXPECT_EQ(fetched.text, c.text) << c.name;

    clock.advance(899ms);
    Answered cached = answer_of(*live, at_once);
    EXPECT_TRUE(at_once) << c.name << ": a cached result goes through no other thread";
    EXPECT_EQ(cached.thread, std::this_thread::get_id()) << c.name;
    EXPECT_EQ(cached.ok, c.ok) << c.name;
    EXPECT_EQ(cached.text, c.text) << c.name;
    EXPECT_EQ(server.requests().size(), 1u) << c.name;

    clock.advance(1ms);
    Answered stale = answer_of(*live, at_once);
    EXPECT_NE(stale.thread, std::this_thread::get_id())
        << c.name << ": a result 900 ms old is fetched again";
    EXPECT_EQ(stale.text, c.text) << c.name;
    EXPECT_EQ(server.requests().size(), 2u) << c.name;
  }
}

// The clock stands still between the two calls, so `all_game_data` reads what `answer` fetched.
// The body carries a lone surrogate escape, which must be mended alike in the answer's text and in
// the value.
TEST(LiveClient, TheSnapshotsValueIsTheAnswersValue) {
  FakeClock clock;
  TestServer server([](const auto&) {
    return Reply{.body = "{ \"activePlayer\": {\"summonerName\": \"a\\ud800\"}, \"n\": 1.50 }"};
  });
  auto live = client_for(server.url(), clock);
  bool at_once = false;
  const Answered answered = answer_of(*live, at_once);
  ASSERT_TRUE(answered.ok) << answered.text;
  const auto value = live->all_game_data();
  ASSERT_TRUE(value.ok()) << value.error();
  EXPECT_EQ(*value, Json::parse(answered.text));
  EXPECT_EQ(value->at("activePlayer").at("summonerName"), "a\xef\xbf\xbd");
  EXPECT_EQ(server.requests().size(), 1u) << "one fetch serves the answer and the value";
}

// Returns true as soon as the task is spawned, before any answer exists; false means the command
// is unknown. The tasks capture `call` and `app` by value because they can run after this function
// has returned and its references are gone. `pool_task` does no work of its own: its answer shows
// that the pool had room to run it.
bool dispatch(shell::Invocation& call, const shell::AppHandle& app) {
  if (call.command == "live_game_data") {
    app.spawn([call, app] { live_game_data_command(call, app); });
  } else if (call.command == "pool_task") {
    app.spawn([call] { call.responder.resolve("ran"); });
  } else {
    return false;
  }
  return true;
}

TEST(LiveGameDataCommand, AnswersTheSnapshotOrTheErrorText) {
  FakeClock clock;
  TestServer server([](const auto&) { return Reply{.body = R"({"events":{"Events":[]}})"}; });
  shell::Builder builder;
  builder.manage(client_for(server.url(), clock));
  builder.invoke_handler(dispatch);
  shell::testing::HeadlessApp app(builder);

  EXPECT_EQ(app.call("live_game_data"),
            (shell::testing::Answer{true, R"({"events":{"Events":[]}})"}));
  server.stop();
  // With the server stopped, the old snapshot would still be answered until it expires; the error
  // shows only once the clock has moved.
  clock.advance(kCacheFor);
  EXPECT_EQ(app.call("live_game_data", {{"ignored", 1}}),
            (shell::testing::Answer{false, R"("No game running")"}));
}

// Eight calls wait on one held reply while `pool_task` is sent. If each call blocked its pool
// thread until the game answered, the probe could find no free thread and would not finish within
// its 5 s.
TEST(LiveGameDataCommand, WaitingCallersDoNotHoldTheTaskPool) {
  FakeClock clock;
  TestServer server([](const auto&) { return Reply{.body = "[]", .hold = true}; });
  shell::Builder builder;
  builder.manage(client_for(server.url(), clock));
  builder.invoke_handler(dispatch);
  shell::testing::HeadlessApp app(builder);

  std::vector<std::future<shell::testing::Answer>> polls;
  for (int window = 0; window < 8; ++window) polls.push_back(app.call_async("live_game_data"));
  ASSERT_TRUE(server.wait_for_requests(1));
  auto other = app.call_async("pool_task");
  // Noted before the release and checked after it, so the probe is measured while the reply is
  // still held, and the polls can finish even when the check fails.
  const bool other_ran = other.wait_for(5s) == std::future_status::ready;
  server.release();
  EXPECT_TRUE(other_ran) << "the task pool was held by callers waiting for the game";
  for (auto& poll : polls) EXPECT_EQ(poll.get(), (shell::testing::Answer{true, "[]"}));
  EXPECT_EQ(server.requests().size(), 1u);
}

// No client is passed to `manage` here, so the command has to reject the call with a text naming
// both the missing state and the command.
TEST(LiveGameDataCommand, UnregisteredStateIsNamed) {
  shell::Builder builder;
  builder.invoke_handler(dispatch);
  shell::testing::HeadlessApp app(builder);
  auto answer = app.call("live_game_data");
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.text.find("`live` on command `live_game_data`"), std::string::npos);
}

}  // namespace
}  // namespace bw::live
