/*
 * Checks the core without a display: the state registry and the responder directly, command
 * routing and setup through the headless backend. The routing tests send calls through a whole app
 * and compare the success flag and the exact JSON text of the answer, so a change of wording in an
 * error breaks them.
 */
#include <gtest/gtest.h>

#include "shell/headless/headless.h"
#include "shell/headless/testing/test_app.h"
#include "shell/shell.h"

namespace bw::shell {
namespace {

struct Counter {
  int value = 0;
};

TEST(StateRegistry, RegistersOncePerTypeAndKeepsOrder) {
  StateRegistry registry;
  EXPECT_TRUE(registry.manage(std::make_shared<Counter>(Counter{1})));
  // The second registration is refused and does not replace the first, which is why `get` still
  // finds 1 below.
  EXPECT_FALSE(registry.manage(std::make_shared<Counter>(Counter{2})));
  EXPECT_TRUE(registry.manage(std::make_shared<std::string>("x")));
  EXPECT_EQ(registry.get<Counter>()->value, 1);
  EXPECT_EQ(registry.try_get<int>(), nullptr);
  auto order = registry.registration_order();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "bw::shell::(anonymous namespace)::Counter");
}

TEST(StateRegistryDeathTest, MissingTypeIsFatalAndNamesIt) {
  StateRegistry registry;
  // The statement runs in a child process, because `fatal` ends the process it is called in.
  EXPECT_EXIT(registry.get<Counter>(), ::testing::ExitedWithCode(101), "Counter");
}

TEST(Responder, AnswersOnlyOnce) {
  std::vector<std::pair<bool, std::string>> answers;
  Responder responder([&](bool ok, const std::string& text) { answers.emplace_back(ok, text); });
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a copy answers for the original
  Responder copy = responder;
  copy.resolve(Json{{"a", 1}});
  responder.reject("late");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].first);
  EXPECT_EQ(answers[0].second, R"({"a":1})");
  EXPECT_TRUE(responder.answered());
}

TEST(Responder, AnswersAreValidUtf8WhateverTheTextHeld) {
  const std::string bad = "cut \xC3";  // a peer's text, ending inside a two-byte sequence
  const std::string replaced = "cut \xEF\xBF\xBD";
  std::vector<std::string> texts;
  Responder rejected([&](bool, const std::string& text) { texts.push_back(text); });
  Responder resolved([&](bool, const std::string& text) { texts.push_back(text); });
  EXPECT_NO_THROW(rejected.reject(bad));
  EXPECT_NO_THROW(resolved.resolve(Json{{"k", bad}}));
  ASSERT_EQ(texts.size(), 2u);
  // An error text is sent as a JSON string too, so both answers must parse. The lone byte C3 has
  // become EF BF BD, the UTF-8 form of U+FFFD.
  EXPECT_EQ(Json::parse(texts[0]), Json(replaced));
  EXPECT_EQ(Json::parse(texts[1]), (Json{{"k", replaced}}));
}

using testing::Answer;
using testing::HeadlessApp;

// Returning false for other names is what lets `App::route` answer "not found" for "nope".
bool echo_handler(Invocation& call, const AppHandle&) {
  if (call.command != "echo") return false;
  call.responder.resolve(std::get<Json>(call.payload));
  return true;
}

TEST(CommandRouting, ProgramDispatcherFirstThenNotFound) {
  Builder builder;
  builder.invoke_handler(echo_handler);
  HeadlessApp app(builder);

  EXPECT_EQ(app.call("echo", {{"x", 1}}), (Answer{true, R"({"x":1})"}));
  EXPECT_EQ(app.call("nope"), (Answer{false, R"("Command nope not found")"}));
}

TEST(CommandRouting, ShellCommandsOutsideTheGrantsAreRefused) {
  HeadlessApp app{Builder()};
  // The refusal names the command without its "plugin:process|" part.
  EXPECT_EQ(app.call("plugin:process|exit"),
            (Answer{false, R"("Command exit not allowed by ACL")"}));
}

Result<void> failing_setup(const AppHandle&) { return Err{"tray failed"}; }

TEST(Builder, FailedSetupIsAnError) {
  Builder builder;
  builder.setup(failing_setup);
  AppContext context;
  // The backend calls the ready hook, which runs the setup, and its error comes back unchanged as
  // the result of the run.
  auto result = builder.run(std::move(context), std::make_unique<headless::HeadlessBackend>());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "tray failed");
}

}  // namespace
}  // namespace bw::shell
