/*
 * Runs the shell's commands through a headless app the way a page would, comparing the JSON
 * answers and then, where a command has an effect, the window state or the files it leaves. The
 * fixture points the configuration folder at a temporary one, then builds an app with two windows
 * and a start-at-login entry. Its `call` helper blocks until the command has answered, so steps in
 * a test run strictly in order and later expectations often rest on the state earlier calls left.
 * Two tests do without the fixture: one checks the quoting of Exec arguments directly, the other
 * builds its own app with plug-ins and narrower permissions.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include "shell/headless/headless.h"
#include "shell/headless/testing/test_app.h"
#include "shell/shell.h"

namespace bw::shell {
namespace {

// Equality compares both members, so a test that expects an error also pins its exact text.
struct Answer {
  bool ok;
  Json value;  // the result, or the error text as a string
  bool operator==(const Answer&) const = default;
};

// GoogleTest prints a failed comparison with this operator. It finds it by the argument's
// namespace, so it has to stay beside `Answer`.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << (a.ok ? "ok " : "error ") << a.value.dump();
}

// Two windows on a headless backend whose monitor has a scale factor of 2; every shell command
// is granted.
class ShellCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. The folder is cleared
    // first because an aborted run with the same id could have left an entry behind, and tests
    // expect to start with none.
    config_dir_ = std::filesystem::temp_directory_path() /
                  ("bw-shell-commands-" + std::to_string(::getpid()));
    std::filesystem::remove_all(config_dir_);
    // NOLINTBEGIN(concurrency-mt-unsafe): no other thread reads the environment meanwhile
    setenv("XDG_CONFIG_HOME", config_dir_.c_str(), 1);
    // NOLINTEND(concurrency-mt-unsafe)

    Monitor monitor{"test-0", {0, 0}, {3840, 2160}, 2.0};
    AppContext context;
    context.config.identifier = "test.app";
    context.permissions = std::make_shared<testing::AllowAll>();
    for (const char* label : {"main", "overlay"}) {
      WindowConfig window;
      window.label = label;
      // Logical units: on the monitor with scale 2 this becomes the 800 by 600 physical pixels
      // that the tests below start from.
      window.width = 400;
      window.height = 300;
      context.config.windows.push_back(window);
    }
    Builder builder;
    // The name given here becomes the file name "Test Entry.desktop" under the autostart folder,
    // which several tests build by hand.
    builder.autostart("Test Entry", {"--hidden"});
    app_ = std::make_unique<testing::HeadlessApp>(builder, std::move(context), monitor);
    // Borrowed from `app_`, so it must not be used once TearDown has reset the app.
    backend_ = &app_->backend();
  }

  void TearDown() override {
    // The app goes first, so its configuration folder is removed only when nothing is left running
    // that uses it.
    app_.reset();
    std::filesystem::remove_all(config_dir_);
  }

  Answer call(const std::string& command, std::variant<Json, Bytes> args = Json::object(),
              const std::string& window = "main") {
    // The callback captures this local by reference, which holds because `get` below does not
    // return before the callback has set the value. The command must answer exactly once: with no
    // answer the test hangs, and a second one would make `set_value` throw.
    std::promise<Answer> answer;
    backend_->call(window, command, std::move(args), [&](bool ok, const std::string& text) {
      answer.set_value({ok, Json::parse(text)});
    });
    return answer.get_future().get();
  }

  headless::WindowState window(const std::string& label) {
    auto state = backend_->window_state(label);
    EXPECT_TRUE(state.has_value()) << label;
    // EXPECT does not stop the test, and ASSERT cannot be used in a function that returns a value,
    // so a missing window yields a default state instead of reading an empty optional.
    return state.value_or(headless::WindowState{});
  }

  std::unique_ptr<testing::HeadlessApp> app_;
  headless::HeadlessBackend* backend_ = nullptr;
  std::filesystem::path config_dir_;
};

// The default null is what commands without a result resolve with.
Answer ok(Json value = nullptr) { return {true, std::move(value)}; }
Answer error(const std::string& text) { return {false, text}; }

TEST_F(ShellCommands, SetSizeTakesLogicalOrPhysicalPixels) {
  struct Case {
    Json value;
    Size expected;
  };
  // At scale 2 the logical 100.5 by 50 becomes 201 by 100, while physical sizes pass through
  // unscaled. The half pixel shows that rounding happens after scaling.
  const Case cases[] = {
      {{{"type", "Logical"}, {"width", 100.5}, {"height", 50}}, {201, 100}},
      {{{"type", "Physical"}, {"width", 333}, {"height", 222}}, {333, 222}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("plugin:window|set_size", Json{{"value", c.value}}), ok()) << c.value;
    EXPECT_EQ(window("main").size, c.expected) << c.value;
  }
  // The calling window is the one that changes.
  EXPECT_EQ(call("plugin:window|set_size",
                 Json{{"value", {{"type", "Physical"}, {"width", 10}, {"height", 20}}}}, "overlay"),
            ok());
  EXPECT_EQ(window("overlay").size, (Size{10, 20}));
  // Still the size from the last case of the loop, so this line depends on the order of the cases.
  EXPECT_EQ(window("main").size, (Size{333, 222}));
}

TEST_F(ShellCommands, SetSizeRejectsBadArgumentsWithoutResizing) {
  const std::string prefix = "invalid args `value` for command `plugin:window|set_size`: ";
  struct Case {
    std::variant<Json, Bytes> args;
    std::string error;
  };
  // The cases follow the checks in turn: the argument is there, it is an object, its type is
  // known, then width and height. Each has a single flaw, so the message can come from one check
  // only. The last sends raw bytes, which have no keys to look up.
  const Case cases[] = {
      {Json::object(), prefix + "command plugin:window|set_size missing required key value"},
      {Json{{"value", 5}}, prefix + "invalid type: integer `5`, expected a size"},
      {Json{{"value", {{"type", "Inches"}, {"width", 1}, {"height", 1}}}},
       prefix + "unknown variant `Inches`, expected `Logical` or `Physical`"},
      {Json{{"value", {{"width", 1}, {"height", 1}}}}, prefix + "missing field `type`"},
      {Json{{"value", {{"type", "Logical"}, {"height", 1}}}}, prefix + "missing field `width`"},
      {Json{{"value", {{"type", "Logical"}, {"width", -1}, {"height", 1}}}},
       prefix + "invalid type: integer `-1`, expected a non-negative number"},
      {Json{{"value", {{"type", "Logical"}, {"width", 1}, {"height", "2"}}}},
       prefix + "invalid type: string \"2\", expected a non-negative number"},
      {Bytes{1, 2, 3}, prefix + "command plugin:window|set_size expected a value for key value but "
                                "the IPC call used a bytes payload"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("plugin:window|set_size", c.args), error(c.error));
  }
  // The size the window was created with, so none of the refused calls resized it.
  EXPECT_EQ(window("main").size, (Size{800, 600}));
}

TEST_F(ShellCommands, WindowStateCommandsActOnTheCaller) {
  EXPECT_EQ(call("plugin:window|is_maximized"), ok(false));
  EXPECT_EQ(call("plugin:window|toggle_maximize"), ok());
  EXPECT_EQ(call("plugin:window|is_maximized"), ok(true));
  // Main is maximized at this point; overlay is not, which shows the state is kept per window.
  EXPECT_EQ(call("plugin:window|is_maximized", Json::object(), "overlay"), ok(false));
  EXPECT_EQ(call("plugin:window|toggle_maximize"), ok());
  EXPECT_EQ(call("plugin:window|is_maximized"), ok(false));

  EXPECT_EQ(call("plugin:window|minimize", Json::object(), "overlay"), ok());
  EXPECT_TRUE(window("overlay").minimized);
  EXPECT_FALSE(window("main").minimized);
  EXPECT_EQ(call("plugin:window|start_dragging"), ok());

  // A page's claim to be another window changes nothing.
  EXPECT_EQ(call("plugin:window|close", Json{{"label", "main"}}, "overlay"), ok());
  backend_->run_sync([] {});  // the close is carried out on the loop
  EXPECT_FALSE(backend_->window_state("overlay").has_value());
  EXPECT_TRUE(backend_->window_state("main").has_value());
  // A call made in the name of a closed window is still answered, with an error, so `call` does
  // not block here.
  EXPECT_EQ(call("plugin:window|minimize", Json::object(), "overlay"),
            error("window not found: overlay"));
}

TEST_F(ShellCommands, SizesAndMonitorsArePhysical) {
  Json monitor = {{"name", "test-0"},
                  {"position", {{"x", 0}, {"y", 0}}},
                  {"size", {{"width", 3840}, {"height", 2160}}},
                  {"scaleFactor", 2.0}};
  EXPECT_EQ(call("plugin:window|scale_factor"), ok(2.0));
  // 400 by 300 logical at scale 2. The headless window reports the same size with and without its
  // frame.
  EXPECT_EQ(call("plugin:window|inner_size"), ok({{"width", 800}, {"height", 600}}));
  EXPECT_EQ(call("plugin:window|outer_size"), ok({{"width", 800}, {"height", 600}}));
  EXPECT_EQ(call("plugin:window|current_monitor"), ok(monitor));
  EXPECT_EQ(call("plugin:window|primary_monitor"), ok(monitor));
}

TEST_F(ShellCommands, EventSubscriptionNeedsAnEventName) {
  EXPECT_EQ(call("plugin:event|listen", Json{{"event", "heartbeat"}}), ok());
  EXPECT_EQ(call("plugin:event|unlisten", Json{{"event", "heartbeat"}}), ok());
  // The command appears twice in the text: once from the wrapper that names the argument, once
  // from the message about the missing key.
  EXPECT_EQ(call("plugin:event|listen"),
            error("invalid args `event` for command `plugin:event|listen`: command "
                  "plugin:event|listen missing required key event"));
  EXPECT_EQ(call("plugin:event|listen", Json{{"event", 3}}),
            error("invalid args `event` for command `plugin:event|listen`: invalid type: "
                  "integer `3`, expected a string"));
}

TEST_F(ShellCommands, AutostartEntryCanBeTurnedOnAndOff) {
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(false));
  EXPECT_EQ(call("plugin:autostart|enable"), ok());
  EXPECT_TRUE(std::filesystem::exists(config_dir_ / "autostart" / "Test Entry.desktop"));
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(true));
  EXPECT_EQ(call("plugin:autostart|disable"), ok());
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(false));
}

// A folder at the entry's name refuses the rename: enabling says so, and the folder stays.
TEST_F(ShellCommands, EnablingFailsWhenAFolderStandsAtTheEntry) {
  const auto entry = config_dir_ / "autostart" / "Test Entry.desktop";
  // The folder is given a child so that the test can tell it was left intact and not removed and
  // made again.
  std::filesystem::create_directories(entry / "kept");
  EXPECT_EQ(call("plugin:autostart|enable"), error("cannot write " + entry.string()));
  // Something standing at the entry's path is not enough to count as enabled; a folder there reads
  // as off.
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(false));
  EXPECT_TRUE(std::filesystem::is_directory(entry / "kept"));
  // Counts what is in the autostart folder. The one item is the entry's own folder; a second would
  // be a leftover of the failed write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(entry.parent_path()), {}), 1)
      << "no temporary file is left beside it";
}

TEST_F(ShellCommands, AFifoBesideTheEntryDoesNotHoldTheLoop) {
  const auto entry = config_dir_ / "autostart" / "Test Entry.desktop";
  std::filesystem::create_directories(entry.parent_path());
  auto fifo = entry;
  fifo += ".tmp";  // where the entry was once written before it was renamed
  // Opening a FIFO for writing blocks until someone opens it for reading, so code that wrote to
  // this path would stall.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Runs on another thread so that this one can give up waiting after ten seconds.
  auto enabling = std::async(std::launch::async, [&] { return call("plugin:autostart|enable"); });
  if (enabling.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // A non-blocking open for reading succeeds at once and releases a writer stuck in its own
    // open. Without it the test could not end, because the destructor of a future from
    // `std::async` waits for its task.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
    enabling.wait();
    ::close(reader);
    FAIL() << "enabling the entry waited for a reader of the FIFO";
  }
  EXPECT_EQ(enabling.get(), ok());
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(true));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));  // left as it was
}

TEST_F(ShellCommands, AnEntryTurnedOffInTheDesktopCountsAsDisabled) {
  const auto entry = config_dir_ / "autostart" / "Test Entry.desktop";
  std::filesystem::create_directories(entry.parent_path());
  // An entry is on unless its main group says otherwise: `Hidden=true` or the GNOME key set to
  // false turns it off. Spaces around the equals sign and a carriage return at the end of the line
  // are tolerated, and a key is matched as a whole, so `Name=Hidden=true` is just a name.
  struct Case {
    const char* text;
    bool enabled;
  } cases[] = {
      {"[Desktop Entry]\nExec=x\n", true},
      {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled = false\r\n", false},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n", true},  // another group
      {"[Desktop Entry]\nName=Hidden=true\n", true},
  };
  for (const auto& c : cases) {
    std::ofstream(entry, std::ios::trunc) << c.text;
    EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(c.enabled)) << c.text;
  }
  // The file has to go first, since a directory cannot be created over it.
  std::filesystem::remove(entry);
  std::filesystem::create_directory(entry);  // not a file at all
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(false));
  std::filesystem::remove(entry);
}

TEST(AutostartExecLine, QuotesThenEscapesAsADesktopEntryValue) {
  // What the file holds for one argument: the string escapes of a value (\\ for one backslash)
  // are undone before the Exec line's own quoting rules (\" \` \$ \\ inside quotes) apply.
  struct Case {
    std::string arg;
    // For `C:\games`, quoting for Exec doubles the backslash, and escaping the value doubles both
    // again, which makes four. `$HOME` gets one backslash from quoting, then two. A percent sign
    // is doubled because Exec uses it to start field codes. Newline and tab are escaped at the
    // value level only, so they keep a single backslash.
    std::string written;
  } cases[] = {
      {"--hidden", R"("--hidden")"},
      {"/opt/My Apps/brindleway", R"("/opt/My Apps/brindleway")"},
      {R"(C:\games)", R"("C:\\\\games")"},
      {R"(say "hi")", R"("say \\"hi\\"")"},
      {"$HOME", R"("\\$HOME")"},
      {"`id`", R"("\\`id\\`")"},
      {"100%", R"("100%%")"},
      {"two\nlines\ttab", R"("two\nlines\ttab")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Autostart::exec_arg(c.arg), c.written) << c.arg;
}

TEST_F(ShellCommands, GrantedCommandsWithoutAnImplementationSaySo) {
  // The fixture grants everything, so these pass the permissions and fail at the lookup. `window`
  // is a family the shell knows, but `set_position` is not in its table.
  for (const char* command :
       {"plugin:menu|new", "plugin:window|set_position", "plugin:app|version"}) {
    EXPECT_EQ(call(command),
              error(std::string("Command ") + command + " is not supported on this platform"));
  }
  // Without a "|" there is no family to ask the permissions about, so this is refused earlier and
  // with a different text.
  EXPECT_EQ(call("plugin:nofamily"), error("Command plugin:nofamily not found"));
}

// A plug-in's commands reach it by its name and theirs, after the permissions; a command it does
// not have, or the family of a plug-in not installed, is not supported.
TEST(PluginCommands, ReachThePluginThatNamesThem) {
  // Refuses the family "denied" and grants all others, so "updater" passes the permissions and
  // fails only because no plug-in has that name.
  class AllowOnlyEcho : public Permissions {
   public:
    bool allows(std::string_view family, std::string_view, std::string_view, bool) const override {
      return family != "denied";
    }
  };
  // Answers with the label of the window it was handed, which shows that the calling window
  // reaches a plug-in's handler.
  auto window_label = [](const AppHandle&, const Window& window, Invocation& call) {
    call.responder.resolve(window.label());
  };
  Builder builder;
  // Both plug-ins have a command called "label", so only the family tells them apart. The second
  // is installed and complete, which leaves the permissions as the only reason for its refusal.
  builder.plugin({"echo", {{"label", window_label}}}).plugin({"denied", {{"label", window_label}}});
  AppContext context = testing::one_window_context();
  context.permissions = std::make_shared<AllowOnlyEcho>();
  testing::HeadlessApp app(builder, std::move(context));

  // The expected answers here hold JSON text, not parsed values, so strings keep their quotes.
  const struct {
    const char* command;
    testing::Answer answer;
  } cases[] = {
      {"plugin:echo|label", {true, R"("main")"}},
      {"plugin:echo|other",
       {false, R"("Command plugin:echo|other is not supported on this platform")"}},
      {"plugin:updater|check",
       {false, R"("Command plugin:updater|check is not supported on this platform")"}},
      {"plugin:denied|label", {false, R"("Command label not allowed by ACL")"}},
  };
  for (const auto& c : cases) EXPECT_EQ(app.call(c.command), c.answer) << c.command;
}

}  // namespace
}  // namespace bw::shell
