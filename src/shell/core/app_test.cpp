#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "shell/headless/headless.h"
#include "shell/shell.h"

namespace bw::shell {
namespace {

struct Counter {
  int value = 0;
};

TEST(StateRegistry, RegistersOncePerTypeAndKeepsOrder) {
  StateRegistry registry;
  EXPECT_TRUE(registry.manage(std::make_shared<Counter>(Counter{1})));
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
  EXPECT_EXIT(registry.get<Counter>(), ::testing::ExitedWithCode(101), "Counter");
}

TEST(Responder, AnswersOnlyOnce) {
  std::vector<std::pair<bool, std::string>> answers;
  Responder responder([&](bool ok, const std::string& text) { answers.emplace_back(ok, text); });
  Responder copy = responder;
  copy.resolve(Json{{"a", 1}});
  responder.reject("late");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].first);
  EXPECT_EQ(answers[0].second, R"({"a":1})");
  EXPECT_TRUE(responder.answered());
}

// Runs an application on the headless backend in a thread of its own.
class HeadlessApp {
 public:
  explicit HeadlessApp(Builder builder) {
    auto backend = std::make_unique<headless::HeadlessBackend>();
    backend_ = backend.get();
    AppContext context;
    context.config.identifier = "test.app";
    WindowConfig main;
    main.label = "main";
    context.config.windows = {main};
    loop_ = std::thread([this, builder = std::move(builder), backend = std::move(backend),
                         context = std::move(context)]() mutable {
      auto result = builder.run(std::move(context), std::move(backend));
      code_.set_value(result.ok() ? *result : -1);
    });
    backend_->wait_ready(std::chrono::seconds(5));
  }
  ~HeadlessApp() {
    backend_->request_exit(0);
    loop_.join();
  }
  headless::HeadlessBackend& backend() { return *backend_; }

  std::pair<bool, std::string> call(const std::string& command, Json args = Json::object()) {
    std::promise<std::pair<bool, std::string>> answer;
    backend_->call("main", command, args,
                   [&](bool ok, const std::string& text) { answer.set_value({ok, text}); });
    return answer.get_future().get();
  }

 private:
  headless::HeadlessBackend* backend_;
  std::thread loop_;
  std::promise<int> code_;
};

bool echo_handler(Invocation& call, const AppHandle&) {
  if (call.command != "echo") return false;
  call.responder.resolve(std::get<Json>(call.payload));
  return true;
}

TEST(CommandRouting, ProgramDispatcherFirstThenNotFound) {
  Builder builder;
  builder.invoke_handler(echo_handler);
  HeadlessApp app(std::move(builder));

  EXPECT_EQ(app.call("echo", {{"x", 1}}), std::make_pair(true, std::string(R"({"x":1})")));
  EXPECT_EQ(app.call("nope"), std::make_pair(false, std::string(R"("Command nope not found")")));
}

TEST(CommandRouting, ShellCommandsOutsideTheGrantsAreRefused) {
  HeadlessApp app{Builder()};
  EXPECT_EQ(app.call("plugin:process|exit"),
            std::make_pair(false, std::string(R"("Command exit not allowed by ACL")")));
}

Result<void> failing_setup(const AppHandle&) { return Err{"tray failed"}; }

TEST(Builder, FailedSetupIsAnError) {
  Builder builder;
  builder.setup(failing_setup);
  AppContext context;
  auto result = builder.run(std::move(context), std::make_unique<headless::HeadlessBackend>());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "tray failed");
}

TEST(Folders, FollowXdgVariables) {
  setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(*xdg_data_home(), std::filesystem::path("/tmp/xdg-data"));
  EXPECT_EQ(*xdg_config_home(), std::filesystem::path("/home/someone/.config"));
}

}  // namespace
}  // namespace bw::shell
