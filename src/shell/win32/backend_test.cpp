// The Windows backend under wine: its loop, the calls other threads hand it, the configured
// windows and their events, and the tray. The loop runs on a thread of its own; the test's thread
// is "another thread". The waits for calls have a limit; those for the loop's start and end
// follow the loop (LoopThread).
#include "shell/win32/backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "config/config.h"
#include "shell/builder.h"
#include "shell/win32/test_support.h"
#include "shell/win32/window.h"
#include "text/text_win32.h"

namespace bw::shell::win32 {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using Kind = WindowEvent::Kind;

constexpr auto kLimit = 10s;

AppContext six_windows() {
  AppContext context;
  context.config.identifier = "app.thornmere.brindleway.test";
  context.config.windows = config::windows();
  return context;
}

// What the window hook heard, by label; read from any thread.
class Heard {
 public:
  void add(const std::string& label, Kind kind) {
    std::lock_guard lock(mu_);
    events_[label].push_back(kind);
  }
  std::vector<Kind> of(const std::string& label) const {
    std::lock_guard lock(mu_);
    auto it = events_.find(label);
    return it == events_.end() ? std::vector<Kind>{} : it->second;
  }
  bool saw(const std::string& label, Kind kind) const {
    auto kinds = of(label);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  }

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::vector<Kind>> events_;
};

// A Win32Backend running its loop on a thread of its own. `setup` is the ready hook, on the loop
// thread; `on_event` comes after the recording of every window event.
class LoopThread {
 public:
  struct Options {
    std::function<Result<void>(Win32Backend&)> setup;
    std::function<void(const std::string&, WindowEvent&)> on_event;
    // Runs on the test's thread before the loop starts.
    std::function<void(Win32Backend&)> before;
    AppContext context = six_windows();
  };

  LoopThread() : LoopThread(Options{}) {}
  explicit LoopThread(Options options) : options_(std::move(options)) {
    if (options_.before) options_.before(backend_);
    thread_ = std::thread([this] {
      Backend::Hooks hooks;
      hooks.ready = [this]() -> Result<void> {
        loop_thread_ = GetCurrentThreadId();
        auto result = options_.setup ? options_.setup(backend_) : Result<void>{};
        ready_.set_value();
        return result;
      };
      hooks.window_event = [this](const std::string& label, WindowEvent& event) {
        heard_.add(label, event.kind);
        if (options_.on_event) options_.on_event(label, event);
      };
      ended_.set_value(backend_.run(options_.context, std::move(hooks)));
    });
  }

  // Ends the loop (unless it has ended) and its thread.
  ~LoopThread() {
    backend_.request_exit(0);
    thread_.join();
  }

  Win32Backend& backend() { return backend_; }
  const Heard& heard() const { return heard_; }
  DWORD loop_thread() const { return loop_thread_; }

  // The waits for the loop's start and end follow what the loop reports, not a clock: before
  // its setup hook the loop enters its COM apartment and makes the six windows, and under wine
  // entering the apartment waits about 10 s for the RPC service whenever that service does not
  // answer (measured in the first run of a new prefix on a loaded machine: 10.4 s in every new
  // test process). CTest's time-out stops a loop that never gets there.

  // True once the setup hook has run; false when the loop ended without running it.
  bool ready() {
    for (;;) {
      if (ready_future_.wait_for(100ms) == std::future_status::ready) return true;
      if (end_.wait_for(0s) == std::future_status::ready) {
        return ready_future_.wait_for(0s) == std::future_status::ready;
      }
    }
  }
  // What run() returned, once it did.
  std::optional<Result<int>> ended() {
    end_.wait();
    return end_.get();
  }

  // The native window of a label, found among the loop thread's windows by its title.
  HWND hwnd(const std::string& label) const {
    std::string title;
    for (const auto& config : options_.context.config.windows) {
      if (config.label == label) title = config.title;
    }
    struct Search {
      std::wstring title;
      HWND found = nullptr;
    } search{text::widen(title)};
    EnumThreadWindows(
        loop_thread_,
        [](HWND hwnd, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          wchar_t cls[64] = {}, text[128] = {};
          GetClassNameW(hwnd, cls, 64);
          GetWindowTextW(hwnd, text, 128);
          if (std::wstring(cls) == L"BrindlewayWindow" && s->title == text) {
            s->found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  Options options_;
  Win32Backend backend_;
  Heard heard_;
  std::atomic<DWORD> loop_thread_{0};
  std::promise<void> ready_;
  std::future<void> ready_future_ = ready_.get_future();
  std::promise<Result<int>> ended_;
  std::shared_future<Result<int>> end_ = ended_.get_future().share();
  std::thread thread_;
};

// Posts a call and waits for it to have run; its thread, or nothing when it did not run in time.
std::optional<DWORD> thread_of_call(Backend& backend) {
  auto ran = std::make_shared<std::promise<DWORD>>();
  auto answer = ran->get_future();
  backend.post([ran] { ran->set_value(GetCurrentThreadId()); });
  if (answer.wait_for(kLimit) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

// ----- the loop -------------------------------------------------------------------------------

TEST(Win32BackendLoop, RunsUntilAnExitAndReturnsTheFirstCode) {
  // Asked for before the loop starts, from the setup hook on the loop thread, and from another
  // thread while it runs: each time the first code is the one.
  enum class When { BeforeRun, InSetup, WhileRunning };
  struct Case {
    When when;
    int code;
  };
  for (const Case c : {Case{When::BeforeRun, 4}, Case{When::InSetup, 0}, Case{When::InSetup, 101},
                       Case{When::WhileRunning, 3}, Case{When::WhileRunning, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.when));
    LoopThread::Options options;
    if (c.when == When::BeforeRun) {
      options.before = [&](Win32Backend& backend) {
        backend.request_exit(c.code);
        backend.request_exit(c.code + 1);
      };
    }
    if (c.when == When::InSetup) {
      options.setup = [&](Win32Backend& backend) -> Result<void> {
        backend.request_exit(c.code);
        backend.request_exit(c.code + 1);
        return {};
      };
    }
    LoopThread loop(std::move(options));
    ASSERT_TRUE(loop.ready());
    std::atomic<int> ran{0};
    if (c.when == When::WhileRunning) {
      // The loop is running: it answers calls until the exit, and runs those made before it.
      EXPECT_EQ(thread_of_call(loop.backend()), loop.loop_thread());
      std::thread([&] {
        for (int i = 0; i < 100; ++i) loop.backend().post([&] { ++ran; });
        loop.backend().request_exit(c.code);
      }).join();
      loop.backend().request_exit(c.code + 1);
    }
    auto ended = loop.ended();
    ASSERT_TRUE(ended.has_value()) << "the loop did not end";
    ASSERT_TRUE(ended->ok()) << ended->error();
    EXPECT_EQ(**ended, c.code);
    EXPECT_EQ(ran, c.when == When::WhileRunning ? 100 : 0);
  }
}

TEST(Win32BackendLoop, AFailedSetupEndsTheRunWithItsErrorAndNoWindowLeft) {
  LoopThread::Options options;
  options.setup = [](Win32Backend&) -> Result<void> { return Err{"no settings"}; };
  LoopThread loop(std::move(options));
  auto ended = loop.ended();
  ASSERT_TRUE(ended.has_value());
  ASSERT_FALSE(ended->ok());
  EXPECT_EQ(ended->error(), "no settings");
  EXPECT_FALSE(loop.backend().has_window("main"));
}

TEST(Win32BackendLoop, ACallFromAnotherThreadRunsOnTheLoopThreadAndItsAnswerReturns) {
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  ASSERT_NE(loop.loop_thread(), GetCurrentThreadId());
  EXPECT_EQ(thread_of_call(loop.backend()), loop.loop_thread());

  // A read waits for the loop's answer: the window's real size, which the loop thread set.
  auto set = loop.backend().set_size("main", {900, 700});
  ASSERT_TRUE(set.ok()) << set.error();
  auto size = loop.backend().outer_size("main");
  ASSERT_TRUE(size.ok()) << size.error();
  EXPECT_EQ(*size, (Size{900, 700}));
  RECT rect;
  ASSERT_TRUE(GetWindowRect(loop.hwnd("main"), &rect));
  EXPECT_EQ(rect.right - rect.left, 900);

  // The loop thread itself gets its answers at once, also inside a call.
  auto inner = std::make_shared<std::promise<Result<Point>>>();
  auto inner_answer = inner->get_future();
  loop.backend().post([&loop, inner] {
    (void)loop.backend().set_position("main", {40, 60});
    inner->set_value(loop.backend().outer_position("main"));
  });
  ASSERT_EQ(inner_answer.wait_for(kLimit), std::future_status::ready);
  auto position = inner_answer.get();
  ASSERT_TRUE(position.ok()) << position.error();
  EXPECT_EQ(*position, (Point{40, 60}));
}

TEST(Win32BackendLoop, AWindowOperationFromAnotherThreadNeverWaitsForTheLoop) {
  // The loop thread waits, inside a call, for a thread that moves, sizes and shows a window. Done
  // from that thread, Windows would make it wait for the loop thread (it sends the window its
  // messages there), and each would wait on the other.
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  std::promise<void> moved;
  auto moved_done = moved.get_future();
  std::atomic<bool> loop_waited_in_vain{false};
  loop.backend().post([&] {
    if (moved_done.wait_for(kLimit) != std::future_status::ready) loop_waited_in_vain = true;
  });
  std::thread mover([&] {
    (void)loop.backend().set_position("overlay", {300, 200});
    (void)loop.backend().set_size("overlay", {200, 400});
    (void)loop.backend().show_no_activate("overlay");
    moved.set_value();
  });
  mover.join();
  EXPECT_FALSE(loop_waited_in_vain);
  // Once the loop is free, the operations have run, in order.
  EXPECT_EQ(*loop.backend().outer_position("overlay"), (Point{300, 200}));
  EXPECT_EQ(*loop.backend().outer_size("overlay"), (Size{200, 400}));
  EXPECT_TRUE(*loop.backend().is_visible("overlay"));
}

TEST(Win32BackendLoop, ManyCallsFromSeveralThreadsAllRunInOrderPerThread) {
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  constexpr int kThreads = 4, kCalls = 2000;
  std::mutex mu;
  std::vector<std::pair<int, int>> ran;  // (thread, call), in the order they ran
  std::atomic<int> off_loop{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        loop.backend().post([&, t, i] {
          if (GetCurrentThreadId() != loop.loop_thread()) ++off_loop;
          std::lock_guard lock(mu);
          ran.emplace_back(t, i);
        });
        // Reads that wait for the loop, between the calls that do not.
        if (i % 500 == 0) {
          EXPECT_TRUE(loop.backend().is_visible("main").ok());
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(eventually(
      [&] {
        std::lock_guard lock(mu);
        return ran.size() == std::size_t{kThreads} * kCalls;
      },
      kLimit));
  EXPECT_EQ(off_loop, 0);
  std::vector<int> next(kThreads, 0);
  for (const auto& [t, i] : ran) {
    ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
    ++next[t];
  }
}

TEST(Win32BackendLoop, CallsMadeBeforeTheLoopRunAfterSetupAndCallsAfterItAreRefused) {
  std::vector<std::string> order;  // on the loop thread only, read after the run
  LoopThread::Options options;
  options.before = [&](Win32Backend& backend) {
    backend.post([&] { order.push_back("early call"); });
  };
  options.setup = [&](Win32Backend&) -> Result<void> {
    order.push_back("setup");
    return {};
  };
  std::optional<LoopThread> loop(std::in_place, std::move(options));
  ASSERT_TRUE(loop->ready());
  ASSERT_TRUE(thread_of_call(loop->backend()).has_value());
  loop->backend().request_exit(0);
  ASSERT_TRUE(loop->ended().has_value());
  EXPECT_EQ(order, (std::vector<std::string>{"setup", "early call"}));

  // After the loop: nothing runs, reads answer at once, and the windows are gone.
  Win32Backend& backend = loop->backend();
  bool ran_late = false;
  backend.post([&] { ran_late = true; });
  auto tray = backend.create_tray(TraySpec{});
  ASSERT_FALSE(tray.ok());
  EXPECT_EQ(tray.error(), "the event loop has ended");
  EXPECT_EQ(backend.outer_size("main").error(), "window not found: main");
  EXPECT_FALSE(ran_late);
}

TEST(Win32BackendLoop, CallsRunWhileAModalLoopRunsOnTheLoopThread) {
  // A tray menu is open (TrackPopupMenu's own loop) while other threads keep calling: their
  // calls run meanwhile, in order, and the menu's choice arrives once it closes.
  std::atomic<int> chosen{0};
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  TraySpec spec;
  spec.tooltip = "Brindleway";
  spec.menu = {{"open", "Open Brindleway", true, std::nullopt}};
  spec.on_menu = [&](const std::string& id) {
    if (id == "open") ++chosen;
  };
  ASSERT_TRUE(loop.backend().create_tray(std::move(spec)).ok());
  HWND tray = FindWindowW(L"BrindlewayTray", nullptr);
  ASSERT_NE(tray, nullptr);
  PostMessageW(tray, TrayIcon::kCallbackMessage, MAKEWPARAM(1800, 1050),
               MAKELPARAM(WM_CONTEXTMENU, TrayIcon::kIconId));
  HWND menu = nullptr;
  ASSERT_TRUE(eventually(
      [&] {
        menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
      },
      kLimit));
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) {
    loop.backend().post([&ran, i] { ran.push_back(i); });
  }
  EXPECT_TRUE(thread_of_call(loop.backend()).has_value()) << "calls wait for the menu";
  EXPECT_TRUE(loop.backend().is_visible("main").ok());
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(eventually([&] { return chosen == 1; }, kLimit));
}

TEST(Win32BackendLoop, TheWindowsExecutableRunsOnThisBackend) {
  EXPECT_NE(dynamic_cast<Win32Backend*>(make_default_backend({}).get()), nullptr);
}

// ----- windows --------------------------------------------------------------------------------

TEST(Win32BackendWindows, TheConfiguredWindowsAreCreatedHiddenWithTheProgramsStyles) {
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  for (const auto& config : config::windows()) {
    SCOPED_TRACE(config.label);
    ASSERT_TRUE(loop.backend().has_window(config.label));
    HWND hwnd = loop.hwnd(config.label);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), loop.loop_thread());
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(*loop.backend().is_visible(config.label), false);
    const WindowStyles want = window_styles(config);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & want.style, want.style);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)) & want.ex_style,
              want.ex_style);
    EXPECT_EQ(*loop.backend().outer_size(config.label),
              (Size{static_cast<std::uint32_t>(config.width),
                    static_cast<std::uint32_t>(config.height)}));
    EXPECT_DOUBLE_EQ(*loop.backend().scale_factor(config.label), 1.0);
  }
  EXPECT_FALSE(loop.backend().has_window("settings"));
  EXPECT_EQ(loop.backend().show("settings").error(), "window not found: settings");
}

TEST(Win32BackendWindows, ACloseRequestThatAHookPreventsKeepsTheWindow) {
  std::atomic<bool> prevent{true};
  LoopThread::Options options;
  options.on_event = [&](const std::string& label, WindowEvent& event) {
    if (label == "main" && event.kind == Kind::CloseRequested) event.prevent_close = prevent;
  };
  LoopThread loop(std::move(options));
  ASSERT_TRUE(loop.ready());
  ASSERT_TRUE(loop.backend().show("main").ok());
  ASSERT_TRUE(loop.backend().close("main").ok());
  ASSERT_TRUE(eventually([&] { return loop.heard().saw("main", Kind::CloseRequested); }, kLimit));
  // Asked after the close, so answered after it.
  EXPECT_EQ(*loop.backend().is_visible("main"), true);
  EXPECT_TRUE(loop.backend().has_window("main"));
  EXPECT_FALSE(loop.heard().saw("main", Kind::Destroyed));

  // The user's own close (the system's close command) asks the same hook.
  PostMessageW(loop.hwnd("main"), WM_CLOSE, 0, 0);
  ASSERT_TRUE(eventually(
      [&] {
        auto kinds = loop.heard().of("main");
        return std::count(kinds.begin(), kinds.end(), Kind::CloseRequested) == 2;
      },
      kLimit));
  EXPECT_TRUE(loop.backend().has_window("main"));

  // Let through, the window ends: out of the set, then its end reported; the others stay.
  prevent = false;
  ASSERT_TRUE(loop.backend().close("main").ok());
  ASSERT_TRUE(eventually([&] { return loop.heard().saw("main", Kind::Destroyed); }, kLimit));
  EXPECT_EQ(loop.heard().of("main").back(), Kind::Destroyed);
  EXPECT_FALSE(loop.backend().has_window("main"));
  EXPECT_EQ(loop.backend().is_visible("main").error(), "window not found: main");
  EXPECT_EQ(loop.hwnd("main"), nullptr);
  EXPECT_TRUE(loop.backend().has_window("overlay"));
  EXPECT_TRUE(loop.backend().is_visible("overlay").ok());
}

TEST(Win32BackendWindows, MovesResizesAndFocusReachTheHookWithTheWindowsLabel) {
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  // Nothing is reported while the windows are being made.
  EXPECT_TRUE(loop.heard().of("main").empty());
  EXPECT_TRUE(loop.heard().of("overlay").empty());

  ASSERT_TRUE(loop.backend().set_position("overlay", {120, 80}).ok());
  ASSERT_TRUE(loop.backend().set_size("overlay", {300, 500}).ok());
  EXPECT_TRUE(eventually([&] { return loop.heard().saw("overlay", Kind::Moved); }, kLimit));
  EXPECT_TRUE(eventually([&] { return loop.heard().saw("overlay", Kind::Resized); }, kLimit));
  EXPECT_EQ(*loop.backend().outer_position("overlay"), (Point{120, 80}));

  ASSERT_TRUE(loop.backend().show("main").ok());
  ASSERT_TRUE(loop.backend().set_focus("main").ok());
  EXPECT_TRUE(eventually([&] { return loop.heard().saw("main", Kind::Focused); }, kLimit));
  EXPECT_TRUE(eventually([&] { return GetForegroundWindow() == loop.hwnd("main"); }, kLimit));
  // An overlay shown over it leaves it the focus.
  ASSERT_TRUE(loop.backend().show_no_activate("overlay").ok());
  EXPECT_TRUE(eventually([&] { return *loop.backend().is_visible("overlay"); }, kLimit));
  EXPECT_FALSE(loop.heard().saw("main", Kind::Unfocused));
  EXPECT_FALSE(loop.heard().saw("overlay", Kind::Focused));
}

TEST(Win32BackendWindows, ClickThroughAndNoActivateLastThroughHidingAndShowing) {
  // The overlay loops hide and show the overlays all the time; their styles must stay.
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  auto ex_style = [&] { return GetWindowLongPtrW(loop.hwnd("overlay"), GWL_EXSTYLE); };
  ASSERT_TRUE(loop.backend().set_ignore_cursor_events("overlay", true).ok());
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(loop.backend().show_no_activate("overlay").ok());
    ASSERT_TRUE(eventually([&] { return *loop.backend().is_visible("overlay"); }, kLimit));
    EXPECT_EQ(ex_style() & (WS_EX_TRANSPARENT | WS_EX_NOACTIVATE),
              WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    ASSERT_TRUE(loop.backend().hide("overlay").ok());
    ASSERT_TRUE(eventually([&] { return !*loop.backend().is_visible("overlay"); }, kLimit));
  }
  ASSERT_TRUE(loop.backend().set_ignore_cursor_events("overlay", false).ok());
  ASSERT_TRUE(loop.backend().show_no_activate("overlay").ok());
  EXPECT_TRUE(eventually([&] { return (ex_style() & WS_EX_TRANSPARENT) == 0; }, kLimit));
}

TEST(Win32BackendWindows, MonitorsAndInputAreTheDesktops) {
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  auto primary = loop.backend().primary_monitor();
  ASSERT_TRUE(primary.ok() && primary->has_value());
  EXPECT_EQ((*primary)->size, (Size{1920, 1080}));
  EXPECT_DOUBLE_EQ((*primary)->scale_factor, 1.0);
  auto monitors = loop.backend().available_monitors();
  ASSERT_TRUE(monitors.ok());
  ASSERT_FALSE(monitors->empty());
  auto current = loop.backend().current_monitor("main");
  ASSERT_TRUE(current.ok() && current->has_value());
  EXPECT_EQ((*current)->name, (*primary)->name);

  POINT cursor;
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(loop.backend().input().cursor(), (Point{cursor.x, cursor.y}));
}

// ----- tray -----------------------------------------------------------------------------------

TEST(Win32BackendTray, ATrayClickReachesTheEventHookOnTheLoopThread) {
  LoopThread loop;
  ASSERT_TRUE(loop.ready());
  std::mutex mu;
  std::vector<TrayIconEvent> events;
  std::atomic<int> off_loop{0};
  TraySpec spec;
  spec.id = "main";
  spec.tooltip = "Brindleway";
  spec.image = Icon{2, 2, Bytes(16, 0xFF)};
  spec.menu_on_left_click = false;
  spec.on_icon = [&](const TrayIconEvent& event) {
    if (GetCurrentThreadId() != loop.loop_thread()) ++off_loop;
    std::lock_guard lock(mu);
    events.push_back(event);
  };
  auto created = loop.backend().create_tray(std::move(spec));
  ASSERT_TRUE(created.ok()) << created.error();
  HWND tray = FindWindowW(L"BrindlewayTray", nullptr);
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(tray, nullptr), loop.loop_thread());
  // What the notification area sends for a left click (version 4).
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
    PostMessageW(tray, TrayIcon::kCallbackMessage, MAKEWPARAM(1800, 1050),
                 MAKELPARAM(message, TrayIcon::kIconId));
  }
  ASSERT_TRUE(eventually(
      [&] {
        std::lock_guard lock(mu);
        return events.size() == 2;
      },
      kLimit));
  EXPECT_EQ(off_loop, 0);
  std::lock_guard lock(mu);
  EXPECT_EQ(events[0].button, MouseButton::Left);
  EXPECT_EQ(events[0].state, ButtonState::Down);
  EXPECT_EQ(events[1].kind, TrayIconEvent::Kind::Click);
  EXPECT_EQ(events[1].state, ButtonState::Up);
}

TEST(Win32BackendTray, TheTrayEndsWithTheLoop) {
  std::optional<LoopThread> loop(std::in_place);
  ASSERT_TRUE(loop->ready());
  TraySpec spec;
  spec.tooltip = "Brindleway";
  ASSERT_TRUE(loop->backend().create_tray(std::move(spec)).ok());
  ASSERT_NE(FindWindowW(L"BrindlewayTray", nullptr), nullptr);
  loop.reset();
  EXPECT_EQ(FindWindowW(L"BrindlewayTray", nullptr), nullptr);
}

}  // namespace
}  // namespace bw::shell::win32
