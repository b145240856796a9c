/*
 * Checks how the application starts: the states and the tray that setup leaves behind, the main
 * window's place and visibility, the start-at-login entry, and a start without a usable log
 * folder. One test calls setup directly on an application it builds itself, and one calls
 * main_window_place with plain values. The others use the RunningProgram fixture, whose start
 * points the XDG folders at the test's own directory and runs the whole program on a headless
 * backend. Files that a start should find must therefore be written before it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "app/app.h"
#include "app/test_program.h"
#include "config/config.h"
#include "lcu/lcu.h"
#include "live/live.h"
#include "log/log.h"
#include "overlay/overlay.h"
#include "panel_pos/panel_pos.h"
#include "shell/headless/headless.h"

namespace bw::app {
namespace {

using shell::Json;
using testing::RunningProgram;
namespace fs = std::filesystem;

// The setup hook on an application whose loop does not run, so that its states can be read.
TEST(Setup, RegistersTheRemainingStatesInOrderAndBuildsTheTray) {
  // The process id keeps test processes running side by side apart; the folder is emptied first in
  // case an earlier process had the same id.
  auto root = fs::temp_directory_path() / ("bw-setup-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // NOLINTBEGIN(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  // NOLINTEND(concurrency-mt-unsafe)
  shell::Builder builder;
  // The three states managed here come first in the registration order checked below, ahead of the
  // three that setup adds.
  builder.manage(lcu::Lcu::create())
      .manage(std::make_shared<Shell>())
      .manage(live::LiveClient::create())
      .args({"brindleway"});
  auto context = config::build_app_context(config::embedded_pages());
  ASSERT_TRUE(context.ok());
  auto backend = std::make_unique<shell::headless::HeadlessBackend>();
  // Taken before the move into build, which leaves backend null; the tray is read through this
  // pointer later.
  auto* headless = backend.get();
  auto app = builder.build(std::move(*context), std::move(backend));
  auto* states = &app.states();

  ASSERT_TRUE(setup(app).ok());

  // Comparing the whole vector also fails on an extra, missing or reordered state.
  EXPECT_EQ(states->registration_order(),
            (std::vector<std::string>{"bw::lcu::Lcu", "bw::app::Shell", "bw::live::LiveClient",
                                      "bw::log::Logger", "bw::panel_pos::PanelPos",
                                      "bw::overlay::Overlays"}));
  auto overlays = states->get<overlay::Overlays>()->snapshot();
  EXPECT_EQ(overlays.config, overlay::OverlayConfig{});
  EXPECT_EQ(overlays.config.items_mode, overlay::ItemsMode::Tab);
  EXPECT_FALSE(overlays.hidden);
  // The path follows XDG_CONFIG_HOME, so the variable has to be set before setup runs.
  EXPECT_EQ(states->get<panel_pos::PanelPos>()->path(),
            root / "config" / "app.thornmere.brindleway" / "panel-position.json");

  auto tray = headless->tray();
  ASSERT_TRUE(tray.has_value());
  EXPECT_EQ(tray->id, "main");
  EXPECT_EQ(tray->tooltip, "Brindleway");
  EXPECT_FALSE(tray->menu_on_left_click);
  ASSERT_EQ(tray->menu.size(), 2u);
  EXPECT_EQ(tray->menu[0].id, "open");
  EXPECT_EQ(tray->menu[0].text, "Open Brindleway");
  EXPECT_EQ(tray->menu[1].id, "quit");
  EXPECT_EQ(tray->menu[1].text, "Quit");
  for (const auto& item : tray->menu) {
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.accelerator.has_value());
  }
  // Only the presence of an image is compared: without a default icon the tray must have none
  // either.
  EXPECT_EQ(tray->image.has_value(), app.default_icon().has_value());
  fs::remove_all(root);
}

// The main window opens centred on the (headless) 1920 by 1080 monitor, not at its corner, also
// when it starts hidden.
TEST_F(RunningProgram, MainOpensCentredOnTheMonitor) {
  for (const auto& args : {std::vector<std::string>{"brindleway"},
                           std::vector<std::string>{"brindleway", "--hidden"}}) {
    start(args);
    auto main = backend_->window_state("main");
    ASSERT_TRUE(main.has_value());
    // (1920 - 1080) / 2 = 420 and (1080 - 760) / 2 = 160. The argument count printed on failure
    // tells the plain start (1) from the hidden one (2).
    EXPECT_EQ(main->position, (shell::Point{420, 160})) << args.size();
    EXPECT_EQ(main->size, (shell::Size{1080, 760}));
    backend_->request_exit(0);
    EXPECT_EQ(wait_exit(), 0);
  }
}

TEST(MainWindowPlace, CentredOnTheWorkAreaAndShrunkToIt) {
  auto monitor = [](shell::Point at, shell::Size size, shell::Point work_at, shell::Size work) {
    shell::Monitor m;
    m.position = at;
    m.size = size;
    m.work_position = work_at;
    m.work_size = work;
    return m;
  };
  const shell::Size window{1080, 760};
  const shell::Size minimum{760, 560};
  struct Case {
    const char* name;
    shell::Monitor monitor;
    WindowPlace place;
  };
  // Size is settled first, then centred in the work area and offset by its corner. With the task
  // bar below, y is (1040 - 760) / 2 = 140; an area 680 high cuts the height to 680 and leaves y
  // at the area's top. A work area of zero size falls back to the monitor: (1366 - 1080) / 2 =
  // 143. Left of the origin, x is -1920 + 420 = -1500. When the minimum of 760x560 exceeds the
  // area, the corner is used instead of a negative offset.
  const Case cases[] = {
      {"1920x1080 with a task bar of 40 at the bottom",
       monitor({0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}),
       {{420, 140}, window}},
      {"1280x720 with a task bar: shrunk to the area's height",
       monitor({0, 0}, {1280, 720}, {0, 0}, {1280, 680}),
       {{100, 0}, {1080, 680}}},
      {"a task bar at the top moves the area down",
       monitor({0, 0}, {1280, 720}, {0, 40}, {1280, 680}),
       {{100, 40}, {1080, 680}}},
      {"no work area named: the whole monitor",
       monitor({0, 0}, {1366, 768}, {0, 0}, {0, 0}),
       {{143, 4}, window}},
      {"a monitor left of the origin",
       monitor({-1920, 0}, {1920, 1080}, {-1920, 0}, {1920, 1040}),
       {{-1500, 140}, window}},
      {"an area smaller than the minimum: the minimum, at the area's corner",
       monitor({0, 0}, {800, 600}, {0, 0}, {700, 500}),
       {{0, 0}, {760, 560}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(main_window_place(c.monitor, window, minimum), c.place) << c.name;
  }
}

TEST_F(RunningProgram, OnlyTheWholeHiddenArgumentKeepsMainHidden) {
  struct Case {
    std::vector<std::string> args;
    bool hidden;
  } cases[] = {
      {{"brindleway"}, false},
      {{"brindleway", "--hidden"}, true},
      {{"brindleway", "--verbose", "--hidden"}, true},
      {{"--hidden"}, true},  // the program path counts too
      {{"brindleway", "--HIDDEN"}, false},
      {{"brindleway", "--hidden=1"}, false},
      {{"brindleway", "-hidden"}, false},
      {{"brindleway", " --hidden"}, false},
  };
  for (const auto& c : cases) {
    start(c.args);
    EXPECT_EQ(main_visible(), !c.hidden) << ::testing::PrintToString(c.args);
    // The tray must exist in both cases, since it is the way back to a main window that starts
    // hidden.
    EXPECT_TRUE(backend_->tray().has_value());
    backend_->request_exit(0);
    EXPECT_EQ(wait_exit(), 0);
  }
}

// A file that cannot be opened gives an empty string, the same as an empty file, so absence has to
// be tested with fs::exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(RunningProgram, StartAtLoginEntryIsRefreshedOnlyWhenEnabled) {
  // Called by hand because the entry's path needs root_ before the first start; start then keeps
  // this folder instead of making a new one.
  make_root();
  auto entry = root_ / "config" / "autostart" / "Thorn Mere.desktop";
  start({"brindleway", "--hidden"});
  EXPECT_FALSE(fs::exists(entry)) << "a disabled entry stays off";
  backend_->request_exit(0);
  wait_exit();

  // Turned off in the desktop's settings: left exactly as it is.
  fs::create_directories(entry.parent_path());
  for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    const std::string text =
        std::string("[Desktop Entry]\nExec=/old/place/brindleway\n") + off + "\n";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // closed before the program reads it.
    std::ofstream(entry, std::ios::trunc) << text;
    start({"brindleway", "--hidden"});
    EXPECT_EQ(read_file(entry), text);
    backend_->request_exit(0);
    wait_exit();
  }

  // The same stale Exec line without either "off" marker counts as enabled, so this time it must
  // be rewritten.
  std::ofstream(entry, std::ios::trunc) << "[Desktop Entry]\nExec=/old/place/brindleway\n";
  start({"brindleway", "--hidden"});
  auto text = read_file(entry);
  // The program runs inside the test process, so the path it writes is that of the test binary.
  EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\" \"--hidden\""),
            std::string::npos)
      << text;
  // A session's list of startup programs shows the product with its icon.
  EXPECT_NE(text.find("\nName=Brindleway\nIcon=app.thornmere.brindleway\n"), std::string::npos)
      << text;
  EXPECT_EQ(log_text().find("ERROR"), std::string::npos) << log_text();
}

TEST_F(RunningProgram, AStartAtLoginEntryThatCannotBeWrittenIsLogged) {
  make_root();
  // A configuration folder so deep that the entry's path just fits the system's limit and the
  // path of a temporary file beside it does not: the entry reads, and writing it fails.
  const std::string entry_tail = "/autostart/Thorn Mere.desktop";
  // One byte is for the terminating null and ten are left spare: the entry's path is PATH_MAX - 11
  // bytes long, 4085 where PATH_MAX is 4096.
  const std::size_t home_length = PATH_MAX - 1 - 10 - entry_tail.size();
  std::string home = (root_ / "config").string();
  while (home_length - home.size() > 250) home += "/" + std::string(200, 'd');
  // The loop stops with 50 to 250 bytes to go, so this last folder name has 49 to 249 characters,
  // within the usual limit of 255 for one name, and home ends exactly at home_length.
  home += "/" + std::string(home_length - home.size() - 1, 'd');
  const fs::path entry = home + entry_tail;
  fs::create_directories(entry.parent_path());
  std::ofstream(entry, std::ios::trunc) << "[Desktop Entry]\nExec=/old/place/brindleway\n";
  config_home_ = home;
  start({"brindleway", "--hidden"});
  EXPECT_NE(log_text().find(" ERROR Updating the Windows startup entry failed: cannot write "),
            std::string::npos)
      << log_text();
  EXPECT_EQ(read_file(entry), "[Desktop Entry]\nExec=/old/place/brindleway\n");
}

TEST_F(RunningProgram, WithoutALogFolderTheProgramStillRuns) {
  // Lies outside root_, which is all that TearDown removes, so the test deletes it itself.
  auto blocked = fs::temp_directory_path() / ("bw-blocked-" + std::to_string(::getpid()));
  std::ofstream(blocked) << "a file where the data folder should be";
  start({"brindleway"}, blocked);
  EXPECT_TRUE(main_visible());
  EXPECT_EQ(call("log_path", Json::object()).value(), nullptr);
  // Writing to the log without a log file is still answered as a success, so a page need not
  // handle this case.
  auto written = call("write_log", Json{{"level", "INFO"}, {"message", "hello"}});
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(written.value(), nullptr);
  fs::remove(blocked);
}

}  // namespace
}  // namespace bw::app
