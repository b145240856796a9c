/*
 * Checks what brings the main window forward, hides it or ends the program: tray events, close
 * requests, a second launch and the League-client watcher. The RunningProgram tests send events to
 * the headless backend, let the loop settle and then read the window state or the exit code. The
 * Watcher tests run client_watch_thread on a detached thread against a scripted process list and a
 * manual clock, both held in FakeProcesses, and each change of the list waits until the watcher
 * has acted on it. The last test starts a backend whose tray cannot be created and expects the
 * process to exit.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/test_program.h"
#include "config/config.h"
#include "shell/core/testing/manual_clock.h"
#include "shell/headless/headless.h"
#include "shell/headless/testing/test_app.h"

namespace bw::app {
namespace {

using shell::Json;
using testing::RunningProgram;

TEST_F(RunningProgram, TrayMenuAndIconEvents) {
  start({"brindleway", "--hidden"});
  using Kind = shell::TrayIconEvent::Kind;
  using shell::ButtonState;
  using shell::MouseButton;
  struct IconCase {
    shell::TrayIconEvent event;
    bool shows;
  } icon_cases[] = {
      {{Kind::Click, MouseButton::Left, ButtonState::Up}, true},
      {{Kind::Click, MouseButton::Left, ButtonState::Down}, false},
      {{Kind::Click, MouseButton::Right, ButtonState::Up}, false},
      {{Kind::Click, MouseButton::Middle, ButtonState::Up}, false},
      {{Kind::DoubleClick, MouseButton::Left, ButtonState::Up}, false},
      {{Kind::Enter, MouseButton::Left, ButtonState::Up}, false},
  };
  for (const auto& c : icon_cases) {
    // Each case begins hidden and minimized, so a window shown by the case before cannot pass for
    // a result of this one.
    ASSERT_TRUE(backend_->hide("main").ok());
    ASSERT_TRUE(backend_->minimize("main").ok());
    backend_->tray_icon(c.event);
    // The event is handled on the program's loop; without this wait the state could be read too
    // early.
    settle();
    auto main = backend_->window_state("main").value();
    EXPECT_EQ(main.visible, c.shows) << static_cast<int>(c.event.kind);
    EXPECT_EQ(!main.minimized && main.focused, c.shows) << static_cast<int>(c.event.kind);
  }

  // Ids are compared exactly, so "Open" with a capital is as unknown as the others.
  for (const char* id : {"Open", "unknown", ""}) {
    ASSERT_TRUE(backend_->hide("main").ok());
    backend_->tray_menu(id);
    settle();
    EXPECT_FALSE(main_visible()) << id;
  }
  ASSERT_TRUE(backend_->minimize("main").ok());
  backend_->tray_menu("open");
  settle();
  auto main = backend_->window_state("main").value();
  EXPECT_TRUE(main.visible && main.focused && !main.minimized);

  // The menu keeps its two items, and "open" shows a hidden main window too.
  auto tray = backend_->tray().value();
  ASSERT_EQ(tray.menu.size(), 2u);
  ASSERT_TRUE(backend_->hide("main").ok());
  backend_->tray_menu("open");
  settle();
  EXPECT_TRUE(main_visible());
}

TEST_F(RunningProgram, QuitEndsWithCodeZeroEvenWithCloseToTrayOn) {
  start();
  // Both preferences are on, close-to-tray being the first of the list. Quit calls app.exit
  // directly and never passes through the close handler that reads it.
  ASSERT_TRUE(call("set_shell_prefs", Json{{"prefs", {true, true}}}).ok);
  backend_->tray_menu("quit");
  EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunningProgram, ClosingMainWithCloseToTrayOffEndsWithCodeZero) {
  start();  // before any set_shell_prefs the flag is off
  // With the flag off, handle_window_event calls app.exit(0) instead of preventing the close.
  backend_->request_close("main");
  EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunningProgram, ClosingMainAfterPrefsTurnedCloseToTrayOffEndsTheProgram) {
  start();
  ASSERT_TRUE(call("set_shell_prefs", Json{{"prefs", {true, false}}}).ok);
  // The preferences come as named fields here and as a list above; both forms must reach the same
  // flag. The first call turned it on, so the program ends only if this one took effect.
  ASSERT_TRUE(
      call("set_shell_prefs", Json{{"prefs", {{"trayOnClose", false}, {"openOnLeague", true}}}})
          .ok);
  backend_->request_close("main");
  EXPECT_EQ(wait_exit(), 0);
}

TEST_F(RunningProgram, ClosingMainWithCloseToTrayOnOnlyHidesIt) {
  start();
  ASSERT_TRUE(call("set_shell_prefs", Json{{"prefs", {true, false}}}).ok);
  backend_->request_close("main");
  settle();
  ASSERT_TRUE(backend_->window_state("main").has_value()) << "the close was not prevented";
  EXPECT_FALSE(main_visible());
  EXPECT_TRUE(call("log_path", Json::object()).ok) << "the program keeps running";
  backend_->tray_icon({});  // a left click, on release, brings it back
  settle();
  EXPECT_TRUE(main_visible());
}

TEST_F(RunningProgram, ClosingAnOverlayWindowIsNotHandled) {
  start();
  // Close-to-tray is off here, so the same request for main would end the program; the handler
  // returns early for other labels.
  backend_->request_close("overlay");
  settle();
  EXPECT_TRUE(call("log_path", Json::object()).ok) << "the program keeps running";
  EXPECT_TRUE(main_visible());
}

TEST_F(RunningProgram, ASecondLaunchBringsMainForwardAndEnds) {
  start({"brindleway", "--hidden"});
  ASSERT_TRUE(backend_->minimize("main").ok());
  // A second start in the same runtime folder, itself asking to stay hidden.
  EXPECT_EQ(run({"brindleway", "--hidden"}, std::make_unique<shell::headless::HeadlessBackend>(),
                config::build_app_context, shell::testing::lasting_manual_clock()),
            0);
  // The program already running handles the launch on its own loop, so the test waits for its
  // focus line before reading the window.
  EXPECT_TRUE(program_->wait_for_line(
      [](const Json& l) { return testing::is_window_op(l, "main", "focus"); }));
  auto main = backend_->window_state("main").value();
  EXPECT_TRUE(main.visible && main.focused && !main.minimized);
}

// ----- the League-client watcher, over a scripted process list ---------------------------------

shell::ProcessInfo named(std::string name) {
  shell::ProcessInfo process;
  process.name = std::move(name);
  return process;
}

// The process list the watcher sees, changed by the test; each scan is counted so that the test
// knows when one whole scan has seen a change.
struct FakeProcesses {
  static constexpr std::chrono::milliseconds kInterval{2};
  // The watcher's clock; shared, since the watcher outlives the test.
  std::shared_ptr<shell::testing::ManualClock> clock =
      std::make_shared<shell::testing::ManualClock>();
  // Guards running and scans, which the watcher's thread and the test both use; cv reports each
  // new scan.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<shell::ProcessInfo> running;
  long scans = 0;

  // Called on the watcher's thread. The scan is counted as the list is handed out, before the
  // watcher has acted on it.
  std::vector<shell::ProcessInfo> list() {
    std::lock_guard lock(mu);
    ++scans;
    cv.notify_all();
    return running;
  }
  // Sets the list and waits until a whole scan has seen it.
  void set(std::vector<std::string> names) {
    std::vector<shell::ProcessInfo> processes;
    for (auto& name : names) processes.push_back(named(std::move(name)));
    set_processes(std::move(processes));
  }
  void set_processes(std::vector<shell::ProcessInfo> processes) {
    long target = 0;
    {
      std::lock_guard lock(mu);
      running = std::move(processes);
      // One scan more would only prove that the new list was read; the second proves that the
      // watcher finished acting on the first. With scans at 5, scan 6 sees the change and scan 7
      // can begin only after its window call. Reading scans under the lock that changes the list
      // lets no scan slip in between.
      target = scans + 2;
    }
    // The watcher sleeps on the manual clock between scans, so two more scans need two intervals
    // to pass.
    for (int round = 0; round < 2; ++round) (void)clock->step(kInterval);
    std::unique_lock lock(mu);
    // The limit is real time, so a watcher that has stopped fails the test instead of hanging it.
    if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return scans >= target; })) {
      ADD_FAILURE() << "the watcher stopped scanning";
    }
  }
};

// Builds an application without the setup hook, so the watcher that a test starts is the only one.
class Watcher : public ::testing::Test {
 protected:
  void SetUp() override {
    auto context = config::build_app_context(config::embedded_pages());
    ASSERT_TRUE(context.ok());
    program_ = std::make_unique<shell::testing::HeadlessApp>(shell::Builder(), std::move(*context));
    app_ = program_->handle();
    backend_ = &program_->backend();
  }
  // Starts the watcher; it runs until the test process ends, sharing only owned values.
  void watch(bool client_running_at_start) {
    // Written without the lock, which is fine only because the watcher's thread does not exist
    // yet.
    if (client_running_at_start) processes_->running = {named("LeagueClientUx.exe")};
    ClientWatchOptions options{[p = processes_] { return p->list(); }, FakeProcesses::kInterval,
                               processes_->clock.get()};
    // The options hold a bare pointer to the clock, which FakeProcesses owns; keep makes it last
    // as long as the thread does.
    spawn_detached("test-client-watch", [app = app_, flag = flag_, options, keep = processes_] {
      client_watch_thread(app, flag, options);
    });
  }
  bool main_visible() { return backend_->window_state("main").value().visible; }
  void hide_main() { ASSERT_TRUE(backend_->hide("main").ok()); }

  std::unique_ptr<shell::testing::HeadlessApp> program_;
  shell::AppHandle app_;
  shell::headless::HeadlessBackend* backend_ = nullptr;
  std::shared_ptr<FakeProcesses> processes_ = std::make_shared<FakeProcesses>();
  // On by default, so that only the test about the flag has to deal with it.
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(true);
};

TEST_F(Watcher, AClientThatAppearsBringsMainForwardOncePerStart) {
  watch(true);
  processes_->set({"LeagueClientUx.exe", "bash"});
  EXPECT_FALSE(main_visible()) << "a client running at start changes nothing";

  // A scan without the client is what arms the watcher again; the next list then counts as a
  // start.
  processes_->set({"bash"});
  processes_->set({"bash", "LeagueClientUx.exe"});
  auto main = backend_->window_state("main").value();
  EXPECT_TRUE(main.visible && main.focused);

  hide_main();
  processes_->set({"LeagueClientUx.exe"});
  EXPECT_FALSE(main_visible()) << "a client that keeps running changes nothing";

  processes_->set({});
  processes_->set({"LeagueClientUx.exe"});
  EXPECT_TRUE(main_visible()) << "the next start comes forward again";
}

TEST_F(Watcher, OnlyTheExactNameCounts) {
  watch(false);
  for (const char* name : {"leagueclientux.exe", "LeagueClientUx", "LeagueClient.exe",
                           "LeagueClientUx.exe ", "xLeagueClientUx.exe"}) {
    processes_->set({name});
    // A window once shown stays visible, so checking after the list is emptied still catches a
    // name that counted, and the next name begins from a list without a client.
    processes_->set({});
    EXPECT_FALSE(main_visible()) << name;
  }
  processes_->set({"LeagueClientUx.exe"});
  EXPECT_TRUE(main_visible());
}

TEST_F(Watcher, AClientUnderWineCounts) {
  watch(false);
  // The watcher begins as if the client were running, so one scan without it must come first, or
  // the Wine process would not count as new.
  processes_->set({"bash"});
  shell::ProcessInfo wine = named("wine64-preloader");
  // The process name is that of Wine's loader; the client is recognised by the Windows name alone.
  wine.windows_name = "LeagueClientUx.exe";
  processes_->set_processes({wine});
  EXPECT_TRUE(main_visible());
}

TEST_F(Watcher, TheFlagIsReadWhenTheClientAppears) {
  flag_->store(false);
  watch(false);
  processes_->set({"LeagueClientUx.exe"});
  EXPECT_FALSE(main_visible()) << "open-on-League is off";

  flag_->store(true);
  // The client was found in the scan before as well, so there is no new appearance at which the
  // flag would be read.
  processes_->set({"LeagueClientUx.exe"});
  EXPECT_FALSE(main_visible()) << "turned on while the client runs: wait for its next start";

  processes_->set({});
  processes_->set({"LeagueClientUx.exe"});
  EXPECT_TRUE(main_visible());
}

// ----- a tray that cannot be built fails the start ---------------------------------------------

class NoTrayBackend : public shell::headless::HeadlessBackend {
 public:
  // Replaces only the tray's creation; build_tray passes this error on, and its text must turn up
  // in the final message.
  Result<void> create_tray_impl(shell::TraySpec) override { return Err{"no notification area"}; }
};

TEST_F(RunningProgram, ATrayThatCannotBeBuiltEndsTheStart) {
  // This style runs the test binary anew for the child process instead of going on from a fork,
  // which matters in a program with threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The folders and variables are set by hand because start would supply a plain HeadlessBackend,
  // whose tray can be built.
  make_root();
  // NOLINTBEGIN(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
  // NOLINTEND(concurrency-mt-unsafe)
  EXPECT_EXIT(run({"brindleway"}, std::make_unique<NoTrayBackend>(), config::build_app_context,
                  shell::testing::lasting_manual_clock()),
              ::testing::ExitedWithCode(101),
              "error while running Brindleway: no notification area");
}

}  // namespace
}  // namespace bw::app
