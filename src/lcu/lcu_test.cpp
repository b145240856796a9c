/*
 * Checks how a running League client is found through its lockfile and how requests to it are
 * vetted, sent, retried and logged. The first tests call the parsing, discovery and checking
 * functions directly on tables of cases. The rest go the whole way: request() calls the command on
 * a headless app, dispatch spawns it, the Lcu state reads the lockfile of the process in
 * processes_, and a TestServer plays the client. Tests judge by the answer, the requests the
 * server recorded, the discovery count and the log text. Those records add up within one test, so
 * a warm-up request that fills the credential cache counts in the later totals.
 */
#include "lcu/lcu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "log/log.h"
#include "net/test_server.h"
#include "shell/headless/testing/test_app.h"

namespace bw::lcu {
namespace {

namespace fs = std::filesystem;
using net::testing::Reply;
using net::testing::TestServer;
using shell::Json;
using shell::testing::Answer;

// Owns one fresh folder under the system's temporary directory and deletes it with everything
// inside when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "bw-lcu-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs the
    // writable buffer of a string rather than a literal.
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(root_); }
  // Creates the folder with any missing parents, so a name may be a nested path; a folder that
  // already exists is simply returned.
  fs::path folder(const std::string& name) const {
    fs::create_directories(root_ / name);
    return root_ / name;
  }
  // Opening the stream truncates the file, so a second write under the same name replaces the
  // lockfile. Tests use this to show a client that came back with another port or password.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(folder(name) / "lockfile", std::ios::binary) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// Builds the five colon-separated fields: lockfile(1001, "one") gives
// "LeagueClient:4242:1001:one:https". The parser takes the third as the port and the fourth as the
// password.
std::string lockfile(std::uint16_t port, const std::string& password) {
  return "LeagueClient:4242:" + std::to_string(port) + ":" + password + ":https";
}

// ----- Lockfile and discovery -----------------------------------------------------------------

TEST(ParseLockfile, ReadsPortAndPassword) {
  struct Case {
    std::string text;
    std::optional<LcuCredentials> expected;
  };
  // At least five fields are needed and further ones are ignored. White space is trimmed from the
  // ends of the whole text, Unicode spaces included, but kept inside fields: " 80" is no port,
  // while " pass word " stays a password. The port must fit 16 bits, so 65535 passes and 65536
  // does not; a leading plus or zeros are accepted, and so is 0.
  const Case cases[] = {
      {"LeagueClient:123:8080:pw:https", LcuCredentials{"pw", 8080}},
      {"LeagueClient:123:8080:pw", std::nullopt},
      {"LeagueClient:123:8080:pw:https:more:fields", LcuCredentials{"pw", 8080}},
      {"  LeagueClient:1:80:pw:https\r\n", LcuCredentials{"pw", 80}},
      {"\xC2\xA0LeagueClient:1:80:pw:https\xE3\x80\x80", LcuCredentials{"pw", 80}},
      {"LeagueClient:1: 80:pw:https", std::nullopt},
      {"LeagueClient:1:80: pass word :https", LcuCredentials{" pass word ", 80}},
      {"LeagueClient:1:80::https", LcuCredentials{"", 80}},
      {"LeagueClient:1:0:pw:https", LcuCredentials{"pw", 0}},
      {"LeagueClient:1:00080:pw:https", LcuCredentials{"pw", 80}},
      {"LeagueClient:1:+443:pw:https", LcuCredentials{"pw", 443}},
      {"LeagueClient:1:65535:pw:https", LcuCredentials{"pw", 65535}},
      {"LeagueClient:1:65536:pw:https", std::nullopt},
      {"LeagueClient:1:99999999999:pw:https", std::nullopt},
      {"LeagueClient:1:-1:pw:https", std::nullopt},
      {"LeagueClient:1::pw:https", std::nullopt},
      {"LeagueClient:1:+:pw:https", std::nullopt},
      {"LeagueClient:1:80a:pw:https", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_lockfile(c.text), c.expected) << c.text;
}

shell::ProcessInfo process(const std::string& name, std::optional<fs::path> exe) {
  // Only the name and the executable path are filled in; the other members keep their defaults.
  shell::ProcessInfo info;
  info.name = name;
  info.exe = std::move(exe);
  return info;
}

TEST(FindLockfileCredentials, SearchesProcessesInOrderThenFixedFolders) {
  // Every usable lockfile here has its own port, so the port alone tells which folder was chosen.
  // The "latin" password holds a lone E9 byte followed by a colon, which is not valid UTF-8.
  TempDir dir;
  dir.write("first", lockfile(1001, "one"));
  dir.write("second", lockfile(1002, "two"));
  dir.write("broken", "LeagueClient:1:80:pw");
  dir.write("latin", "LeagueClient:1:1003:p\xE9:https");
  dir.write("fixed", lockfile(1004, "four"));
  auto exe = [&](const std::string& folder, const std::string& name) {
    // Only a path is built: no executable exists there, and discovery needs just the folder that
    // the path lies in.
    return dir.root() / folder / name;
  };
  struct Case {
    const char* name;
    std::vector<shell::ProcessInfo> processes;
    std::vector<fs::path> fixed;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"two clients: the first in the snapshot wins",
       {process("LeagueClientUx.exe", exe("second", "LeagueClientUx.exe")),
        process("LeagueClientUx.exe", exe("first", "LeagueClientUx.exe"))},
       {},
       1002},
      {"LeagueClientUx.exe before LeagueClient.exe whatever the order",
       {process("LeagueClient.exe", exe("first", "LeagueClient.exe")),
        process("LeagueClientUx.exe", exe("second", "LeagueClientUx.exe"))},
       {},
       1002},
      {"a malformed lockfile falls through to the fixed folder",
       {process("LeagueClientUx.exe", exe("broken", "LeagueClientUx.exe"))},
       {dir.root() / "fixed"},
       1004},
      {"a lockfile that is not UTF-8 is skipped",
       {process("LeagueClientUx.exe", exe("latin", "LeagueClientUx.exe"))},
       {dir.root() / "fixed"},
       1004},
      {"names match exactly, case included",
       {process("leagueclientux.exe", exe("first", "leagueclientux.exe"))},
       {},
       std::nullopt},
      {"a client without a known executable path is not found",
       {process("LeagueClientUx.exe", std::nullopt)},
       {dir.root() / "missing"},
       std::nullopt},
      {"the fixed folders alone", {}, {dir.root() / "missing", dir.root() / "fixed"}, 1004},
  };
  for (const auto& c : cases) {
    // The process list comes from a callback, so discovery sees the case's list in place of the
    // machine's real processes.
    Discovery discovery{[&] { return c.processes; }, c.fixed};
    auto found = find_lockfile_credentials(discovery);
    // Both sides are optionals, so finding nothing compares equal to a case that expects no port.
    EXPECT_EQ(found ? std::optional(found->port) : std::nullopt, c.port) << c.name;
  }
}

// A League client under Wine: /proc shows the Wine loader as its executable and the Windows path
// as its command line; the lockfile lies in that folder inside the process's prefix.
TEST(FindLockfileCredentials, FindsAClientUnderWineInItsPrefix) {
  using namespace std::string_literals;
  TempDir dir;
  const fs::path home = dir.folder("home");
  // The second prefix lies inside the home folder, where a client without WINEPREFIX in its
  // environment must be looked for.
  for (const char* prefix : {"lol-prefix", "home/.wine"}) {
    dir.write(std::string(prefix) + "/drive_c/Riot Games/League of Legends", lockfile(2001, "w"));
    fs::create_directories(dir.root() / prefix / "dosdevices");
    // A Wine prefix maps its drive letters through links in dosdevices. The target is relative to
    // that folder, so "../drive_c" leads to the drive_c beside it.
    fs::create_symlink("../drive_c", dir.root() / prefix / "dosdevices" / "c:");
  }
  // The arguments in /proc are separated by NUL bytes. The s suffix keeps the whole literal, where
  // a plain C string would end at the first NUL.
  const std::string cmdline = "C:\\Riot Games\\League of Legends\\LeagueClientUx.exe\0--x\0"s;
  // In the first case HOME points to a folder without a prefix, so port 2001 can come only from
  // WINEPREFIX. The last case names neither variable, which leaves the Windows path with no prefix
  // to be resolved in.
  struct Case {
    const char* name;
    std::string environ;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {"WINEPREFIX", "HOME=/nowhere\0WINEPREFIX="s + (dir.root() / "lol-prefix").string() + '\0',
       2001},
      {"no WINEPREFIX: the home's .wine", "HOME="s + home.string() + '\0', 2001},
      {"neither", "PATH=/bin\0"s, std::nullopt},
  };
  for (const auto& c : cases) {
    const fs::path proc = dir.folder("proc");
    fs::create_directories(proc / "4242");
    // A symbolic link may point to a file that does not exist, so Wine need not be installed for
    // this test.
    fs::create_symlink("/usr/lib/wine/wine64-preloader", proc / "4242" / "exe");
    std::ofstream(proc / "4242" / "cmdline", std::ios::binary) << cmdline;
    std::ofstream(proc / "4242" / "environ", std::ios::binary) << c.environ;
    Discovery discovery{[&] { return shell::list_processes_in(proc); }, {}};
    auto found = find_lockfile_credentials(discovery);
    EXPECT_EQ(found ? std::optional(found->port) : std::nullopt, c.port) << c.name;
    // The next round creates the same link again, and create_symlink throws when the name is
    // already taken.
    fs::remove_all(proc);
  }
}

TEST(DefaultInstallFolders, IsTheWinePrefixInstall) {
  // NOLINTBEGIN(concurrency-mt-unsafe): no other thread reads the environment meanwhile
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // The old value was copied into a string beforehand, because setenv may invalidate the pointer
  // that getenv returned.
  setenv("HOME", "/home/player", 1);
  auto folders = default_install_folders();
  setenv("HOME", home.c_str(), 1);
  // NOLINTEND(concurrency-mt-unsafe)
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], fs::path("/home/player/.wine/drive_c/Riot Games/League of Legends"));
}

// ----- Request checks -------------------------------------------------------------------------

TEST(ParseMethod, UpperCasesAndAcceptsTokens) {
  struct Case {
    std::string text;
    std::optional<std::string> method;
  };
  // Unknown methods pass as long as they are HTTP tokens. The check follows the upper-casing: the
  // long s is not ASCII itself but becomes a plain S, while an accented e stays outside ASCII and
  // is refused.
  const Case cases[] = {
      {"get", "GET"},          {"Patch", "PATCH"},
      {"FOO", "FOO"},          {"m-search", "M-SEARCH"},
      {"po\xC5\xBFt", "POST"},  // long s upper-cases to S
      {"", std::nullopt},      {"GE T", std::nullopt},
      {"GET\n", std::nullopt}, {"caf\xC3\xA9", std::nullopt},
      {"a/b", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = parse_method(c.text);
    if (c.method) {
      ASSERT_TRUE(parsed.ok()) << c.text;
      EXPECT_EQ(*parsed, *c.method);
    } else {
      ASSERT_FALSE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed.error(), "invalid HTTP method");
    }
  }
}

TEST(CheckPath, KeepsTheRequestOnTheClientsOrigin) {
  // An "@" is accepted once the query has begun, since it can no longer be taken for the end of a
  // user name there. Spaces and non-ASCII letters pass here and are percent-encoded when sent.
  for (const char* ok : {"/lol-summoner/v1/current-summoner", "/a?email=x@y", "/a?q=%20&r=1#f",
                         "/lol-lobby/v2/lobby/members/\xC3\xA9", "/a b?c d"}) {
    EXPECT_TRUE(check_path(ok).ok()) << ok;
  }
  for (const char* bad :
       {"", "lol-summoner", "@evil.example/x", "0/x", "//evil.example/x", "/@evil.example",
        "/a@b?c", "/a b@c", "/a\tb", "/a\nb", "/a\\b", "\\\\x", "/a\x7F"}) {
    EXPECT_FALSE(check_path(bad).ok()) << bad;
  }
}

// ----- The command ----------------------------------------------------------------------------

bool dispatch(shell::Invocation& call, const shell::AppHandle& app) {
  if (call.command != "lcu_request") return false;
  // The lambda holds its own copies of the call and the app handle, because the task may run after
  // dispatch has returned and its reference arguments are gone.
  app.spawn([call, app] { lcu_request_command(call, app); });
  return true;
}

// Answers are compared as serialised text. Json writes object keys in sorted order, so the order
// in which the server sent them does not matter.
Answer resolved(const Json& value) { return {true, value.dump()}; }
// An error reaches the caller as a JSON string, so a line break or quote in it is escaped here
// just as in the real answer.
Answer rejected(const std::string& text) { return {false, Json(text).dump()}; }

// Runs the command against a local server standing in for the client. The defaults describe a
// client that is running, with a lockfile that matches the server's port.
class LcuRequest : public ::testing::Test {
 protected:
  // The member initialisers have run by now, so the server already has its port and the lockfile
  // can name it.
  explicit LcuRequest(std::chrono::milliseconds timeout = kRequestTimeout) {
    dir_.write("client", lockfile(server_.port(), kPassword));
    processes_ = {process("LeagueClientUx.exe", dir_.root() / "client" / "LeagueClientUx.exe")};
    // Counts each discovery and hands out a copy of processes_ as it is at that moment, so a test
    // may change the list after the app is built. With no fixed folders, that list alone decides
    // whether a client is found.
    Discovery discovery{[this] {
                          ++discoveries_;
                          return processes_;
                        },
                        {}};
    shell::Builder builder;
    builder.manage(Lcu::create(std::move(discovery), timeout));
    builder.manage(logger_);
    builder.invoke_handler(dispatch);
    app_ = std::make_unique<shell::testing::HeadlessApp>(std::move(builder));
  }

  Answer request(const std::string& method, const std::string& path,
                 std::optional<Json> body = std::nullopt) {
    Json args = {{"method", method}, {"path", path}};
    // Without a body the key is left out entirely; passing Json(nullptr) sends the key with an
    // explicit null instead. The two are separate cases for the command.
    if (body) args["body"] = *body;
    return app_->call("lcu_request", args);
  }

  // Reads the file anew on each call, so the result covers everything logged so far in this test.
  std::string log_text() const {
    std::ifstream in(*logger_->path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static constexpr const char* kPassword = "hunter2";
  // Declared before logger_, whose initialiser places its logs in this folder. Members are
  // destroyed in reverse order, so app_ goes first, while the server, the process list and the
  // counter that its discovery uses still exist.
  TempDir dir_;
  TestServer server_;
  std::vector<shell::ProcessInfo> processes_;
  // Incremented from the spawned command and read by the test body, hence atomic.
  std::atomic<int> discoveries_{0};
  std::shared_ptr<log::Logger> logger_ = log::Logger::create(dir_.root() / "logs");
  std::unique_ptr<shell::testing::HeadlessApp> app_;
};

TEST_F(LcuRequest, SendsAuthenticatedRequestAndAnswersTheJson) {
  server_.set_handler([](const auto&) { return Reply{.body = R"({"b":1,"a":[true]})"}; });
  EXPECT_EQ(request("GET", "/lol-summoner/v1/current-summoner"),
            resolved(Json{{"a", {true}}, {"b", 1}}));
  auto seen = server_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/lol-summoner/v1/current-summoner");
  EXPECT_EQ(seen[0].header("authorization"), "Basic cmlvdDpodW50ZXIy");  // riot:hunter2
  EXPECT_EQ(log_text(), "");

  // Bytes outside ASCII are sent percent-encoded, so the two UTF-8 bytes C3 A9 become %C3%A9. A
  // space becomes %20 in both path and query, while the separators stay as they are.
  request("GET", "/lol-chat/v1/friends?name=Zo\xC3\xA9");
  EXPECT_EQ(server_.requests().at(1).target, "/lol-chat/v1/friends?name=Zo%C3%A9");
  request("GET", "/lol-item-sets/v1/item-sets/My Set?name=Two Words");
  EXPECT_EQ(server_.requests().at(2).target,
            "/lol-item-sets/v1/item-sets/My%20Set?name=Two%20Words");
}

TEST_F(LcuRequest, CarriesTheBodyOnlyWhenGiven) {
  struct Case {
    std::string method;
    std::optional<Json> body;
    std::string sent_method;
    std::string sent_body;
    std::optional<std::string> content_type;
  };
  // A JSON null counts as no body, so neither bytes nor a content type are sent. An empty object
  // is a real body: the two bytes "{}" with the JSON content type.
  const Case cases[] = {
      {"post", std::nullopt, "POST", "", std::nullopt},
      {"PUT", Json(nullptr), "PUT", "", std::nullopt},
      {"patch", Json::object(), "PATCH", "{}", "application/json"},
      {"POST", Json{{"z", 1}, {"a", "\xC3\xA9"}}, "POST", R"({"a":"é","z":1})", "application/json"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // No handler is set here, and the server's own reply reads as an empty object.
    ASSERT_EQ(request(c.method, "/x", c.body), resolved(Json::object()));
    auto seen = server_.requests().at(i);
    EXPECT_EQ(seen.method, c.sent_method);
    EXPECT_EQ(seen.body, c.sent_body);
    EXPECT_EQ(seen.header("content-type"), c.content_type);
  }
}

TEST_F(LcuRequest, InterpretsReplies) {
  struct Case {
    const char* name;
    Reply reply;
    Answer answer;
  };
  // An empty or blank success reply becomes null. The error text takes its phrase from the status
  // code, not from the server, so 499 reads as unknown although the reply says "Whatever", and the
  // body follows unchanged. The last body gives its length of 4 because it ends in a NUL byte: FF
  // FE marks UTF-16LE, and 35 00 is the digit 5.
  const Case cases[] = {
      {"204 is null", {.status = 204}, resolved(nullptr)},
      {"blank 200 is null", {.body = " \r\n\t\xC2\xA0"}, resolved(nullptr)},
      {"the literal null", {.body = "null"}, resolved(nullptr)},
      {"404 keeps the body",
       {.status = 404, .body = "{\"message\":\"no\"}\n"},
       rejected("404 Not Found: {\"message\":\"no\"}\n")},
      {"a code without a phrase",
       {.status = 499, .reason = "Whatever"},
       rejected("499 <unknown status code>: ")},
      {"latin1 body",
       {.headers = {{"Content-Type", "application/json; charset=iso-8859-1"}},
        .body = "\"caf\xE9\""},
       resolved("caf\xC3\xA9")},
      {"UTF-16LE by its mark", {.body = std::string("\xFF\xFE\x35\x00", 4)}, resolved(5)},
  };
  for (const auto& c : cases) {
    server_.set_handler([&](const auto&) { return c.reply; });
    EXPECT_EQ(request("GET", "/x"), c.answer) << c.name;
  }
}

TEST_F(LcuRequest, TrailingTextIsAJsonError) {
  server_.set_handler([](const auto&) { return Reply{.body = "{} {}"}; });
  auto answer = request("GET", "/x");
  ASSERT_FALSE(answer.ok);
  // The first object fills columns 1 and 2 and the space is column 3, so the second brace at
  // column 4 is where parsing fails.
  EXPECT_NE(answer.text.find("parse error at line 1, column 4"), std::string::npos) << answer.text;
}

TEST_F(LcuRequest, LogsFailuresOfEveryMethodButGet) {
  server_.set_handler([](const auto&) { return Reply{.status = 500, .body = "boom\nagain"}; });
  EXPECT_EQ(request("GET", "/quiet"), rejected("500 Internal Server Error: boom\nagain"));
  EXPECT_EQ(log_text(), "");

  // Only the exact text "GET" is quiet. The lower-case form is sent as a GET too, but its failure
  // is logged, with the method as the caller wrote it.
  request("get", "/a?b=1");
  request("DELETE", "/c");
  EXPECT_EQ(request("", "/d"), rejected("invalid HTTP method"));
  std::istringstream lines(log_text());
  std::vector<std::string> messages;
  for (std::string line; std::getline(lines, line);) {
    // Drops the part of each entry before its first space, so the comparison starts at the level.
    auto level = line.find(' ');
    messages.push_back(level == std::string::npos ? line : line.substr(level + 1));
  }
  // A reply body with a line break stays within its one entry.
  const std::vector<std::string> expected = {
      "ERROR LCU get /a?b=1: 500 Internal Server Error: boom\\nagain",
      "ERROR LCU DELETE /c: 500 Internal Server Error: boom\\nagain",
      "ERROR LCU  /d: invalid HTTP method"};
  // The empty method leaves two spaces in the last entry, because the message puts the method's
  // text between "LCU " and the path even when it is blank.
  EXPECT_EQ(messages, expected);
}

TEST_F(LcuRequest, RefusesUnsafeInputBeforeContactingAnything) {
  struct Case {
    Json args;
    std::string error;
  };
  // The first two cases fail while the arguments are read, the last two in the path check.
  const Case cases[] = {
      {{{"path", "/x"}},
       "invalid args `method` for command `lcu_request`: command lcu_request missing required key "
       "method"},
      {{{"method", "GET"}, {"path", 5}},
       "invalid args `path` for command `lcu_request`: invalid type: integer `5`, expected a "
       "string"},
      {{{"method", "GET"}, {"path", "@evil.example/x"}}, "invalid path: it must begin with \"/\""},
      {{{"method", "GET"}, {"path", "/x\ny"}},
       "invalid path: it must not hold control characters or \"\\\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_->call("lcu_request", c.args), rejected(c.error)) << c.args.dump();
  }
  // The input is judged before any credentials are looked for, so a refused call costs no
  // discovery, no request and no log entry.
  EXPECT_EQ(discoveries_, 0);
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(log_text(), "");
}

TEST_F(LcuRequest, NoClientMeansNotRunningAfterAFullDiscoveryEachTime) {
  processes_.clear();
  EXPECT_EQ(request("POST", "/x"), rejected("League client not running"));
  EXPECT_EQ(request("GET", "/x"), rejected("League client not running"));
  // A discovery that finds nothing is not cached and not repeated within the same request, so two
  // requests make exactly two.
  EXPECT_EQ(discoveries_, 2);
  EXPECT_NE(log_text().find("ERROR LCU POST /x: League client not running\n"), std::string::npos);
}

TEST_F(LcuRequest, StalePortIsRetriedOnceWithFreshCredentials) {
  ASSERT_EQ(request("GET", "/warm"), resolved(Json::object()));
  // Opened while the first server still holds its port, so the two ports differ and the cached one
  // really goes stale.
  TestServer restarted([](const auto&) { return Reply{.body = "\"fresh\""}; });
  server_.stop();
  dir_.write("client", lockfile(restarted.port(), "new"));

  // The connection to the old port cannot be opened, so the body reached nobody and even a POST
  // may go again. The warm-up made the first discovery and this retry the second.
  EXPECT_EQ(request("POST", "/x", Json::object()), resolved("fresh"));
  EXPECT_EQ(discoveries_, 2);
  ASSERT_EQ(restarted.requests().size(), 1u);
  EXPECT_EQ(restarted.requests()[0].header("authorization"), "Basic cmlvdDpuZXc=");  // riot:new
  EXPECT_EQ(log_text(), "");
}

// A client that answers 401 to every password but the one it was last started with.
class LcuRequestPassword : public LcuRequest {
 protected:
  LcuRequestPassword() {
    server_.set_handler([this](const net::testing::RecordedRequest& request) {
      // The handler runs on the server's side while the test body changes the accepted value, so
      // both take the lock.
      std::lock_guard lock(mu_);
      if (request.header("authorization") != "Basic " + basic_of_) {
        return Reply{.status = 401, .body = R"({"message":"Unauthorized"})"};
      }
      return Reply{.body = "\"ok\""};
    });
  }
  // The client starts again on the same port with `password`, written to the lockfile unless the
  // lockfile is `gone`.
  void restart_with(const std::string& password, const std::string& basic, bool gone = false) {
    {
      std::lock_guard lock(mu_);
      // `basic` is the encoded user and password that will be accepted. It has to match `password`
      // for the client to be reachable; a test passes a different one to have every request
      // refused.
      basic_of_ = basic;
    }
    if (gone) {
      fs::remove(dir_.root() / "client" / "lockfile");
    } else {
      dir_.write("client", lockfile(server_.port(), password));
    }
  }
  // Lists the authorization headers in order of arrival, with an empty entry for a request that
  // had none.
  std::vector<std::optional<std::string>> auth_sent() const {
    std::vector<std::optional<std::string>> sent;
    for (const auto& r : server_.requests()) sent.push_back(r.header("authorization"));
    return sent;
  }

  static constexpr const char* kOld = "Basic cmlvdDpodW50ZXIy";  // riot:hunter2
  static constexpr const char* kNew = "Basic cmlvdDpuZXc=";      // riot:new
  std::mutex mu_;
  // Starts out matching kPassword, so a warm-up request succeeds and fills the cache.
  std::string basic_of_ = "cmlvdDpodW50ZXIy";
};

TEST_F(LcuRequestPassword, ARestartOnTheSamePortIsFollowedToItsNewPassword) {
  ASSERT_EQ(request("GET", "/warm"), resolved("ok"));
  restart_with("new", "cmlvdDpuZXc=");
  // A refused request was not carried out, so a write goes again as well as a read.
  std::size_t sent = 1;
  for (const char* method : {"POST", "GET"}) {
    EXPECT_EQ(request(method, "/lol-matchmaking/v1/ready-check/accept"), resolved("ok")) << method;
    sent += method == std::string("POST") ? 2 : 1;  // once refused, then with the new password
    EXPECT_EQ(server_.requests().size(), sent) << method;
  }
  // In order: the warm-up, the refused POST, its repeat with the new password, and the GET, which
  // finds that password already cached.
  const std::vector<std::optional<std::string>> expected = {kOld, kOld, kNew, kNew};
  EXPECT_EQ(auth_sent(), expected);
  EXPECT_EQ(discoveries_, 2);  // the first, and the read after the refusal
  EXPECT_EQ(log_text(), "");
}

TEST_F(LcuRequestPassword, ARefusalThatTheLockfileDoesNotExplainIsAnswered) {
  struct Case {
    const char* name;
    bool lockfile_gone;
  };
  const Case cases[] = {
      {"the lockfile still holds the refused password", false},
      {"the lockfile is gone", true},
  };
  ASSERT_EQ(request("GET", "/warm"), resolved("ok"));
  for (const auto& c : cases) {
    // The server now accepts a value that no lockfile provides. After the refusal the lockfile is
    // read once, and as it offers nothing other than the refused password, or is missing, a second
    // attempt would be pointless.
    restart_with(kPassword, "c20pPSUvjV3aPYGfm2N=", c.lockfile_gone);
    // Both counts carry over from the warm-up and the earlier case, so each case is measured from
    // its own starting point.
    const auto before = server_.requests().size();
    const int discovered = discoveries_;
    EXPECT_EQ(request("PUT", "/x"), rejected(R"(401 Unauthorized: {"message":"Unauthorized"})"))
        << c.name;
    EXPECT_EQ(server_.requests().size(), before + 1) << c.name << ": sent again";
    EXPECT_EQ(discoveries_, discovered + 1) << c.name << ": the lockfile read once";
  }
  // The cache kept the refused credentials: the next request goes with them at once, and reads
  // the lockfile only after its own refusal.
  dir_.write("client", lockfile(server_.port(), kPassword));
  const int discovered = discoveries_;
  EXPECT_FALSE(request("GET", "/y").ok);
  EXPECT_EQ(discoveries_, discovered + 1);  // only the read after its own refusal
  EXPECT_EQ(auth_sent().back(), kOld);
}

TEST_F(LcuRequestPassword, ARefusalAfterTheRetryIsTheAnswer) {
  // The first attempt finds the client gone; the one after a fresh discovery is refused. There
  // is no third attempt.
  ASSERT_EQ(request("GET", "/warm"), resolved("ok"));
  TestServer restarted([](const auto&) { return Reply{.status = 401, .body = "no"}; });
  server_.stop();
  dir_.write("client", lockfile(restarted.port(), "new"));
  // The warm-up made the first discovery; the failed connection causes the second, which leads to
  // the new port. Its 401 ends the request, although an initial 401 would have led to another look
  // at the lockfile.
  EXPECT_EQ(request("GET", "/x"), rejected("401 Unauthorized: no"));
  EXPECT_EQ(restarted.requests().size(), 1u);
  EXPECT_EQ(discoveries_, 2);
}

TEST_F(LcuRequest, LeftoverLockfileFailsWithTheClientsTextAndNoPassword) {
  // Nothing listens on this port, as when a client has exited and left its lockfile behind.
  const auto port = net::testing::closed_port();
  dir_.write("client", lockfile(port, kPassword));
  auto answer = request("PUT", "/x");
  ASSERT_FALSE(answer.ok);
  EXPECT_NE(answer.text.find("https://127.0.0.1:" + std::to_string(port) + "/x"), std::string::npos)
      << answer.text;
  // The failed connection makes the command read the lockfile again; it names the same dead port,
  // and the second failure is the answer.
  EXPECT_EQ(discoveries_, 2);
  EXPECT_EQ(answer.text.find("hunter2"), std::string::npos);
  EXPECT_NE(log_text().find("ERROR LCU PUT /x: "), std::string::npos);
  EXPECT_EQ(log_text().find("hunter2"), std::string::npos);
}

TEST_F(LcuRequest, AWriteWhoseConnectionDropsAfterTheBodyIsNotSentAgain) {
  // The server records the request and then closes the connection without a reply, so the sender
  // cannot know whether the write was carried out.
  server_.set_handler([](const auto&) { return Reply{.action = Reply::Action::Close}; });
  std::size_t sent = 0;
  // An unknown method such as FOO is treated as a write, since nothing says that repeating it is
  // harmless.
  for (const char* method : {"POST", "put", "DELETE", "PATCH", "FOO"}) {
    auto answer = request(method, "/lol-perks/v1/pages", Json{{"name", "x"}});
    ASSERT_FALSE(answer.ok) << method;
    EXPECT_NE(answer.text.find("error sending request for https://127.0.0.1:"), std::string::npos)
        << method << ": " << answer.text;
    // The macro evaluates its arguments once, so `sent` grows by exactly one for each method.
    EXPECT_EQ(server_.requests().size(), ++sent) << method << " was sent again";
    EXPECT_NE(log_text().find(std::string("ERROR LCU ") + method + " /lol-perks/v1/pages: "),
              std::string::npos)
        << method;
  }
  EXPECT_EQ(discoveries_, 1);  // the client was there: its credentials stay

  // A read is sent once more, with freshly discovered credentials.
  EXPECT_FALSE(request("GET", "/lol-perks/v1/pages").ok);
  EXPECT_EQ(server_.requests().size(), sent + 2);
  EXPECT_EQ(discoveries_, 2);
}

TEST_F(LcuRequest, AReplyOfManySmallObjectsIsAnswered) {
  std::string body = "[";
  // Builds {"id":0},{"id":1} and so on, with a comma before every object but the first. The result
  // is about five megabytes.
  for (int i = 0; i < 400'000; ++i)
    body += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
  body += "]";
  server_.set_handler([&body](const auto&) { return Reply{.body = body}; });
  auto answer = request("GET", "/lol-match-history/v1/games");
  // A failure prints only the first 200 characters, as the whole answer may run to megabytes.
  ASSERT_TRUE(answer.ok) << answer.text.substr(0, 200);
  auto value = Json::parse(answer.text);
  ASSERT_EQ(value.size(), 400'000u);
  // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
  // inside the braces.
  EXPECT_EQ(value.back(), (Json{{"id", 399'999}}));
}

class LcuRequestShortTimeout : public LcuRequest {
 protected:
  LcuRequestShortTimeout() : LcuRequest(std::chrono::milliseconds(300)) {}
  // Runs before the base class's members are destroyed, so the held replies are let go before the
  // server is torn down.
  ~LcuRequestShortTimeout() override { server_.release(); }
};

TEST_F(LcuRequestShortTimeout, AWriteAnsweredAfterTheTimeOutIsNotSentAgain) {
  // The request arrives and is recorded, but its reply is held back past the 300 ms limit.
  server_.set_handler([](const auto&) { return Reply{.hold = true}; });
  auto answer = request("DELETE", "/lol-perks/v1/pages/7");
  ASSERT_FALSE(answer.ok);
  EXPECT_NE(answer.text.find("/lol-perks/v1/pages/7"), std::string::npos) << answer.text;
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(discoveries_, 1);

  EXPECT_FALSE(request("GET", "/lol-perks/v1/pages").ok);
  // One DELETE and two attempts of the GET make three. The write's time-out kept the cached
  // credentials, so the second discovery belongs to the repeated read.
  EXPECT_EQ(server_.requests().size(), 3u);  // a read is tried twice
  EXPECT_EQ(discoveries_, 2);
}

TEST(LcuRequestState, UnregisteredStateIsNamed) {
  // No Lcu is handed to the builder, so the command runs but cannot find its state; the error must
  // name both the state and the command.
  shell::Builder builder;
  builder.invoke_handler(dispatch);
  shell::testing::HeadlessApp app(builder);
  auto answer = app.call("lcu_request", {{"method", "GET"}, {"path", "/x"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.text.find("`lcu` on command `lcu_request`"), std::string::npos) << answer.text;
}

#ifndef _WIN32
// In the death test's own process: a client that closes each connection after its reply, then
// every descriptor taken. A request that cannot open its connection, and one that cannot even
// read the lockfile, say so, and neither says the client is not running.
void requests_without_descriptors() {
  TempDir dir;
  // Closing after each reply leaves no open connection to reuse, so every later request needs a
  // new descriptor.
  TestServer server([](const auto&) { return Reply{.headers = {{"Connection", "close"}}}; });
  dir.write("client", lockfile(server.port(), "pw"));
  auto client = process("LeagueClientUx.exe", dir.root() / "client" / "LeagueClientUx.exe");
  auto lcu = Lcu::create({[client] { return std::vector{client}; }, {}});
  // Each failing step exits with its own code, from 3 to 6, so the status reported by the test
  // tells which one went wrong.
  if (!lcu->request("GET", "/warm", std::nullopt)) std::_Exit(3);  // the credentials are cached
  const rlimit few{64, 64};
  if (::setrlimit(RLIMIT_NOFILE, &few) != 0) std::_Exit(4);
  // Duplicates standard input until the limit of 64 is reached, which leaves no descriptor for a
  // socket or a file.
  while (::dup(0) >= 0) {
  }
  const std::string wanted = kNoDescriptors;
  for (const char* method : {"GET", "POST"}) {
    // The credentials are still cached, so no lockfile has to be opened and the failure comes from
    // opening the connection.
    auto connect = lcu->request(method, "/x", std::nullopt);
    if (connect || connect.error() != wanted) std::_Exit(5);
  }
  // With an empty cache the next request has to start with discovery, so it runs out of
  // descriptors while looking for the lockfile.
  lcu->forget_credentials();
  auto discover = lcu->request("GET", "/x", std::nullopt);
  if (discover || discover.error() != wanted) std::_Exit(6);
  // Standard error was open before the limit was set, so writing to it still works. The parent
  // matches this word along with exit code 0.
  std::fprintf(stderr, "told\n");
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(LcuRequestLimits, RunningOutOfDescriptorsIsSaidAsThat) {
  // In this style the child starts the test program afresh and runs only this test, instead of
  // continuing from a fork of a process that may have threads. The lowered limit ends with the
  // child, so other tests keep their descriptors.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(requests_without_descriptors(), ::testing::ExitedWithCode(0), "told");
}
#endif

}  // namespace
}  // namespace bw::lcu
