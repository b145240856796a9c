/*
 * Tests the rules a page's call passes on its way to the commands: which addresses are the app's
 * own, who may call over either transport, how the command name and the body are read, and how the
 * answer goes back. Most tests walk a table of inputs with the expected result. An empty optional
 * means "nothing could be read" in the tables of address readers, but "let through" in the tables
 * of refusals.
 */
#include "shell/core/bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace bw::shell {
namespace {

TEST(Bridge, AppUrlsStayOnTheAppOrigin) {
  struct Case {
    const char* uri;
    // Empty when the address is not the app's; the same field then gives the answer expected of
    // is_app_url, so the two functions must agree.
    std::optional<std::string> path;
  };
  // The scheme matches in any letter case, a missing path becomes "/", and escapes in the path
  // stay as written: a%2Fb.html does not turn into a/b.html. The host must be spelled localhost,
  // so a longer name, a port, a user or an escaped letter (%68 is "h") rules the address out.
  const Case cases[] = {
      {"brindleway://localhost/index.html", "/index.html"},
      {"brindleway://localhost", "/"},
      {"BRINDLEWAY://localhost/a%2Fb.html", "/a%2Fb.html"},
      {"brindleway://localhost.evil/index.html", std::nullopt},
      {"brindleway://local%68ost/index.html", std::nullopt},  // the host as written
      {"brindleway://%6Cocalhost", std::nullopt},
      {"brindleway://localhost:8080/index.html", std::nullopt},
      {"brindleway://user@localhost/index.html", std::nullopt},
      {"brindleway://other/index.html", std::nullopt},
      {"https://localhost/index.html", std::nullopt},
      {"ipc://localhost/x", std::nullopt},
      {"about:blank", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_path(c.uri), c.path) << c.uri;
    EXPECT_EQ(is_app_url(c.uri), c.path.has_value()) << c.uri;
  }
  EXPECT_EQ(page_url("overlay.html"), "brindleway://localhost/overlay.html");
}

TEST(Bridge, OnlyTheAppOriginMayCall) {
  struct Case {
    const char* method;
    const char* origin;
    // Empty when the call is let through.
    std::optional<int> status;
  };
  // The origin has to match to the last character: a port or even a trailing slash gives 403. The
  // right origin with a method other than POST or OPTIONS, here GET, gives 405.
  const Case cases[] = {
      {"POST", "brindleway://localhost", std::nullopt},
      {"OPTIONS", "brindleway://localhost", std::nullopt},
      {"POST", nullptr, 403},  // a no-cors POST sends no Origin
      {"POST", "null", 403},
      {"POST", "http://localhost", 403},
      {"POST", "brindleway://localhost:1", 403},
      {"POST", "brindleway://localhost/", 403},
      {"GET", "brindleway://localhost", 405},
  };
  for (const auto& c : cases) {
    auto refusal = refuse_ipc(c.method, c.origin);
    // Both must agree before the body goes on, since it dereferences c.status whenever there is a
    // refusal. A null origin is printed as "-" because a null char pointer must not be streamed.
    ASSERT_EQ(refusal.has_value(), c.status.has_value())
        << c.method << " " << (c.origin ? c.origin : "-");
    if (refusal) {
      EXPECT_EQ(refusal->status, *c.status);
    }
  }
}

TEST(Bridge, OnlyPagesOnTheAppOriginMayUseTheDirectChannel) {
  struct Case {
    const char* page;
    std::string_view command;
    std::optional<int> status;
  };
  using namespace std::string_view_literals;
  // Here the page's whole address is judged, so a path, a query and a fragment are allowed. A
  // foreign page gives 403, a bad name on a good page 400. The sv suffix keeps what follows the
  // embedded NUL; a plain literal would end there and pass as the valid name log_path.
  const Case cases[] = {
      {"brindleway://localhost/overlay.html", "live_game_data", std::nullopt},
      {"brindleway://localhost/index.html?x=1#y", "plugin:window|set_size", std::nullopt},
      {"", "log_path", 403},  // a page that has no address yet
      {"about:blank", "log_path", 403},
      {"https://localhost/index.html", "log_path", 403},
      {"brindleway://localhost.evil/index.html", "log_path", 403},
      {"brindleway://localhost:1/index.html", "log_path", 403},
      {"brindleway://local%68ost/index.html", "log_path", 403},
      {"brindleway://localhost/index.html", "", 400},
      {"brindleway://localhost/index.html", "log_path\0evil"sv, 400},
      {"brindleway://localhost/index.html", "log_path\0"sv, 400},
  };
  for (const auto& c : cases) {
    auto refusal = refuse_channel(c.page, c.command);
    ASSERT_EQ(refusal.has_value(), c.status.has_value()) << c.page << " " << c.command;
    if (refusal) {
      EXPECT_EQ(refusal->status, *c.status);
    }
  }
}

TEST(Bridge, CommandNamesAreDecodedFromThePath) {
  struct Case {
    const char* uri;
    std::optional<std::string> command;
  };
  // Unlike app_path, this reader decodes escapes: %3A and %7C become ":" and "|", and %2F a slash
  // inside the name. An empty name, another host or scheme, and a decoded NUL anywhere in the name
  // are errors.
  const Case cases[] = {
      {"ipc://localhost/log_path", "log_path"},
      {"ipc://localhost/plugin%3Awindow%7Cset_size", "plugin:window|set_size"},
      {"ipc://localhost/a%2Fb", "a/b"},
      {"ipc://localhost/", std::nullopt},
      {"ipc://localhost", std::nullopt},
      {"ipc://other/log_path", std::nullopt},
      {"ipc://localhost/bad%00name", std::nullopt},
      {"ipc://localhost/log_path%00evil", std::nullopt},
      {"ipc://local%68ost/log_path", std::nullopt},
      {"brindleway://localhost/log_path", std::nullopt},
  };
  for (const auto& c : cases) {
    auto command = ipc_command(c.uri);
    ASSERT_EQ(command.ok(), c.command.has_value()) << c.uri;
    if (command) {
      EXPECT_EQ(*command, *c.command);
    }
  }
  // One rule for a name on both doors.
  EXPECT_EQ(
      ipc_command("ipc://localhost/log_path%00evil").error(),
      refuse_channel("brindleway://localhost/", std::string_view("log_path\0evil", 13))->error);
}

TEST(Bridge, BodiesBecomeJsonObjectsOrRawBytes) {
  auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  // No body at all counts as no arguments. std::get throws on the other alternative, so these
  // lines also check which kind of payload was chosen.
  EXPECT_EQ(std::get<Json>(*ipc_payload("c", {})), Json::object());
  EXPECT_EQ(std::get<Json>(*ipc_payload("c", bytes(R"({"a":[1,2]})"))), Json({{"a", {1, 2}}}));
  // Only a whole JSON object is parsed. Arrays, strings, cut text and a number too large for a
  // double (1e400) come through as the bytes received, without an error.
  for (std::string_view raw : {"[1,2]", "not json", "{\"a\":", "\"text\"", "{\"x\":1e400}"}) {
    EXPECT_EQ(std::get<Bytes>(*ipc_payload("c", bytes(raw))), bytes(raw)) << raw;
  }
  // What JSON.stringify writes for a lone surrogate, anywhere in the arguments.
  auto lone = ipc_payload("c", bytes(R"({"a":["x\ud800"],"\udc00":1})"));
  ASSERT_TRUE(lone.ok() && std::holds_alternative<Json>(*lone));
  // The surrogate becomes U+FFFD, in UTF-8 the bytes EF BF BD, in keys as well as values, and the
  // body still counts as JSON.
  EXPECT_EQ(std::get<Json>(*lone), Json({{"a", {"x\xEF\xBF\xBD"}}, {"\xEF\xBF\xBD", 1}}));
}

TEST(Bridge, BodiesNestedBeyondTheBoundAreRefused) {
  // The object is the first level and the arrays add depth - 1, so nested(512) is exactly 512
  // levels deep, the deepest body accepted.
  auto nested = [](int depth) {
    std::string text = "{\"body\":";
    text += std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    return Bytes(text.begin(), text.end());
  };
  EXPECT_TRUE(ipc_payload("lcu_request", nested(512)).ok());
  EXPECT_FALSE(ipc_payload("lcu_request", nested(513)).ok());
  // Too deep a body is an error that names the command; it does not fall back to raw bytes as
  // unreadable text does.
  for (const char* command : {"lcu_request", "plugin:updater|check", "plugin:process|restart"}) {
    auto refused = ipc_payload(command, nested(100'000));
    ASSERT_FALSE(refused.ok()) << command;
    EXPECT_EQ(refused.error(), std::string("the arguments of command ") + command +
                                   " are nested deeper than 512 levels");
  }
}

// Both backends hand a page's call to the commands through page_invocation: the answer's status
// follows the responder, the first answer wins, and an unreadable body runs nothing.
TEST(Bridge, PageCallsAnswerOnceWithTheirStatus) {
  const std::string body_text = R"({"path":"/x"})";
  const Bytes body(body_text.begin(), body_text.end());
  std::vector<std::pair<int, std::string>> answers;
  // Holds `answers` by reference and is handed to each call, so the answers of all calls gather in
  // one list in the order given.
  auto sink = [&answers](int status, const std::string& text) {
    answers.emplace_back(status, text);
  };

  auto call = page_invocation("lcu_request", body, "main", sink);
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call->window, "main");
  EXPECT_TRUE(call->local_origin);
  EXPECT_EQ(std::get<Json>(call->payload).at("path"), "/x");
  call->responder.resolve(Json{{"ok", 1}});
  // Must leave no trace: the call is already answered, so "late" may not appear in the list below.
  call->responder.reject("late");
  auto refused = page_invocation("lcu_request", body, "main", sink);
  ASSERT_TRUE(refused.ok());
  refused->responder.reject("no client");
  // A resolved call carries 200 and a rejected one 400, with the error text written as a JSON
  // string, quotes included.
  EXPECT_EQ(answers, (std::vector<std::pair<int, std::string>>{{200, R"({"ok":1})"},
                                                               {400, R"("no client")"}}));

  // One object and 600 arrays make 601 levels, past the bound of 512.
  std::string deep = "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}";
  EXPECT_FALSE(page_invocation("lcu_request", Bytes(deep.begin(), deep.end()), "main", sink).ok());
  // The refusal went to the caller as a failed result and not through the sink, so the count is
  // still two.
  EXPECT_EQ(answers.size(), 2u);
}

TEST(Bridge, EventScriptQuotesEverything) {
  // The script tests for __bwHost first, so a page without it ignores the event and throws no
  // error.
  EXPECT_EQ(dispatch_script("heartbeat", nullptr),
            "window.__bwHost && window.__bwHost.dispatch(\"heartbeat\", null);");
  // Quotes, line separators and script end tags cannot break out of the string literal.
  auto script = dispatch_script("a\"b\u2028</script>", {{"k", "x'y\n"}});
  // The double quote, U+2028 and the newline come out escaped; the apostrophe needs no escape
  // inside a double-quoted literal.
  EXPECT_EQ(script,
            "window.__bwHost && window.__bwHost.dispatch(\"a\\\"b\\u2028</script>\", "
            "{\"k\":\"x'y\\n\"});");
}

TEST(Bridge, ChannelMessagesAreReadWholeOrRefusedWithTheIdTheyStillHave) {
  // The body travels as a string that holds JSON text, hence the second layer of escapes; the
  // reader undoes that layer and leaves the text unparsed.
  auto call = std::get<ChannelCall>(
      read_channel_message(R"({"id":7,"command":"log_path","body":"{\"a\":1}"})"));
  EXPECT_EQ(call.id, 7);
  EXPECT_EQ(call.command, "log_path");
  EXPECT_EQ(std::string(call.body.begin(), call.body.end()), R"({"a":1})");

  // The body alone fills the bound, so the message as a whole exceeds it while its id still stands
  // at the front.
  const std::string huge =
      R"({"id":12,"command":"c","body":")" + std::string(kMaxChannelMessage, 'x') + R"("})";
  struct Case {
    std::string message;
    // Null when no usable id can be read.
    Json id;
    int status;
  };
  // An id must be an integer within range: the string "7", 1.5 and twenty nines, which exceed 64
  // bits, all give null. A missing command or a body that is not a string is refused with 400, a
  // message over the bound with 413.
  const Case cases[] = {
      {R"({"id":3,"comm)", 3, 400},  // cut: the id is still read
      {R"({"comm)", nullptr, 400},
      {"[1,2]", nullptr, 400},
      {R"({"id":"7","command":"c","body":"{}"})", nullptr, 400},
      {R"({"id":1.5,"command":"c","body":"{}"})", nullptr, 400},
      {R"({"id":4,"body":"{}"})", 4, 400},
      {R"({"id":5,"command":"c","body":{}})", 5, 400},
      {R"({"id":99999999999999999999,"command":"c"})", nullptr, 400},
      {huge, 12, 413},
      {std::string(kMaxChannelMessage + 1, ' '), nullptr, 413},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters because two of the messages are longer than kMaxChannelMessage.
    SCOPED_TRACE(c.message.substr(0, 60));
    auto read = read_channel_message(c.message);
    ASSERT_TRUE(std::holds_alternative<ChannelRefusal>(read));
    const auto& refusal = std::get<ChannelRefusal>(read);
    EXPECT_EQ(refusal.id, c.id);
    EXPECT_EQ(refusal.refusal.status, c.status);
  }
  // Compared as parsed JSON, so key order and spacing do not matter. The answer's own JSON sits in
  // "text" as a string, not as a nested object.
  EXPECT_EQ(Json::parse(channel_answer(7, 200, R"({"ok":true})")),
            Json::parse(R"({"id":7,"status":200,"text":"{\"ok\":true}"})"));
}

}  // namespace
}  // namespace bw::shell
