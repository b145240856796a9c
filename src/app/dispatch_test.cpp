/*
 * Checks the command dispatcher at three depths: through a running program, by direct calls on an
 * application whose loop does not run, and as a plain name lookup in a table. The first group
 * sends JSON or bytes payloads and compares the answers, the log text and the window's state. The
 * second builds each call by hand, so it decides the origin and which states are registered. The
 * last group puts a fake League client behind `lcu_request`, to show that an accept is not held up
 * by hanging reads and that requests are still answered when no more threads can be made.
 */
#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "app/app.h"
#include "app/test_program.h"
#include "lcu/lcu.h"
#include "log/log.h"
#include "net/test_server.h"
#include "overlay/overlay.h"
#include "shell/headless/headless.h"

namespace bw::app {
namespace {

using shell::Bytes;
using shell::Json;
using testing::RunningProgram;
namespace fs = std::filesystem;

// One call and its exact expected answer. An error is compared as a whole string, so a change of
// wording in an argument reader shows up here.
struct Case {
  std::string command;
  // JSON is a page's usual argument object. Bytes stand for a call with a raw payload, which has
  // no keys to look arguments up in.
  std::variant<Json, Bytes> payload;
  bool ok;
  Json answer;  // the value, or the error text
};

// Labels a failed case, since the table runs in one loop and the line number alone would not tell
// which row failed. Bytes have no JSON form to dump, so they get a fixed mark.
std::string describe(const Case& c) {
  const auto* args = std::get_if<Json>(&c.payload);
  return c.command + " " + (args ? args->dump() : "<bytes>");
}

// Runs the whole table against one program, in order, so what an earlier row does is still there
// for the later ones. The repeated "said once" row and the line count at the end depend on that.
TEST_F(RunningProgram, ArgumentErrorsAndAnswersOfTheSynchronousCommands) {
  start();
  // Each argument error is a prefix naming the argument and the command, followed by the reason.
  // Only the reason differs between the rows of one argument.
  const std::string prefs = "invalid args `prefs` for command `set_shell_prefs`: ";
  const std::string level = "invalid args `level` for command `write_log`: ";
  const std::string message = "invalid args `message` for command `write_log`: ";
  const std::string once = "invalid args `once` for command `write_log`: ";
  const std::string config = "invalid args `config` for command `set_overlay_state`: ";
  const Bytes bytes{1, 2, 3};
  // The rows also fix which error wins when several apply. `level` is read before `message`, so
  // `{"level": 5}` alone complains about the type of `level` and not about the missing `message`.
  // With both preferences of the wrong type the text is about `openOnLeague`, though `trayOnClose`
  // is written first; with both missing it names `trayOnClose`. An array of three is refused for
  // its length even when the third element is not a boolean.
  const Case cases[] = {
      // write_log: `level`, then `message`, both text.
      {"write_log", Json::object(), false, level + "command write_log missing required key level"},
      {"write_log", Json{{"level", "INFO"}}, false,
       message + "command write_log missing required key message"},
      {"write_log", Json{{"level", 5}, {"message", "x"}}, false,
       level + "invalid type: integer `5`, expected a string"},
      {"write_log", Json{{"level", 5}}, false,
       level + "invalid type: integer `5`, expected a string"},
      {"write_log", Json{{"level", "INFO"}, {"message", nullptr}}, false,
       message + "invalid type: null, expected a string"},
      {"write_log", Json{{"level", "INFO"}, {"message", 1.5}}, false,
       message + "invalid type: floating point `1.5`, expected a string"},
      {"write_log", Json{{"level", "INFO"}, {"message", Json::array()}}, false,
       message + "invalid type: sequence, expected a string"},
      {"write_log", Json{{"level", true}, {"message", "x"}}, false,
       level + "invalid type: boolean `true`, expected a string"},
      {"write_log", Json{{"level", Json::object()}, {"message", "x"}}, false,
       level + "invalid type: map, expected a string"},
      {"write_log", Json::array({"INFO", "x"}), false,
       level + "command write_log missing required key level"},
      {"write_log", bytes, false,
       level + "command write_log expected a value for key level but the IPC call used a bytes "
               "payload"},
      {"write_log", Json{{"level", "INFO"}, {"message", "from the table"}, {"extra", 1}}, true,
       nullptr},
      // `once`: a boolean, absent or null.
      {"write_log", Json{{"level", "INFO"}, {"message", "said once"}, {"once", true}}, true,
       nullptr},
      {"write_log", Json{{"level", "INFO"}, {"message", "said once"}, {"once", true}}, true,
       nullptr},
      {"write_log", Json{{"level", "INFO"}, {"message", "not once"}, {"once", nullptr}}, true,
       nullptr},
      {"write_log", Json{{"level", "INFO"}, {"message", "x"}, {"once", "yes"}}, false,
       once + "invalid type: string \"yes\", expected a boolean"},
      {"write_log", Json{{"level", "INFO"}, {"message", "x"}, {"once", 1}}, false,
       once + "invalid type: integer `1`, expected a boolean"},
      // set_shell_prefs: `prefs` as an object or an array of two booleans.
      {"set_shell_prefs", Json::object(), false,
       prefs + "command set_shell_prefs missing required key prefs"},
      {"set_shell_prefs", bytes, false,
       prefs + "command set_shell_prefs expected a value for key prefs but the IPC call used a "
               "bytes payload"},
      {"set_shell_prefs", Json{{"prefs", {{"trayOnClose", false}, {"openOnLeague", true}}}}, true,
       nullptr},
      {"set_shell_prefs",
       Json{{"prefs", {{"trayOnClose", false}, {"openOnLeague", true}, {"zzz", {1, 2}}}}}, true,
       nullptr},
      {"set_shell_prefs", Json{{"prefs", {true, false}}}, true, nullptr},
      {"set_shell_prefs", Json{{"prefs", Json::array()}}, false,
       prefs + "invalid length 0, expected struct Prefs with 2 elements"},
      {"set_shell_prefs", Json{{"prefs", {true}}}, false,
       prefs + "invalid length 1, expected struct Prefs with 2 elements"},
      {"set_shell_prefs", Json{{"prefs", {"on"}}}, false,
       prefs + "invalid type: string \"on\", expected a boolean"},
      {"set_shell_prefs", Json{{"prefs", {true, 1}}}, false,
       prefs + "invalid type: integer `1`, expected a boolean"},
      {"set_shell_prefs", Json{{"prefs", {true, false, true}}}, false,
       prefs + "invalid length 3, expected fewer elements in array"},
      {"set_shell_prefs", Json{{"prefs", {true, false, "anything"}}}, false,
       prefs + "invalid length 3, expected fewer elements in array"},
      {"set_shell_prefs", Json{{"prefs", {{"trayOnClose", true}}}}, false,
       prefs + "missing field `openOnLeague`"},
      {"set_shell_prefs", Json{{"prefs", {{"openOnLeague", true}}}}, false,
       prefs + "missing field `trayOnClose`"},
      {"set_shell_prefs", Json{{"prefs", Json::object()}}, false,
       prefs + "missing field `trayOnClose`"},
      {"set_shell_prefs", Json{{"prefs", {{"trayOnClose", 1}, {"openOnLeague", "yes"}}}}, false,
       prefs + "invalid type: string \"yes\", expected a boolean"},
      {"set_shell_prefs", Json{{"prefs", {{"trayOnClose", 1}, {"openOnLeague", true}}}}, false,
       prefs + "invalid type: integer `1`, expected a boolean"},
      {"set_shell_prefs", Json{{"prefs", {{"trayonclose", true}, {"openOnLeague", true}}}}, false,
       prefs + "missing field `trayOnClose`"},
      {"set_shell_prefs", Json{{"prefs", nullptr}}, false,
       prefs + "invalid type: null, expected struct Prefs"},
      {"set_shell_prefs", Json{{"prefs", true}}, false,
       prefs + "invalid type: boolean `true`, expected struct Prefs"},
      {"set_shell_prefs", Json{{"prefs", "true,false"}}, false,
       prefs + "invalid type: string \"true,false\", expected struct Prefs"},
      // set_overlay_state: the reader's own texts are the overlay module's.
      {"set_overlay_state", Json::object(), false,
       config + "command set_overlay_state missing required key config"},
      {"set_overlay_state", bytes, false,
       config + "command set_overlay_state expected a value for key config but the IPC call used "
                "a bytes payload"},
      // No page argument at all: extra keys and a bytes payload change nothing.
      {"drag_overlay", Json{{"extra", 1}}, true, nullptr},
      {"drag_overlay", bytes, true, nullptr},
      {"reset_overlay_position", Json::object(), true, nullptr},
      {"reset_overlay_position", bytes, true, nullptr},
      // Names are matched whole, byte for byte.
      {"Log_path", Json::object(), false, "Command Log_path not found"},
      {"log_pat", Json::object(), false, "Command log_pat not found"},
      {"log_paths", Json::object(), false, "Command log_paths not found"},
      {"write_log ", Json::object(), false, "Command write_log  not found"},
      {"set_shell_prefz", Json::object(), false, "Command set_shell_prefz not found"},
      {"reset_overlay_positio", Json::object(), false, "Command reset_overlay_positio not found"},
      {"", Json::object(), false, "Command  not found"},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.payload);
    EXPECT_EQ(answer.ok, c.ok) << describe(c);
    // The same accessor gives the value of an accepted call and the error text of a refused one,
    // so one comparison serves both kinds of row.
    EXPECT_EQ(answer.value(), c.answer) << describe(c);
  }
  // Only the start line and the accepted calls reached the log, the line sent twice once.
  auto log = log_text();
  // One start line, then "from the table", "said once" and "not once" make 4. A rejected
  // `write_log` that still wrote, or a second "said once", would make it 5 or more.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
  // The search text ends with the newline, so the message must be the last thing on its line: the
  // `extra` key of that call must not be added after it.
  EXPECT_NE(log.find(" INFO  from the table\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" INFO  said once\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" INFO  not once\n"), std::string::npos) << log;
}

// Uses the overlay reader itself as the measure: the command must accept exactly the values the
// reader accepts and pass on its error text behind the usual prefix. The wording can therefore
// change in the overlay module without a change here.
TEST_F(RunningProgram, OverlayConfigIsReadByTheOverlayReaderAndStoredWhole) {
  start();
  // A full object, the same ten settings as an array, an object with one key, and a plain number.
  // The test does not say which of them are valid; the reader decides that below.
  const Json values[] = {
      Json{{"inGame", true},
           {"itemsMode", "always"},
           {"lanes", true},
           {"scout", false},
           {"early", false},
           {"lanesPreview", false},
           {"minimap", true},
           {"minimapLeft", false},
           {"hud", true},
           {"overlayPreview", false}},
      Json::array({false, "off", false, false, false, false, false, false, false, false}),
      Json{{"inGame", true}},
      Json(5),
  };
  for (const auto& value : values) {
    auto answer = call("set_overlay_state", Json{{"config", value}});
    // Reads the same value directly, outside the dispatcher, to learn what the command should have
    // answered.
    auto read = overlay::read_overlay_config(value);
    if (read) {
      EXPECT_TRUE(answer.ok) << value.dump();
      EXPECT_EQ(answer.value(), nullptr);
    } else {
      EXPECT_FALSE(answer.ok) << value.dump();
      EXPECT_EQ(answer.value(),
                "invalid args `config` for command `set_overlay_state`: " + read.error());
    }
  }
}

// The command takes no page argument, so an empty object, an unrelated key and a bytes payload
// must all give the same path.
TEST_F(RunningProgram, LogPathNamesTheLogFile) {
  start();
  auto expected = root_ / "data" / "app.thornmere.brindleway" / "logs" / "brindleway.log";
  for (const auto& payload :
       {std::variant<Json, Bytes>(Json::object()), std::variant<Json, Bytes>(Json{{"level", 1}}),
        std::variant<Json, Bytes>(Bytes{7})}) {
    auto answer = call("log_path", payload);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value(), expected.string());
  }
}

TEST_F(RunningProgram, LogPathThatIsNotUtf8ComesWithReplacementCharacters) {
  // The root has to exist before `start`, because the data folder handed to the program is built
  // from it.
  make_root();
  // The byte FF can never occur in UTF-8, so this folder name has no exact form as JSON text. The
  // escape ends before the `t`, which is not a hexadecimal digit.
  auto data = root_ / "d\xFFta";
  start({"brindleway"}, data);
  auto answer = call("log_path", Json::object());
  ASSERT_TRUE(answer.ok);
  // EF BF BD is the UTF-8 form of the replacement character U+FFFD. The one bad byte becomes one
  // such character, and the rest of the path stays as it was.
  EXPECT_EQ(answer.value(),
            (root_ / "d\xEF\xBF\xBDta" / "app.thornmere.brindleway" / "logs" / "brindleway.log")
                .string());
}

// A network request made on the loop thread would freeze the windows until it ended. The test
// records the thread on which each answer arrives and compares it with the loop's own.
TEST_F(RunningProgram, NetworkCommandsAreAnsweredOffTheLoopThread) {
  start();
  auto loop_thread = program_->loop_thread();
  for (const char* command : {"lcu_request", "live_game_data", "log_path"}) {
    // A new promise for each command, since a promise can be fulfilled only once. Whether the call
    // succeeded is ignored: only the answering thread matters.
    std::promise<std::thread::id> answered_on;
    backend_->call(
        "main", command, Json{{"method", "GET"}, {"path", "/x"}},
        [&](bool, const std::string&) { answered_on.set_value(std::this_thread::get_id()); });
    auto future = answered_on.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready) << command;
    // Both sides are booleans. For `log_path` both must be true, as it is answered on the loop
    // thread; for the two network commands both must be false.
    EXPECT_EQ(future.get() == loop_thread, std::string(command) == "log_path") << command;
  }
}

// The preferences are read completely before either flag is stored. Both rejected calls carry a
// valid `false` for the first flag, so a handler that stored while reading would turn
// close-to-tray off here.
TEST_F(RunningProgram, RejectedPrefsLeaveTheFlagsAsTheyWere) {
  start();
  ASSERT_TRUE(call("set_shell_prefs", Json{{"prefs", {true, true}}}).ok);
  EXPECT_FALSE(call("set_shell_prefs", Json{{"prefs", {false}}}).ok);
  EXPECT_FALSE(call("set_shell_prefs", Json{{"prefs", {{"trayOnClose", false}}}}).ok);
  // Close-to-tray is still on: the close only hides the window.
  backend_->request_close("main");
  settle();
  EXPECT_FALSE(main_visible());
  // An answer after the close shows that the program is still running and has not merely lost its
  // window.
  EXPECT_TRUE(call("log_path", Json::object()).ok);
}

// The dispatcher called directly, on an application whose loop does not run.
class BareApp : public ::testing::Test {
 protected:
  // No state is registered here, so a test that needs one adds it through `app_.states()`. The
  // folder name carries the process id to keep parallel runs apart, and what an earlier process
  // with the same id left is removed first.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("bw-bare-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    app_ = shell::Builder().build(shell::AppContext{},
                                  std::make_unique<shell::headless::HeadlessBackend>());
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Dispatches one call; the answer, if it came at once.
  std::optional<std::pair<bool, Json>> dispatch(const std::string& command, Json args,
                                                bool local_origin, bool* handled = nullptr) {
    // The responder writes into this local variable, so use this helper only for calls that are
    // answered before `dispatch_command` returns; a later answer would write to a variable that is
    // gone. Empty means that nobody answered.
    std::optional<std::pair<bool, Json>> answer;
    shell::Invocation call;
    call.command = command;
    call.payload = std::move(args);
    call.local_origin = local_origin;
    call.responder = shell::Responder(
        [&](bool ok, const std::string& text) { answer.emplace(ok, Json::parse(text)); });
    // Being handled and being answered are separate results: an unknown name gives false and no
    // answer, while a refused origin gives true and an error.
    bool taken = dispatch_command(call, app_);
    if (handled) *handled = taken;
    return answer;
  }

  fs::path folder_;
  shell::AppHandle app_;
};

// The application has no states, so each of these commands must stop at its state lookup and
// answer with an error that tells a maintainer what to register. The empty arguments would be an
// error too, but the state is looked up first.
TEST_F(BareApp, AnUnregisteredStateIsNamedWithItsKeyAndCommand) {
  struct Missing {
    const char* command;
    const char* key;
  } cases[] = {
      {"log_path", "log"},
      {"write_log", "log"},  // before the missing page arguments
      {"set_shell_prefs", "shell"},
      {"set_overlay_state", "overlays"},
      {"static_data", "static_data"},
  };
  for (const auto& c : cases) {
    auto answer = dispatch(c.command, Json::object(), true);
    ASSERT_TRUE(answer.has_value()) << c.command;
    EXPECT_FALSE(answer->first);
    auto text = answer->second.get<std::string>();
    // The backquotes are part of the search, so `log` is not found by accident inside a longer
    // word such as `log_path`.
    EXPECT_NE(text.find(std::string("`") + c.key + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("`") + c.command + "`"), std::string::npos) << text;
    EXPECT_NE(text.find("register"), std::string::npos) << text;
  }
}

// Registers real states first, so that a handler that ran in spite of the refusal would leave a
// trace: a flag set, or a log file made.
TEST_F(BareApp, OnlyTheAppsOwnOriginIsServed) {
  auto shell = std::make_shared<Shell>();
  app_.states().manage(shell);
  auto logger = log::Logger::create(folder_);
  app_.states().manage(logger);
  // The dispatcher's own table is private to its source file, so this list is kept by hand: a
  // command added there has to be added here as well to be covered.
  const char* commands[] = {
      "log_path",       "write_log",       "lcu_request",       "drag_overlay",
      "live_game_data", "set_shell_prefs", "set_overlay_state", "reset_overlay_position",
      "static_data"};
  for (const char* command : commands) {
    bool handled = false;
    auto answer =
        dispatch(command, Json{{"level", "INFO"}, {"message", "foreign"}, {"prefs", {true, true}}},
                 false, &handled);
    EXPECT_TRUE(handled) << command;
    ASSERT_TRUE(answer.has_value()) << command << " must be refused at once";
    EXPECT_EQ(*answer, std::make_pair(
                           false, Json(std::string("Command ") + command + " not allowed by ACL")));
  }
  // Both flags start as false and the refused call asked for true twice, so false here means it
  // never reached the handler.
  EXPECT_FALSE(shell->tray_on_close->load());
  EXPECT_FALSE(shell->open_on_league->load());
  EXPECT_FALSE(fs::exists(*logger->path()));

  // The same calls from the app's own origin do their work.
  EXPECT_EQ(dispatch("set_shell_prefs", Json{{"prefs", {true, false}}}, true),
            std::make_pair(true, Json(nullptr)));
  // The two flags are sent with different values, which would also reveal a handler that swaps
  // them.
  EXPECT_TRUE(shell->tray_on_close->load());
  EXPECT_FALSE(shell->open_on_league->load());
}

// The dispatcher must return false without touching the responder, so that the shell can deal with
// the name itself. The calls come from the app's own origin, so the origin check plays no part.
TEST_F(BareApp, OtherNamesAreLeftToTheShellUnanswered) {
  // "write_lag" and "lcu_requests" have the lengths of commands.
  for (const char* name : {"plugin:app|version", "LOG_PATH", "log_path\n", "drag-overlay",
                           "write_lag", "lcu_requests", ""}) {
    // Starts as true, so the false expected below must have been set by the call.
    bool handled = true;
    EXPECT_FALSE(dispatch(name, Json::object(), true, &handled).has_value()) << name;
    EXPECT_FALSE(handled) << name;
  }
}

// Handlers with bodies of their own, so that no two of them are folded into one function.
int marked = 0;
// Each instance stores a different number, which gives it a body, and so an address, of its own.
// The lookup test compares these addresses and never calls the functions.
template <int N>
void mark(shell::Invocation&, const shell::AppHandle&) {
  marked = N;
}

// A table whose names share lengths: each is found by its whole name, and nothing else is.
TEST(FindCommand, LooksCommandsUpByTheirWholeName) {
  const CommandHandler one = mark<1>, two = mark<2>, three = mark<3>;
  // The three names have eight characters each, and two of them share the prefix `log_`, so
  // neither the length nor the start is enough to tell them apart.
  const CommandEntry table[] = {{"log_path", one}, {"log_size", two}, {"set_mode", three}};
  const struct {
    std::string_view name;
    CommandHandler handler;
  } cases[] = {
      {"log_path", one},     {"log_size", two},      {"set_mode", three},   {"log_pat", nullptr},
      {"LOG_SIZE", nullptr}, {"log_pathh", nullptr}, {"set_made", nullptr}, {"", nullptr},
  };
  // A near miss, whether one letter short, one too long, in capitals or with one letter changed,
  // must give null and not the closest entry.
  for (const auto& c : cases) EXPECT_EQ(find_command(table, c.name), c.handler) << c.name;
}

// League client requests through the dispatcher, to a client on the test server found through a
// lockfile of its own.
TEST(LcuRequests, AnAcceptIsAnsweredWhileManyReadsHang) {
  // A GET is held until `release` is called, while other methods get an empty 204 at once. That
  // makes the reads hang and leaves the accept free.
  net::testing::TestServer client([](const net::testing::RecordedRequest& request) {
    return net::testing::Reply{.status = 204, .hold = request.method == "GET"};
  });
  const fs::path folder = fs::temp_directory_path() / ("bw-hung-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before a request can look for it.
  std::ofstream(folder / "lockfile") << "LeagueClient:1:" << client.port() << ":pw:https";
  shell::ProcessInfo process;
  // The process list is faked with a single entry whose program lies in the same folder as the
  // lockfile. This leads the requests to the test server, whatever really runs on the machine.
  process.name = "LeagueClientUx.exe";
  process.exe = folder / "LeagueClientUx.exe";
  shell::Builder builder;
  builder.manage(lcu::Lcu::create({[process] { return std::vector{process}; }, {}}));
  builder.manage(log::Logger::create(folder / "logs"));
  builder.invoke_handler(dispatch_command);
  shell::testing::HeadlessApp app(builder);
  // The held reads are let go before the application ends, whatever the test found.
  struct Release {
    // Declared after `app`, so it is destroyed before it, also when an ASSERT leaves the test
    // early. Without it the application would end while its requests are still held.
    net::testing::TestServer& server;
    ~Release() { server.release(); }
  } release{client};

  // As many as the read lane has threads in the dispatcher, so these reads fill it completely.
  // With fewer threads there, the last reads would wait in the queue and never reach the server,
  // and this number would have to follow.
  constexpr std::size_t kHung = 16;
  std::vector<std::future<shell::testing::Answer>> reads;
  for (std::size_t i = 0; i < kHung; ++i) {
    reads.push_back(app.call_async("lcu_request", Json{{"method", "GET"}, {"path", "/hung"}}));
  }
  // Every read reaches the client: none waits for another to end.
  EXPECT_TRUE(client.wait_for_requests(kHung, std::chrono::seconds(4)));
  // A POST goes to the write lane, whose threads are still free. If it shared the lane of the
  // reads, it would wait behind all sixteen of them.
  auto accept = app.call_async(
      "lcu_request", Json{{"method", "POST"}, {"path", "/lol-matchmaking/v1/ready-check/accept"}});
  // Answered well before the reads' 5 s time-out ends any of them.
  ASSERT_EQ(accept.wait_for(std::chrono::seconds(4)), std::future_status::ready);
  EXPECT_EQ(accept.get(), (shell::testing::Answer{true, "null"}));
  for (auto& read : reads) {
    // A wait of zero only asks for the present state. Each read must still be pending, otherwise
    // the quick accept would prove nothing about hanging reads.
    EXPECT_EQ(read.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  }
  client.release();
  // Once released, the reads must succeed as well: the accept overtook them without costing them
  // their answers.
  for (auto& read : reads) EXPECT_TRUE(read.get().ok);
  fs::remove_all(folder);
}

#ifndef _WIN32
// The threads of this process now.
rlim_t threads_now() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The name with its colon is 8 characters long, so "Threads:" followed by a tab and 7 leaves
    // the tab and 7, and `stoul` skips the tab. Without such a line the function returns 0.
    if (line.starts_with("Threads:")) return std::stoul(line.substr(8));
  }
  return 0;
}

// Both processes arrive at the same folder: the child passes its parent's id, the test its own.
// The child cannot tidy up after itself, because it gives up its rights and leaves through
// `_Exit`.
fs::path nproc_folder(pid_t test) {
  return fs::temp_directory_path() / ("bw-nproc-" + std::to_string(test));
}

// In a process of its own (the death test's): a League client that takes connections and never
// answers (a listening socket that is never accepted from), the dispatcher in front of it, and a
// limit on threads that lets only three more be made. Forty reads and an accept: each is
// answered; a task for the pool is refused; and the process ends normally.
void requests_under_a_thread_limit() {
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // The port stays zero, which lets the system choose a free one; `getsockname` below writes the
  // chosen port back into `address`.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(silent, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(silent, 128) != 0 ||
      ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // Each failure leaves with a code of its own, which the death test reports: 3 for the socket,
    // 4 for the limit or the change of user, 5 for a missing answer, 6 for a request that
    // succeeded, 7 for a task that could be started.
    std::_Exit(3);
  }
  // Named for the test's own process, which removes it.
  const fs::path folder = nproc_folder(::getppid());
  fs::create_directories(folder);
  // `sin_port` is kept in network byte order, so it is turned round before it is written as
  // decimal text.
  std::ofstream(folder / "lockfile") << "LeagueClient:1:" << ntohs(address.sin_port) << ":pw:https";
  shell::ProcessInfo process;
  process.name = "LeagueClientUx.exe";
  process.exe = folder / "LeagueClientUx.exe";
  shell::Builder builder;
  builder.manage(lcu::Lcu::create({[process] { return std::vector{process}; }, {}},
                                  std::chrono::milliseconds(300)));
  builder.manage(log::Logger::create(folder / "logs"));
  builder.invoke_handler(dispatch_command);
  shell::testing::HeadlessApp app(builder);
  // The limit counts the threads of the user, so the process becomes a user of its own.
  const rlim_t limit = threads_now() + 3;
  const rlimit threads{limit, limit};
  // The order matters: changing the group needs the rights that `setuid` gives up. The change of
  // user is needed in any case, since Linux does not hold root to this limit.
  if (::setrlimit(RLIMIT_NPROC, &threads) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
    std::_Exit(4);
  }
  std::vector<std::future<shell::testing::Answer>> answers;
  for (int i = 0; i < 40; ++i) {
    answers.push_back(app.call_async("lcu_request", Json{{"method", "GET"}, {"path", "/hung"}}));
  }
  answers.push_back(app.call_async(
      "lcu_request", Json{{"method", "POST"}, {"path", "/lol-matchmaking/v1/ready-check/accept"}}));
  for (auto& answer : answers) {
    // The 41 answers are awaited in the order of the calls. A request that was dropped when its
    // thread could not be started would show up here as a wait that runs out.
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) std::_Exit(5);
    // The client never replies, so an error is the only right answer; a success would mean that
    // the request went somewhere else.
    if (answer.get().ok) std::_Exit(6);
  }
  // Every thread the limit allows is taken: the task pool, not made yet, cannot be made either.
  if (app.handle().spawn([] {})) std::_Exit(7);
  std::fprintf(stderr, "all answered\n");
  // `_Exit` neither flushes streams nor runs destructors, so the text the test looks for is pushed
  // out first.
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(LcuRequests, UnderAThreadLimitEveryRequestIsAnsweredAndTheProgramGoesOn) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root, to run the requests as a user of their own whose "
                                "thread limit counts only them";
  // In this style the child runs the test program afresh instead of continuing a copy of this
  // process. It therefore starts without the request lanes and threads that earlier tests have
  // made, and its thread count is its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(requests_under_a_thread_limit(), ::testing::ExitedWithCode(0), "all answered");
  fs::remove_all(nproc_folder(::getpid()));
}
#endif

}  // namespace
}  // namespace bw::app
