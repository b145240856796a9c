/*
 * Checks the program's start at three depths: the bare builder, the context thread with builders
 * of the test's own, and the whole program on a headless backend. The last group goes through the
 * RunningProgram fixture, whose tests call start first and then look at window states, the log or
 * the lines the backend reports. Time there comes from a clock that the test moves by hand, so
 * loops tick only when it is advanced.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/test_program.h"
#include "config/config.h"
#include "shell/core/testing/manual_clock.h"
#include "shell/headless/headless.h"

namespace bw::app {
namespace {

namespace fs = std::filesystem;
using shell::Json;

// Nothing is run here; the builder is only asked what was registered. Both lists are compared in
// order, so moving a plugin or manage call in make_builder fails this test.
TEST(Startup, PluginsInOrderAndTheFirstStates) {
  auto builder = make_builder({"brindleway"});
  std::vector<std::string> plugins;
  for (const auto& p : builder.plugins()) plugins.push_back(p.name);
  EXPECT_EQ(plugins,
            (std::vector<std::string>{"single-instance", "updater", "process", "autostart"}));
  EXPECT_EQ(builder.states().registration_order(),
            (std::vector<std::string>{"bw::lcu::Lcu", "bw::app::Shell", "bw::live::LiveClient",
                                      "bw::static_data::StaticData"}));
  auto shell = builder.states().get<Shell>();
  EXPECT_FALSE(shell->tray_on_close->load());
  EXPECT_FALSE(shell->open_on_league->load());
}

TEST(Startup, ContextBuilderRunsOnABigStack) {
  size_t stack = 0;
  // The lambda runs on the context thread, so pthread_self() names that thread and not the test's.
  // It writes `stack` through a reference, which is readable afterwards because
  // build_context_on_thread has joined.
  auto builder = [&](std::shared_ptr<const shell::Assets> pages) -> Result<shell::AppContext> {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return config::build_app_context(std::move(pages));
  };
  auto ctx = build_context_on_thread(builder, config::embedded_pages());
  ASSERT_TRUE(ctx.ok());
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

// The builder throws instead of returning an Err, so this also covers the catch in
// context_thread_body. An empty `lines` shows that the backend reported nothing before run gave
// up.
TEST(Startup, FailingContextEndsWith101BeforeAnyWindow) {
  std::vector<shell::Json> lines;
  auto backend = std::make_unique<shell::headless::HeadlessBackend>(
      [&](const shell::Json& line) { lines.push_back(line); });
  auto failing = [](const std::shared_ptr<const shell::Assets>&) -> Result<shell::AppContext> {
    throw std::runtime_error("broken constant");
  };
  ::testing::internal::CaptureStderr();
  int code =
      run({"brindleway"}, std::move(backend), failing, shell::testing::lasting_manual_clock());
  auto err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 101);
  EXPECT_NE(err.find("application context failed during creation"), std::string::npos) << err;
  EXPECT_TRUE(lines.empty());
}

using testing::RunningProgram;

TEST_F(RunningProgram, SetupLogsTheStartAndShowsMain) {
  start({"brindleway"});
  EXPECT_NE(log_text().find("INFO  Brindleway 1.6.0 started\n"), std::string::npos) << log_text();
  auto main = backend_->window_state("main");
  ASSERT_TRUE(main.has_value());
  EXPECT_TRUE(main->visible);
  EXPECT_TRUE(main->focused);
  // These windows must exist from the start but stay hidden; only main is shown by setup.
  for (const char* label : {"overlay", "lanes", "minimap", "hud", "scout"}) {
    auto w = backend_->window_state(label);
    ASSERT_TRUE(w.has_value()) << label;
    EXPECT_FALSE(w->visible) << label;
  }
}

TEST_F(RunningProgram, UnknownCommandIsNotFound) {
  start({"brindleway"});
  std::promise<std::string> answer;
  backend_->call("main", "no_such_command", shell::Json::object(),
                 [&](bool, const std::string& text) { answer.set_value(text); });
  // The reply is JSON text, so the inner quotes are part of the expected string. get() has no
  // timeout and blocks until the callback has run.
  EXPECT_EQ(answer.get_future().get(), R"("Command no_such_command not found")");
}

// The visibility loop, the purchase watcher, the heartbeat and the League-client watcher.
constexpr int kProgramLoops = 4;

TEST_F(RunningProgram, EveryLoopWaitsOnTheProgramsClock) {
  start({"brindleway"});
  auto& clock = program_->clock();
  // All loops must be asleep before the clock moves. One that began its sleep after the 999 ms
  // step would count its time from there, and the heartbeat would miss the 1000 ms mark.
  ASSERT_TRUE(clock.wait_sleeping(kProgramLoops)) << "a loop does not sleep on the given clock";
  ASSERT_TRUE(
      call("set_overlay_state", Json{{"config", Json::array({true, "always", false, false, false,
                                                             false, false, false, false, false})}})
          .ok);
  settle();
  // The command only changes state; no time has passed on the clock, so the visibility loop has
  // not acted on it yet.
  EXPECT_FALSE(backend_->window_state("overlay")->visible) << "shown before the loop's tick";

  // Just short of a second: the visibility loop has ticked, the heartbeat not yet.
  clock.advance(std::chrono::milliseconds(999));
  ASSERT_TRUE(program_->wait_for_line(
      [](const Json& l) { return testing::is_window_op(l, "overlay", "show_no_activate"); }));
  // A timeout of zero asks only about lines that have already arrived, since waiting could not
  // bring a heartbeat while the clock stands still.
  EXPECT_FALSE(program_->wait_for_line(
      [](const Json& l) { return testing::is_event(l, "main", "heartbeat"); },
      std::chrono::milliseconds(0)));

  // 999 + 1 ms makes exactly the one second that heartbeat_thread sleeps before its first event.
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(program_->wait_for_line(
      [](const Json& l) { return testing::is_event(l, "main", "heartbeat"); }));
}

}  // namespace
}  // namespace bw::app
