// An application assembled by the Builder on the Windows backend, as the program is: its setup
// hook runs on the loop thread, another thread's calls come back, a window hook keeps a window
// open, and the exit code is what run answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "config/config.h"
#include "shell/builder.h"
#include "shell/win32/backend.h"

namespace bw::shell::win32 {
namespace {

using namespace std::chrono_literals;

// The Builder takes plain functions: what they saw is kept here.
std::atomic<DWORD> setup_thread{0}, call_thread{0};
std::atomic<int> close_requests{0};
std::atomic<bool> kept_open{false};
std::thread worker;

void keep_main_open(const Window& window, WindowEvent& event) {
  if (window.label() == "main" && event.kind == WindowEvent::Kind::CloseRequested) {
    event.prevent_close = true;
    ++close_requests;
  }
}

// From another thread, as the program's loops call: a close that the hook prevents, reads and
// moves of windows, an event.
void drive(const AppHandle& app) {
  auto main = app.window("main");
  if (!main) return;
  (void)main->close();
  // Answered after the close, which the hook prevented.
  kept_open = main->outer_size().ok() && app.window("main").has_value();
  // No loader beside this test, so no window has a page: an event reaches none, and fails nothing.
  if (!app.emit("main", "ready").ok()) return;
  auto overlay = app.window("overlay");
  if (!overlay) return;
  (void)overlay->set_position({10, 20});
  if (auto position = overlay->outer_position(); position && *position == Point{10, 20}) {
    call_thread = GetCurrentThreadId();
  }
}

Result<void> setup(const AppHandle& app) {
  setup_thread = GetCurrentThreadId();
  worker = std::thread([app] {
    drive(app);
    app.exit(7);
  });
  return {};
}

TEST(Win32BackendApp, AnAppBuiltByTheBuilderRunsItsLoopUntilItsExit) {
  // A loop that does not end stops the process instead of hanging the test run.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    if (!done) {
      std::fprintf(stderr, "the application's loop did not end\n");
      std::fflush(stderr);
      std::_Exit(3);
    }
  });
  AppContext context;
  context.config.identifier = "app.thornmere.brindleway.test";
  context.config.windows = config::windows();
  auto result = Builder()
                    .setup(setup)
                    .on_window_event(keep_main_open)
                    .run(std::move(context), make_default_backend({}));
  if (worker.joinable()) worker.join();
  done = true;
  watchdog.join();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, 7);
  EXPECT_NE(setup_thread, 0u);
  EXPECT_NE(call_thread, 0u);
  EXPECT_NE(call_thread, setup_thread);
  EXPECT_EQ(close_requests, 1);
  EXPECT_TRUE(kept_open);
}

}  // namespace
}  // namespace bw::shell::win32
